/*
 * Finds section headers in design text, cuts a section body into statements at ';', reads module
 * names and logs rejected statements. FindSectionHeader and ReadNameToken move the caller's
 * cursor, while SplitStatements works on its own copy of the body.
 */
#include "config/section_splitter.h"

#include "config/trace_log.h"

bool FindSectionHeader(ConfigTextCursor& cursor, std::string& name) {
  while (!cursor.AtEnd()) {
    ConfigTextCursor at(cursor);
    char opening = 0;
    ConfigTextCursor inner;
    if (!cursor.ReadGroup(&opening, &inner)) {
      // A token that is not a group is skipped only when ReadGroup did not move the cursor;
      // without this, the loop would stop forever on that token.
      if (cursor.cur == at.cur) cursor.SkipToken();
      continue;
    }
    if (opening != '[') continue;
    std::string word;
    if (!ReadWordString(&inner, &word)) continue;
    name = word;
    // The cursor goes back to the start of the header, so after the blanks it sits on the '[' and
    // the caller must read past the header itself.
    cursor = at;
    cursor.SkipBlanks();
    return true;
  }
  return false;
}

bool SplitStatements(ConfigTextCursor body, std::vector<ConfigTextCursor>& statements) {
  while (!body.AtEnd()) {
    ConfigTextCursor piece;
    // When ReadUntil fails, splitting stops; statements already collected stay, and the result is
    // still true.
    if (!body.ReadUntil(';', true, &piece)) break;
    statements.push_back(piece);
  }
  return true;
}

void ReportLoadError(const ConfigTextCursor& statement) {
  std::string text;
  statement.GetTrimmedText(&text);
  WriteLog(" !! Load error  '%s'\n", text.c_str());
}

bool ReadNameToken(ConfigTextCursor* cursor, std::string* name, bool* quoted) {
  ConfigTextCursor probe(*cursor);
  const char* text = nullptr;
  int32_t length = 0;
  if (probe.ReadQuoted(&text, &length)) {
    name->assign(text, static_cast<size_t>(length));
    *quoted = true;
    *cursor = probe;
    return true;
  }
  *quoted = false;
  name->clear();
  bool gotWord = false;
  for (;;) {
    const char* start = nullptr;
    int32_t n = 0;
    if (cursor->ReadWord(&start, &n)) {
      name->append(start, static_cast<size_t>(n));
      gotWord = true;
      continue;
    }
    ConfigTextCursor at(*cursor);
    char punct = 0;
    // "Left + Right" gives "Left+Right". A lone "+" or "-" with no word gives false, though its
    // character was consumed.
    if (cursor->ReadPunct(&punct) && (punct == '+' || punct == '-')) {
      name->push_back(punct);
      continue;
    }
    *cursor = at;
    break;
  }
  return gotWord;
}
