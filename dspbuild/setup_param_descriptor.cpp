/*
 * Fills a values struct from a comma-separated field text according to a table of
 * SetupParamDescriptor rows. ParseSetupParameters walks the rows in order, checking separators and
 * picking a row's default text when its field is missing. Each value is read either through the
 * row's custom parser or directly from the text, then stored at the row's byte offset. The
 * remaining functions look up rows by keyword, bound a keyword group and pick one
 * newline-separated alternative out of a keyword.
 */
#include "dspbuild/setup_param_descriptor.h"

#include <cstdlib>
#include <cstring>

#include "config/keyword_match.h"
#include "params/custom_param_parsers.h"

namespace {

// Peeks at the next character after blanks and comments.
bool NextIs(ConfigTextCursor& text, char c) {
  // This moves the cursor past the blanks even when the character doesn't match.
  text.SkipBlanks();
  return text.cur < text.end && *text.cur == c;
}

template <class T>
void Store(void* values, int32_t offset, T value) {
  // memcpy writes the value at any byte offset, whatever the alignment of the struct member.
  std::memcpy(static_cast<char*>(values) + offset, &value, sizeof value);
}

// Parses a value text through the parser's face for the value type.
bool ParseWithParser(ICustomParamParser* parser, int32_t valueType, const std::string& text,
                     int32_t offset, void* values) {
  Ref<ICustomParamParser> typed;
  switch (valueType) {
    // A row without a value type stores nothing.
    case kValueNone:
      return true;
    case kValueAnalog: {
      float v = 0;
      if (!parser->GetTypedParser(kCppKindAnalog, &typed) || !typed) return false;
      if (!static_cast<ICPPAnalog*>(typed.get())->Parse(text.c_str(), -1, &v)) return false;
      Store(values, offset, v);
      return true;
    }
    case kValueList: {
      int32_t v = 0;
      if (!parser->GetTypedParser(kCppKindList, &typed) || !typed) return false;
      if (!static_cast<ICPPList*>(typed.get())->Parse(text.c_str(), -1, &v)) return false;
      Store(values, offset, v);
      return true;
    }
    case kValueOnOff: {
      int32_t code = 0;
      if (!parser->GetTypedParser(kCppKindOnOff, &typed) || !typed) return false;
      if (!static_cast<ICPPOnOff*>(typed.get())->Parse(text.c_str(), -1, &code)) return false;
      // Parsers answer 0 for their on form; the byte holds 1 for on, as when
      // the word is read without a parser, and as the families' own readers
      // store it (an inverting parser thus fills a mute byte).
      Store(values, offset, static_cast<uint8_t>(code == 0 ? 1 : 0));
      return true;
    }
    default:
      return false;
  }
}

// The caller has already checked that missing implies a default text, so defaultText is not null
// when missing is set.
bool ReadWithoutParser(ConfigTextCursor& text, const SetupParamDescriptor& entry, bool missing,
                       bool* firstField, void* values) {
  switch (entry.valueType) {
    case kValueNone: {
      ConfigTextCursor dropped;
      // The field is dropped up to the comma. Setting firstField makes the next row skip its
      // separator check, as in the parser branch.
      if (!text.ReadUntil(',', true, &dropped)) return false;
      *firstField = true;
      return true;
    }
    case kValueAnalog: {
      float v = 0;
      if (missing)
        v = static_cast<float>(std::atof(entry.defaultText));
      else if (!text.ReadFloat(&v))
        return false;
      Store(values, entry.offset, v);
      return true;
    }
    case kValueList: {
      int32_t v = 0;
      if (missing)
        v = std::atoi(entry.defaultText);
      else if (!text.ReadInt(&v))
        return false;
      Store(values, entry.offset, v);
      return true;
    }
    case kValueOnOff: {
      std::string word;
      if (missing)
        word = entry.defaultText;
      else if (!ReadWordString(&text, &word))
        return false;
      // Only the two on/off keywords count: match 0 is stored as byte 1, match 1 as 0, and any
      // other word fails the parse.
      int32_t code = FindKeyword(kOnOffKeywords, 2, word.c_str());
      if (code < 0) return false;
      Store(values, entry.offset, static_cast<uint8_t>(code == 0 ? 1 : 0));
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

// The cursor is taken by value, so the caller's position is unchanged. Example with two rows that
// both have defaults: "3" stores 3 for the first row. The second row finds no comma, but the text
// is at its end and a default exists, so the default is stored and the parse succeeds.
bool ParseSetupParameters(ConfigTextCursor text, const SetupParamDescriptor* table, int32_t count,
                          void* values) {
  bool firstField = true;
  for (int32_t i = 0; i < count; ++i) {
    const SetupParamDescriptor& entry = table[i];
    // Rows kept out of the text, and group labels, consume neither a field nor a separator.
    if ((entry.flags & kParamNotInText) || entry.setIndex == kSetGroupLabel) continue;

    if (!firstField) {
      char punct = 0;
      bool separated = text.ReadPunct(&punct) && punct == ',';
      // A missing comma is allowed only at the end of the text, and only for a row with a default,
      // so trailing fields may be left out.
      if (!separated && !(text.AtEnd() && entry.defaultText)) return false;
    }
    firstField = false;
    // The separator of such a field has been consumed; nothing is read or stored for it.
    if (entry.flags & kParamFieldWithoutValue) continue;

    if (entry.parser) {
      std::string field;
      if (text.AtEnd()) {
        if (!entry.defaultText) return false;
        field = entry.defaultText;
      } else {
        ConfigTextCursor piece;
        if (!text.ReadUntil(',', true, &piece)) return false;
        // ReadUntil has taken the field up to the comma, so the next row must not demand a
        // separator again.
        firstField = true;
        piece.GetTrimmedText(&field);
        if (field.empty()) {
          if (!entry.defaultText) return false;
          field = entry.defaultText;
        }
      }
      if (!ParseWithParser(entry.parser, entry.valueType, field, entry.offset, values)) return false;
    } else {
      // A field counts as missing when the text has ended or the next character is the comma of
      // the following field.
      bool missing = text.AtEnd() || NextIs(text, ',');
      if (missing && !entry.defaultText) return false;
      if (!ReadWithoutParser(text, entry, missing, &firstField, values)) return false;
    }

    // A unit in parentheses may follow a value; braces and brackets belong
    // to what comes next.
    if (NextIs(text, '(')) text.SkipGroup();
  }
  // Text left over after the last row fails the whole parse.
  return text.AtEnd();
}

int32_t LookupSetupParam(const SetupParamDescriptor* table, int32_t count, const char* word,
                         bool plainRows, SetupParamDescriptor* found) {
  int32_t index = LookupKeyword(table, count, word, plainRows,
                                [](const SetupParamDescriptor& row) { return row.keyword; });
  // The row is copied out only on a hit; a negative index means no row matched.
  if (index >= 0 && found) *found = table[index];
  return index;
}

const SetupParamDescriptor* FindSetupParamIn(const char* word, const SetupParamDescriptor* first,
                                             const SetupParamDescriptor* end, bool plainRows) {
  int32_t index = LookupSetupParam(first, static_cast<int32_t>(end - first), word, plainRows, nullptr);
  return index < 0 ? nullptr : first + index;
}

bool FindKeywordGroup(const SetupParamDescriptor* table, int32_t count, const char* word,
                      const SetupParamDescriptor** first, const SetupParamDescriptor** end) {
  int32_t index = LookupSetupParam(table, count, word, false, nullptr);
  if (index < 0) return false;
  *first = table + index;
  *end = table + count;
  // The group runs from the matched row through the first row, from the match on, whose keyword
  // starts with '-', that row included. Without one it runs to the table's end, and a matched '-'
  // row is a group of one.
  for (int32_t i = index; i < count; ++i) {
    if (table[i].keyword && table[i].keyword[0] == '-') {
      *end = table + i + 1;
      break;
    }
  }
  return true;
}

// The keyword holds alternatives separated by newlines, after an optional leading '+' or '-'. For
// "+ab\ncd", n = 1 gives "cd". A negative n, or one past the last alternative, leaves out empty.
void CopyKeywordAlternative(std::string* out, const SetupParamDescriptor& entry, int32_t n) {
  out->clear();
  const char* form = entry.keyword;
  if (!form || n < 0) return;
  if (*form == '+' || *form == '-') ++form;
  for (int32_t i = 0; i < n; ++i) {
    form = std::strchr(form, '\n');
    if (!form) return;
    ++form;
  }
  const char* stop = std::strchr(form, '\n');
  out->assign(form, stop ? static_cast<size_t>(stop - form) : std::strlen(form));
}
