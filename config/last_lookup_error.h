#pragma once
// Why the last parameter or terminal lookup failed. Lookups record it and
// answer false; nothing in the calculator reads it back, the cell is there
// for callers that want to tell the causes apart.

#include <cstdint>

constexpr int32_t kLookupNotFound = 1;
constexpr int32_t kLookupOutOfRange = 2;
constexpr int32_t kLookupOther = 99;

void SetLastLookupError(int32_t code);
int32_t GetLastLookupError();
