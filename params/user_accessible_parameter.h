#pragma once
// User-accessible parameters: the values of a module that users, control
// inputs, groups and presets change. Every parameter is seen through
// IUserAccessibleParameter and one typed face per kind. A parameter keeps a
// committed and a pending (preview) value, tells its change listeners of every
// change at once, and queues itself in the configuration's feedback, creator
// and serial update lists so that it later reports to its controls and
// renders itself as "name=value;".

#include <cstdint>

#include "framework/com_types.h"
#include "framework/ref.h"

struct IAction;
struct IAnalogConv;
struct IChangeNotification;
struct ICustomParamParser;
struct ICPPAnalog;
struct ICPPList;
struct ICPPOnOff;
struct IFeedbackToAction;
struct IMessageFormatter;
struct IName2;
struct IPUIValue;
struct IRenderingScheme;
struct IUpdateListEntry2;

// UapKind: the kind code of a parameter, also the kind of its typed face.
constexpr int32_t kUapKindAnalog = 0;
constexpr int32_t kUapKindOnOff = 1;
constexpr int32_t kUapKindList = 2;
constexpr int32_t kUapKindCustom = 3;

// UapCreateFlags, fixed at construction.
constexpr int32_t kUapCreateSelector = 0x1;        // IsSelector (analog and list)
constexpr int32_t kUapCreateMarkChanges = 0x2;     // every change also carries 0x1000
constexpr int32_t kUapCreateListMayGrow = 0x4;     // list range widens to larger indexes
constexpr int32_t kUapCreateNotifyEveryWrite = 0x8;  // list sets notify even when unchanged

// UapChangeFlags, handed to change listeners and gathered for feedback.
constexpr int32_t kUapChangeCommitted = 0x1;
constexpr int32_t kUapChangePending = 0x2;
constexpr int32_t kUapChangePendingEqualsCommitted = 0x4;
constexpr int32_t kUapChangeComputed = 0x100;
constexpr int32_t kUapChangeNotFromSource1 = 0x200;
constexpr int32_t kUapChangeCreatedOrListCommit = 0x400;
constexpr int32_t kUapChangeFromSource3 = 0x800;
constexpr int32_t kUapChangeMarked = 0x1000;
// What creation (and most copies) notify.
constexpr int32_t kUapChangeCreated = 0x701;

// The change-listener face: parameter sets, group members and analog
// parameters with a companion switch listen this way. A listener must not
// change the listener lists of the parameter that is calling it.
struct IChangeNotification : IUnknown {
  virtual bool OnChanged(int32_t cookie, int32_t flags) = 0;
  virtual bool OnExecute(int32_t flags) = 0;
  virtual bool QueryMergeKeyOnOff(int32_t cookie, bool value, Ref<IUnknown>* key) = 0;
  virtual bool QueryMergeKeyAnalog(int32_t cookie, float value, Ref<IUnknown>* key) = 0;
  virtual bool QueryMergeKeyList(int32_t cookie, uint16_t index, Ref<IUnknown>* key) = 0;
  virtual bool QueryObject(int32_t cookie, Ref<IUnknown>* object) = 0;

 protected:
  ~IChangeNotification() = default;
};

struct IUserAccessibleParameter : IUnknown {
  virtual int32_t GetKind() = 0;
  // S_OK and the typed face (IUAP_Analog, IUAP_OnOff, IUAP_List, IUAP_Custom)
  // when kind is the parameter's own; otherwise a failure code and nothing.
  virtual HRESULT GetTypedInterface(int32_t kind, Ref<IUnknown>* out) = 0;
  // The action an action text stands for, performed on target (or on this
  // parameter when target is null).
  virtual bool CreateAction(const char* text, IUserAccessibleParameter* target,
                            Ref<IAction>* out) = 0;
  // add appends (listener, cookie); otherwise the first equal pair goes and
  // the gathered feedback state is dropped. Always true.
  virtual bool AdviseChange(IChangeNotification* listener, int32_t cookie, bool add) = 0;
  virtual bool AdviseFeedback(IFeedbackToAction* listener, bool add) = 0;
  // Hands a feedback value of the committed value (the pending one with flag
  // 0x2) to every feedback listener.
  virtual bool FireFeedback(int32_t flags) = 0;
  // kind 0: title message, kind 1: value message, sent at the next feedback
  // pass.
  virtual bool SetFeedbackMessage(int32_t kind, IMessageFormatter* message) = 0;
  // "name=value;" or, with valueOnly, the value text alone; nothing is
  // committed unless the whole text fits.
  virtual bool WriteText(bool valueOnly, IRenderingScheme* buffer) = 0;
  // A parser of another kind is refused and nothing changes; a null parser
  // keeps the current one.
  virtual bool SetNameAndParser(IName2* name, ICustomParamParser* parser) = 0;
  // Run by actions bound to the parameter: 0x1 marks the value for
  // feedback, 0x2 and 0x4 pass the flags to every change listener.
  virtual bool Execute(int32_t flags) = 0;
  virtual void NotifyChanged(int32_t flags) = 0;
  virtual bool IsSelector() = 0;
  virtual bool GetSerialEntry(Ref<IUpdateListEntry2>* out) = 0;
  // The first object a change listener hands out.
  virtual bool QueryListenerObject(Ref<IUnknown>* out) = 0;

 protected:
  ~IUserAccessibleParameter() = default;
};

struct IUAP_Analog : IUserAccessibleParameter {
  virtual bool Clone(Ref<IUAP_Analog>* out) = 0;
  virtual uint16_t GetStep() = 0;
  // converter: a control's converter that wins over the parameter's own when
  // its precedence is at least as high; null for none.
  virtual void SetValue(float value, IAnalogConv* converter, int32_t source, bool pending) = 0;
  // which: 0 committed value, 1 pending value, 2 value as set.
  virtual float GetValue(int32_t which) = 0;
  virtual bool ParseValue(const char* text, float* out) = 0;
  // Snap to the control's target, then step (see the analog kind).
  virtual bool ApplyDelta(IPUIValue* value, bool pending) = 0;
  virtual bool StepBySign(IPUIValue* value, float direction, bool pending) = 0;
  // Whether the committed (or, with pending, the pending) value is the off
  // value of the parameter's converter.
  virtual bool IsOff(bool pending) = 0;
  virtual bool SetConverter(IAnalogConv* converter) = 0;

 protected:
  ~IUAP_Analog() = default;
};

struct IUAP_OnOff : IUserAccessibleParameter {
  virtual bool Clone(Ref<IUAP_OnOff>* out) = 0;
  virtual void SetValue(bool value, int32_t source, bool pending) = 0;
  // which: 0 and 2 committed state, 1 pending state.
  virtual bool GetValue(int32_t which) = 0;
  // code: 0 on, 1 off, 2 toggle.
  virtual bool ParseValue(const char* text, int32_t* code) = 0;
  // The first merge key a change listener offers for value.
  virtual bool QueryChangeListeners(bool value, Ref<IUnknown>* key) = 0;

 protected:
  ~IUAP_OnOff() = default;
};

struct IUAP_List : IUserAccessibleParameter {
  virtual bool Clone(Ref<IUAP_List>* out) = 0;
  // The index is kept inside the list's range.
  virtual void SetIndex(uint16_t index, int32_t source, bool pending) = 0;
  virtual void StepIndex(int32_t delta, int32_t source, bool pending) = 0;
  // which: 0 committed index, 1 pending index.
  virtual uint16_t GetIndex(int32_t which) = 0;
  virtual bool ParseValue(const char* text, uint16_t* index) = 0;

 protected:
  ~IUAP_List() = default;
};

// Custom values (packed switches, an address, a text, a system description,
// a MAC address) pass as raw bytes; they have one value and no parser.
struct IUAP_Custom : IUserAccessibleParameter {
  virtual bool Clone(Ref<IUAP_Custom>* out) = 0;
  // data: the class's value (a uint32, a NUL-terminated text, six bytes);
  // an equal value changes nothing. pending only shapes the change flags.
  virtual void SetValue(int32_t reserved, const void* data, int32_t source, bool pending) = 0;
  // Copies the value into out, which holds size bytes; nothing is written
  // when it cannot hold the value (a text is cut to size - 1 characters and
  // its NUL).
  virtual void GetValue(int32_t size, void* out) = 0;
  virtual bool ParseValue(const char* text, int32_t length, void* out) = 0;
  // The byte size of the value.
  virtual int32_t GetSize() = 0;

 protected:
  ~IUAP_Custom() = default;
};

// The typed face of kind for a parameter, or false.
bool GetUapTypedFace(IUserAccessibleParameter* uap, Ref<IUAP_Analog>* out);
bool GetUapTypedFace(IUserAccessibleParameter* uap, Ref<IUAP_OnOff>* out);
bool GetUapTypedFace(IUserAccessibleParameter* uap, Ref<IUAP_List>* out);
bool GetUapTypedFace(IUserAccessibleParameter* uap, Ref<IUAP_Custom>* out);

// Creators: each makes the parameter, notifies it once with 0x701 (so a new
// parameter is queued for feedback and for the creator list) and hands out
// its typed face. Forms without flags pass 0.
bool CreateUapAnalog(float value, IAnalogConv* converter, Ref<IUAP_Analog>* out);
bool CreateUapAnalog(float value, int32_t flags, IAnalogConv* converter, Ref<IUAP_Analog>* out);
bool CreateUapAnalogLinear(float value, float min, float max, float resolution,
                           int32_t precedence, Ref<IUAP_Analog>* out);
bool CreateUapAnalogLinear(float value, float min, float max, float resolution,
                           int32_t precedence, int32_t flags, Ref<IUAP_Analog>* out);
bool CreateUapAnalogLog(float value, float min, float max, float resolution, int32_t precedence,
                        Ref<IUAP_Analog>* out);
bool CreateUapAnalogLog(float value, float min, float max, float resolution, int32_t precedence,
                        int32_t flags, Ref<IUAP_Analog>* out);
// An analog parameter paired with an on/off companion: while the companion
// is on the analog reads as its converter's step 0 and most sources cannot
// move it; stepping below the range switches the companion on.
bool CreateUapAnalogX(float value, IAnalogConv* converter, IUAP_OnOff* companion,
                      Ref<IUAP_Analog>* out);
bool CreateUapAnalogX(float value, int32_t flags, IAnalogConv* converter, IUAP_OnOff* companion,
                      Ref<IUAP_Analog>* out);
bool CreateUapAnalogXLinear(float value, float min, float max, float resolution,
                            int32_t precedence, IUAP_OnOff* companion, Ref<IUAP_Analog>* out);
bool CreateUapAnalogXLinear(float value, float min, float max, float resolution,
                            int32_t precedence, int32_t flags, IUAP_OnOff* companion,
                            Ref<IUAP_Analog>* out);
bool CreateUapAnalogXLog(float value, float min, float max, float resolution, int32_t precedence,
                         IUAP_OnOff* companion, Ref<IUAP_Analog>* out);
bool CreateUapAnalogXLog(float value, float min, float max, float resolution, int32_t precedence,
                         int32_t flags, IUAP_OnOff* companion, Ref<IUAP_Analog>* out);

bool CreateUapOnOff(bool value, Ref<IUAP_OnOff>* out);
bool CreateUapOnOff(bool value, int32_t flags, Ref<IUAP_OnOff>* out);

// The first index is kept as given, even outside [min, max], until the
// first set or step.
bool CreateUapList(uint16_t value, uint16_t min, uint16_t max, int32_t flags,
                   Ref<IUAP_List>* out);
// Index 0 of 0..10, notifying on every set.
bool CreateUapList0To10(Ref<IUAP_List>* out);

// The value parsers a parameter uses until it is given another one. Static
// objects: counting them does nothing and they are never freed.
ICPPAnalog* GetDefaultAnalogParamParser();
ICPPOnOff* GetDefaultOnOffParamParser();
ICPPList* GetDefaultListParamParser();
