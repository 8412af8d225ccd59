/*
 * Splits a reference at '>' into a module part and a parameter part, each read either as a quoted
 * string or as trimmed plain text, and reports which form each part took; the terminal variant
 * only adds a recorded lookup error when the split fails.
 */
#include "dspbuild/param_reference.h"

#include "config/config_text_cursor.h"
#include "config/last_lookup_error.h"

bool ParseParamReference(const char* text, std::string* module, bool* moduleQuoted,
                         std::string* parameter, bool* parameterQuoted) {
  ConfigTextCursor cursor(text, true);
  const char* quoted = nullptr;
  int32_t length = 0;
  // The quoted read runs on a copy, so when the module part is not quoted the cursor is still at
  // the start for the plain read up to '>'.
  ConfigTextCursor probe(cursor);
  if (probe.ReadQuoted(&quoted, &length)) {
    module->assign(quoted, static_cast<size_t>(length));
    *moduleQuoted = true;
    char punct = 0;
    if (!probe.ReadPunct(&punct) || punct != '>') return false;
    cursor = probe;
  } else {
    ConfigTextCursor part;
    if (!cursor.ReadUntil('>', false, &part)) return false;
    if (!part.GetTrimmedText(module) || module->empty()) return false;
    *moduleQuoted = false;
  }
  ConfigTextCursor rest(cursor);
  if (rest.ReadQuoted(&quoted, &length)) {
    parameter->assign(quoted, static_cast<size_t>(length));
    *parameterQuoted = true;
    return true;
  }
  *parameterQuoted = false;
  cursor.GetTrimmedText(parameter);
  return true;
}

bool ParseTerminalReference(const char* text, std::string* first, bool* firstQuoted,
                            std::string* second, bool* secondQuoted) {
  if (ParseParamReference(text, first, firstQuoted, second, secondQuoted)) return true;
  SetLastLookupError(kLookupOther);
  return false;
}
