#pragma once
// Events: how control inputs of the devices (GPIO pins, decoder states,
// network statuses) reach the design model. An event source stands for one
// input or one of its values; it performs the actions connected to it with a
// control value and carries their parameters' feedback back to its generator
// as control numbers. An event group bundles the sources of one pin mode and
// relays for all of them. A two-stage source splits an action into a
// selection and an execution driven by two sources.
//
// Every source and group starts disabled and delivers nothing until an owner
// (a link table, an activator, a pin) enables it with its token.

#include <cstdint>

#include "control/action_interfaces.h"
#include "control/feedback_value.h"

struct IMessageFormatter;
struct IMessageList;
struct IQexEventSource;

// Codes an event source or group passes to its generator with what it relays.
enum EventGeneratorCode : int32_t {
  kCodeGroupDisabled = 256,
  kCodeSourceFeedback = 512,
  kCodeGroupItemText = 770,
};

// The face of a generator or an event group that event sources report to.
struct IFeedbackToEventGenerator : IUnknown {
  virtual bool OnFeedbackValue(int32_t value, int32_t kind, int32_t code) = 0;
  virtual bool OnFeedbackMessage(IFeedbackMessage* message, int32_t code) = 0;
  virtual bool GetSecondStageSource(Ref<IQexEventSource>* out) = 0;
  virtual bool RelayNumber(int32_t number) = 0;
  virtual bool OnStateChanged(bool enabled, int32_t token) = 0;
  virtual bool OnKnobLimit(int32_t position) = 0;
  virtual bool RelaySignal() = 0;

 protected:
  ~IFeedbackToEventGenerator() = default;
};

struct IQexEventSource : IUnknown {
  // The face the connected actions hold as their feedback sink.
  virtual bool GetFeedbackFace(Ref<IFeedbackToEventSource>* out) = 0;
  virtual bool Connect(IAction* action) = 0;
  // Performs every connected action with one new control value; true when
  // any of them answered true. False while disabled.
  virtual bool Fire(int32_t a, int32_t b, int32_t origin) = 0;
  // Mode 0 pairs this source with the generator's second-stage source in a
  // two-stage source; mode 1 hands out that second source itself.
  virtual bool CreateStage(int32_t mode, Ref<IQexEventSource>* out) = 0;
  virtual bool Execute(int32_t flags) = 0;
  // Another owner's token switches the source off; the token still reaches
  // every connected action.
  virtual bool Update(int32_t token) = 0;
  virtual bool IsEnabled() = 0;
  virtual bool HasConnections() = 0;

 protected:
  ~IQexEventSource() = default;
};

struct IQexEventSourceGroup : IUnknown {
  // A new event of the group, reporting to the group; the simple and analog
  // groups ignore the index.
  virtual bool CreateEvent(int32_t index, IUnknown* target, Ref<IQexEventSource>* out) = 0;
  virtual bool IsAnalog() = 0;
  virtual bool Fire(int32_t a, int32_t b, int32_t origin) = 0;
  virtual void Reserved(int32_t) = 0;
  virtual bool IsEnabled() = 0;
  // Replaces the list whose texts name the control's items and sends the
  // current item's text; false while disabled.
  virtual bool SetMessageList(IMessageList* list) = 0;
  virtual bool Execute(int32_t flags) = 0;
  virtual bool Update(int32_t token) = 0;

 protected:
  ~IQexEventSourceGroup() = default;
};

// The two faces of a two-stage source, each an action on one of the two
// sources: performing the selection face keeps the value pending, performing
// the execution face carries it out. Attaching a sink to a face makes it the
// sink of that stage. The faces have the same operations but are distinct
// interfaces.
template <int kStage>
struct IActionStage : IAction {
  virtual bool IsReady() = 0;
  virtual bool SetTargetAction(IFeedbackToEventSource* sink, bool attach) = 0;
  virtual bool PerformSelected(IPUIValue* value, int32_t flags) = 0;
  virtual bool ReservedA() = 0;
  virtual bool ReservedB() = 0;
  virtual bool ReservedC() = 0;

 protected:
  ~IActionStage() = default;
};

using IActionSel = IActionStage<0>;
using IActionExec = IActionStage<1>;

// A group of select events behind a knob: turning it selects the event of
// the new position and deselects the previous one.
struct IKnobSelectEventGroup : IQexEventSourceGroup {
  // Clears the hold and turns the knob absolutely to its position (the last
  // entry when it has none yet).
  virtual bool Reset() = 0;

 protected:
  ~IKnobSelectEventGroup() = default;
};

// Each creator hands out a new disabled object, or answers false (handing out
// nothing) when it cannot be made. The generator may be null; the target is
// the context every control value and feedback value of the source gets.
bool CreateQexSimpleEvent(IFeedbackToEventGenerator* generator, IUnknown* target,
                          Ref<IQexEventSource>* out);
bool CreateQexAnalogEvent(IFeedbackToEventGenerator* generator, IUnknown* target,
                          Ref<IQexEventSource>* out);
// Relays any feedback as its select value.
bool CreateQexSelectEvent(IFeedbackToEventGenerator* generator, int32_t selectValue,
                          IUnknown* target, Ref<IQexEventSource>* out);
// Connects the new source to both sources; false when either refuses.
bool CreateTwoStageEventSource(IQexEventSource* selectionSource, IQexEventSource* executionSource,
                               Ref<IQexEventSource>* out);

// The groups a GPIO pin makes for its modes; the list (optional) names the
// items of the control.
bool CreateQexAnalogEventGroup(IFeedbackToEventGenerator* generator, IMessageList* list,
                               Ref<IQexEventSourceGroup>* out);
bool CreateQexSimpleEventGroup(IFeedbackToEventGenerator* generator, IMessageList* list,
                               Ref<IQexEventSourceGroup>* out);
// Events 0 to 127, one per knob position.
bool CreateKnobSelectEventGroup(IFeedbackToEventGenerator* generator, IMessageList* list,
                                Ref<IKnobSelectEventGroup>* out);

// Static stand-ins that are never counted: every operation answers false or
// does nothing, except that the dummy group calls itself analog.
bool GetDummyEventSource(Ref<IQexEventSource>* out);
bool GetDummyEventGroup(Ref<IQexEventSourceGroup>* out);
bool GetDummyFeedbackToEventGenerator(Ref<IFeedbackToEventGenerator>* out);
// The generator of sources whose feedback has nowhere to go: it accepts
// state changes and refuses everything else.
bool GetDummyFBEventGen(Ref<IFeedbackToEventGenerator>* out);
