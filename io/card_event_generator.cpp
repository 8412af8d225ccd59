#include "io/card_event_generator.h"

#include <array>

#include "control/action.h"
#include "control/enabled_state.h"
#include "io/io_card_tables.h"
#include "io/keyword_entry.h"
#include "params/custom_param_parsers.h"

namespace {

// The answers a generator gives as the end of its sources' feedback: it
// takes their values and messages and has nothing to relay further.
class FeedbackEnd : public IFeedbackToEventGenerator {
 public:
  bool OnFeedbackValue(int32_t, int32_t, int32_t) override { return true; }
  bool OnFeedbackMessage(IFeedbackMessage*, int32_t) override { return true; }
  bool GetSecondStageSource(Ref<IQexEventSource>*) override { return false; }
  bool RelayNumber(int32_t) override { return false; }
  bool OnKnobLimit(int32_t) override { return false; }
  bool RelaySignal() override { return false; }

 protected:
  ~FeedbackEnd() = default;
};

// ---- surround decoder ------------------------------------------------------

// The value the card reports is an index into the generator's list; each
// index has one source, made when a module asks for it. The sources report
// to the generator, so the generator's own face lets them go at its end.
class SurroundEventGenerator
    : public RCObjectRootEx<RCObjectSingleThreadModel>,
      public InterfaceImplWithFinalRelease<RCObjectSingleThreadModel, IQexEventGenerator>,
      public InterfaceImpl<FeedbackEnd> {
 public:
  static constexpr uint32_t kSourceCount = 19;

  void FinalRelease(IQexEventGenerator*) override {
    std::array<Ref<IQexEventSource>, kSourceCount> gone = std::move(sources_);
  }

  bool GetEventSource(const char* what, IFeedbackTargetProvider*,
                      Ref<IQexEventSource>* out) override {
    int32_t index = -1;
    if (!what || !*what || !ParseIndex(what, &index)) return false;
    if (index < 0 || static_cast<uint32_t>(index) >= kSourceCount) return false;
    Ref<IQexEventSource>& source = sources_[static_cast<size_t>(index)];
    if (!source && !CreateQexSimpleEvent(this, nullptr, &source)) return false;
    if (out) *out = source;
    return true;
  }

  bool IsPinGenerator() override { return false; }

  // The listener hears every index, also those without a source.
  bool OnValue(uint32_t value, int32_t, int32_t flags) override {
    if (listener_) listener_->SetValue(static_cast<int32_t>(value), flags, false);
    if (value >= kSourceCount || !sources_[value]) return true;
    const Ref<IQexEventSource> source = sources_[value];
    return source->Fire(1, 0, flags);
  }

  bool IsEnabled() override { return false; }
  bool ReservedA(int32_t) override { return false; }
  bool ReservedB(int32_t) override { return false; }
  bool ReservedC(int32_t) override { return false; }

  bool SetListener(IExternIntHolder* listener) override {
    listener_ = listener;
    return true;
  }

  bool OnStateChanged(bool, int32_t) override { return true; }

 protected:
  // The index a source text names; false when it names none.
  virtual bool ParseIndex(const char* what, int32_t* index) = 0;

 private:
  Ref<IExternIntHolder> listener_;
  std::array<Ref<IQexEventSource>, kSourceCount> sources_;
};

// The generators whose source texts are a list parameter's keywords.
template <CustomParamParserIndex kList>
class SurroundListEventGenerator : public SurroundEventGenerator {
 protected:
  bool ParseIndex(const char* what, int32_t* index) override {
    Ref<ICustomParamParser> typed;
    if (!CustomParamParserTable[kList]->GetTypedParser(kCppKindList, &typed)) return false;
    return static_cast<ICPPList*>(typed.get())->Parse(what, -1, index);
  }
};

using EventGeneratorOnChangingFormat = SurroundListEventGenerator<kCppSurroundInputTypes>;
using EventGeneratorOnRoomType = SurroundListEventGenerator<kCppSurroundRoomTypes>;
using EventGeneratorOnChangingXCurve = SurroundListEventGenerator<kCppOnOffAuto>;

class EventGeneratorOnChangingSampleRate : public SurroundEventGenerator {
 protected:
  bool ParseIndex(const char* what, int32_t* index) override {
    *index = FindKeywordIn(SurroundSampleRateNames, what);
    return *index >= 0;
  }
};

// ---- network card ----------------------------------------------------------

// The network card's sources report nowhere (their feedback ends in the
// dummy generator) and are switched on as they are made.
bool MakeActivatedSource(bool select, Ref<IQexEventSource>* out) {
  Ref<IFeedbackToEventGenerator> end;
  GetDummyFBEventGen(&end);
  Ref<IQexEventSource> source;
  const bool made = select ? CreateQexSelectEvent(end.get(), 0, nullptr, &source)
                           : CreateQexAnalogEvent(end.get(), nullptr, &source);
  if (!made || !CreateAutoActivator(source.get(), nullptr)) return false;
  *out = std::move(source);
  return true;
}

class CobranetEventGenerator : public RCObjectRootEx<RCObjectSingleThreadModel>,
                               public IQexEventGenerator {
 public:
  virtual ~CobranetEventGenerator() = default;

  bool IsPinGenerator() override { return false; }
  bool IsEnabled() override { return false; }
  bool ReservedA(int32_t) override { return false; }
  bool ReservedB(int32_t) override { return false; }
  bool ReservedC(int32_t) override { return false; }
  bool SetListener(IExternIntHolder*) override { return false; }

 protected:
  // The source of a slot, made on first request.
  static bool Provide(Ref<IQexEventSource>* slot, bool select, Ref<IQexEventSource>* out) {
    if (!*slot && !MakeActivatedSource(select, slot)) return false;
    if (out) *out = *slot;
    return true;
  }

  // Fires a source that was asked for; one nobody asked for takes nothing.
  static bool FireIfMade(const Ref<IQexEventSource>& slot, int32_t a, int32_t b, int32_t flags) {
    const Ref<IQexEventSource> source = slot;
    return source && source->Fire(a, b, flags);
  }
};

// One setting, one source, whatever the text asks for. A value that arrives
// before the source was asked for is dropped. The address generator is one
// of these: its value is the address itself.
class EventGenerator_base : public CobranetEventGenerator {
 public:
  bool GetEventSource(const char*, IFeedbackTargetProvider*, Ref<IQexEventSource>* out) override {
    return Provide(&source_, false, out);
  }

  bool OnValue(uint32_t value, int32_t force, int32_t flags) override {
    return FireIfMade(source_, static_cast<int32_t>(value), force, flags);
  }

 private:
  Ref<IQexEventSource> source_;
};

// A bundle's transmit status: the latency and bit-depth parts of the status
// word, each a select source.
class EventGenerator_Status_base : public CobranetEventGenerator {
 public:
  bool GetEventSource(const char* what, IFeedbackTargetProvider*,
                      Ref<IQexEventSource>* out) override {
    switch (FindKeywordIn(CobranetStatusSourceNames, what)) {
      case 0:
        return Provide(&latency_, true, out);
      case 1:
        return Provide(&bitDepth_, true, out);
      default:
        return false;
    }
  }

  // 0 reports no status.
  bool OnValue(uint32_t value, int32_t, int32_t flags) override {
    if (value != 0) FireStatusParts(value, flags);
    return true;
  }

 protected:
  // Latency 0 for codes 4 and 8 in bits 12-15, 1 for code 2, else 2; the
  // bit-depth index counts from code 4 in bits 16-19.
  void FireStatusParts(uint32_t value, int32_t flags) {
    const uint32_t latencyCode = (value >> 12) & 0xFu;
    const int32_t latency = latencyCode == 4 || latencyCode == 8 ? 0 : latencyCode == 2 ? 1 : 2;
    FireIfMade(latency_, latency, 0, flags);
    FireIfMade(bitDepth_, static_cast<int32_t>((value >> 16) & 0xFu) - 4, 0, flags);
  }

 private:
  Ref<IQexEventSource> bitDepth_;
  Ref<IQexEventSource> latency_;
};

// A bundle's receive status adds whether the bundle is received: valid 1
// when bit 0 is set, 2 when not, 0 without a status.
class EventGenerator_RxStatus : public EventGenerator_Status_base {
 public:
  bool GetEventSource(const char* what, IFeedbackTargetProvider* provider,
                      Ref<IQexEventSource>* out) override {
    static constexpr std::array<const char*, 1> kRxValid = {"RxValid"};
    if (FindKeywordIn(kRxValid, what) == 0) return Provide(&rxValid_, true, out);
    return EventGenerator_Status_base::GetEventSource(what, provider, out);
  }

  bool OnValue(uint32_t value, int32_t, int32_t flags) override {
    int32_t valid = 0;
    if (value != 0) {
      FireStatusParts(value, flags);
      valid = (value & 1u) ? 1 : 2;
    }
    FireIfMade(rxValid_, valid, 0, flags);
    return true;
  }

 private:
  Ref<IQexEventSource> rxValid_;
};

// Holds its source only until it has switched it on; the source keeps the
// activator among its actions.
class AutoActivator : public Action {
 public:
  explicit AutoActivator(IQexEventSource* source) : source_(source) {}

  bool AttachFeedbackSink(IFeedbackToEventSource* sink, bool attach) override {
    sink_ = attach ? sink : nullptr;
    return true;
  }

  bool Activate() {
    const Ref<IQexEventSource> source = std::move(source_);
    if (!source || !source->Connect(this)) return false;
    return sink_ && sink_->OnStateChanged(true, 0);
  }

 private:
  Ref<IQexEventSource> source_;
  Ref<IFeedbackToEventSource> sink_;
};

// ---- GPIO pin --------------------------------------------------------------

enum PinMode : int32_t { kModeAnalog = 0, kModeOn = 1, kModeOff = 2 };

// The analog group fires on every value; the on and off groups on edges of
// the level (0x8000 and up is high), on the first value and on forced ones.
// The pin is on once an event of one of its groups was switched on; the
// groups report to the pin, so its generator face lets them go at its end.
class IOCard_GPIOPin
    : public RCObjectRootEx<RCObjectSingleThreadModel>,
      public InterfaceImplWithFinalRelease<RCObjectSingleThreadModel, IQexEventGenerator>,
      public InterfaceImpl<FeedbackEnd> {
 public:
  static constexpr uint32_t kHigh = 0x8000;

  void FinalRelease(IQexEventGenerator*) override {
    std::array<Ref<IQexEventSourceGroup>, 3> gone = std::move(groups_);
  }

  bool GetEventSource(const char* what, IFeedbackTargetProvider* provider,
                      Ref<IQexEventSource>* out) override {
    const int32_t mode = FindKeywordIn(GpioPinModeKeywords, what);
    if (mode < 0) return false;
    Ref<IUnknown> target;
    if (provider && !provider->GetFeedbackTarget(mode == kModeAnalog, &target)) return false;
    Ref<IQexEventSourceGroup>& group = groups_[static_cast<size_t>(mode)];
    if (!group) {
      const bool made = mode == kModeAnalog
                            ? CreateQexAnalogEventGroup(this, nullptr, &group)
                            : CreateQexSimpleEventGroup(this, nullptr, &group);
      if (!made) return false;
    }
    return group->CreateEvent(-1, target.get(), out);
  }

  bool IsPinGenerator() override { return true; }

  bool OnValue(uint32_t value, int32_t force, int32_t flags) override {
    if (!state_.IsEnabled()) return false;
    const auto v = static_cast<int32_t>(value);
    bool changed = FireGroup(kModeAnalog, v, 0, flags);
    const bool high = value >= kHigh;
    const bool edge = firstValue_ || force != 0;
    if (high && (edge || !lastHigh_)) changed = FireGroup(kModeOn, v, force, flags) || changed;
    if (!high && (edge || lastHigh_)) changed = FireGroup(kModeOff, v, force, flags) || changed;
    firstValue_ = false;
    lastHigh_ = high;
    return changed;
  }

  bool IsEnabled() override { return state_.IsEnabled(); }
  bool ReservedA(int32_t) override { return false; }
  bool ReservedB(int32_t) override { return false; }
  bool ReservedC(int32_t) override { return true; }
  bool SetListener(IExternIntHolder*) override { return false; }

  // The mode switched on takes the pin: the groups of the other modes hear
  // of the new token and switch off.
  bool OnStateChanged(bool enabled, int32_t token) override {
    if (enabled) {
      for (const Ref<IQexEventSourceGroup>& slot : groups_) {
        const Ref<IQexEventSourceGroup> group = slot;
        if (group) group->Update(token);
      }
    }
    state_.Set(enabled, token);
    return true;
  }

 private:
  bool FireGroup(PinMode mode, int32_t a, int32_t b, int32_t flags) {
    const Ref<IQexEventSourceGroup> group = groups_[static_cast<size_t>(mode)];
    return group && group->Fire(a, b, flags);
  }

  bool firstValue_ = true;
  bool lastHigh_ = false;
  std::array<Ref<IQexEventSourceGroup>, 3> groups_;  // by PinMode
  EnabledState state_;
};

template <class Generator>
bool MakeGenerator(Ref<IQexEventGenerator>* out) {
  return CreateObject<RCObject2Ex<Generator>>(NullStruct{}, out);
}

template <class Generator>
bool MakeCountedGenerator(Ref<IQexEventGenerator>* out) {
  return CreateObject<RCObject2<Generator>>(NullStruct{}, out);
}

}  // namespace

bool CreateSurroundEventGenerator(SurroundGenerator which, Ref<IQexEventGenerator>* out) {
  switch (which) {
    case SurroundGenerator::Format:
      return MakeGenerator<EventGeneratorOnChangingFormat>(out);
    case SurroundGenerator::RoomType:
      return MakeGenerator<EventGeneratorOnRoomType>(out);
    case SurroundGenerator::SampleRate:
      return MakeGenerator<EventGeneratorOnChangingSampleRate>(out);
    case SurroundGenerator::XCurve:
      return MakeGenerator<EventGeneratorOnChangingXCurve>(out);
  }
  return false;
}

bool CreateCobranetEventGenerator(CobranetGenerator which, Ref<IQexEventGenerator>* out) {
  switch (which) {
    case CobranetGenerator::TxStatus:
      return MakeCountedGenerator<EventGenerator_Status_base>(out);
    case CobranetGenerator::RxStatus:
      return MakeCountedGenerator<EventGenerator_RxStatus>(out);
    default:
      return MakeCountedGenerator<EventGenerator_base>(out);
  }
}

bool CreateAutoActivator(IQexEventSource* source, Ref<IAction>* out) {
  if (!source) return false;
  Ref<IAction> made;
  if (!CreateObject<RCObject2Ex<AutoActivator>>(NullStruct{}, &made, source)) return false;
  if (!static_cast<AutoActivator*>(made.get())->Activate()) return false;
  if (out) *out = std::move(made);
  return true;
}

bool CreateGpioPinGenerator(Ref<IQexEventGenerator>* out) {
  return MakeGenerator<IOCard_GPIOPin>(out);
}
