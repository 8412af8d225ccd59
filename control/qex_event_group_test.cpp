/*
 * Tests the event groups. The analog and simple groups run through the same cases from a table,
 * and then the knob-select group is tested as a selector over positions. Each case builds a
 * recording generator and scripted actions from the shared test doubles, drives the group or its
 * events, and compares the generator's log and the actions' records with expected strings. A group
 * is switched on when one of its events is switched on, and while off it fires, executes and
 * relays nothing. The knob cases also check that a turn stays within the knob and that releasing a
 * group frees its events.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "config/log_capture.h"
#include "control/event_test_doubles.h"
#include "control/message_list.h"
#include "control/qex_event.h"
#include "framework/step_test_support.h"

namespace {

using namespace event_test;

// Builds a message list over the texts in order, so the first text is item 0. A failed creation is
// reported through RequireStep instead of handing back an empty reference.
Ref<IMessageList> Items(std::initializer_list<const char*> texts) {
  std::vector<const char*> list(texts);
  Ref<IMessageList> made;
  RequireStep(CreateMessageList(list.data(), static_cast<int32_t>(list.size()), &made) && made);
  return made;
}

using GroupMaker = bool (*)(IFeedbackToEventGenerator*, IMessageList*,
                            Ref<IQexEventSourceGroup>*);

// One row of the table: the label shown by SCOPED_TRACE, the creator, and the answer IsAnalog must
// give for groups that creator makes.
struct GroupKind {
  const char* name;
  GroupMaker make;
  bool analog;
};
// Both group kinds run through the shared cases. Tests that need only one kind index this table: 0
// for analog, 1 for simple.
constexpr GroupKind kGroupKinds[] = {
    {"analog", CreateQexAnalogEventGroup, true},
    {"simple", CreateQexSimpleEventGroup, false},
};

// A group of one kind over a recording generator, with one event; an owner
// that switches the event on switches the group on as well.
struct Fixture : ConnectedSource {
  // Makes the group over the fixture's generator, then one event from it with index -1 and no
  // target. The event is passed to Hold, and the tests then drive it through the inherited source,
  // action and generator members.
  Fixture(const GroupKind& kind, IMessageList* list) {
    RequireStep(kind.make(generator.get(), list, &group) && group);
    Ref<IQexEventSource> event;
    RequireStep(group->CreateEvent(-1, nullptr, &event));
    Hold(event.get());
  }
  Ref<IQexEventSourceGroup> group;
};

TEST(QexEventGroup, EnablingShowsTheItemAndDisablingClearsTheControl) {
  Ref<IMessageList> items = Items({"Mute", "Solo"});
  for (const GroupKind& kind : kGroupKinds) {
    SCOPED_TRACE(kind.name);
    Fixture f(kind, items.get());
    EXPECT_EQ(f.group->IsAnalog(), kind.analog);
    EXPECT_FALSE(f.group->IsEnabled());

    // Both kinds send the list's first item, 'Mute', when they come on, and log the same lines.
    SetSourceState(f.source.get(), true, kToken);
    EXPECT_TRUE(f.group->IsEnabled()) << "the event's owner switches the group on";
    EXPECT_EQ(f.generator->log, (Log{"state on 41", "message 'Mute' 0/2/770"}));

    // Clearing the log isolates what switching off sends: an empty message, a value, a signal and
    // then the state change, in that order.
    f.generator->log.clear();
    SetSourceState(f.source.get(), false, kToken);
    EXPECT_FALSE(f.group->IsEnabled());
    EXPECT_EQ(f.generator->log,
              (Log{"message '' 0/2/256", "value 0/1/256", "signal", "state off 41"}));
  }
}

// With no list the group has no item text, so switching on logs only the state change. A list set
// afterwards, while the group is on, sends its first item at once.
TEST(QexEventGroup, WithoutAListEnablingSendsNoText) {
  Fixture f(kGroupKinds[0], nullptr);
  SetSourceState(f.source.get(), true, kToken);
  EXPECT_EQ(f.generator->log, (Log{"state on 41"}));
  f.generator->log.clear();
  EXPECT_TRUE(f.group->SetMessageList(Items({"On"}).get()));
  EXPECT_EQ(f.generator->log, (Log{"message 'On' 0/2/770"}));
}

// SetMessageList answers false while the group is off and sends nothing. Once the group is on, an
// empty list is accepted and nothing is logged.
TEST(QexEventGroup, SetMessageListNeedsTheGroupOn) {
  Fixture f(kGroupKinds[1], nullptr);
  EXPECT_FALSE(f.group->SetMessageList(Items({"On"}).get()));
  EXPECT_TRUE(f.generator->log.empty());
  f.Enable();
  EXPECT_TRUE(f.group->SetMessageList(Items({}).get())) << "true without a text to send";
  EXPECT_TRUE(f.generator->log.empty());
}

// The action answers true to both calls, so any false from Fire or Execute comes from the group
// being off. Once on, the group passes the firing and the flags to its one event's action.
TEST(QexEventGroup, FiresAndExecutesItsEventsOnlyWhileOn) {
  Fixture f(kGroupKinds[0], nullptr);
  f.action->performAnswer = true;
  f.action->executeAnswer = true;
  EXPECT_FALSE(f.group->Fire(9, 0, 0));
  EXPECT_FALSE(f.group->Execute(1));
  EXPECT_TRUE(f.action->performed.empty());

  f.Enable();
  EXPECT_TRUE(f.group->Fire(9, 0, 0));
  ASSERT_EQ(f.action->performed.size(), 1u);
  EXPECT_EQ(f.action->performed[0].a, 9);
  EXPECT_TRUE(f.group->Execute(1));
  EXPECT_EQ(f.action->executed, (std::vector<int32_t>{1}));
}

// Update with the owner's own token keeps both group and event on. Another token switches both
// off, and the action still receives each token, in order.
TEST(QexEventGroup, UpdateWithAnotherTokenSwitchesGroupAndEventsOff) {
  Fixture f(kGroupKinds[1], nullptr);
  f.Enable();
  EXPECT_TRUE(f.group->Update(kToken));
  EXPECT_TRUE(f.group->IsEnabled());
  EXPECT_TRUE(f.source->IsEnabled());
  EXPECT_TRUE(f.group->Update(kOtherToken));
  EXPECT_FALSE(f.group->IsEnabled());
  EXPECT_FALSE(f.source->IsEnabled());
  EXPECT_EQ(f.action->updated, (std::vector<int32_t>{kToken, kOtherToken}));
}

// Feedback sent while the group is off is dropped. Once on, a value passes through with code 512.
// A message at index 0 takes the list item's text 'Input 1' but keeps its other numbers. A message
// at index 1 passes with its own text.
TEST(QexEventGroup, RelaysEventFeedbackAndNamesTitlesAfterTheItem) {
  Fixture f(kGroupKinds[0], Items({"Input 1"}).get());
  f.action->PassFeedbackValue(RawValue(3, 1).get());
  EXPECT_TRUE(f.generator->log.empty());

  f.Enable();
  f.action->PassFeedbackValue(RawValue(3, 1).get());
  f.action->PassFeedbackMessage(TextMessage(0, "Gain", 8).get());
  f.action->PassFeedbackMessage(TextMessage(1, "+1.0dB", 9).get());
  EXPECT_EQ(f.generator->log, (Log{"value 3/1/512", "message 'Input 1' 0/8/512",
                                   "message '+1.0dB' 1/9/512"}));
}

// CreateStage(1) reaches the generator through the group even though the event is still off. The
// generator's reference to the second source is dropped at the end.
TEST(QexEventGroup, PassesSecondStageRequestsOnEvenWhileOff) {
  Fixture f(kGroupKinds[1], nullptr);
  Ref<IQexEventSource> other;
  ASSERT_TRUE(CreateQexSimpleEvent(nullptr, nullptr, &other));
  f.generator->second = other;
  Ref<IQexEventSource> second;
  EXPECT_TRUE(f.source->CreateStage(1, &second)) << "asks the group, which asks its generator";
  EXPECT_EQ(second.get(), other.get());
  f.generator->second.Reset();
}

// The group and generator go out of scope while an action is still connected to the event. The
// flag given to MakeAction must then be true.
TEST(QexEventGroup, ReleasingTheGroupLetsItsEventsGo) {
  bool gone = false;
  {
    Ref<RecordingGenerator> generator = MakeGenerator();
    Ref<IQexEventSourceGroup> group;
    ASSERT_TRUE(CreateQexAnalogEventGroup(generator.get(), nullptr, &group));
    Ref<IQexEventSource> event;
    group->CreateEvent(0, nullptr, &event);
    event->Connect(MakeAction(&gone).get());
  }
  EXPECT_TRUE(gone);
}

// A knob over positions 0..count-1, every event switched on by one owner
// (which switches the group on), each with an action that records.
struct Knob {
  // Creates one event for each position 0..count-1, connects an action that answers true, and
  // switches each event on with kToken, which switches the group on. The setup's log is then
  // cleared, so tests see only their own lines.
  explicit Knob(int32_t count, IMessageList* list = nullptr) {
    generator = MakeGenerator();
    RequireStep(CreateKnobSelectEventGroup(generator.get(), list, &group) && group);
    for (int32_t i = 0; i < count; ++i) {
      Ref<IQexEventSource> event;
      RequireStep(group->CreateEvent(i, nullptr, &event) && event);
      Ref<ScriptedAction> action = MakeAction();
      action->performAnswer = true;
      event->Connect(action.get());
      SetSourceState(event.get(), true, kToken);
      events.push_back(event);
      actions.push_back(action);
    }
    generator->log.clear();
  }
  // "position:origin" of every perform, by position.
  std::vector<std::string> Performed() const {
    // Lists by position first and then in each action's own order, so the result does not show
    // which position was performed first.
    std::vector<std::string> out;
    for (size_t i = 0; i < actions.size(); ++i) {
      for (const event_test::Performed& p : actions[i]->performed) {
        out.push_back(std::to_string(i) + ":" + std::to_string(p.origin));
      }
    }
    return out;
  }
  // Clears the performs and the generator log between steps of a test. The knob's current position
  // is left as it is.
  void Forget() {
    for (const Ref<ScriptedAction>& a : actions) a->performed.clear();
    generator->log.clear();
  }
  Ref<RecordingGenerator> generator;
  Ref<IKnobSelectEventGroup> group;
  std::vector<Ref<IQexEventSource>> events;
  std::vector<Ref<ScriptedAction>> actions;
};

// The b value that the tests use for an absolute move, where a is the position to select. With any
// other b the knob moves b steps from where it stands; the tests then pass a as 0.
constexpr int32_t kAbsolute = std::numeric_limits<int32_t>::min();

// Positions 0 to 127 are accepted. -1, 128 and the lowest int32 are refused and leave the out
// reference empty. Asking twice for 127 returns the same event.
TEST(KnobSelectEventGroup, RefusesPositionsOutsideTheKnob) {
  Knob knob(0);
  Ref<IQexEventSource> event;
  for (int32_t index : {-1, 128, std::numeric_limits<int32_t>::min()}) {
    SCOPED_TRACE(index);
    EXPECT_FALSE(knob.group->CreateEvent(index, nullptr, &event));
    EXPECT_FALSE(event);
  }
  EXPECT_TRUE(knob.group->CreateEvent(127, nullptr, &event));
  Ref<IQexEventSource> again;
  EXPECT_TRUE(knob.group->CreateEvent(127, nullptr, &again));
  EXPECT_EQ(again.get(), event.get()) << "one event per position";
}

// From position 2, Fire(0, 1, 3) moves one step to 3. Position 3 is performed with the caller's
// origin 3 and step 1 as b. Position 2 is performed again with origin 266.
TEST(KnobSelectEventGroup, TurningSelectsTheNewPositionAndDeselectsTheOld) {
  Knob knob(4);
  EXPECT_TRUE(knob.group->Fire(2, kAbsolute, 0));
  EXPECT_EQ(knob.Performed(), (std::vector<std::string>{"2:0"}));
  knob.Forget();
  EXPECT_TRUE(knob.group->Fire(0, 1, 3));
  EXPECT_EQ(knob.Performed(), (std::vector<std::string>{"2:266", "3:3"}))
      << "the old position is deselected";
  EXPECT_EQ(knob.actions[3]->performed[0].b, 1);
}

TEST(KnobSelectEventGroup, ATurnThatCannotMoveIsReportedOnceAsTheLimit) {
  struct Case {
    const char* name;
    int32_t a;
    int32_t b;
    const char* trace;
    const char* limit;
  };
  // The knob stands on 3 of 0..3; position 1 is switched off.
  const Case kCases[] = {
      {"past the end", 0, 1, "Knob limitation applied 3\n", "limit 3"},
      {"huge step", 0, std::numeric_limits<int32_t>::max(), "Knob limitation applied 3\n",
       "limit 3"},
      {"onto a switched-off event", 1, kAbsolute, "Knob limitation applied 3\n", "limit 3"},
      {"where it stands", 3, kAbsolute, "Knob limitation applied 3\n", "limit 3"},
  };
  // Each case starts from position 3 of 0..3, with event 1 off. A turn that would leave the knob,
  // land on an off event or stay in place performs nothing and returns false. It writes one trace
  // line and reports position 3 to the generator once.
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Knob knob(4);
    // Updating event 1 with another token switches it off, so an absolute move onto 1 has nowhere
    // to land.
    knob.events[1]->Update(kOtherToken);
    // This setup move succeeds because 3 is switched on. Forget then hides its perform and log.
    ASSERT_TRUE(knob.group->Fire(3, kAbsolute, 0));
    knob.Forget();
    LogCapture capture;
    EXPECT_FALSE(knob.group->Fire(c.a, c.b, 0));
    EXPECT_EQ(capture.Text(), c.trace);
    EXPECT_EQ(knob.generator->log, (Log{c.limit}));
    EXPECT_TRUE(knob.Performed().empty());
  }
}

// A step of INT32_MIN+1 from position 2 lands on 0 and does not fail. Position 0 is performed with
// origin 0, and 2 is performed with origin 266.
TEST(KnobSelectEventGroup, LargeStepsDownClampAtZeroWithoutOverflow) {
  Knob knob(4);
  ASSERT_TRUE(knob.group->Fire(2, kAbsolute, 0));
  knob.Forget();
  EXPECT_TRUE(knob.group->Fire(0, std::numeric_limits<int32_t>::min() + 1, 0));
  EXPECT_EQ(knob.Performed(), (std::vector<std::string>{"0:0", "2:266"}));
}

// Only position 2 has an event, and it is on. An absolute request for 0, which has no event, fails
// before the knob has stood anywhere. The limit reported is therefore -1, which the trace prints
// as the unsigned 4294967295.
TEST(KnobSelectEventGroup, AnEmptyKnobReportsTheLimitFromNoPosition) {
  Knob knob(0);
  Ref<IQexEventSource> event;
  knob.group->CreateEvent(2, nullptr, &event);
  SetSourceState(event.get(), true, kToken);
  knob.generator->log.clear();
  LogCapture capture;
  EXPECT_FALSE(knob.group->Fire(0, kAbsolute, 0)) << "position 0 has no event";
  EXPECT_EQ(capture.Text(), "Knob limitation applied 4294967295\n");
  EXPECT_EQ(knob.generator->log, (Log{"limit -1"}));
}

// Event 2 stands for list item 'C'. Whatever value arrives, the select event relays its own
// position 2 with the incoming kind, and the group names it after item 2 when the generator
// accepts it. With accept false the value is still logged but not named. A message passes as it
// came.
TEST(KnobSelectEventGroup, FeedbackNamesThePositionTheGeneratorTook) {
  Knob knob(3, Items({"A", "B", "C"}).get());
  Ref<IFeedbackToEventSource> face;
  knob.events[2]->GetFeedbackFace(&face);
  face->OnFeedbackValue(RawValue(0, 1).get());
  EXPECT_EQ(knob.generator->log, (Log{"value 2/1/512", "message 'C' 0/2/770"}));

  knob.generator->log.clear();
  knob.generator->accept = false;
  face->OnFeedbackValue(RawValue(0, 1).get());
  EXPECT_EQ(knob.generator->log, (Log{"value 2/1/512"})) << "a refused value is not named";

  knob.generator->log.clear();
  face->OnFeedbackMessage(TextMessage(0, "Title", 5).get());
  EXPECT_EQ(knob.generator->log, (Log{"message 'Title' 0/5/512"})) << "messages pass unchanged";
}

// As in the group case, but the event is made at position 5 of an empty knob, and only the knob
// holds it when the scope ends.
TEST(KnobSelectEventGroup, ReleasingTheKnobLetsItsEventsGo) {
  bool gone = false;
  {
    Knob knob(0);
    Ref<IQexEventSource> event;
    knob.group->CreateEvent(5, nullptr, &event);
    event->Connect(MakeAction(&gone).get());
  }
  EXPECT_TRUE(gone);
}

}  // namespace
