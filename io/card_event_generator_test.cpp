/*
 * Tests the card event generators through their public creators only. For the surround generators,
 * source texts name list indexes and values fire the source at that index; the network generators
 * make sources that are already switched on and split status words into parts. The GPIO pin fires
 * on edges and gives the pin to the mode switched on last, and releasing any of these generators
 * lets its sources and their actions go. The Surround and Cobranet helpers and the Pin fixture use
 * RequireStep, so a creation that fails stops only the case that needed it.
 */
#include "io/card_event_generator.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "framework/step_test_support.h"
#include "io/card_event_test_doubles.h"

namespace {

using card_event_test::MakeHolder;
using card_event_test::RecordingHolder;
using card_event_test::Watch;
using event_test::kToken;
using event_test::MakeAction;
using event_test::RawValue;
using event_test::ScriptedAction;
using event_test::SetSourceState;

// Collects the first argument of each performed call, in order, so a case can compare the values
// that fired.
std::vector<int32_t> FiredA(const ScriptedAction& action) {
  std::vector<int32_t> out;
  for (const event_test::Performed& p : action.performed) out.push_back(p.a);
  return out;
}

Ref<IQexEventGenerator> Surround(SurroundGenerator which) {
  Ref<IQexEventGenerator> generator;
  RequireStep(CreateSurroundEventGenerator(which, &generator) && generator);
  return generator;
}

// Each text is either refused or names an index; asking with another text for the same index must
// return the very same source.
TEST(SurroundEventGenerator, SourceTextsNameListIndexes) {
  struct Case {
    SurroundGenerator generator;
    const char* text;
    const char* sameAs;  // another text for the same index, or null when refused
  };
  const Case kCases[] = {
      {SurroundGenerator::Format, "AC3", "DD51"},
      {SurroundGenerator::Format, "N", "N"},
      {SurroundGenerator::Format, "PCM24", "PCM24"},
      {SurroundGenerator::Format, "XYZ", nullptr},
      {SurroundGenerator::Format, "", nullptr},
      {SurroundGenerator::RoomType, "Large", "L"},
      {SurroundGenerator::RoomType, "Medium", nullptr},
      {SurroundGenerator::SampleRate, "48KHz", "48KHz"},
      {SurroundGenerator::SampleRate, "22KHz", nullptr},
      {SurroundGenerator::XCurve, "AUTO", "2"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    Ref<IQexEventGenerator> generator = Surround(c.generator);
    Ref<IQexEventSource> first, second;
    // Returns true only when the text parses to an index below the generator's count of 19.
    EXPECT_EQ(generator->GetEventSource(c.text, nullptr, &first), c.sameAs != nullptr);
    if (!c.sameAs) continue;
    ASSERT_TRUE(generator->GetEventSource(c.sameAs, nullptr, &second));
    // The first request fills the index's slot, and the second request gets that same source back.
    EXPECT_EQ(first.get(), second.get());
  }
}

TEST(SurroundEventGenerator, ValuesGoToTheListenerAndFireTheSourceOfTheirIndex) {
  Ref<IQexEventGenerator> generator = Surround(SurroundGenerator::SampleRate);
  Ref<RecordingHolder> listener = MakeHolder();
  EXPECT_TRUE(generator->SetListener(listener.get()));
  Ref<IQexEventSource> source;
  Ref<ScriptedAction> action = Watch(generator.get(), "48KHz", nullptr, &source);

  // The value 2 fires this source, so "48KHz" names index 2; before it is switched on, the source
  // reports no change.
  EXPECT_FALSE(generator->OnValue(2, 0, 8)) << "the source is not switched on yet";
  SetSourceState(source.get(), true, kToken);
  EXPECT_TRUE(generator->OnValue(2, 0, 8));
  ASSERT_EQ(action->performed.size(), 1u);
  // The generator fires its source with a as 1 and b as 0, and passes the flags along as the
  // origin.
  EXPECT_EQ(action->performed[0].a, 1);
  EXPECT_EQ(action->performed[0].b, 0);
  EXPECT_EQ(action->performed[0].origin, 8);

  // Index 7 is in range but has no source, and 99 is out of range; neither fires, but both return
  // true.
  EXPECT_TRUE(generator->OnValue(7, 0, 8)) << "no source has index 7";
  EXPECT_TRUE(generator->OnValue(99, 0, 8));
  EXPECT_EQ(action->performed.size(), 1u);
  // Every value reaches the listener with its flags, including the one sent while the source was
  // still off.
  EXPECT_EQ(listener->values, (std::vector<std::pair<int32_t, int32_t>>{{2, 8}, {2, 8}, {7, 8},
                                                                        {99, 8}}));
}

TEST(SurroundEventGenerator, TakesItsSourcesFeedback) {
  Ref<IQexEventGenerator> generator = Surround(SurroundGenerator::Format);
  Ref<IQexEventSource> source;
  generator->GetEventSource("DD10", nullptr, &source);
  SetSourceState(source.get(), true, kToken);
  Ref<IFeedbackToEventSource> face;
  source->GetFeedbackFace(&face);
  // The generator is the end of its sources' feedback, so it accepts their values.
  EXPECT_TRUE(face->OnFeedbackValue(RawValue(3).get()));
  EXPECT_FALSE(generator->IsPinGenerator());
  EXPECT_FALSE(generator->IsEnabled());
  EXPECT_FALSE(generator->ReservedC(0));
}

Ref<IQexEventGenerator> Cobranet(CobranetGenerator which) {
  Ref<IQexEventGenerator> generator;
  RequireStep(CreateCobranetEventGenerator(which, &generator) && generator);
  return generator;
}

// SysDesc and IpAddr both fall to the default branch of the creator, which makes the one-source
// generator.
TEST(CobranetEventGenerator, OneSourceSwitchedOnFromTheStart) {
  for (CobranetGenerator which : {CobranetGenerator::SysDesc, CobranetGenerator::IpAddr}) {
    SCOPED_TRACE(static_cast<int>(which));
    Ref<IQexEventGenerator> generator = Cobranet(which);
    // The slot is empty, so FireIfMade returns false and the value is lost.
    EXPECT_FALSE(generator->OnValue(0xC0A80001u, 0, 8)) << "dropped: no source asked for yet";

    Ref<IQexEventSource> source, again;
    Ref<ScriptedAction> action = Watch(generator.get(), "anything", nullptr, &source);
    // Provide ignores the text, even a null one, and returns the one slot.
    ASSERT_TRUE(generator->GetEventSource(nullptr, nullptr, &again));
    EXPECT_EQ(again.get(), source.get()) << "the text plays no part";
    // The source was made through MakeActivatedSource, which switches it on without any owner.
    EXPECT_TRUE(source->IsEnabled());

    EXPECT_TRUE(generator->OnValue(0xC0A80001u, 1, 8));
    ASSERT_EQ(action->performed.size(), 1u);
    // The raw value is passed as a, and force is passed as b.
    EXPECT_EQ(static_cast<uint32_t>(action->performed[0].a), 0xC0A80001u)
        << "the value itself, the address for the address generator";
    EXPECT_EQ(action->performed[0].b, 1);
    EXPECT_FALSE(generator->SetListener(nullptr));
  }
}

// Latency comes from bits 12-15 and bit depth from bits 16-19 minus 4; validity comes from bit 0
// and exists only on the receive side.
TEST(CobranetEventGenerator, StatusWordsSplitIntoLatencyBitDepthAndValidity) {
  struct Case {
    uint32_t value;
    std::vector<int32_t> latency, bitDepth, valid;  // valid: receive status only
  };
  // For example, 0x54000 has latency code 4, so latency is 0, and depth code 5, so depth is 5-4=1;
  // bit 0 is clear, so valid is 2. For 3, both codes are 0, so latency is 2 and depth is -4, and
  // valid is 1. For 0, only validity fires, with the value 0.
  const Case kCases[] = {
      {0x54000, {0}, {1}, {2}},
      {0x68000, {0}, {2}, {2}},
      {0x62000, {1}, {2}, {2}},
      {0x31000, {2}, {-1}, {2}},
      {0x54003, {0}, {1}, {1}},
      {3, {2}, {-4}, {1}},
      {2, {2}, {-4}, {2}},
      {0, {}, {}, {0}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.value);
    // Fresh generators for each case, so earlier fires do not pile up in the actions.
    Ref<IQexEventGenerator> tx = Cobranet(CobranetGenerator::TxStatus);
    Ref<ScriptedAction> txLatency = Watch(tx.get(), "Latency");
    Ref<ScriptedAction> txBitDepth = Watch(tx.get(), "BitDepth");
    EXPECT_TRUE(tx->OnValue(c.value, 0, 8));
    EXPECT_EQ(FiredA(*txLatency), c.latency);
    EXPECT_EQ(FiredA(*txBitDepth), c.bitDepth);

    Ref<IQexEventGenerator> rx = Cobranet(CobranetGenerator::RxStatus);
    Ref<ScriptedAction> rxLatency = Watch(rx.get(), "Latency");
    Ref<ScriptedAction> rxBitDepth = Watch(rx.get(), "BitDepth");
    Ref<ScriptedAction> rxValid = Watch(rx.get(), "RxValid");
    EXPECT_TRUE(rx->OnValue(c.value, 0, 8));
    EXPECT_EQ(FiredA(*rxLatency), c.latency);
    EXPECT_EQ(FiredA(*rxBitDepth), c.bitDepth);
    EXPECT_EQ(FiredA(*rxValid), c.valid);
  }
}

TEST(CobranetEventGenerator, StatusSourcesByName) {
  Ref<IQexEventGenerator> tx = Cobranet(CobranetGenerator::TxStatus);
  Ref<IQexEventGenerator> rx = Cobranet(CobranetGenerator::RxStatus);
  Ref<IQexEventSource> source;
  // Only the receive subclass checks for "RxValid", so the transmit generator refuses it.
  EXPECT_FALSE(tx->GetEventSource("RxValid", nullptr, &source)) << "transmit has no validity";
  EXPECT_FALSE(tx->GetEventSource("Speed", nullptr, &source));
  EXPECT_FALSE(tx->GetEventSource("", nullptr, &source));
  Ref<IQexEventSource> a, b;
  // A prefix is enough: "Lat" gives the latency source, and "Rx" gives the validity source.
  EXPECT_TRUE(rx->GetEventSource("Lat", nullptr, &a)) << "a prefix names a source";
  EXPECT_TRUE(rx->GetEventSource("Latency", nullptr, &b));
  EXPECT_EQ(a.get(), b.get());
  EXPECT_TRUE(rx->GetEventSource("Rx", nullptr, &a));
  EXPECT_TRUE(rx->GetEventSource("RxValid", nullptr, &b));
  EXPECT_EQ(a.get(), b.get());
}

TEST(AutoActivator, SwitchesItsSourceOnWithTokenZero) {
  Ref<IFeedbackToEventGenerator> end;
  GetDummyFBEventGen(&end);
  Ref<IQexEventSource> source;
  ASSERT_TRUE(CreateQexAnalogEvent(end.get(), nullptr, &source));
  Ref<IAction> activator;
  ASSERT_TRUE(CreateAutoActivator(source.get(), &activator));
  EXPECT_TRUE(source->IsEnabled());
  EXPECT_TRUE(source->HasConnections());
  EXPECT_TRUE(activator->Perform(nullptr, 0));
  EXPECT_FALSE(activator->Execute(0));
  // A null source is refused before any activator is made.
  EXPECT_FALSE(CreateAutoActivator(nullptr, &activator));

  // A link table's token (never 0) cannot switch it off.
  SetSourceState(source.get(), false, 7);
  // The activator switched the source on with token 0, and this refusal shows that token 7 does
  // not switch it off.
  EXPECT_TRUE(source->IsEnabled());
}

// Gives the target it holds and tells which mode asked.
class TargetProvider : public RCObjectRootEx<RCObjectSingleThreadModel>,
                       public IFeedbackTargetProvider {
 public:
  // Records the analog flag of each request and answers with the fixed answer given at
  // construction.
  explicit TargetProvider(bool answer) : answer_(answer) {}
  virtual ~TargetProvider() = default;
  bool GetFeedbackTarget(bool analog, Ref<IUnknown>* out) override {
    asked.push_back(analog);
    // Gives itself as the target, so a case can check where the target ends up.
    if (answer_) *out = static_cast<IUnknown*>(this);
    return answer_;
  }
  std::vector<bool> asked;

 private:
  bool answer_;
};

Ref<TargetProvider> MakeProvider(bool answer) {
  Ref<IFeedbackTargetProvider> made;
  CreateObject<RCObject2<TargetProvider>>(NullStruct{}, &made, answer);
  // The new Ref adds its own reference before made releases one, so the provider outlives this
  // function.
  return Ref<TargetProvider>(static_cast<TargetProvider*>(made.get()));
}

// A pin with an action on each mode, the on and off events switched on by
// one owner (which switches the pin on).
struct Pin {
  // Creating the generator fails the case; the on and off texts are the spellings this fixture
  // relies on for those modes.
  Pin() {
    RequireStep(CreateGpioPinGenerator(&generator) && generator);
    analog = Watch(generator.get(), "ANALOG", nullptr, &analogEvent);
    on = Watch(generator.get(), "ON", nullptr, &onEvent);
    off = Watch(generator.get(), "F", nullptr, &offEvent);
  }
  // The same token for both events, so one owner holds the pin; the analog event stays off.
  void Enable() {
    SetSourceState(onEvent.get(), true, kToken);
    SetSourceState(offEvent.get(), true, kToken);
  }
  // Counts of analog, on and off performs, separated by spaces; it clears them so each step sees
  // only its own events.
  std::string Fired() {
    std::string s = std::to_string(analog->performed.size()) + " " +
                    std::to_string(on->performed.size()) + " " +
                    std::to_string(off->performed.size());
    for (Ref<ScriptedAction>* a : {&analog, &on, &off}) (*a)->performed.clear();
    return s;
  }
  Ref<IQexEventGenerator> generator;
  Ref<IQexEventSource> analogEvent, onEvent, offEvent;
  Ref<ScriptedAction> analog, on, off;
};

TEST(GpioPin, OnAndOffFireOnEdgesFirstValuesAndForcedValues) {
  Pin pin;
  // state_ is off, so OnValue returns false before any group fires.
  EXPECT_FALSE(pin.generator->OnValue(0x9000, 0, 8)) << "a pin not switched on fires nothing";
  EXPECT_EQ(pin.Fired(), "0 0 0");
  pin.Enable();
  EXPECT_TRUE(pin.generator->IsEnabled());

  struct Step {
    uint32_t value;
    int32_t force;
    bool changed;
    const char* fired;  // "on off" counts
  };
  // The threshold is 0x8000. The first value fires on, 0xA000 stays high, 0x1000 is a falling
  // edge, force 1 repeats off without an edge, 0x7FFF is still low, and 0x8000 counts as high.
  const Step kSteps[] = {
      {0x9000, 0, true, "0 1 0"},   // first value
      {0xA000, 0, false, "0 0 0"},  // still high: no edge
      {0x1000, 0, true, "0 0 1"},
      {0x1000, 1, true, "0 0 1"},   // forced
      {0x7FFF, 0, false, "0 0 0"},  // still low
      {0x8000, 0, true, "0 1 0"},
  };
  for (const Step& s : kSteps) {
    SCOPED_TRACE(s.value);
    EXPECT_EQ(pin.generator->OnValue(s.value, s.force, 8), s.changed);
    EXPECT_EQ(pin.Fired(), s.fired) << "the analog event is off";
  }
}

TEST(GpioPin, TheModeSwitchedOnLastTakesThePin) {
  Pin pin;
  pin.Enable();
  // OnStateChanged passes the new token to every group, so the on and off events, which hold
  // kToken, switch off.
  SetSourceState(pin.analogEvent.get(), true, kToken + 1);
  EXPECT_FALSE(pin.onEvent->IsEnabled()) << "another owner's token switched the on mode off";
  EXPECT_TRUE(pin.generator->OnValue(0x9000, 0, 8));
  EXPECT_EQ(pin.Fired(), "1 0 0");

  // The analog owner switches off, so state_ is off and the pin stops firing.
  SetSourceState(pin.analogEvent.get(), false, kToken + 1);
  EXPECT_FALSE(pin.generator->IsEnabled());
  EXPECT_FALSE(pin.generator->OnValue(0x9000, 0, 8));
}

TEST(GpioPin, ModesAndTheTargetProvider) {
  Ref<IQexEventGenerator> generator;
  ASSERT_TRUE(CreateGpioPinGenerator(&generator));
  EXPECT_TRUE(generator->IsPinGenerator());
  EXPECT_TRUE(generator->ReservedC(0));
  EXPECT_FALSE(generator->SetListener(nullptr));

  Ref<IQexEventSource> source;
  // "X", an empty text and the lowercase spelling are all refused.
  for (const char* refused : {"X", "", "analog"}) {
    SCOPED_TRACE(refused);
    EXPECT_FALSE(generator->GetEventSource(refused, nullptr, &source));
  }

  Ref<TargetProvider> no = MakeProvider(false), yes = MakeProvider(true);
  // The provider refuses, so no group is made and source stays empty.
  EXPECT_FALSE(generator->GetEventSource("ON", no.get(), &source));
  EXPECT_FALSE(source);
  ASSERT_TRUE(generator->GetEventSource("ANALOG", yes.get(), &source));
  ASSERT_TRUE(generator->GetEventSource("1", yes.get(), &source));
  EXPECT_EQ(no->asked, (std::vector<bool>{false}));
  // The analog flag is true only for a request for the analog mode.
  EXPECT_EQ(yes->asked, (std::vector<bool>{true, false}));

  // The target reaches the control values of the event.
  Ref<ScriptedAction> action = MakeAction();
  source->Connect(action.get());
  SetSourceState(source.get(), true, kToken);
  generator->OnValue(0x9000, 0, 8);
  // Firing the pin gives the action one control value, and that value carries the provider as its
  // target.
  ASSERT_EQ(action->held.size(), 1u);
  Ref<IUnknown> target;
  EXPECT_TRUE(action->held[0]->GetTarget(&target));
  EXPECT_EQ(target.get(), static_cast<IUnknown*>(yes.get()));
}

// Each source is held only by its generator, because the local source Ref is reused and goes at
// the end of the scope. Surround and pin generators drop their slots in FinalRelease, so their
// actions must go too.
TEST(CardEventGenerators, ReleasingAGeneratorLetsItsSourcesAndActionsGo) {
  bool surroundGone = false, pinGone = false, cobranetGone = false;
  {
    Ref<IQexEventGenerator> surround = Surround(SurroundGenerator::Format);
    Ref<IQexEventSource> source;
    surround->GetEventSource("DD10", nullptr, &source);
    source->Connect(MakeAction(&surroundGone).get());

    Ref<IQexEventGenerator> pin;
    CreateGpioPinGenerator(&pin);
    // Reassigning source drops its reference to the surround source, leaving the generator as its
    // only holder.
    pin->GetEventSource("ON", nullptr, &source);
    source->Connect(MakeAction(&pinGone).get());

    Ref<IQexEventGenerator> cobranet = Cobranet(CobranetGenerator::RxStatus);
    cobranet->GetEventSource("RxValid", nullptr, &source);
    source->Connect(MakeAction(&cobranetGone).get());
  }
  EXPECT_TRUE(surroundGone);
  EXPECT_TRUE(pinGone);
  EXPECT_TRUE(cobranetGone);
}

}  // namespace
