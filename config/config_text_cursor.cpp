/*
 * Implements the design text's lexical rules: character classes, number conversions that saturate,
 * and ConfigTextCursor, whose readers mostly skip blanks (and comments at top level), take what
 * they expect from the front and report whether it was there. The readers build on each other:
 * ReadInt and ReadFloat use ReadWord, SkipToken tries word, group, punctuation and quoted string
 * in turn, ReadGroup scans with comments off and hands back an inner cursor, and ReadUntil
 * advances by SkipToken steps up to a delimiter. Decoded quoted strings go into a growing buffer
 * per cursor. Free helpers wrap a cursor for range checks and strings.
 */
#include "config/config_text_cursor.h"

#include <cfloat>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstring>

#include "config/trace_log.h"

namespace {

// The quote buffer is allocated at this size on the first decoding read and then doubles (100,
// 200, 400...).
constexpr std::size_t kFirstQuoteCapacity = 100;
constexpr int kTraceChars = 20;

// Maps an opener to its closer; NUL for any other character, which callers test as false.
char CloserOf(char opening) {
  switch (opening) {
    case '{': return '}';
    case '(': return ')';
    case '[': return ']';
    default: return '\0';
  }
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool AllDigits(const char* text, int32_t length) {
  for (int32_t i = 0; i < length; ++i) {
    if (!IsDigit(text[i])) return false;
  }
  return true;
}

// The decimal conversion of [p, stop): optional sign, then digits up to the
// first other character, as strtol reads it, but bounded by the range and
// saturated to int32 rather than truncated from a wider type.
int32_t ConvertInt(const char* p, const char* stop) {
  bool negative = false;
  if (p < stop && (*p == '+' || *p == '-')) negative = *p++ == '-';
  // Clamping at 2^31 rather than INT32_MAX lets "-2147483648" give INT32_MIN while the unsigned
  // "2147483648" saturates to INT32_MAX; once clamped, further digits change nothing.
  constexpr int64_t kLimit = int64_t{INT32_MAX} + 1;
  int64_t v = 0;
  for (; p < stop && IsDigit(*p); ++p) {
    v = v * 10 + (*p - '0');
    if (v > kLimit) v = kLimit;
  }
  if (negative) return static_cast<int32_t>(-v);
  return static_cast<int32_t>(v > INT32_MAX ? INT32_MAX : v);
}

// As ConvertInt, with an optional '.' and fraction digits. A number beyond the
// float range gives the largest float of its sign instead of infinity.
float ConvertFloat(const char* p, const char* stop) {
  const char* begin = p;
  // std::from_chars rejects a leading '+', so begin moves past it; a '-' stays in the converted
  // range.
  if (p < stop && *p == '+') begin = ++p;
  else if (p < stop && *p == '-') ++p;
  bool bigInteger = false;
  bool anyDigit = false;
  for (; p < stop && IsDigit(*p); ++p) {
    anyDigit = true;
    // A nonzero integer digit marks an out-of-range result as an overflow, which becomes FLT_MAX;
    // otherwise it is an underflow and becomes 0.
    if (*p != '0') bigInteger = true;
  }
  if (p < stop && *p == '.') {
    for (++p; p < stop && IsDigit(*p); ++p) anyDigit = true;
  }
  // No digit at all, as for a lone sign or ".", reads as 0 without calling from_chars.
  if (!anyDigit) return 0.0f;
  float value = 0.0f;
  std::from_chars_result r = std::from_chars(begin, p, value, std::chars_format::fixed);
  if (r.ec == std::errc::result_out_of_range) {
    value = bigInteger ? FLT_MAX : 0.0f;
    if (*begin == '-') value = -value;
  }
  return value;
}

}  // namespace

bool IsBlank(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

bool IsWordChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || IsDigit(c) || c == '_';
}

bool IsPunctChar(char c) {
  switch (c) {
    case '!': case '#': case '$': case '%': case '\'': case '*': case '+': case ',':
    case '-': case '.': case '/': case ':': case ';': case '<': case '=': case '>':
    case '?': case '@': case '\\': case '^': case '`': case '|': case '~':
      return true;
    default:
      return false;
  }
}

bool HexDigitValue(char c, uint8_t* value) {
  if (IsDigit(c)) {
    *value = static_cast<uint8_t>(c - '0');
  } else if (c >= 'a' && c <= 'f') {
    *value = static_cast<uint8_t>(c - 'a' + 10);
  } else if (c >= 'A' && c <= 'F') {
    *value = static_cast<uint8_t>(c - 'A' + 10);
  } else {
    return false;
  }
  return true;
}

// Each digit shifts four bits in from the right in unsigned arithmetic, so past eight digits the
// leading ones fall off.
bool ParseHexDigits(const char* text, int32_t length, int32_t* value) {
  uint32_t v = 0;
  for (int32_t i = 0; i < length; ++i) {
    uint8_t digit;
    if (!HexDigitValue(text[i], &digit)) return false;
    v = (v << 4) | digit;
  }
  *value = static_cast<int32_t>(v);
  return true;
}

ConfigTextCursor::ConfigTextCursor(const char* begin, const char* end, bool topLevel)
    : cur(begin), end(end), topLevel(topLevel) {}

ConfigTextCursor::ConfigTextCursor(const char* text, bool topLevel)
    : cur(text), end(text + std::strlen(text)), topLevel(topLevel) {}

ConfigTextCursor::ConfigTextCursor(const ConfigTextCursor& other)
    : cur(other.cur), end(other.end), topLevel(other.topLevel) {}

ConfigTextCursor& ConfigTextCursor::operator=(const ConfigTextCursor& other) {
  Assign(other);
  return *this;
}

ConfigTextCursor::~ConfigTextCursor() = default;

void ConfigTextCursor::Assign(const ConfigTextCursor& other) {
  cur = other.cur;
  end = other.end;
  topLevel = other.topLevel;
}

const char* ConfigTextCursor::SkipBlanks() {
  while (cur < end) {
    // At top level a comment runs up to the line break, which the next pass then skips as a blank.
    if (*cur == '#') {
      if (!topLevel) {
        // A '#' inside a group is text, not a comment; the trace shows where
        // a design relied on it being one.
        WriteLog("Not TopLevel '");
        for (int i = 0; i < kTraceChars && cur + i < end; ++i) WriteLog("%c", cur[i]);
        WriteLog("'\n");
        break;
      }
      while (cur < end && *cur != '\r' && *cur != '\n') ++cur;
      continue;
    }
    if (!IsBlank(*cur)) break;
    ++cur;
  }
  return cur;
}

bool ConfigTextCursor::AtEnd() { return SkipBlanks() == end; }

char ConfigTextCursor::PeekChar() const { return cur < end ? *cur : '\0'; }

bool ConfigTextCursor::ReadWord(const char** start, int32_t* length) {
  SkipBlanks();
  if (cur == end || !IsWordChar(*cur)) return false;
  const char* first = cur;
  while (cur < end && IsWordChar(*cur)) ++cur;
  if (start) *start = first;
  if (length) *length = static_cast<int32_t>(cur - first);
  return true;
}

bool ConfigTextCursor::ReadInt(int32_t* value) {
  SkipBlanks();
  if (cur == end) return false;
  const char* start = cur;
  // ReadWord skips blanks itself, so in "- 5" the 5 is consumed while ConvertInt stops at the
  // blank after the sign and gives 0.
  if (*cur == '+' || *cur == '-') ++cur;
  const char* word;
  int32_t length;
  // A word that is not all digits, such as "12ab", is no integer and the position goes back to
  // start; with no word at all only the sign was read.
  if (ReadWord(&word, &length) && !AllDigits(word, length)) {
    cur = start;
    return false;
  }
  if (cur == start) return false;
  *value = ConvertInt(start, cur);
  return true;
}

bool ConfigTextCursor::ReadFloat(float* value) {
  SkipBlanks();
  if (cur == end) return false;
  const char* start = cur;
  if (*cur == '+' || *cur == '-') ++cur;
  const char* word;
  int32_t length;
  if (ReadWord(&word, &length) && !AllDigits(word, length)) {
    cur = start;
    return false;
  }
  // AtEnd also skips blanks and comments before the '.' test; the fraction word must again be
  // digits only.
  if (!AtEnd() && *cur == '.') {
    ++cur;
    if (ReadWord(&word, &length) && !AllDigits(word, length)) {
      cur = start;
      return false;
    }
  }
  // Tested only now, so that a number without integer part (".5") counts.
  if (cur == start) return false;
  *value = ConvertFloat(start, cur);
  return true;
}

bool ConfigTextCursor::ReadHex(uint32_t* value) {
  const char* word;
  int32_t length;
  if (!ReadWord(&word, &length)) return false;
  uint32_t v = 0;
  *value = v;
  for (int32_t i = 0; i < length; ++i) {
    uint8_t digit;
    if (!HexDigitValue(word[i], &digit)) return false;
    v = (v << 4) | digit;
    *value = v;
  }
  return true;
}

bool ConfigTextCursor::ReadPunct(char* c) {
  SkipBlanks();
  if (cur == end || !IsPunctChar(*cur)) return false;
  if (c) *c = *cur;
  ++cur;
  return true;
}

bool ConfigTextCursor::AppendQuoted(char c) {
  // The length is handed out as int32; a longer string is refused.
  if (quoteLength_ >= static_cast<std::size_t>(INT32_MAX)) return false;
  // A full buffer doubles; the old bytes are copied and the old block freed by the unique_ptr
  // assignment.
  if (quoteLength_ == quoteCapacity_) {
    std::size_t capacity = quoteCapacity_ * 2;
    std::unique_ptr<char[]> grown(new char[capacity]);
    std::memcpy(grown.get(), quote_.get(), quoteLength_);
    quote_ = std::move(grown);
    quoteCapacity_ = capacity;
  }
  quote_[quoteLength_++] = c;
  return true;
}

bool ConfigTextCursor::ScanQuoted(bool decode) {
  ++cur;  // the opening quote
  if (decode) {
    if (!quote_) {
      quote_.reset(new char[kFirstQuoteCapacity]);
      quoteCapacity_ = kFirstQuoteCapacity;
    }
    // Each decoding read starts at length 0, overwriting the text the last ReadQuoted handed out.
    quoteLength_ = 0;
  }
  for (;;) {
    if (cur == end) return false;
    char c = *cur;
    if (c == '"') {
      ++cur;
      if (!decode) return true;
      // The NUL is stored for C-string users and then taken off the length, so "ab" gives length 2
      // with a NUL at index 2; storing it may grow the buffer.
      if (!AppendQuoted('\0')) return false;
      --quoteLength_;
      return true;
    }
    if (c == '\0' || c == '\r' || c == '\n') return false;
    if (c == '\\') {
      ++cur;
      if (cur == end) return false;
      char e = *cur;
      if (e == '\r' || e == '\n') return false;
      ++cur;
      switch (e) {
        case '0': c = 0; break;
        case 'a': c = 7; break;
        case 'b': c = 8; break;
        case 'f': c = 12; break;
        case 'n': c = 10; break;
        case 'r': c = 13; break;
        case 't': c = 9; break;
        case 'v': c = 11; break;
        case 'x': {
          uint8_t high, low;
          // \x needs exactly two hex digits, e.g. "\x7F" gives 127; fewer make the string fail.
          if (end - cur < 2 || !HexDigitValue(cur[0], &high) || !HexDigitValue(cur[1], &low)) {
            return false;
          }
          c = static_cast<char>((high << 4) | low);
          cur += 2;
          break;
        }
        default: c = e; break;
      }
    } else {
      ++cur;
    }
    // Without decode the same checks run but nothing is stored, so skipping leaves text handed out
    // earlier intact.
    if (decode && !AppendQuoted(c)) return false;
  }
}

bool ConfigTextCursor::ReadQuoted(const char** text, int32_t* length) {
  SkipBlanks();
  if (cur == end || *cur != '"') return false;
  if (!ScanQuoted(true)) return false;
  if (text) *text = quote_.get();
  if (length) *length = static_cast<int32_t>(quoteLength_);
  return true;
}

// Walks token by token as SkipToken would, but keeps the closers of nested
// groups on a stack of its own instead of recursing, so that a deeply nested
// text cannot exhaust the call stack.
bool ConfigTextCursor::ScanGroup(char closer, const char** closerPos) {
  // For "{a(b)}" after the '{': '(' pushes '}' and waits for ')', that ')' pops '}' back, and the
  // final '}' with an empty stack is the closer.
  std::string open;  // closers of the nested groups, innermost last
  char want = closer;
  for (;;) {
    SkipBlanks();
    if (cur == end) return false;
    char c = *cur;
    if (c == want) {
      if (open.empty()) {
        *closerPos = cur;
        return true;
      }
      ++cur;
      want = open.back();
      open.pop_back();
    } else if (IsWordChar(c)) {
      while (cur < end && IsWordChar(*cur)) ++cur;
    } else if (char nested = CloserOf(c)) {
      open.push_back(want);
      want = nested;
      ++cur;
    } else if (c == '"') {
      // A failed quote stops on the offending byte; stepping one byte on keeps the scan moving,
      // and at the end the next round returns false.
      if (!ScanQuoted(false) && cur < end) ++cur;
    } else {
      // Inside a group SkipBlanks stops on '#', which lands here and is stepped over as text.
      ++cur;  // punctuation, a stray closer or a byte of no class
    }
  }
}

bool ConfigTextCursor::ReadGroup(char* opening, ConfigTextCursor* inner) {
  SkipBlanks();
  if (cur == end) return false;
  if (opening) *opening = *cur;
  char closer = CloserOf(*cur);
  if (!closer) return false;
  // topLevel is cleared so that '#' inside brackets is not a comment, and restored whether or not
  // a closer was found.
  bool savedTopLevel = topLevel;
  topLevel = false;
  ++cur;
  const char* innerBegin = cur;
  const char* closerPos = nullptr;
  bool found = ScanGroup(closer, &closerPos);
  topLevel = savedTopLevel;
  if (!found) return false;
  cur = closerPos + 1;
  if (inner) {
    inner->cur = innerBegin;
    inner->end = closerPos;
    // Only blanks are trimmed; inner keeps whatever topLevel flag it had, which decides how it
    // treats '#' later.
    inner->TrimLeadingBlanks();
  }
  return true;
}

bool ConfigTextCursor::SkipGroup() { return ReadGroup(nullptr, nullptr); }

bool ConfigTextCursor::ReadUntil(char delimiter, bool acceptEnd, ConfigTextCursor* out) {
  const char* begin = SkipBlanks();
  const char* pieceEnd = begin;
  bool result = true;
  for (;;) {
    // pieceEnd is taken before AtEnd skips blanks, so blanks before the delimiter stay out of the
    // piece; "a b , c" with ',' gives "a b" and leaves the position at " c".
    pieceEnd = cur;
    if (AtEnd()) {
      result = acceptEnd;
      break;
    }
    char c;
    // Punctuation other than the delimiter belongs to the piece; anything else goes over as one
    // SkipToken step.
    if (ReadPunct(&c)) {
      if (c == delimiter) break;
      continue;
    }
    SkipToken();
  }
  // out is set on false too, spanning everything read up to the end.
  if (!result) cur = begin;
  out->cur = begin;
  out->end = pieceEnd;
  return result;
}

void ConfigTextCursor::SkipToken() {
  SkipBlanks();
  if (cur == end) return;
  if (ReadWord(nullptr, nullptr)) return;
  // An unclosed group leaves the position at the end, where the later steps find nothing to do.
  if (ReadGroup(nullptr, nullptr)) return;
  if (ReadPunct(nullptr)) return;
  // Skipped, not decoded: text handed out by ReadQuoted stays valid.
  if (cur < end && *cur == '"' && ScanQuoted(false)) return;
  // A byte of no class, such as a stray closer or one of 0x80 and above, or the byte a failed
  // quote stopped on, is stepped over singly.
  if (cur < end) ++cur;
}

bool ConfigTextCursor::GetTrimmedText(std::string* out) const {
  const char* b = cur;
  const char* e = end;
  while (b < e && IsBlank(*b)) ++b;
  while (e > b && IsBlank(e[-1])) --e;
  out->assign(b, e);
  return true;
}

void ConfigTextCursor::TrimLeadingBlanks() {
  while (cur < end && IsBlank(*cur)) ++cur;
}

WordBuffer::WordBuffer(const char* text, uint32_t length) : WordBuffer() { Assign(text, length); }

WordBuffer::WordBuffer(const char* begin, const char* end) : WordBuffer() {
  Assign(begin, static_cast<uint32_t>(end - begin));
}

bool WordBuffer::Assign(const char* text, uint32_t length) {
  std::size_t size = std::size_t{length} + 1;
  // 128 bytes hold 127 characters and the NUL; a longer word gets a heap block of exactly its
  // size.
  if (size > kInlineCapacity) {
    // Copied before the old block goes, in case text points into it.
    std::unique_ptr<char[]> block(new char[size]);
    std::memcpy(block.get(), text, length);
    block[length] = '\0';
    heap_ = std::move(block);
    data_ = heap_.get();
    return true;
  }
  // Once a heap block exists data_ stays on it, and a later short word fits because the block
  // exceeds 128 bytes; memmove allows text to overlap the buffer.
  std::memmove(data_, text, length);
  data_[length] = '\0';
  return true;
}

bool ParseIntText(const char* text, int32_t* value) {
  // Only the leading number counts; what follows is not checked, so "12 x" gives 12.
  ConfigTextCursor cursor(text, true);
  return cursor.ReadInt(value);
}

bool ParseLeadingNumber(const char* text, int32_t max, int32_t* value) {
  if (!text || !value || max < 0) return false;
  // Never above max before the next digit, so wide enough for one more.
  int64_t number = 0;
  const char* p = text;
  // Stops at the first non-digit, so a leading sign or blank makes the result false.
  for (; *p >= '0' && *p <= '9'; ++p) {
    number = number * 10 + (*p - '0');
    // Checked after each digit: with max 255, "256" fails at its third digit while "0255" gives
    // 255.
    if (number > max) return false;
  }
  if (p == text) return false;
  *value = static_cast<int32_t>(number);
  return true;
}

bool ParseFloatText(const char* text, float* value) {
  ConfigTextCursor cursor(text, true);
  return cursor.ReadFloat(value);
}

bool ExpectPunct(ConfigTextCursor* cursor, char c) {
  char read;
  return cursor->ReadPunct(&read) && read == c;
}

bool ExpectComma(ConfigTextCursor* cursor) { return ExpectPunct(cursor, ','); }

bool ReadIntInRange(ConfigTextCursor* cursor, int32_t* value, int32_t min, int32_t max) {
  int32_t v;
  if (!cursor->ReadInt(&v) || v < min || v > max) return false;
  *value = v;
  return true;
}

bool ReadFloatInRange(ConfigTextCursor* cursor, float* value, float min, float max) {
  if (!cursor->ReadFloat(value)) return false;
  return min <= *value && *value <= max;
}

bool ReadWordString(ConfigTextCursor* cursor, std::string* out) {
  const char* word;
  int32_t length;
  if (cursor->AtEnd() || !cursor->ReadWord(&word, &length)) return false;
  out->assign(word, static_cast<std::size_t>(length));
  return true;
}

bool ReadWordBuffer(ConfigTextCursor* cursor, WordBuffer* out) {
  const char* word;
  int32_t length;
  if (cursor->AtEnd() || !cursor->ReadWord(&word, &length)) return false;
  return out->Assign(word, static_cast<uint32_t>(length));
}

std::string QuoteText(const char* text) {
  std::string quoted(1, '"');
  for (const char* p = text ? text : ""; *p; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (c == '"' || c == '\\') {
      quoted.append(1, '\\').append(1, *p);
    } else if (c == '\n') {
      quoted.append("\\n");
    } else if (c == '\r') {
      quoted.append("\\r");
    } else if (c < 0x20 || c == 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X", c);
      quoted.append(escape);
    } else {
      quoted.append(1, *p);
    }
  }
  quoted.append(1, '"');
  return quoted;
}
