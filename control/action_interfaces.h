#pragma once
// Actions change parameters; presets, parameter sets and macros are built
// from them. A control value carries what an action is performed with.

#include <cstdint>

#include "framework/rc_object.h"

struct IAnalogConv;
struct IMacroSelectionSetter;
struct IPUIValue;

struct IAction : IUnknown {
  virtual bool AttachFeedbackSink(IUnknown* sink, bool attach) = 0;
  virtual bool Perform(IPUIValue* value, int32_t flags) = 0;
  virtual bool IsSelector() = 0;
  virtual bool QueryChangeListeners(Ref<IUnknown>* out) = 0;
  virtual void Execute(int32_t flags) = 0;
  virtual bool Update(int32_t value) = 0;
  virtual bool QueryListenerObject(Ref<IUnknown>* out) = 0;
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
  // A position below 1 appends, otherwise the action goes to the front.
  virtual bool AddAction(IUnknown* action, int32_t position) = 0;
  virtual bool GetAction(Ref<IAction>* out) = 0;
};

bool CreateActionMacro(const char* name, IMacroSelectionSetter* selectionSetter,
                       Ref<IActionMacroSetup>* out);
bool CreatePUIValue(int32_t a, int32_t b, IUnknown* target, int32_t origin, Ref<IPUIValue>* out);

// A link table of the control model; the calculator only keeps them.
struct ILinkTable : IUnknown {};
