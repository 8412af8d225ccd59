#include <cstdint>

#include "control/connected_actions.h"
#include "control/enabled_state.h"
#include "control/qex_event.h"

namespace {

// The base of the sources a generator or group makes. Connected actions hold
// the feedback face as their sink while the source holds them, so the
// source's own face has a final release that lets the actions go.
class QexEventBase : public RCObjectRootEx<RCObjectSingleThreadModel>,
                     public InterfaceImplWithFinalRelease<RCObjectSingleThreadModel, IQexEventSource>,
                     public InterfaceImpl<IFeedbackToEventSource> {
 public:
  // Holds references to the target, which is given to every value, and to the generator. Either
  // may be null. Without a generator the source still fires and executes, but feedback and
  // CreateStage answer false.
  QexEventBase(IFeedbackToEventGenerator* generator, IUnknown* target)
      : target_(target), generator_(generator) {}

  void FinalRelease(IQexEventSource*) override { connected_.ReleaseAll(); }

  // Always true. The face is the source itself seen as IFeedbackToEventSource, so it lives as long
  // as the source does.
  bool GetFeedbackFace(Ref<IFeedbackToEventSource>* out) override {
    if (out) *out = static_cast<IFeedbackToEventSource*>(this);
    return true;
  }

  // The action gets this source's feedback face as its sink. That is how the action's feedback
  // arrives at OnFeedbackValue and OnFeedbackMessage below.
  bool Connect(IAction* action) override {
    return connected_.Connect(action, static_cast<IFeedbackToEventSource*>(this));
  }

  // Every action gets the same value object.
  bool Fire(int32_t a, int32_t b, int32_t origin) override {
    // An off source performs nothing and returns false before any value is made.
    if (!state_.IsEnabled()) return false;
    Ref<IPUIValue> value;
    // The value carries a, b, the target and the origin, and every action is performed with flags
    // 0. The tests expect true when any action answers true, with every action run whatever the
    // others answer.
    if (!CreatePUIValue(a, b, target_.get(), origin, &value)) return false;
    return connected_.PerformAll(value.get(), 0);
  }

  // Mode 1 returns the generator's second-stage source itself. Mode 0 wraps this source and that
  // second source in a new two-stage source. Any other mode, or a missing generator or second
  // source, gives false.
  bool CreateStage(int32_t mode, Ref<IQexEventSource>* out) override {
    if (!generator_) return false;
    if (mode == 1) return generator_->GetSecondStageSource(out);
    if (mode != 0) return false;
    Ref<IQexEventSource> second;
    if (!generator_->GetSecondStageSource(&second) || !second) return false;
    // The new two-stage source is connected to both sources as an action, so they hold it even if
    // out is null.
    return CreateTwoStageEventSource(this, second.get(), out);
  }

  // Unlike Update, Execute does nothing while the source is off.
  bool Execute(int32_t flags) override {
    if (!state_.IsEnabled()) return false;
    return connected_.ExecuteAll(flags);
  }

  // The actions hear of the new owner even when the source was already off.
  bool Update(int32_t token) override {
    state_.Update(token);
    connected_.UpdateAll(token);
    return true;
  }

  bool IsEnabled() override { return state_.IsEnabled(); }
  bool HasConnections() override { return !connected_.Empty(); }

  bool OnFeedbackValue(IFeedbackValue* value) override {
    // An off source, a null value or a missing generator is refused. Otherwise the generator's
    // answer becomes the result.
    if (!state_.IsEnabled() || !value || !generator_) return false;
    return RelayValue(value);
  }

  bool OnFeedbackMessage(IFeedbackMessage* message) override {
    if (!state_.IsEnabled() || !generator_) return false;
    // Messages reach the generator unchanged, tagged with kCodeSourceFeedback, which the tests see
    // as 512.
    return generator_->OnFeedbackMessage(message, kCodeSourceFeedback);
  }

  bool OnStateChanged(bool enabled, int32_t token) override {
    // The state records the change with its token; the tests show that a disable carrying a token
    // other than the enabling one leaves the source on. The generator hears every change, stale or
    // not, and the answer is true either way.
    state_.Set(enabled, token);
    if (generator_) generator_->OnStateChanged(enabled, token);
    return true;
  }

 protected:
  // The value as a control number on the source's own scale.
  virtual bool RelayValue(IFeedbackValue* value) {
    return generator_->OnFeedbackValue(value->GetValue(target_.get()), value->GetKind(),
                                       kCodeSourceFeedback);
  }

  IFeedbackToEventGenerator* Generator() const { return generator_.get(); }

 private:
  // Decides whether Fire, Execute and feedback act. Only Update and OnStateChanged change it.
  EnabledState state_;
  ConnectedActions connected_;
  Ref<IUnknown> target_;
  // The source holds the generator through a Ref.
  Ref<IFeedbackToEventGenerator> generator_;
};

// Only inherits the base. The simple and analog creators differ solely in which type they make.
class QexSimpleEvent : public QexEventBase {
 public:
  using QexEventBase::QexEventBase;
};

class QexAnalogEvent : public QexEventBase {
 public:
  using QexEventBase::QexEventBase;
};

// One position of a selector: whatever the parameter reports, the generator
// learns that this position is the one in effect.
class QexSelectEvent : public QexEventBase {
 public:
  // selectValue_ is fixed at construction. It is the number that every value relayed by this
  // source carries.
  QexSelectEvent(IFeedbackToEventGenerator* generator, int32_t selectValue, IUnknown* target)
      : QexEventBase(generator, target), selectValue_(selectValue) {}

 protected:
  // The incoming number is replaced by selectValue_, and its kind is kept. With selectValue_ 4,
  // the value 99 of kind 1 is relayed as 4 of kind 1. If the replacement cannot be made, nothing
  // is relayed.
  bool RelayValue(IFeedbackValue* value) override {
    Ref<IFeedbackValue> selected;
    if (!CreateFeedbackValueRaw(selectValue_, value->GetKind(), &selected)) return false;
    return QexEventBase::RelayValue(selected.get());
  }

 private:
  const int32_t selectValue_;
};

// The template argument of StageFace. It tells SetStageSink and PerformStage which half of the
// two-stage source a call came through.
enum Stage : int32_t { kSelectionStage = 0, kExecutionStage = 1 };

// One action face of a two-stage source. The two faces share every IAction
// operation's name, so each face turns them into calls that name its stage.
template <class Face, Stage kStage>
class StageFace : public Face {
 public:
  // The attach and target operations both set this face's sink. Perform and PerformSelected both
  // perform this face's stage. Every other operation answers false.
  bool AttachFeedbackSink(IFeedbackToEventSource* sink, bool attach) final {
    return SetStageSink(kStage, sink, attach);
  }
  bool Perform(IPUIValue* value, int32_t flags) final { return PerformStage(kStage, value, flags); }
  bool IsSelector() final { return false; }
  bool QueryChangeListeners(Ref<IUnknown>*) final { return false; }
  bool QueryListenerObject(Ref<IUnknown>*) final { return false; }
  bool IsReady() final { return false; }
  bool SetTargetAction(IFeedbackToEventSource* sink, bool attach) final {
    return SetStageSink(kStage, sink, attach);
  }
  bool PerformSelected(IPUIValue* value, int32_t flags) final {
    return PerformStage(kStage, value, flags);
  }
  bool ReservedA() final { return false; }
  bool ReservedB() final { return false; }
  bool ReservedC() final { return false; }

 protected:
  // Protected, so a StageFace cannot be destroyed on its own, only as part of the class deriving
  // from it.
  ~StageFace() = default;

  // Both hooks take the stage as a value, so one implementation in the derived class serves both
  // faces.
  virtual bool SetStageSink(Stage stage, IFeedbackToEventSource* sink, bool attach) = 0;
  virtual bool PerformStage(Stage stage, IPUIValue* value, int32_t flags) = 0;
};

// A selection keeps its value pending until the execution source carries it
// out. Nothing enables the source itself: it acts only through the two
// sources it is connected to.
class TwoStageEventSource
    : public RCObjectRootEx<RCObjectSingleThreadModel>,
      public InterfaceImplWithFinalRelease<RCObjectSingleThreadModel, IQexEventSource>,
      public InterfaceImpl<StageFace<IActionSel, kSelectionStage>,
                           StageFace<IActionExec, kExecutionStage>, IFeedbackToEventSource> {
 public:
  // Releases the actions connected to the two-stage source. The sinks and any pending value go
  // with the members.
  void FinalRelease(IQexEventSource*) override { connected_.ReleaseAll(); }

  // The two IAction views of this object. CreateTwoStageEventSource connects them to the selection
  // source and the execution source.
  IActionSel* SelectionFace() { return this; }
  IActionExec* ExecutionFace() { return this; }

  // There is no face to hand out. Actions connected here feed back through the
  // IFeedbackToEventSource base passed in Connect.
  bool GetFeedbackFace(Ref<IFeedbackToEventSource>*) override { return false; }

  bool Connect(IAction* action) override {
    return connected_.Connect(action, static_cast<IFeedbackToEventSource*>(this));
  }

  // The source acts only when one of its stage faces is performed, so direct firing and staging
  // are refused.
  bool Fire(int32_t, int32_t, int32_t) override { return false; }
  bool CreateStage(int32_t, Ref<IQexEventSource>*) override { return false; }

  // The event source's and both action faces' Execute and Update.
  bool Execute(int32_t flags) override { return connected_.ExecuteAll(flags); }

  bool Update(int32_t token) override {
    state_.Update(token);
    connected_.UpdateAll(token);
    return true;
  }

  bool IsEnabled() override { return state_.IsEnabled(); }
  // Answers true without checking the connected list.
  bool HasConnections() override { return true; }

  // The value belongs to the selection; messages and state concern both.
  bool OnFeedbackValue(IFeedbackValue* value) override {
    // False when no selection sink is attached.
    return selectionSink_ && selectionSink_->OnFeedbackValue(value);
  }

  bool OnFeedbackMessage(IFeedbackMessage* message) override {
    bool any = false;
    // Both sinks are asked. The answer is true if either one accepted the message.
    if (selectionSink_ && selectionSink_->OnFeedbackMessage(message)) any = true;
    if (executionSink_ && executionSink_->OnFeedbackMessage(message)) any = true;
    return any;
  }

  bool OnStateChanged(bool enabled, int32_t token) override {
    if (selectionSink_) selectionSink_->OnStateChanged(enabled, token);
    if (executionSink_) executionSink_->OnStateChanged(enabled, token);
    return true;
  }

 private:
  // Detaching clears the stage's slot whatever sink is passed, and the answer is always true.
  bool SetStageSink(Stage stage, IFeedbackToEventSource* sink, bool attach) override {
    Ref<IFeedbackToEventSource>& slot = stage == kSelectionStage ? selectionSink_ : executionSink_;
    slot = attach ? sink : nullptr;
    return true;
  }

  // The caller's flags are dropped: Select picks its own, and ExecutePending always uses 0. The
  // value given to the execution stage is ignored.
  bool PerformStage(Stage stage, IPUIValue* value, int32_t) override {
    return stage == kSelectionStage ? Select(value) : ExecutePending();
  }

  // A deselection or an empty value drops what was pending; the
  // configuration's own default is carried out at once.
  bool Select(IPUIValue* value) {
    // The value is stored before the checks, and the dropping cases reset it. pending_ is
    // therefore empty after a null value, a deselection or a default.
    pending_ = value;
    if (!value || value->GetOrigin() == kOriginSelectionChange) {
      pending_.Reset();
      return false;
    }
    // Flags 1 marks a perform that is only a selection. A default is performed with 0, as if
    // executed, and nothing stays pending for the execution stage.
    int32_t flags = 1;
    if (value->GetOrigin() == kOriginConfigurationDefault) {
      pending_.Reset();
      flags = 0;
    }
    // The answer is true whatever the actions answer.
    connected_.PerformAll(value, flags);
    return true;
  }

  bool ExecutePending() {
    if (!pending_) return false;
    // The value is taken out of pending_ before the actions run, and the local reference keeps it
    // alive during the walk. The tests expect a second execution to find nothing and answer false.
    const Ref<IPUIValue> value = std::move(pending_);
    connected_.PerformAll(value.get(), 0);
    return true;
  }

  ConnectedActions connected_;
  Ref<IPUIValue> pending_;
  Ref<IFeedbackToEventSource> selectionSink_;
  Ref<IFeedbackToEventSource> executionSink_;
  EnabledState state_;
};

// Objects of static storage that nothing counts.
template <class T>
class Uncounted final : public T {
 public:
  // Every interface is refused and the counts stay at 0, so Release never destroys these static
  // objects. The tests check that AddRef returns 0.
  HRESULT QueryInterface(const IID&, void**) override { return E_NOINTERFACE; }
  uint32_t AddRef() override { return 0; }
  uint32_t Release() override { return 0; }
};

// Every operation answers false, so a holder of this source sees it as off and without
// connections.
class DummyEventSource : public IQexEventSource {
 public:
  bool GetFeedbackFace(Ref<IFeedbackToEventSource>*) override { return false; }
  bool Connect(IAction*) override { return false; }
  bool Fire(int32_t, int32_t, int32_t) override { return false; }
  bool CreateStage(int32_t, Ref<IQexEventSource>*) override { return false; }
  bool Execute(int32_t) override { return false; }
  bool Update(int32_t) override { return false; }
  bool IsEnabled() override { return false; }
  bool HasConnections() override { return false; }
};

// Answers false to everything except IsAnalog, which answers true.
class DummyEventGroup : public IQexEventSourceGroup {
 public:
  bool CreateEvent(int32_t, IUnknown*, Ref<IQexEventSource>*) override { return false; }
  bool IsAnalog() override { return true; }
  bool Fire(int32_t, int32_t, int32_t) override { return false; }
  void Reserved(int32_t) override {}
  bool IsEnabled() override { return false; }
  bool SetMessageList(IMessageList*) override { return false; }
  bool Execute(int32_t) override { return false; }
  bool Update(int32_t) override { return false; }
};

// A generator that takes nothing; the one given to sources whose feedback has
// nowhere to go still accepts their state changes.
template <bool kAcceptsStateChange>
class NullFeedbackToEventGenerator : public IFeedbackToEventGenerator {
 public:
  bool OnFeedbackValue(int32_t, int32_t, int32_t) override { return false; }
  bool OnFeedbackMessage(IFeedbackMessage*, int32_t) override { return false; }
  bool GetSecondStageSource(Ref<IQexEventSource>*) override { return false; }
  bool RelayNumber(int32_t) override { return false; }
  bool OnStateChanged(bool, int32_t) override { return kAcceptsStateChange; }
  bool OnKnobLimit(int32_t) override { return false; }
  bool RelaySignal() override { return false; }
};

// Pairs the null generator that accepts state changes with a counted root.
// RCObject2WithoutDeleting wraps it for the static g_fbEventGen.
class DummyFBEventGen : public RCObjectRootEx<RCObjectSingleThreadModel>,
                        public NullFeedbackToEventGenerator<true> {};

// constinit makes these constant-initialized, so they exist before any dynamic initialization that
// could ask for them.
constinit Uncounted<DummyEventSource> g_dummySource;
constinit Uncounted<DummyEventGroup> g_dummyGroup;
constinit Uncounted<NullFeedbackToEventGenerator<false>> g_dummyGenerator;
constinit RCObject2WithoutDeleting<DummyFBEventGen> g_fbEventGen;

// Forwards the arguments to Event's constructor in the order given, so each creator lists them as
// that constructor expects.
template <class Event, class... Args>
bool MakeEvent(Ref<IQexEventSource>* out, Args... args) {
  return CreateObject<RCObject2Ex<Event>>(NullStruct{}, out, args...);
}

}  // namespace

bool CreateQexSimpleEvent(IFeedbackToEventGenerator* generator, IUnknown* target,
                          Ref<IQexEventSource>* out) {
  return MakeEvent<QexSimpleEvent>(out, generator, target);
}

bool CreateQexAnalogEvent(IFeedbackToEventGenerator* generator, IUnknown* target,
                          Ref<IQexEventSource>* out) {
  return MakeEvent<QexAnalogEvent>(out, generator, target);
}

bool CreateQexSelectEvent(IFeedbackToEventGenerator* generator, int32_t selectValue,
                          IUnknown* target, Ref<IQexEventSource>* out) {
  return MakeEvent<QexSelectEvent>(out, generator, selectValue, target);
}

bool CreateTwoStageEventSource(IQexEventSource* selectionSource, IQexEventSource* executionSource,
                               Ref<IQexEventSource>* out) {
  // Both sources are required. If either is null, nothing is made and out is left untouched.
  if (!selectionSource || !executionSource) return false;
  Ref<IQexEventSource> made;
  if (!CreateObject<RCObject2Ex<TwoStageEventSource>>(NullStruct{}, &made)) return false;
  auto* twoStage = static_cast<TwoStageEventSource*>(made.get());
  // Each source keeps the two-stage object as a connected action. The object therefore lives on
  // through those connections even when out is null.
  if (!selectionSource->Connect(twoStage->SelectionFace())) return false;
  if (!executionSource->Connect(twoStage->ExecutionFace())) return false;
  if (out) *out = std::move(made);
  return true;
}

// The getters always succeed. A null out only skips the assignment.
bool GetDummyEventSource(Ref<IQexEventSource>* out) {
  if (out) *out = &g_dummySource;
  return true;
}

bool GetDummyEventGroup(Ref<IQexEventSourceGroup>* out) {
  if (out) *out = &g_dummyGroup;
  return true;
}

bool GetDummyFeedbackToEventGenerator(Ref<IFeedbackToEventGenerator>* out) {
  if (out) *out = &g_dummyGenerator;
  return true;
}

bool GetDummyFBEventGen(Ref<IFeedbackToEventGenerator>* out) {
  if (out) *out = &g_fbEventGen;
  return true;
}
