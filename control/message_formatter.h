#pragma once
// Display texts for the controller: a formatter renders the current
// committed value of one or two parameters, or a fixed text, into a short
// line such as "+0.0dB", "Muted   " or "Bypass". Parameters carry them for
// their feedback messages; the parameters are read at every Format, so the
// text always shows the current value.

#include <cstdint>

#include "framework/com_types.h"
#include "framework/ref.h"

struct IMessageList;
struct IUAP_Analog;
struct IUAP_List;
struct IUAP_OnOff;

struct IMessageFormatter : IUnknown {
  // On success buffer holds the text and its NUL, and *length (when given)
  // the text's length. False when there is no text or it does not fit in
  // capacity; the buffer is then unspecified, but never written beyond
  // capacity.
  virtual bool Format(char* buffer, int32_t capacity, int32_t* length) = 0;

 protected:
  ~IMessageFormatter() = default;
};

// The shared formatter that has no text; made on first request.
bool GetNullMessageFormatter(Ref<IMessageFormatter>* out);
// Drops the shared null formatter; the next request makes a new one.
void ResetNullMessageFormatter();

// Each creator hands out a new formatter that holds its own references to
// the parameters and list it is given. Where a parameter may be missing it is
// said; a formatter whose required parameter is missing has no text.

// "Muted   " while mute (optional) is on, else the level (optional) in dB:
// "%+4.1fdB", or " --.-dB" below -60; "Mute OFF" with mute but no level.
bool CreateMessageFormatterGain(IUAP_Analog* level, IUAP_OnOff* mute, Ref<IMessageFormatter>* out);
// As Gain, with " --.-dB" exactly when the level's converter calls the
// value its off value.
bool CreateMessageFormatterGainX(IUAP_Analog* level, IUAP_OnOff* mute,
                                 Ref<IMessageFormatter>* out);
// "Not selected" while mute (optional) is on, else "%+4.1fdB" of the level.
bool CreateMessageFormatterRCMixerInput(IUAP_Analog* level, IUAP_OnOff* mute,
                                        Ref<IMessageFormatter>* out);
// onText or offText by the switch's state; the texts are kept by pointer and
// must outlive the formatter.
bool CreateMessageFormatterOnOff(IUAP_OnOff* param, const char* onText, const char* offText,
                                 Ref<IMessageFormatter>* out);
// "%4.1fms" of the time in seconds, or "Bypass" while bypass (optional) is on.
bool CreateMessageFormatterTime(IUAP_Analog* time, IUAP_OnOff* bypass,
                                Ref<IMessageFormatter>* out);
// "%4.2fms" of the time in seconds.
bool CreateMessageFormatterTime2(IUAP_Analog* time, Ref<IMessageFormatter>* out);
// The value through a printf format with one double conversion; the format
// is kept by pointer and must outlive the formatter.
bool CreateMessageFormatterRawFloat(IUAP_Analog* param, const char* format,
                                    Ref<IMessageFormatter>* out);
// "%d" of the list index.
bool CreateMessageFormatterRawInteger(IUAP_List* param, Ref<IMessageFormatter>* out);
// "%+4.1fdBFS" of the value.
bool CreateMessageFormatterThreshold(IUAP_Analog* param, Ref<IMessageFormatter>* out);
// "%6.1fHz" of the value.
bool CreateMessageFormatterFreq(IUAP_Analog* param, Ref<IMessageFormatter>* out);
// A fixed text (copied).
bool CreateMessageFormatterText(const char* text, Ref<IMessageFormatter>* out);
// Item index of the list, cut to the capacity; fails unless the list has
// that item.
bool CreateMessageFormatterText2(IMessageList* list, int32_t index, Ref<IMessageFormatter>* out);
// The list's item at the parameter's index, else the fallback text (copied).
bool CreateMessageFormatterTextList(IUAP_List* param, IMessageList* list, const char* fallback,
                                    Ref<IMessageFormatter>* out);

// The shared title formatters "Gain", "Freq.", "Speaker-EQ type", "Type" and
// "Polarity"; each made on first request.
bool GetTitleFormatterGain(Ref<IMessageFormatter>* out);
bool GetTitleFormatterFreq(Ref<IMessageFormatter>* out);
bool GetTitleFormatterSpeakerEQType(Ref<IMessageFormatter>* out);
bool GetTitleFormatterType(Ref<IMessageFormatter>* out);
bool GetTitleFormatterPolarity(Ref<IMessageFormatter>* out);
