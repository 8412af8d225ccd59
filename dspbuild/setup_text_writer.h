#pragma once
// The sink through which design modules write their MODULE statements back.
// Nothing in the calculator implements it.

#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <type_traits>

#include "framework/rc_object.h"

struct ISetupTextWriter;

// Writes its own piece of a module's text at the place of a "%j" directive
// of ISetupTextWriter::PutFormat.
struct ISettingStringFormatter : IUnknown {
  virtual bool Format(ISetupTextWriter* writer) = 0;
};

// One argument of PutFormat, kept with its kind so that every directive is
// checked against the value it is given before anything is formatted.
class SetupFormatArg {
 public:
  enum class Kind : uint8_t { kNone, kSigned, kUnsigned, kFloat, kText, kFormatter };

  SetupFormatArg() = default;
  template <std::integral T>
  SetupFormatArg(T value)  // NOLINT: converting by design
      : kind_(std::is_signed_v<T> ? Kind::kSigned : Kind::kUnsigned),
        signed_(static_cast<int64_t>(value)),
        // A signed value under %u or %x reads as its own width does in printf.
        unsigned_(static_cast<uint64_t>(static_cast<std::make_unsigned_t<T>>(value))) {}
  template <std::floating_point T>
  SetupFormatArg(T value) : kind_(Kind::kFloat), float_(static_cast<double>(value)) {}  // NOLINT
  SetupFormatArg(const char* text) : kind_(Kind::kText), text_(text) {}                   // NOLINT
  SetupFormatArg(const std::string& text) : kind_(Kind::kText), text_(text.c_str()) {}    // NOLINT
  SetupFormatArg(ISettingStringFormatter* formatter)                                     // NOLINT
      : kind_(Kind::kFormatter), formatter_(formatter) {}

  Kind kind() const { return kind_; }
  int64_t AsSigned() const { return signed_; }
  uint64_t AsUnsigned() const { return unsigned_; }
  double AsFloat() const { return float_; }
  const char* AsText() const { return text_; }
  ISettingStringFormatter* AsFormatter() const { return formatter_; }

 private:
  Kind kind_ = Kind::kNone;
  int64_t signed_ = 0;
  uint64_t unsigned_ = 0;
  double float_ = 0;
  const char* text_ = nullptr;
  ISettingStringFormatter* formatter_ = nullptr;
};

// The work of PutFormat: the text between "%j" directives goes out through
// PutFormattedText, each "%j" hands the writer to its formatter. Directives
// are %% and %[flags][width][.precision] with d i u x X o c f F e E g G s j;
// a directive without its argument, an argument of another kind, a length
// modifier or an argument left over answer false. Everything is formatted
// into bounded buffers.
bool PutSetupFormat(ISetupTextWriter* writer, const char* format, std::span<const SetupFormatArg> args);

struct ISetupTextWriter : IUnknown {
  virtual bool Reserved() = 0;
  virtual bool PutChar(char c) = 0;
  // textFlags: 2 the module name, 0 plain text, 8 a value followed by a
  // separator.
  virtual bool PutText(int32_t textFlags, const char* text) = 0;
  virtual bool PutTaggedText(char tag, const char* text) = 0;
  // flags pass through as each family gives them (a tag character such as
  // 'A' for the module number widens into them); their rendering is the
  // writer's business.
  virtual bool PutInt(int32_t flags, int32_t value) = 0;
  // Text that PutFormat formatted, to be written as it stands.
  virtual bool PutFormattedText(const char* text) = 0;

  // printf-style: PutFormat(":{%u,%c}", number, 'O'); "%j" takes an
  // ISettingStringFormatter that writes its own piece at that place.
  template <class... Args>
  bool PutFormat(const char* format, const Args&... args) {
    const SetupFormatArg list[] = {SetupFormatArg(args)..., SetupFormatArg()};
    return PutSetupFormat(this, format, std::span<const SetupFormatArg>(list, sizeof...(Args)));
  }
};
