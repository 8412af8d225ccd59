/*
 * Builds the version objects behind IFirmwareVersion and the text rules that choose among them. A
 * rule reads a reported text, picks the major.minor form or the build-number form, and passes the
 * numbers to a family's creator. Each creator wraps a template implementation around a family base
 * whose only content is its text format for the new form. Compare works across families because
 * each implementation asks the other object only for its numbers, through GetMajorMinor or
 * GetBuildNumber, and never for its type. The single "N/A" object lives in static storage and is
 * shared by every caller.
 */
#include "programmer/firmware/firmware_version.h"

#include <cstdio>
#include <limits>
#include <new>
#include <string>

#include "framework/rc_object.h"

namespace {

// Reads a number the way the C library's atoi does (leading white space, an
// optional sign, then digits up to the first non-digit), except that a value
// beyond the range of int32_t stops at its bound instead of being undefined.
// The result is taken as unsigned, as the versions keep it.
uint32_t ReadDecimal(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  // Digits stop accumulating once the value reaches 2^31, so the int64_t cannot overflow. For
  // "99999999999" accumulation stops at 9999999999, which is cut to 2147483648 and, being
  // positive, ends as 2147483647.
  constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  int64_t value = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    if (value < kLimit) value = value * 10 + (s[i] - '0');
  }
  if (value > kLimit) value = kLimit;
  if (negative) value = -value;
  if (value > std::numeric_limits<int32_t>::max()) value = std::numeric_limits<int32_t>::max();
  // A negative text comes out as a large unsigned number: "-1" gives 4294967295.
  return static_cast<uint32_t>(static_cast<int32_t>(value));
}

// Folds only ASCII capitals in `text`, so `lowerPrefix` must already be lower case; only the
// prefix's length is compared.
bool StartsWithIgnoringCase(std::string_view text, std::string_view lowerPrefix) {
  if (text.size() < lowerPrefix.size()) return false;
  for (size_t i = 0; i < lowerPrefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lowerPrefix[i]) return false;
  }
  return true;
}

class FirmwareVersion : public RCObjectRootEx<RCObjectSingleThreadModel>, public IFirmwareVersion {
 public:
  virtual ~FirmwareVersion() = default;
};

// The family bases add nothing but the family's text for the new form: a
// KV-13 minor is one digit, the others are shown with three.
class FirmwareVersionForQex : public FirmwareVersion {
 public:
  // "%03lu" is a minimum width: minor 2 shows as "v1.002", while 2345 shows as "v1.2345".
  static constexpr const char* kNewTextFormat = "v%lu.%03lu";
};
class FirmwareVersionForHarva : public FirmwareVersion {
 public:
  static constexpr const char* kNewTextFormat = "v%lu.%03lu";
};
class FirmwareVersionForMirel : public FirmwareVersion {
 public:
  static constexpr const char* kNewTextFormat = "v%lu.%03lu";
};
class FirmwareVersionForWrendal : public FirmwareVersion {
 public:
  // KV-13 minors print unpadded: 2.3 shows as "v2.3".
  static constexpr const char* kNewTextFormat = "v%lu.%lu";
};

template <class FamilyBase>
class FirmwareVersionNewImpl : public FamilyBase {
 public:
  FirmwareVersionNewImpl(uint32_t major, uint32_t minor) : major_(major), minor_(minor) {}

  bool GetText(std::string* text) override {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, FamilyBase::kNewTextFormat, static_cast<unsigned long>(major_),
                  static_cast<unsigned long>(minor_));
    *text = buffer;
    return true;
  }
  // The argument counts as newer only when it also has major.minor numbers and they are greater,
  // with major checked first: 1.9 against 1.10 gives 1. An argument without them (a build number
  // or "N/A") gives -1, so every major.minor version outranks every old one. Family is ignored, so
  // Qex 2.3 equals KV-13 2.3.
  int32_t Compare(IFirmwareVersion* other) override {
    uint32_t major = 0;
    uint32_t minor = 0;
    if (!other->GetMajorMinor(&major, &minor)) return -1;
    if (major_ == major && minor_ == minor) return 0;
    return (major_ < major || (major_ == major && minor_ < minor)) ? 1 : -1;
  }
  bool GetBuildNumber(uint32_t*) override { return false; }
  bool GetMajorMinor(uint32_t* major, uint32_t* minor) override {
    *major = major_;
    *minor = minor_;
    return true;
  }

 private:
  uint32_t major_;
  uint32_t minor_;
};

template <class FamilyBase>
class FirmwareVersionOldImpl : public FamilyBase {
 public:
  explicit FirmwareVersionOldImpl(uint32_t build) : build_(build) {}

  bool GetText(std::string* text) override {
    // Build 0 is what the rules produce when the text was in neither form, so it shows as unknown.
    if (build_ == 0) {
      *text = "[Unknown]";
      return true;
    }
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "build %lu", static_cast<unsigned long>(build_));
    *text = buffer;
    return true;
  }
  // An argument with no build number has the major.minor form and so is newer. "N/A" reports build
  // 0, so it ties with an unknown build and loses to any real one: build 1 against N/A gives -1.
  int32_t Compare(IFirmwareVersion* other) override {
    uint32_t build = 0;
    if (!other->GetBuildNumber(&build)) return 1;
    if (build_ == build) return 0;
    return build_ < build ? 1 : -1;
  }
  bool GetBuildNumber(uint32_t* build) override {
    *build = build_;
    return true;
  }
  bool GetMajorMinor(uint32_t*, uint32_t*) override { return false; }

 private:
  uint32_t build_;  // 0: the text was neither form
};

// The concrete classes only fix the family base and inherit the constructors; the creators below
// build them.
class FirmwareVersionForQexNew : public FirmwareVersionNewImpl<FirmwareVersionForQex> {
  using FirmwareVersionNewImpl::FirmwareVersionNewImpl;
};
class FirmwareVersionForQexOld : public FirmwareVersionOldImpl<FirmwareVersionForQex> {
  using FirmwareVersionOldImpl::FirmwareVersionOldImpl;
};
class FirmwareVersionForHarvaNew : public FirmwareVersionNewImpl<FirmwareVersionForHarva> {
  using FirmwareVersionNewImpl::FirmwareVersionNewImpl;
};
class FirmwareVersionForHarvaOld : public FirmwareVersionOldImpl<FirmwareVersionForHarva> {
  using FirmwareVersionOldImpl::FirmwareVersionOldImpl;
};
class FirmwareVersionForMirelNew : public FirmwareVersionNewImpl<FirmwareVersionForMirel> {
  using FirmwareVersionNewImpl::FirmwareVersionNewImpl;
};
class FirmwareVersionForMirelOld : public FirmwareVersionOldImpl<FirmwareVersionForMirel> {
  using FirmwareVersionOldImpl::FirmwareVersionOldImpl;
};
class FirmwareVersionForWrendalNew : public FirmwareVersionNewImpl<FirmwareVersionForWrendal> {
  using FirmwareVersionNewImpl::FirmwareVersionNewImpl;
};

// Compare answers 1 for every argument, itself included, so "N/A" is older than everything.
class FirmwareVersionNA : public FirmwareVersion {
 public:
  bool GetText(std::string* text) override {
    *text = "N/A";
    return true;
  }
  int32_t Compare(IFirmwareVersion*) override { return 1; }
  bool GetBuildNumber(uint32_t* build) override {
    *build = 0;
    return true;
  }
  bool GetMajorMinor(uint32_t*, uint32_t*) override { return false; }
};

using NewCreator = bool (*)(uint32_t, uint32_t, Ref<IFirmwareVersion>*);
using OldCreator = bool (*)(uint32_t, Ref<IFirmwareVersion>*);

// The new form needs a leading 'v' or 'V' and a dot anywhere after it. Major is read from just
// after the 'v' and minor from just after the first dot, so "v1.2.3" gives 1.2 and "v.5" gives
// 0.5. Without a dot, "v12" falls through to the build check.
bool ParseCommonRule(std::string_view text, NewCreator makeNew, OldCreator makeOld, Ref<IFirmwareVersion>* out) {
  if (!text.empty() && (text[0] == 'v' || text[0] == 'V')) {
    const size_t dot = text.find('.');
    if (dot != std::string_view::npos)
      return makeNew(ReadDecimal(text.substr(1)), ReadDecimal(text.substr(dot + 1)), out);
  }
  // The size test requires at least one character after the six-character prefix. "build_",
  // "build57", "test" and "" all end as build 0, while "Build_0057x" reads as 57.
  if (text.size() > 5 && (StartsWithIgnoringCase(text, "build_") || StartsWithIgnoringCase(text, "build ")))
    return makeOld(ReadDecimal(text.substr(6)), out);
  return makeOld(0, out);
}

}  // namespace

bool CreateFirmwareVersionForQexNew(uint32_t major, uint32_t minor, Ref<IFirmwareVersion>* out) {
  return CreateObject<RCObject2<FirmwareVersionForQexNew>>(NullStruct{}, out, major, minor);
}
bool CreateFirmwareVersionForQexOld(uint32_t build, Ref<IFirmwareVersion>* out) {
  return CreateObject<RCObject2<FirmwareVersionForQexOld>>(NullStruct{}, out, build);
}
bool CreateFirmwareVersionForHarvaNew(uint32_t major, uint32_t minor, Ref<IFirmwareVersion>* out) {
  return CreateObject<RCObject2<FirmwareVersionForHarvaNew>>(NullStruct{}, out, major, minor);
}
bool CreateFirmwareVersionForHarvaOld(uint32_t build, Ref<IFirmwareVersion>* out) {
  return CreateObject<RCObject2<FirmwareVersionForHarvaOld>>(NullStruct{}, out, build);
}
bool CreateFirmwareVersionForMirelNew(uint32_t major, uint32_t minor, Ref<IFirmwareVersion>* out) {
  return CreateObject<RCObject2<FirmwareVersionForMirelNew>>(NullStruct{}, out, major, minor);
}
bool CreateFirmwareVersionForMirelOld(uint32_t build, Ref<IFirmwareVersion>* out) {
  return CreateObject<RCObject2<FirmwareVersionForMirelOld>>(NullStruct{}, out, build);
}
bool CreateFirmwareVersionForWrendalNew(uint32_t major, uint32_t minor, Ref<IFirmwareVersion>* out) {
  return CreateObject<RCObject2<FirmwareVersionForWrendalNew>>(NullStruct{}, out, major, minor);
}

bool ParseVersionTextForQex(std::string_view text, Ref<IFirmwareVersion>* out) {
  return ParseCommonRule(text, CreateFirmwareVersionForQexNew, CreateFirmwareVersionForQexOld, out);
}
bool ParseVersionTextForHarva(std::string_view text, Ref<IFirmwareVersion>* out) {
  return ParseCommonRule(text, CreateFirmwareVersionForHarvaNew, CreateFirmwareVersionForHarvaOld, out);
}
bool ParseVersionTextForMirel(std::string_view text, Ref<IFirmwareVersion>* out) {
  return ParseCommonRule(text, CreateFirmwareVersionForMirelNew, CreateFirmwareVersionForMirelOld, out);
}

// This rule fails before touching `out`. Any text of two or more characters that does not start
// with 'v' or 'V' gives 0.0.
bool ParseVersionTextForWrendal(std::string_view text, Ref<IFirmwareVersion>* out) {
  if (text.size() < 2) return false;
  if (text[0] != 'v' && text[0] != 'V') return CreateFirmwareVersionForWrendalNew(0, 0, out);
  const size_t dot = text.find('.');
  if (dot == std::string_view::npos) {
    // "v23": the last digit is the minor.
    const int32_t n = static_cast<int32_t>(ReadDecimal(text.substr(1)));
    // With no dot, the digits are split by n/10 and n%10: "v23" is 2.3 and "v7" is 0.7.
    return CreateFirmwareVersionForWrendalNew(static_cast<uint32_t>(n / 10), static_cast<uint32_t>(n % 10), out);
  }
  return CreateFirmwareVersionForWrendalNew(ReadDecimal(text.substr(1)), ReadDecimal(text.substr(dot + 1)), out);
}

bool GetFirmwareVersionNA(Ref<IFirmwareVersion>* out) {
  // Built on first use in static storage and never destroyed, so references
  // held by other long-lived objects stay good until the very end of the run.
  using Wrapped = RCObject2WithoutDeleting<FirmwareVersionNA>;
  alignas(Wrapped) static unsigned char storage[sizeof(Wrapped)];
  static Wrapped* const na = new (storage) Wrapped();
  *out = na;
  return true;
}
