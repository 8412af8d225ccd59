/*
 * Implements the custom parameter kinds: a 32-bit word with packed on/off and IPv4 variants, a
 * string and a write-only system description built on one text base, and a write-only MAC address.
 * UAP_Custom_base answers for all of them alike and turns each accepted change into NotifyChanged,
 * with flags computed from source and pending. Each SetValue ignores null data and unchanged
 * values, so listeners hear real changes only. FormatValue returns the count of characters
 * written, or 0 when they don't fit. The factories at the end build each kind through MakeCustom,
 * which sends the created notification before handing the object out.
 */
#include "params/uap_custom.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "params/param_actions.h"
#include "params/user_accessible_parameter_base.h"

namespace {

// Declared ahead so the face alias can name the class before the class that inherits that face is
// defined.
class UAP_Custom_base;
using CustomFace = UapFaceImpl<IUAP_Custom, UAP_Custom_base>;

// What every custom kind answers alike: kind 3, no parser, no feedback
// values (only feedback messages), one value that is always "committed".
class UAP_Custom_base : public UserAccessibleParameter, public InterfaceImpl<CustomFace> {
 public:
  int32_t GetKind() override { return kUapKindCustom; }
  // Only the custom kind is answered. out may be null, and success is still reported.
  HRESULT GetTypedInterface(int32_t kind, Ref<IUnknown>* out) override {
    if (kind != kUapKindCustom) return E_NOINTERFACE;
    if (out) *out = static_cast<IUAP_Custom*>(this);
    return S_OK;
  }
  // The parser is ignored; only the name is stored, so this never fails.
  bool SetNameAndParser(IName2* name, ICustomParamParser*) override {
    SetName(name);
    return true;
  }
  bool IsSelector() override { return false; }
  bool FireFeedback(int32_t) override { return true; }
  bool IsPendingEqualCommitted() override { return true; }
  bool ParseValue(const char*, int32_t, void*) override { return false; }

 protected:
  UAP_Custom_base() : UserAccessibleParameter(0) {}
  UAP_Custom_base(const UAP_Custom_base& other) : UserAccessibleParameter(other) {}

  // Funnels every kind's value change into one notification carrying the computed flags.
  void Changed(int32_t source, bool pending) {
    UserAccessibleParameter::NotifyChanged(ComputeChangeFlags(source, pending));
  }
};

// Copies text (length bytes, no NUL) into buffer when size holds it.
int32_t PutText(const char* text, int length, char* buffer, int32_t size) {
  // length <= 0 also covers a negative snprintf result. A buffer of 7 for 8 characters gets
  // nothing and returns 0.
  if (length <= 0 || !buffer || size < length) return 0;
  std::memcpy(buffer, text, static_cast<std::size_t>(length));
  return length;
}

// A 32-bit word: packed switches and addresses.
class UAP_Word : public UAP_Custom_base {
 public:
  explicit UAP_Word(uint32_t value) : value_(value) {}

  // The first argument is ignored. Four bytes are copied out of data with memcpy, so data needs no
  // alignment; an equal value is not heard.
  void SetValue(int32_t, const void* data, int32_t source, bool pending) override {
    if (!data) return;
    uint32_t value;
    std::memcpy(&value, data, sizeof value);
    if (value == value_) return;
    value_ = value;
    Changed(source, pending);
  }
  // An out smaller than four bytes is left untouched.
  void GetValue(int32_t size, void* out) override {
    if (!out || size < static_cast<int32_t>(sizeof value_)) return;
    std::memcpy(out, &value_, sizeof value_);
  }
  int32_t GetSize() override { return sizeof value_; }

 protected:
  UAP_Word(const UAP_Word& other) = default;

  uint32_t value_;
};

class UAP_PackedOnOff : public UAP_Word {
 public:
  using UAP_Word::UAP_Word;
  // Gives Clone a public constructor to reach through CreateObject, since UAP_Word's copy
  // constructor is protected.
  struct CopyOf {
    const UAP_PackedOnOff* source;
  };
  explicit UAP_PackedOnOff(const CopyOf& copy) : UAP_Word(*copy.source) {}

  bool CreateAction(const char* text, IUserAccessibleParameter* target,
                    Ref<IAction>* out) override {
    return CreatePackedOnOffParamAction(this, text, target, out);
  }
  // The copy is announced as created before out receives it; on failure out is left as it was.
  bool Clone(Ref<IUAP_Custom>* out) override {
    Ref<IUAP_Custom> copy;
    if (!CreateObject<RCObject2Ex<UAP_PackedOnOff>>(NullStruct{}, &copy, CopyOf{this})) {
      return false;
    }
    copy->NotifyChanged(kUapChangeCreated);
    if (out) *out = std::move(copy);
    return true;
  }
  // Exactly the eight digits: the terminator snprintf adds stays in the
  // scratch line, so a buffer of eight is never overrun.
  int32_t FormatValue(char* buffer, int32_t size) override {
    char text[16];
    int n = std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(value_));
    // 0xA5 prints as 000000A5, always eight digits, so any size of 8 or more fits.
    if (size < 8 || n != 8) return 0;
    return PutText(text, n, buffer, size);
  }
};

class UAP_IpAddressV4 : public UAP_Word {
 public:
  using UAP_Word::UAP_Word;

  bool CreateAction(const char* text, IUserAccessibleParameter* target,
                    Ref<IAction>* out) override {
    return CreateIpAddressParamAction(this, text, target, out);
  }
  bool Clone(Ref<IUAP_Custom>*) override { return false; }
  // Four bytes of three digits plus three dots make 15 characters, and snprintf's terminator makes
  // 16. The most significant byte prints first.
  int32_t FormatValue(char* buffer, int32_t size) override {
    if (size < 16) return 0;
    char text[16];
    int n = std::snprintf(text, sizeof text, "%u.%u.%u.%u", (value_ >> 24) & 0xFFu,
                          (value_ >> 16) & 0xFFu, (value_ >> 8) & 0xFFu, value_ & 0xFFu);
    return PutText(text, n, buffer, size);
  }
};

// A text of any length, shown in double quotes.
class UAP_Text : public UAP_Custom_base {
 public:
  explicit UAP_Text(std::string text) : text_(std::move(text)) {}

  // data is read as NUL-terminated text. On bad_alloc the old text stays and nothing is heard.
  void SetValue(int32_t, const void* data, int32_t source, bool pending) override {
    if (!data) return;
    const char* text = static_cast<const char*>(data);
    if (text_ == text) return;
    try {
      text_ = text;
    } catch (const std::bad_alloc&) {
      return;
    }
    Changed(source, pending);
  }
  int32_t FormatValue(char* buffer, int32_t size) override {
    // Quote, text, quote and the NUL the writer places after them.
    if (!buffer || size < 0 || static_cast<std::size_t>(size) < text_.size() + 3) return 0;
    // For "ab" a buffer of 5 receives the quoted text and a NUL, and 4 is returned.
    buffer[0] = '"';
    std::memcpy(buffer + 1, text_.data(), text_.size());
    buffer[text_.size() + 1] = '"';
    buffer[text_.size() + 2] = '\0';
    return static_cast<int32_t>(text_.size() + 2);
  }

 protected:
  std::string text_;
};

class UAP_String : public UAP_Text {
 public:
  using UAP_Text::UAP_Text;

  bool CreateAction(const char* text, IUserAccessibleParameter* target,
                    Ref<IAction>* out) override {
    return CreateStringParamAction(this, text, target, out);
  }
  // A new parameter from the text alone: unnamed, without listeners.
  bool Clone(Ref<IUAP_Custom>* out) override { return CreateUapString(text_.c_str(), out); }
  // The text and its NUL, cut to what out holds.
  void GetValue(int32_t size, void* out) override {
    if (!out || size <= 0) return;
    // Keeps one byte for the NUL: "hello" with size 4 gives "hel", and size 1 gives only the NUL.
    std::size_t n = std::min(text_.size(), static_cast<std::size_t>(size) - 1);
    std::memcpy(out, text_.data(), n);
    static_cast<char*>(out)[n] = '\0';
  }
  // The length without the NUL, so a caller wanting the whole text through GetValue must pass one
  // more.
  int32_t GetSize() override { return static_cast<int32_t>(text_.size()); }
};

// The write-only kinds: their value goes out in texts only.
template <class Base>
class WriteOnly : public Base {
 public:
  using Base::Base;

  // Every way to act on, copy, serialize or read the value is refused; only SetValue and
  // FormatValue remain.
  bool CreateAction(const char*, IUserAccessibleParameter*, Ref<IAction>*) override {
    return false;
  }
  bool GetSerialEntry(Ref<IUpdateListEntry2>*) override { return false; }
  bool QueryListenerObject(Ref<IUnknown>*) override { return false; }
  bool Clone(Ref<IUAP_Custom>*) override { return false; }
  void GetValue(int32_t, void*) override {}
  int32_t GetSize() override { return 0; }
};

class UAPSysDesc : public WriteOnly<UAP_Text> {
 public:
  // Starts empty; the text arrives through the inherited SetValue.
  UAPSysDesc() : WriteOnly(std::string()) {}
};

class UAPMacAddress : public WriteOnly<UAP_Custom_base> {
 public:
  void SetValue(int32_t, const void* data, int32_t source, bool pending) override {
    // data must hold six bytes; the same six bytes are not heard.
    if (!data || std::memcmp(bytes_, data, sizeof bytes_) == 0) return;
    std::memcpy(bytes_, data, sizeof bytes_);
    Changed(source, pending);
  }
  int32_t FormatValue(char* buffer, int32_t size) override {
    // Six pairs of digits and five dashes make 17 characters, plus the terminator.
    if (size < 18) return 0;
    char text[18];
    int n = std::snprintf(text, sizeof text, "%02X-%02X-%02X-%02X-%02X-%02X", bytes_[0], bytes_[1],
                          bytes_[2], bytes_[3], bytes_[4], bytes_[5]);
    return PutText(text, n, buffer, size);
  }

 private:
  uint8_t bytes_[6] = {};
};

// Forwards args to Kind's constructor. The created notification is sent even when out is null, and
// true is still returned.
template <class Kind, class... Args>
bool MakeCustom(Ref<IUAP_Custom>* out, Args&&... args) {
  Ref<IUAP_Custom> made;
  if (!CreateObject<RCObject2Ex<Kind>>(NullStruct{}, &made, std::forward<Args>(args)...)) {
    return false;
  }
  made->NotifyChanged(kUapChangeCreated);
  if (out) *out = std::move(made);
  return true;
}

}  // namespace

// Fails for any parameter that refuses the custom kind. The cast relies on the face coming back as
// IUAP_Custom, as UAP_Custom_base hands it.
bool GetUapTypedFace(IUserAccessibleParameter* uap, Ref<IUAP_Custom>* out) {
  if (!uap) return false;
  Ref<IUnknown> face;
  if (uap->GetTypedInterface(kUapKindCustom, &face) != S_OK || !face) return false;
  if (out) *out = static_cast<IUAP_Custom*>(face.get());
  return true;
}

bool CreateUapPackedOnOff(int32_t count, const char* flags, Ref<IUAP_Custom>* out) {
  // Counts below 0 act as 0 and above 32 as 32, so flags may be null only when nothing is read.
  int32_t used = std::clamp(count, 0, 32);
  if (used > 0 && !flags) return false;
  uint32_t word = 0;
  for (int32_t i = 0; i < used; ++i) {
    // Flag i sets bit 31-i, so the first flag is the top bit: three flags 1,0,1 give 0xA0000000,
    // shown as A0000000.
    if (flags[i]) word |= 1u << (31 - i);
  }
  return MakeCustom<UAP_PackedOnOff>(out, word);
}

bool CreateUapIpAddressV4(uint32_t address, Ref<IUAP_Custom>* out) {
  return MakeCustom<UAP_IpAddressV4>(out, address);
}

bool CreateUapString(const char* text, Ref<IUAP_Custom>* out) {
  if (!text) return false;
  std::string copy;
  // The text is copied before the object is made, so a null text or failed allocation creates
  // nothing.
  try {
    copy = text;
  } catch (const std::bad_alloc&) {
    return false;
  }
  return MakeCustom<UAP_String>(out, std::move(copy));
}

bool CreateUapSysDesc(Ref<IUAP_Custom>* out) { return MakeCustom<UAPSysDesc>(out); }

bool CreateUapMacAddress(Ref<IUAP_Custom>* out) { return MakeCustom<UAPMacAddress>(out); }
