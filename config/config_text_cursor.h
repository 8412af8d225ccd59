#pragma once
// The design file is read without a tokenizer pass: every reader takes what it
// expects from the front of a ConfigTextCursor and gets false when it is not
// there. The cursor knows the lexical rules of the format:
//   blanks       TAB LF CR SPACE
//   comments     '#' to the line end, only while the cursor is at top level
//   words        runs of ASCII letters, digits and '_'
//   punctuation  ! # $ % ' * + , - . / : ; < = > ? @ \ ^ ` | ~
//   groups       {..} (..) [..], nested, quoted strings inside skipped whole
//   quoted       "..." with backslash escapes
// Bytes of 0x80 and above belong to no class.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class ConfigTextCursor {
 public:
  // An empty range at top level.
  ConfigTextCursor() = default;
  ConfigTextCursor(const char* begin, const char* end, bool topLevel);
  // The range runs to the text's NUL.
  ConfigTextCursor(const char* text, bool topLevel);

  // Copies share the text but never a quote buffer: each cursor decodes its
  // quoted strings into a buffer of its own.
  ConfigTextCursor(const ConfigTextCursor& other);
  ConfigTextCursor& operator=(const ConfigTextCursor& other);
  ~ConfigTextCursor();

  // Takes the other cursor's position, range and top-level flag; the own
  // quote buffer (and any text handed out from it) stays.
  void Assign(const ConfigTextCursor& other);

  // Skips blanks and, at top level, comments; returns the new position. Not at
  // top level a '#' stops the skip and leaves a "Not TopLevel '" trace.
  const char* SkipBlanks();
  // True when nothing but blanks and comments is left (they are skipped).
  bool AtEnd();
  // The character at the position (NUL at the end); nothing is skipped.
  char PeekChar() const;

  // One word; *start points into the text. False at the end or when the next
  // character is no word character.
  bool ReadWord(const char** start, int32_t* length);
  // Optional sign, then digits only. A lone sign reads as 0, and so does a
  // sign parted from its digits by blanks. Values beyond the int32 range
  // saturate. On failure the position is restored.
  bool ReadInt(int32_t* value);
  // As ReadInt with an optional '.' and fraction digits; no exponent form.
  // ".5" reads as 0.5; values beyond the float range saturate.
  bool ReadFloat(float* value);
  // A word of hexadecimal digits, no prefix, four bits per digit shifted in
  // from the right (only the last eight count). A word holding another
  // character fails after the word, with *value built up to that character.
  bool ReadHex(uint32_t* value);
  // One punctuation character; nothing is consumed when there is none.
  bool ReadPunct(char* c);
  // A double-quoted string with its escapes decoded. The text (NUL-terminated,
  // possibly holding NULs the length counts) lives in this cursor's buffer
  // until its next ReadQuoted. On failure the position stands where the fault
  // was found.
  bool ReadQuoted(const char** text, int32_t* length);
  // A bracket group with nesting: *opening receives the next character
  // whatever it is; inner (when not null) gets the range between the brackets,
  // leading blanks trimmed, its own top-level flag kept. No bracket: false and
  // nothing consumed; no closer: false with the position at the end.
  bool ReadGroup(char* opening, ConfigTextCursor* inner);
  // ReadGroup with the group discarded.
  bool SkipGroup();
  // The text up to the punctuation character delimiter, which is consumed but
  // belongs to neither piece; blanks before it are left out of *out. Words,
  // groups and quoted strings are passed over whole. Reaching the end gives
  // acceptEnd; on false the position is back where the piece began.
  bool ReadUntil(char delimiter, bool acceptEnd, ConfigTextCursor* out);
  // One word, group, punctuation character or quoted string, else one
  // character; nothing at the end.
  void SkipToken();
  // The rest of the range without leading and trailing blanks (comments
  // stay); the position does not move.
  bool GetTrimmedText(std::string* out) const;
  // Moves over blanks only, not comments.
  void TrimLeadingBlanks();

  // The range: cur <= end always, and nothing at or beyond end is read. The
  // text must outlive every cursor over it.
  const char* cur = nullptr;
  const char* end = nullptr;
  // At top level '#' starts a comment; inside a group's scan it does not.
  bool topLevel = true;

 private:
  // Scans a quoted string starting at its opening quote; with decode the
  // bytes are collected into the quote buffer. Leaves the position where it
  // stopped, after the closing quote on success.
  bool ScanQuoted(bool decode);
  bool AppendQuoted(char c);
  // Finds the closer of the group whose opener was just stepped over.
  bool ScanGroup(char closer, const char** closerPos);

  std::unique_ptr<char[]> quote_;
  std::size_t quoteCapacity_ = 0;
  std::size_t quoteLength_ = 0;
};

// A word copied out of the text, for conversions and lookups that need a
// NUL-terminated string. Words up to 127 characters stay inline.
class WordBuffer {
 public:
  static constexpr uint32_t kInlineCapacity = 128;

  WordBuffer() { inline_[0] = '\0'; }
  WordBuffer(const char* text, uint32_t length);
  WordBuffer(const char* begin, const char* end);
  WordBuffer(const WordBuffer&) = delete;
  WordBuffer& operator=(const WordBuffer&) = delete;

  // Copies length bytes and a NUL. Always true.
  bool Assign(const char* text, uint32_t length);
  const char* data() const { return data_; }

 private:
  char* data_ = inline_;
  std::unique_ptr<char[]> heap_;
  char inline_[kInlineCapacity];
};

bool IsBlank(char c);
bool IsWordChar(char c);
bool IsPunctChar(char c);
// 0-9, a-f, A-F give 0-15.
bool HexDigitValue(char c, uint8_t* value);
// Every character must be a hexadecimal digit; four bits per digit from 0.
// A length of 0 or less gives 0 and true.
bool ParseHexDigits(const char* text, int32_t length, int32_t* value);
// A top-level cursor over the C string, then ReadInt / ReadFloat.
bool ParseIntText(const char* text, int32_t* value);
bool ParseFloatText(const char* text, float* value);
// The number the decimal digits at the start of text make, whatever
// follows them; false when text starts with no digit or the number passes
// max (0 or more), so no digit run can overflow it.
bool ParseLeadingNumber(const char* text, int32_t max, int32_t* value);

// Reads one punctuation character (consumed even when it differs) and is true
// when it is c.
bool ExpectPunct(ConfigTextCursor* cursor, char c);
bool ExpectComma(ConfigTextCursor* cursor);
// The text in double quotes as ReadQuoted gives it back: '"' and '\\'
// escaped, line breaks and other control characters as escapes.
std::string QuoteText(const char* text);
// *value is written only when the integer read lies in [min, max].
bool ReadIntInRange(ConfigTextCursor* cursor, int32_t* value, int32_t min, int32_t max);
// *value is written whenever a number was read, also when out of range.
bool ReadFloatInRange(ConfigTextCursor* cursor, float* value, float min, float max);
bool ReadWordString(ConfigTextCursor* cursor, std::string* out);
bool ReadWordBuffer(ConfigTextCursor* cursor, WordBuffer* out);
