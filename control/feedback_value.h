#pragma once
// Feedback carriers: when a parameter changes it tells the controls that
// drive it. A feedback value carries the new value (raw, list item or analog)
// down the chain parameter -> actions -> event sources -> generator; a
// feedback message carries a display text as a formatter. Both live for one
// notification, never change after creation and come from per-class free
// lists, since one is made for every change.

#include <cstdint>

#include "framework/com_types.h"
#include "framework/ref.h"

struct IAnalogConv;
struct IListValueMapper;
struct IMessageFormatter;

struct IFeedbackValue : IUnknown {
  // The value as a control number. An analog value is converted to a step
  // by the context converter when that has at least the precedence of the
  // value's own; the context is the converter of the reading event source,
  // or null. Raw and list values ignore it.
  virtual int32_t GetValue(IUnknown* context) = 0;
  // Raw value, list item index, 0 for analog values.
  virtual int32_t GetRawValue() = 0;
  // The flags the feedback was raised with (a parameter's gathered change
  // flags; 1 for a macro selection).
  virtual int32_t GetKind() = 0;

 protected:
  ~IFeedbackValue() = default;
};

struct IFeedbackMessage : IUnknown {
  // Hands out the formatter and returns the message kind (0 title, 1 value).
  virtual int32_t GetFormatter(Ref<IMessageFormatter>* formatter) = 0;
  virtual int32_t GetValue() = 0;

 protected:
  ~IFeedbackMessage() = default;
};

// How a parameter reports to an action or another listener; the parameter
// ignores the answers.
struct IFeedbackToAction : IUnknown {
  virtual bool OnFeedbackValue(IFeedbackValue* value) = 0;
  virtual bool OnFeedbackMessage(IFeedbackMessage* message) = 0;

 protected:
  ~IFeedbackToAction() = default;
};

// Each creator hands out a new carrier, or answers false when no memory can
// be had.
bool CreateFeedbackValueRaw(int32_t value, int32_t kind, Ref<IFeedbackValue>* out);
bool CreateFeedbackValueList(uint16_t index, int32_t kind, IListValueMapper* mapper,
                             Ref<IFeedbackValue>* out);
bool CreateFeedbackValueAnalog(float value, int32_t kind, IAnalogConv* converter,
                               Ref<IFeedbackValue>* out);
bool CreateFeedbackMessage(int32_t kind, IMessageFormatter* formatter, int32_t value,
                           Ref<IFeedbackMessage>* out);

// A step run after a feedback pass.
struct IPostProcess : IUnknown {
  virtual bool Run() = 0;

 protected:
  ~IPostProcess() = default;
};

// The parties of a feedback link. The link asks its source whether it is
// already bound, has its target make a link object, gives that object the
// source and a second party, and hands it back to the target.
struct IFeedbackLinkObject : IUnknown {
  virtual bool SetFirst(IUnknown* first) = 0;
  virtual bool SetSecond(IUnknown* second) = 0;

 protected:
  ~IFeedbackLinkObject() = default;
};

struct IFeedbackLinkSource : IUnknown {
  // True refuses the link.
  virtual bool IsBound() = 0;

 protected:
  ~IFeedbackLinkSource() = default;
};

struct IFeedbackLinkTarget : IUnknown {
  virtual bool CreateLinkObject(Ref<IFeedbackLinkObject>* out) = 0;
  virtual bool AcceptLinkObject(IFeedbackLinkObject* object) = 0;

 protected:
  ~IFeedbackLinkTarget() = default;
};

// Offered by the control model; nothing in the calculator makes one. False
// when no memory can be had; a missing party makes every Run answer false.
bool CreateFeedbackLinkAction(IFeedbackLinkSource* first, IUnknown* second,
                              IFeedbackLinkTarget* third, Ref<IPostProcess>* out);
