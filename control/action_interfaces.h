#pragma once
// Actions change parameters; presets, parameter sets and macros are built
// from them. A control value carries what an action is performed with.

#include <cstdint>

#include "control/feedback_value.h"
#include "framework/rc_object.h"

struct IAnalogConv;
struct IMacroSelectionSetter;
struct IPUIValue;

// The face an event source (or a link-table node) gives the actions it is
// connected to: they hand it the feedback of their parameter.
struct IFeedbackToEventSource : IUnknown {
  virtual bool OnFeedbackValue(IFeedbackValue* value) = 0;
  virtual bool OnFeedbackMessage(IFeedbackMessage* message) = 0;
  virtual bool OnStateChanged(bool enabled, int32_t token) = 0;
};

struct IAction : IUnknown {
  // Attaching keeps one entry per sink and is always true; detaching a sink
  // that is not attached is false.
  virtual bool AttachFeedbackSink(IFeedbackToEventSource* sink, bool attach) = 0;
  virtual bool Perform(IPUIValue* value, int32_t flags) = 0;
  virtual bool IsSelector() = 0;
  // Hands out a merge key (a face that answers IID_IMergeAction) when
  // parameter writers can combine this action with others of its kind.
  virtual bool QueryChangeListeners(Ref<IUnknown>* out) = 0;
  virtual bool Execute(int32_t flags) = 0;
  virtual bool Update(int32_t value) = 0;
  virtual bool QueryListenerObject(Ref<IUnknown>* out) = 0;
};

// {6A1C52E0-3F0B-4C51-9B7E-2D4A8C61F3A5}
inline constexpr IID IID_IMergeAction = {
    0x6A1C52E0, 0x3F0B, 0x4C51, {0x9B, 0x7E, 0x2D, 0x4A, 0x8C, 0x61, 0xF3, 0xA5}};

// A merge key: stands for several actions that one combined action can do
// at once when a macro is merged.
struct IMergeAction : IUnknown {
  // True when this key takes the other key's action over.
  virtual bool Offer(IMergeAction* other) = 0;
  // The combined action.
  virtual bool GetAction(Ref<IAction>* out) = 0;
};

// Origin codes a control value carries and parameters receive as the source
// of a change.
enum PUIValueOrigin : int32_t {
  kOriginGroupInvocation = 3,
  kOriginConfigurationDefault = 6,
  kOriginSelectionChange = 266,
};

struct IPUIValue : IUnknown {
  virtual bool GetValues(int32_t* a, int32_t* steps) = 0;
  virtual bool ResolveFloat(IAnalogConv* converter, float* value) = 0;
  virtual bool GetTarget(Ref<IUnknown>* out) = 0;
  virtual bool SetTarget(IUnknown* target, bool force) = 0;
  virtual int32_t GetOrigin() = 0;
};

struct IActionMacroSetup : IUnknown {
  // A position below 1 appends, otherwise the action goes to the front. False
  // (and the list as it was) for a null action or when the list cannot grow.
  virtual bool AddAction(IAction* action, int32_t position) = 0;
  virtual bool GetAction(Ref<IAction>* out) = 0;
};

bool CreateActionMacro(const char* name, IMacroSelectionSetter* selectionSetter,
                       Ref<IActionMacroSetup>* out);
bool CreatePUIValue(int32_t a, int32_t b, IUnknown* target, int32_t origin, Ref<IPUIValue>* out);

struct ILinkTableNode;

// A link table gangs control inputs: each node sits between one event source
// and the actions linked to it, and the table switches every node's source on
// or off at once. The calculator only keeps the tables.
struct ILinkTable : IUnknown {
  // A new node owned by this table; AddNode puts it into the table.
  virtual bool CreateNode(Ref<ILinkTableNode>* out) = 0;
  virtual bool AddNode(ILinkTableNode* node) = 0;
  virtual bool SetEnabledAll(bool enabled) = 0;
  // Back to the state the table was made with.
  virtual bool Reapply() = 0;

 protected:
  ~ILinkTable() = default;
};
