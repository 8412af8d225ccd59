/*
 * Keeps the last lookup failure code in a single file-scope integer that starts at 0.
 * SetLastLookupError overwrites it and GetLastLookupError reads it.
 */
#include "config/last_lookup_error.h"

namespace {

int32_t g_lastLookupError = 0;

}  // namespace

void SetLastLookupError(int32_t code) { g_lastLookupError = code; }

int32_t GetLastLookupError() { return g_lastLookupError; }
