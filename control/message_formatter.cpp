/*
 * Builds the controller's display formatters: each class below reads its parameters at every
 * Format call and writes one short line through Put, which refuses any text that would not fit
 * together with its NUL. The creators wrap a class in RCObject2 through Make and hand out a new
 * reference each time. The null and title formatters are instead kept in file-level references by
 * Shared and are made only on first request. List item formatters take their storage from a block
 * pool, so a freed block can serve the next one. Numeric texts come from printf-style formats,
 * whose widths set a minimum but grow with the value.
 */
#include "control/message_formatter.h"

#include "config/string_format.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "config/block_pool.h"
#include "config/trace_log.h"
#include "control/message_list.h"
#include "framework/rc_object.h"
#include "params/user_accessible_parameter.h"

namespace {

// Title texts have static storage, so the title formatters may keep them by pointer.
constexpr char MsgTTL_Gain[] = "Gain";
constexpr char MsgTTL_Freq[] = "Freq.";
constexpr char MsgTTL_SpeakerEQType[] = "Speaker-EQ type";
constexpr char MsgTTL_Type[] = "Type";
constexpr char MsgTTL_Polarity[] = "Polarity";

// Copies the text and its NUL when both fit.
bool Put(const char* text, size_t n, char* buffer, int32_t capacity, int32_t* length) {
  // The check counts the NUL: "Sweep" has five characters and needs capacity 6, while capacity 5
  // fails and leaves the buffer untouched. A capacity below 1 fails before the size_t conversion,
  // so a negative capacity cannot become a huge one.
  if (capacity < 1 || n + 1 > static_cast<size_t>(capacity)) return false;
  std::memcpy(buffer, text, n);
  buffer[n] = '\0';
  // length is optional; it gets the text's length without the NUL.
  if (length) *length = static_cast<int32_t>(n);
  return true;
}
bool Put(const std::string& text, char* buffer, int32_t capacity, int32_t* length) {
  return Put(text.data(), text.size(), buffer, capacity, length);
}
bool Put(const char* text, char* buffer, int32_t capacity, int32_t* length) {
  return Put(text, std::strlen(text), buffer, capacity, length);
}

// Formats one value with a format chosen by the caller of a raw formatter
// (the sets pass constant texts).
std::string PrintfDouble(const char* format, double value) {
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#endif
  // A first call with no buffer measures the text. The string is then sized for the text and its
  // NUL, filled, and cut back to the text alone. A negative or zero count leaves the string empty,
  // which Put stores as an empty text.
  int n = std::snprintf(nullptr, 0, format, value);
  std::string text;
  if (n > 0) {
    text.resize(static_cast<size_t>(n) + 1);
    std::snprintf(text.data(), text.size(), format, value);
    text.resize(static_cast<size_t>(n));
  }
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
  return text;
}

// The sign is always printed: 0 gives "+0.0dB" and 12 gives "+12.0dB".
std::string Decibels(float value) { return StringPrintf("%+4.1fdB", static_cast<double>(value)); }

// Milliseconds of a time in seconds.
double Milliseconds(IUAP_Analog* time) { return static_cast<double>(time->GetValue(0)) * 1000.0; }

// Common root of every formatter, joining single-thread reference counting with the
// IMessageFormatter interface.
class MessageFormatter_Base : public RCObjectRootEx<RCObjectSingleThreadModel>,
                              public IMessageFormatter {
 public:
  virtual ~MessageFormatter_Base() = default;
};

// Has no text: every Format fails, whatever the capacity.
class MessageFormatter_Null : public MessageFormatter_Base {
 public:
  bool Format(char*, int32_t, int32_t*) override { return false; }
};

class MessageFormatter_Gain : public MessageFormatter_Base {
 public:
  MessageFormatter_Gain(IUAP_Analog* level, IUAP_OnOff* mute) : level_(level), mute_(mute) {}

  bool Format(char* buffer, int32_t capacity, int32_t* length) override {
    // At least 10 bytes are needed before any text is chosen, so capacity 9 fails even though
    // "Muted   " and its NUL would fit.
    if (capacity < 10) return false;
    // Mute takes precedence over the level: a muted channel at +3 dB shows "Muted   ".
    if (mute_ && mute_->GetValue(0)) return Put("Muted   ", buffer, capacity, length);
    // Without a level, a mute that is present and off shows "Mute OFF"; with neither parameter
    // there is no text.
    if (!level_) return mute_ ? Put("Mute OFF", buffer, capacity, length) : false;
    if (IsFloor()) return Put(" --.-dB", buffer, capacity, length);
    return Put(Decibels(level_->GetValue(0)), buffer, capacity, length);
  }

 protected:
  // The floor is strict: -60.0 prints "-60.0dB", while -60.1 prints dashes.
  virtual bool IsFloor() { return level_->GetValue(0) < -60.0f; }

  Ref<IUAP_Analog> level_;
  Ref<IUAP_OnOff> mute_;
};

// The floor is the converter's off value, whatever level it stands at.
class MessageFormatter_GainX : public MessageFormatter_Gain {
 public:
  using MessageFormatter_Gain::MessageFormatter_Gain;

 protected:
  // Relies on the level's own off test, so any other value is printed: -80 gives "-80.0dB" here,
  // where Gain would print dashes.
  bool IsFloor() override { return level_->IsOff(false); }
};

// A room-combining mixer input: mute on means the input is not selected.
class MessageFormatter_RCMixerInput : public MessageFormatter_Base {
 public:
  MessageFormatter_RCMixerInput(IUAP_Analog* level, IUAP_OnOff* mute)
      : level_(level), mute_(mute) {}

  bool Format(char* buffer, int32_t capacity, int32_t* length) override {
    if (capacity < 10) return false;
    // Because the capacity check comes first, "Not selected" (12 characters) passes it at 10 and
    // then fails in Put; it needs capacity 13.
    if (mute_ && mute_->GetValue(0)) return Put("Not selected", buffer, capacity, length);
    // There is no -60 floor here: -80 prints "-80.0dB".
    if (!level_) return false;
    return Put(Decibels(level_->GetValue(0)), buffer, capacity, length);
  }

 private:
  Ref<IUAP_Analog> level_;
  Ref<IUAP_OnOff> mute_;
};

class MessageFormatter_OnOff : public MessageFormatter_Base {
 public:
  // Both lengths are measured once here, so each Format copies without scanning the texts.
  MessageFormatter_OnOff(IUAP_OnOff* param, const char* onText, const char* offText)
      : param_(param),
        onText_(onText),
        offText_(offText),
        onLength_(std::strlen(onText)),
        offLength_(std::strlen(offText)) {}

  bool Format(char* buffer, int32_t capacity, int32_t* length) override {
    if (!param_) return false;
    if (param_->GetValue(0)) return Put(onText_, onLength_, buffer, capacity, length);
    return Put(offText_, offLength_, buffer, capacity, length);
  }

 private:
  Ref<IUAP_OnOff> param_;
  const char* onText_;
  const char* offText_;
  size_t onLength_;
  size_t offLength_;
};

class MessageFormatter_Time : public MessageFormatter_Base {
 public:
  MessageFormatter_Time(IUAP_Analog* time, IUAP_OnOff* bypass) : time_(time), bypass_(bypass) {}

  bool Format(char* buffer, int32_t capacity, int32_t* length) override {
    // The time is required. Bypass is optional and takes precedence when on.
    if (capacity < 10 || !time_) return false;
    if (bypass_ && bypass_->GetValue(0)) return Put("Bypass", buffer, capacity, length);
    // Seconds are shown as milliseconds with one decimal: 0.0125 s gives "12.5ms", and 0.001 s
    // gives " 1.0ms" through the field width of 4.
    return Put(StringPrintf("%4.1fms", Milliseconds(time_.get())), buffer, capacity, length);
  }

 private:
  Ref<IUAP_Analog> time_;
  Ref<IUAP_OnOff> bypass_;
};

class MessageFormatter_Time2 : public MessageFormatter_Base {
 public:
  explicit MessageFormatter_Time2(IUAP_Analog* time) : time_(time) {}

  bool Format(char* buffer, int32_t capacity, int32_t* length) override {
    if (capacity < 10 || !time_) return false;
    // Two decimals and no bypass: 3 s gives "3000.00ms", nine characters that just fit in capacity
    // 10.
    return Put(StringPrintf("%4.2fms", Milliseconds(time_.get())), buffer, capacity, length);
  }

 private:
  Ref<IUAP_Analog> time_;
};

class MessageFormatter_RawFloat : public MessageFormatter_Base {
 public:
  MessageFormatter_RawFloat(IUAP_Analog* param, const char* format)
      : param_(param), format_(format) {}

  bool Format(char* buffer, int32_t capacity, int32_t* length) override {
    if (!param_) return false;
    // There is no capacity floor of its own: the text either fits with its NUL or Put fails, so
    // "%.1f" of 2.3 needs capacity 4.
    return Put(PrintfDouble(format_, static_cast<double>(param_->GetValue(0))), buffer, capacity,
               length);
  }

 private:
  Ref<IUAP_Analog> param_;
  // Kept by pointer, not copied.
  const char* format_;
};

class MessageFormatter_Threshold : public MessageFormatter_RawFloat {
 public:
  explicit MessageFormatter_Threshold(IUAP_Analog* param)
      : MessageFormatter_RawFloat(param, "%+4.1fdBFS") {}
};

class MessageFormatter_Freq : public MessageFormatter_RawFloat {
 public:
  // The field width pads small values: 20 gives "  20.0Hz", which needs capacity 9.
  explicit MessageFormatter_Freq(IUAP_Analog* param)
      : MessageFormatter_RawFloat(param, "%6.1fHz") {}
};

class MessageFormatter_RawInteger : public MessageFormatter_Base {
 public:
  explicit MessageFormatter_RawInteger(IUAP_List* param) : param_(param) {}

  bool Format(char* buffer, int32_t capacity, int32_t* length) override {
    if (!param_) return false;
    // The index is an unsigned 16-bit value, so the longest text is "65535", which needs capacity
    // 6.
    return Put(StringPrintf("%d", static_cast<int>(param_->GetIndex(0))), buffer, capacity, length);
  }

 private:
  Ref<IUAP_List> param_;
};

class MessageFormatter_Text : public MessageFormatter_Base {
 public:
  explicit MessageFormatter_Text(const char* text) : text_(text) {}

  bool Format(char* buffer, int32_t capacity, int32_t* length) override {
    return Put(text_, buffer, capacity, length);
  }

 private:
  // Copied, so the caller's text need not outlive the formatter.
  std::string text_;
};

// One item of a list, cut to whatever room there is. Made in numbers (one
// per list entry shown), so its storage comes from a free list.
class MessageFormatter_Text2 : public MessageFormatter_Base {
 public:
  // The class operators new and delete send every allocation of this type through g_text2Pool,
  // including the RCObject2 wrapper built by Make.
  static void* operator new(std::size_t size);
  static void operator delete(void* block, std::size_t size);

  MessageFormatter_Text2(IMessageList* list, int32_t index) : list_(list), index_(index) {}

  // Unlike the other text formatters, this one cuts the text instead of failing: "Sweep" at
  // capacity 4 gives "Swe", and capacity 1 gives an empty text.
  bool Format(char* buffer, int32_t capacity, int32_t* length) override {
    if (capacity < 1) return false;
    const char* text = "";
    // Without a list the text stays empty. With a list, an item that the list does not give means
    // no text.
    if (list_ && !list_->Get(index_, &text)) return false;
    size_t n = std::min(std::strlen(text), static_cast<size_t>(capacity) - 1);
    return Put(text, n, buffer, capacity, length);
  }

 private:
  Ref<IMessageList> list_;
  int32_t index_;
};

// Blocks are sized to the whole wrapped object, which is the size the class operator new is asked
// for.
constinit BlockPool<sizeof(RCObject2<MessageFormatter_Text2, NullStruct>)> g_text2Pool;

void* MessageFormatter_Text2::operator new(std::size_t size) { return g_text2Pool.Allocate(size); }
void MessageFormatter_Text2::operator delete(void* block, std::size_t size) {
  g_text2Pool.Free(block, size);
}

class MessageFormatter_TextList : public MessageFormatter_Base {
 public:
  MessageFormatter_TextList(IUAP_List* param, IMessageList* list, const char* fallback)
      : param_(param), list_(list), fallback_(fallback) {}

  bool Format(char* buffer, int32_t capacity, int32_t* length) override {
    if (!param_) return false;
    const char* text = nullptr;
    // The fallback covers three cases: no list, an index the list has no item for, and an item
    // that comes back null.
    if (list_ && list_->Get(param_->GetIndex(0), &text) && text) {
      return Put(text, buffer, capacity, length);
    }
    return Put(fallback_, buffer, capacity, length);
  }

 private:
  Ref<IUAP_List> param_;
  Ref<IMessageList> list_;
  std::string fallback_;
};

class MessageFormatter_TitleBase : public MessageFormatter_Base {
 public:
  explicit MessageFormatter_TitleBase(const char* title)
      : title_(title), length_(std::strlen(title)) {}

  bool Format(char* buffer, int32_t capacity, int32_t* length) override {
    return Put(title_, length_, buffer, capacity, length);
  }

 private:
  // Kept by pointer; the titles passed in below are static constants.
  const char* title_;
  size_t length_;
};

class MessageFormatter_Title : public MessageFormatter_TitleBase {
 public:
  using MessageFormatter_TitleBase::MessageFormatter_TitleBase;
};

template <class T, class... Args>
bool Make(Ref<IMessageFormatter>* out, Args... args) {
  // Builds the wrapped object from args into out; the result is that of CreateObject.
  return CreateObject<RCObject2<T, NullStruct>>(NullStruct{}, out, args...);
}

// A shared instance: made into its static reference on the first request.
template <class T, class... Args>
bool Shared(Ref<IMessageFormatter>& instance, Ref<IMessageFormatter>* out, Args... args) {
  // A failed first build leaves instance empty, so the next request tries again. Later requests
  // copy the same instance, so every caller shares one object.
  if (!instance && !Make<T>(&instance, args...)) return false;
  // out may be null; the call then only makes sure the instance exists.
  if (out) *out = instance;
  return true;
}

// File-level holders for the shared formatters; each stays empty until its first request.
Ref<IMessageFormatter> g_null;
Ref<IMessageFormatter> g_titleGain;
Ref<IMessageFormatter> g_titleFreq;
Ref<IMessageFormatter> g_titleSpeakerEQType;
Ref<IMessageFormatter> g_titleType;
Ref<IMessageFormatter> g_titlePolarity;

}  // namespace

bool GetNullMessageFormatter(Ref<IMessageFormatter>* out) {
  return Shared<MessageFormatter_Null>(g_null, out);
}

// Only the shared reference is dropped; callers that already hold the old formatter keep it alive.
void ResetNullMessageFormatter() { g_null.Reset(); }

bool CreateMessageFormatterGain(IUAP_Analog* level, IUAP_OnOff* mute,
                                Ref<IMessageFormatter>* out) {
  return Make<MessageFormatter_Gain>(out, level, mute);
}

bool CreateMessageFormatterGainX(IUAP_Analog* level, IUAP_OnOff* mute,
                                 Ref<IMessageFormatter>* out) {
  return Make<MessageFormatter_GainX>(out, level, mute);
}

bool CreateMessageFormatterRCMixerInput(IUAP_Analog* level, IUAP_OnOff* mute,
                                        Ref<IMessageFormatter>* out) {
  return Make<MessageFormatter_RCMixerInput>(out, level, mute);
}

bool CreateMessageFormatterOnOff(IUAP_OnOff* param, const char* onText, const char* offText,
                                 Ref<IMessageFormatter>* out) {
  // Both texts are required because their lengths are measured at construction.
  if (!onText || !offText) return false;
  return Make<MessageFormatter_OnOff>(out, param, onText, offText);
}

bool CreateMessageFormatterTime(IUAP_Analog* time, IUAP_OnOff* bypass,
                                Ref<IMessageFormatter>* out) {
  return Make<MessageFormatter_Time>(out, time, bypass);
}

bool CreateMessageFormatterTime2(IUAP_Analog* time, Ref<IMessageFormatter>* out) {
  return Make<MessageFormatter_Time2>(out, time);
}

bool CreateMessageFormatterRawFloat(IUAP_Analog* param, const char* format,
                                    Ref<IMessageFormatter>* out) {
  if (!format) return false;
  return Make<MessageFormatter_RawFloat>(out, param, format);
}

bool CreateMessageFormatterRawInteger(IUAP_List* param, Ref<IMessageFormatter>* out) {
  return Make<MessageFormatter_RawInteger>(out, param);
}

bool CreateMessageFormatterThreshold(IUAP_Analog* param, Ref<IMessageFormatter>* out) {
  return Make<MessageFormatter_Threshold>(out, param);
}

bool CreateMessageFormatterFreq(IUAP_Analog* param, Ref<IMessageFormatter>* out) {
  return Make<MessageFormatter_Freq>(out, param);
}

bool CreateMessageFormatterText(const char* text, Ref<IMessageFormatter>* out) {
  if (!text) return false;
  return Make<MessageFormatter_Text>(out, text);
}

bool CreateMessageFormatterText2(IMessageList* list, int32_t index, Ref<IMessageFormatter>* out) {
  // The item is checked once here, and Format asks the list again at each call.
  if (!list || !list->Get(index, nullptr)) return false;
  return Make<MessageFormatter_Text2>(out, list, index);
}

bool CreateMessageFormatterTextList(IUAP_List* param, IMessageList* list, const char* fallback,
                                    Ref<IMessageFormatter>* out) {
  if (!fallback) return false;
  return Make<MessageFormatter_TextList>(out, param, list, fallback);
}

bool GetTitleFormatterGain(Ref<IMessageFormatter>* out) {
  return Shared<MessageFormatter_Title>(g_titleGain, out, MsgTTL_Gain);
}

bool GetTitleFormatterFreq(Ref<IMessageFormatter>* out) {
  return Shared<MessageFormatter_Title>(g_titleFreq, out, MsgTTL_Freq);
}

bool GetTitleFormatterSpeakerEQType(Ref<IMessageFormatter>* out) {
  return Shared<MessageFormatter_Title>(g_titleSpeakerEQType, out, MsgTTL_SpeakerEQType);
}

bool GetTitleFormatterType(Ref<IMessageFormatter>* out) {
  return Shared<MessageFormatter_Title>(g_titleType, out, MsgTTL_Type);
}

bool GetTitleFormatterPolarity(Ref<IMessageFormatter>* out) {
  return Shared<MessageFormatter_Title>(g_titlePolarity, out, MsgTTL_Polarity);
}
