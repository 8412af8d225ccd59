/*
 * Tests the parameter-bound actions through their creators. The tests cover which feedback each
 * class passes on, its selector answer, and forwarding of Execute and listener queries to the
 * parameter. They also cover the release of the action-parameter cycle, refused creations, lookup
 * by index, bridges and text copying. Feedback is fed either straight into an action's
 * IFeedbackToAction face or fired from a real parameter. A RecordingSink logs what reaches an
 * action's sinks.
 */
#include "control/action_uap.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "control/action_test_doubles.h"
#include "framework/step_test_support.h"
#include "params/param_actions.h"
#include "params/param_set_double.h"
#include "params/uap_accessors.h"
#include "params/uap_custom.h"
#include "params/uap_test_doubles.h"

namespace {

using action_test::MakeSink;
using action_test::Message;
using action_test::RawValue;
using action_test::RecordingSink;

// Valid only for actions whose object derives from ActionUAP. The cast goes down through Action
// and then up to the IFeedbackToAction face that the parameter calls.
IFeedbackToAction* FeedbackFace(IAction* action) {
  return static_cast<ActionUAP*>(static_cast<Action*>(action));
}

// One parameter of each kind, selectors where the kind can be one.
struct Parameters {
  // analog and list are created with kUapCreateSelector, so actions over them answer IsSelector
  // true. The table's selector column follows from this.
  Parameters() {
    RequireStep(CreateUapAnalogLinear(0.0f, -60.0f, 12.0f, 0.1f, 0, kUapCreateSelector, &analog) && analog);
    RequireStep(CreateUapOnOff(false, &onOff) && onOff);
    RequireStep(CreateUapList(3, 0, 10, kUapCreateSelector, &list) && list);
    RequireStep(CreateUapPackedOnOff(0, nullptr, &packed) && packed);
    RequireStep(CreateUapString("", &text) && text);
  }
  Ref<IUAP_Analog> analog;
  Ref<IUAP_OnOff> onOff;
  Ref<IUAP_List> list;
  Ref<IUAP_Custom> packed, text;
};

// selector is the expected IsSelector answer; passesValue3 and passesValue2 tell whether a
// feedback value with that raw value reaches the sink.
struct ClassCase {
  const char* name;
  std::function<bool(Parameters&, Ref<IAction>*)> make;
  bool selector;      // with a selector parameter
  bool passesValue3;  // a feedback value of raw value 3
  bool passesValue2;
};

// ActionAbs, ActionDelta and ActionSet stop every value. ActionListSet with item 3 passes raw 3
// and stops raw 2. The remaining classes pass both values.
const ClassCase kClasses[] = {
    {"ActionAbs", [](Parameters& p, Ref<IAction>* a) { return CreateActionAbs(p.analog.get(), -6.0f, a); },
     true, false, false},
    {"ActionDelta", [](Parameters& p, Ref<IAction>* a) { return CreateActionDelta(p.analog.get(), 1.0f, a); },
     true, false, false},
    {"ActionAnalog", [](Parameters& p, Ref<IAction>* a) { return CreateActionAnalog(p.analog.get(), a); },
     true, true, true},
    {"ActionAnalog_WithoutAction",
     [](Parameters& p, Ref<IAction>* a) { return CreateActionAnalogWithoutAction(p.analog.get(), a); },
     true, true, true},
    {"ActionSet", [](Parameters& p, Ref<IAction>* a) { return CreateActionSet(p.onOff.get(), true, a); },
     false, false, false},
    {"ActionToggle", [](Parameters& p, Ref<IAction>* a) { return CreateActionToggle(p.onOff.get(), a); },
     false, true, true},
    {"ActionListSet", [](Parameters& p, Ref<IAction>* a) { return CreateActionListSet(p.list.get(), 3, a); },
     true, true, false},
    {"ActionList", [](Parameters& p, Ref<IAction>* a) { return CreateActionList(p.list.get(), a); },
     true, true, true},
    {"ActionUlongForCustomUAP",
     [](Parameters& p, Ref<IAction>* a) { return CreateActionUlongForCustomUAP(5, p.packed.get(), a); },
     false, true, true},
    {"ActionStringForCustomUAP",
     [](Parameters& p, Ref<IAction>* a) { return CreateActionStringForCustomUAP("x", p.text.get(), a); },
     false, true, true},
};

// For each class, values 3 and 2 and message 7 go straight into the feedback face, bypassing the
// parameter. The expected log is then built from the table, with the message always last.
TEST(ParameterActions, FeedbackAndSelectorAnswersByClass) {
  Parameters parameters;
  for (const ClassCase& c : kClasses) {
    SCOPED_TRACE(c.name);
    Ref<IAction> action;
    ASSERT_TRUE(c.make(parameters, &action));
    std::vector<std::string> log;
    Ref<RecordingSink> sink = MakeSink("s", &log);
    ASSERT_TRUE(action->AttachFeedbackSink(sink.get(), true));

    // Answers true even for classes that stop the value.
    EXPECT_TRUE(FeedbackFace(action.get())->OnFeedbackValue(RawValue(3).get()));
    EXPECT_TRUE(FeedbackFace(action.get())->OnFeedbackValue(RawValue(2).get()));
    EXPECT_TRUE(FeedbackFace(action.get())->OnFeedbackMessage(Message(7).get()));
    std::vector<std::string> expected;
    if (c.passesValue3) expected.push_back("s:v3");
    if (c.passesValue2) expected.push_back("s:v2");
    expected.push_back("s:m7");
    EXPECT_EQ(log, expected) << "every class passes messages on";

    EXPECT_EQ(action->IsSelector(), c.selector);
    EXPECT_TRUE(action->Perform(nullptr, 0)) << "nothing is played in the calculator";
    EXPECT_FALSE(action->Update(1));
  }
}

// Without the create flag, the same kinds answer IsSelector false, since these actions defer to
// their parameter's answer.
TEST(ParameterActions, NoParameterIsASelectorWithoutItsCreateFlag) {
  Ref<IUAP_Analog> analog;
  Ref<IUAP_List> list;
  ASSERT_TRUE(CreateUapAnalogLinear(0.0f, -60.0f, 12.0f, 0.1f, 0, &analog));
  ASSERT_TRUE(CreateUapList(0, 0, 3, 0, &list));
  Ref<IAction> abs, listSet;
  ASSERT_TRUE(CreateActionAbs(analog.get(), 0.0f, &abs));
  ASSERT_TRUE(CreateActionListSet(list.get(), 1, &listSet));
  EXPECT_FALSE(abs->IsSelector());
  EXPECT_FALSE(listSet->IsSelector());
}

// Three actions share one list. The fired feedback carries raw value 3 here, so item3 and follow
// pass it and item2 drops it.
TEST(ParameterActions, ParameterFeedbackReachesTheSinksOfItsActions) {
  uap_test::UapLists lists;
  Ref<IUAP_List> list;
  ASSERT_TRUE(CreateUapList(3, 0, 10, 0, &list));
  Ref<IAction> item3, item2, follow;
  ASSERT_TRUE(CreateActionListSet(list.get(), 3, &item3));
  ASSERT_TRUE(CreateActionListSet(list.get(), 2, &item2));
  ASSERT_TRUE(CreateActionList(list.get(), &follow));
  std::vector<std::string> log;
  Ref<RecordingSink> a = MakeSink("item3", &log), b = MakeSink("item2", &log);
  Ref<RecordingSink> c = MakeSink("follow", &log);
  item3->AttachFeedbackSink(a.get(), true);
  item2->AttachFeedbackSink(b.get(), true);
  follow->AttachFeedbackSink(c.get(), true);
  // Runs the pass that delivers the creation's feedback, then clears the log so that only later
  // feedback is checked.
  lists.FeedbackPass();  // the creation's feedback
  log.clear();

  ASSERT_TRUE(list->FireFeedback(kUapChangeCommitted));
  EXPECT_EQ(log, (std::vector<std::string>{"item3:v3", "follow:v3"}));

  log.clear();
  Ref<IMessageFormatter> title;
  ASSERT_TRUE(CreateMessageFormatterText("Type", &title));
  // ActionListSet filters values only, so the message reaches item2's sink as well.
  list->SetFeedbackMessage(0, title.get());
  lists.FeedbackPass();
  EXPECT_EQ(log, (std::vector<std::string>{"item3:m0", "item2:m0", "follow:m0"}))
      << "messages reach every action's sinks";
}

// The change listener is advised with 4 and answers queries with key when asked for the value
// false.
TEST(ParameterActions, ExecuteAndListenerQueriesGoToTheBoundParameter) {
  Ref<IUAP_OnOff> sw;
  ASSERT_TRUE(CreateUapOnOff(false, &sw));
  Ref<uap_test::ChangeRecorder> listener = uap_test::MakeChangeRecorder();
  Ref<IUAP_OnOff> key;  // any object stands for a merge key
  ASSERT_TRUE(CreateUapOnOff(true, &key));
  listener->mergeKey = key.get();
  listener->expectedMergeValue = false;
  sw->AdviseChange(listener.get(), 4, true);

  Ref<IAction> off, toggle;
  ASSERT_TRUE(CreateActionSet(sw.get(), false, &off));
  ASSERT_TRUE(CreateActionToggle(sw.get(), &toggle));

  // Each Execute goes to the bound parameter, which hands its flags to the listener in call order.
  EXPECT_TRUE(off->Execute(0x2));
  EXPECT_TRUE(toggle->Execute(0x4));
  EXPECT_EQ(listener->executes, (std::vector<int32_t>{0x2, 0x4}));

  Ref<IUnknown> found;
  EXPECT_TRUE(off->QueryChangeListeners(&found)) << "asked for the action's own value, off";
  EXPECT_EQ(found.get(), static_cast<IUnknown*>(key.get()));
  found.Reset();
  // ActionToggle has no QueryChangeListeners of its own; its QueryListenerObject still reaches the
  // listener.
  EXPECT_FALSE(toggle->QueryChangeListeners(&found)) << "only set actions offer merge keys";
  EXPECT_TRUE(toggle->QueryListenerObject(&found));
  EXPECT_EQ(found.get(), static_cast<IUnknown*>(key.get()));
  // One query came from off's QueryChangeListeners and one from toggle's QueryListenerObject.
  EXPECT_EQ(listener->queries, (std::vector<int32_t>{4, 4}));
  // Unadvising leaves no listener registered on sw when the test ends.
  sw->AdviseChange(listener.get(), 4, false);
}

// The parameter holds the action through its feedback face. Leaving scope still destroys the
// action, shown by the sink count returning to 1 and by later feedback going unheard.
TEST(ParameterActions, ReleasingTheActionEndsTheCycleWithItsParameter) {
  Ref<IUAP_Analog> level;
  ASSERT_TRUE(CreateUapAnalogLinear(0.0f, -60.0f, 12.0f, 0.1f, 0, &level));
  std::vector<std::string> log;
  Ref<RecordingSink> sink = MakeSink("s", &log);
  {
    Ref<IAction> action;
    ASSERT_TRUE(CreateActionAnalog(level.get(), &action));
    action->AttachFeedbackSink(sink.get(), true);
    level->FireFeedback(kUapChangeCommitted);
    EXPECT_EQ(log.size(), 1u);
  }
  EXPECT_EQ(sink->RefCount(), 1) << "the action is gone although its parameter held it";
  level->FireFeedback(kUapChangeCommitted);
  EXPECT_EQ(log.size(), 1u) << "and no longer listens";

  // The other way round: the action keeps its parameter alive, and both go
  // with the action (ASan reports any leak).
  Ref<IAction> kept;
  // Once the test drops its reference, only the action's target keeps the parameter, and reading
  // the parameter's value through the action shows it still lives.
  ASSERT_TRUE(CreateActionAbs(level.get(), -3.0f, &kept));
  level.Reset();
  EXPECT_EQ(static_cast<ActionAbs*>(static_cast<Action*>(kept.get()))->GetTarget()->GetValue(0),
            0.0f);
}

// Every creator refuses a null parameter before making anything.
TEST(ParameterActions, CreatorsRefuseMissingOrRefusingParameters) {
  Ref<IAction> action;
  EXPECT_FALSE(CreateActionAbs(nullptr, 0.0f, &action));
  EXPECT_FALSE(CreateActionSet(nullptr, true, &action));
  EXPECT_FALSE(CreateActionListSet(nullptr, 0, &action));
  EXPECT_FALSE(CreateActionUlongForCustomUAP(0, nullptr, &action));
  EXPECT_FALSE(CreateActionStringForCustomUAP("x", nullptr, &action));
  EXPECT_FALSE(CreateActionListUAPBridge(nullptr, &action));
  EXPECT_FALSE(CreateActionCustomUAPBridge(nullptr, 0, &action));

  // Placeholders take no feedback listener, so nothing can be bound to them.
  Ref<IUAP_Analog> dummy;
  ASSERT_TRUE(GetDummyUapAnalog(&dummy));
  // The dummy analog refuses the binding, so the creator answers false. action was never filled
  // above and stays empty.
  EXPECT_FALSE(CreateActionAbs(dummy.get(), 1.0f, &action));
  EXPECT_FALSE(action);
}

TEST(ParameterActions, CreatorsByIndexNeedTheKindInTheSlot) {
  Parameters p;
  // Slots 0 to 2 hold one kind each and slot 3 is empty. Each by-index creator succeeds only on
  // the slot of its own kind.
  Ref<param_set_test::SlotSet> set =
      param_set_test::MakeSlotSet({p.analog.get(), p.onOff.get(), p.list.get(), nullptr});
  struct Case {
    int32_t slot;
    bool abs, set, listSet;
  };
  const Case cases[] = {
      {0, true, false, false}, {1, false, true, false}, {2, false, false, true},
      {3, false, false, false}, {9, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slot);
    Ref<IAction> a, s, l;
    EXPECT_EQ(CreateActionAbsByIndex(set.get(), c.slot, -1.0f, &a), c.abs);
    EXPECT_EQ(CreateActionSetByIndex(set.get(), c.slot, true, &s), c.set);
    EXPECT_EQ(CreateActionListSetByIndex(set.get(), c.slot, 2, &l), c.listSet);
  }
  Ref<IAction> a;
  ASSERT_TRUE(CreateActionAbsByIndex(set.get(), 0, -1.0f, &a));
  auto* abs = static_cast<ActionAbs*>(static_cast<Action*>(a.get()));
  EXPECT_EQ(abs->GetTarget(), p.analog.get());
  EXPECT_EQ(abs->GetValue(), -1.0f);
  EXPECT_FALSE(CreateActionAbsByIndex(nullptr, 0, 0.0f, &a));
}

// Bridges expose their parameter and value but are never bound. Fired feedback misses their sinks,
// and they keep the base answers for IsSelector and Execute.
TEST(ParameterActions, BridgesHoldTheirParameterWithoutBinding) {
  Parameters p;
  Ref<IAction> listBridge, customBridge;
  ASSERT_TRUE(CreateActionListUAPBridge(p.list.get(), &listBridge));
  ASSERT_TRUE(CreateActionCustomUAPBridge(p.packed.get(), 7, &customBridge));
  auto* custom = static_cast<ActionCustomUAPBridge*>(static_cast<Action*>(customBridge.get()));
  EXPECT_EQ(custom->GetParameter(), p.packed.get());
  EXPECT_EQ(custom->GetValue(), 7);

  std::vector<std::string> log;
  Ref<RecordingSink> sink = MakeSink("s", &log);
  listBridge->AttachFeedbackSink(sink.get(), true);
  p.list->FireFeedback(kUapChangeCommitted);
  EXPECT_TRUE(log.empty()) << "not a feedback listener of its parameter";
  EXPECT_FALSE(listBridge->IsSelector());
  EXPECT_FALSE(listBridge->Execute(1));
}

TEST(ParameterActions, StringActionKeepsItsOwnCopy) {
  Parameters p;
  char text[] = "Hall";
  Ref<IAction> action;
  ASSERT_TRUE(CreateActionStringForCustomUAP(text, p.text.get(), &action));
  // Changing the caller's buffer after creation leaves the action's copy unchanged.
  text[0] = 'W';
  EXPECT_EQ(static_cast<ActionStringForCustomUAP*>(static_cast<Action*>(action.get()))->GetValue(),
            "Hall");
}

}  // namespace
