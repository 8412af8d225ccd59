/*
 * Formats PutSetupFormat's printf-style text one directive at a time. Literal text and %% go into
 * a buffer. Each directive's flags, width and precision are kept, its kind is checked against the
 * next SetupFormatArg, and it is formatted through snprintf with a length modifier widened to
 * match that argument. A "%j" first flushes the buffer through PutFormattedText, then lets its
 * formatter write through the writer. Any mismatch, a leftover argument or a refusal returns
 * false. Pieces already flushed before that point stay written.
 */
#include "dspbuild/setup_text_writer.h"

#include <cstdio>
#include <cstring>

namespace {

using Kind = SetupFormatArg::Kind;

// Formats one value with a directive of its own into the end of text; the
// needed size is asked first, so nothing is ever cut or overrun.
template <class T>
bool AppendFormatted(std::string* text, const std::string& directive, T value) {
  // A null buffer of size 0 makes snprintf return only the length needed, for example 3 for
  // "%03lld" with 5.
  const int n = std::snprintf(nullptr, 0, directive.c_str(), value);
  if (n < 0) return false;
  const size_t at = text->size();
  // The extra byte holds the terminating NUL that snprintf writes. The resize below trims it off
  // again.
  text->resize(at + static_cast<size_t>(n) + 1);
  if (std::snprintf(text->data() + at, static_cast<size_t>(n) + 1, directive.c_str(), value) != n) return false;
  text->resize(at + static_cast<size_t>(n));
  return true;
}

bool IsInteger(Kind kind) { return kind == Kind::kSigned || kind == Kind::kUnsigned; }

// directive: the directive without its conversion character ("%-4").
bool AppendConversion(std::string* text, const std::string& directive, char conversion, const SetupFormatArg& arg) {
  // Every conversion is given the widest matching argument, so a plain "%d" becomes "%lld" with a
  // long long. Unsigned conversions use AsUnsigned, which holds the value at its own width: an int
  // -1 under %u prints 4294967295. Anything else, including 'n', 'p' or a length letter such as
  // the 'l' of "%lu", is refused.
  switch (conversion) {
    case 'd':
    case 'i':
      if (!IsInteger(arg.kind())) return false;
      return AppendFormatted(text, directive + "lld", static_cast<long long>(arg.AsSigned()));
    case 'u':
    case 'x':
    case 'X':
    case 'o':
      if (!IsInteger(arg.kind())) return false;
      return AppendFormatted(text, directive + "ll" + conversion, static_cast<unsigned long long>(arg.AsUnsigned()));
    case 'c':
      if (!IsInteger(arg.kind())) return false;
      // Only the low byte of the value is printed as a character.
      return AppendFormatted(text, directive + 'c', static_cast<int>(static_cast<unsigned char>(arg.AsUnsigned())));
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
      if (arg.kind() != Kind::kFloat) return false;
      return AppendFormatted(text, directive + conversion, arg.AsFloat());
    case 's':
      if (arg.kind() != Kind::kText || !arg.AsText()) return false;
      return AppendFormatted(text, directive + 's', arg.AsText());
    default:
      return false;
  }
}

}  // namespace

bool PutSetupFormat(ISetupTextWriter* writer, const char* format, std::span<const SetupFormatArg> args) {
  if (!writer || !format) return false;
  std::string text;
  size_t next = 0;
  const char* p = format;
  while (*p) {
    if (*p != '%') {
      text += *p++;
      continue;
    }
    if (p[1] == '%') {
      text += '%';
      p += 2;
      continue;
    }
    // start stays at '%', so directive becomes, for example, "%-4", while p skips flags, width and
    // precision.
    const char* start = p++;
    while (*p && std::strchr("-+ #0", *p)) ++p;
    while (*p >= '0' && *p <= '9') ++p;
    if (*p == '.') {
      ++p;
      while (*p >= '0' && *p <= '9') ++p;
    }
    const char conversion = *p;
    // A NUL here means the directive was cut off, as in "%-", so the call fails. It also fails
    // when no argument is left for the directive.
    if (!conversion || next >= args.size()) return false;
    const std::string directive(start, p);
    ++p;
    const SetupFormatArg& arg = args[next++];
    if (conversion == 'j') {
      // The formatter writes through the writer itself: what was formatted
      // before it must be out first.
      if (directive != "%" || arg.kind() != Kind::kFormatter || !arg.AsFormatter()) return false;
      if (!text.empty() && !writer->PutFormattedText(text.c_str())) return false;
      text.clear();
      if (!arg.AsFormatter()->Format(writer)) return false;
      continue;
    }
    if (!AppendConversion(&text, directive, conversion, arg)) return false;
  }
  // Every argument must have been used by a directive.
  if (next != args.size()) return false;
  return text.empty() || writer->PutFormattedText(text.c_str());
}
