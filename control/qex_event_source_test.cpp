#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/event_test_doubles.h"
#include "control/qex_event.h"
#include "framework/step_test_support.h"

namespace {

using namespace event_test;

// The three creators make sources that follow one protocol.
const ConnectedSource::Maker kMakers[] = {
    [](IFeedbackToEventGenerator* g, Ref<IQexEventSource>* out) {
      return CreateQexSimpleEvent(g, nullptr, out);
    },
    [](IFeedbackToEventGenerator* g, Ref<IQexEventSource>* out) {
      return CreateQexAnalogEvent(g, nullptr, out);
    },
    [](IFeedbackToEventGenerator* g, Ref<IQexEventSource>* out) {
      // The select event gets 3, which changes only the number its feedback relays, so the shared
      // checks hold for it too.
      return CreateQexSelectEvent(g, 3, nullptr, out);
    },
};

TEST(QexEventSource, EnablesWithATokenAndIgnoresStaleDisables) {
  for (size_t i = 0; i < std::size(kMakers); ++i) {
    SCOPED_TRACE(i);
    ConnectedSource c(kMakers[i]);
    ASSERT_TRUE(c.source);
    IQexEventSource* source = c.source.get();
    ScriptedAction* action = c.action.get();
    action->performAnswer = true;

    EXPECT_FALSE(source->IsEnabled());
    EXPECT_FALSE(source->Fire(1, 0, 0)) << "a new source is off";
    EXPECT_TRUE(action->performed.empty());

    EXPECT_TRUE(SetSourceState(source, true, kToken));
    EXPECT_TRUE(source->Fire(1, 0, 0));
    // Disabling with kOtherToken leaves the source on, yet the generator still logs 'state off
    // 42'. Only the disable with the enabling token, 41 in the log, switches the source off.
    EXPECT_TRUE(SetSourceState(source, false, kOtherToken));
    EXPECT_TRUE(source->IsEnabled()) << "a disable with another token is stale";
    EXPECT_TRUE(SetSourceState(source, false, kToken));
    EXPECT_FALSE(source->IsEnabled());
    EXPECT_FALSE(source->Fire(1, 0, 0));
    EXPECT_EQ(action->performed.size(), 1u);
    EXPECT_EQ(c.generator->log, (Log{"state on 41", "state off 42", "state off 41"}))
        << "every state change reaches the generator";
  }
}

// A simple source without a generator, with two actions connected.
struct TwoActions {
  // With no generator, feedback goes nowhere. first and second are connected in that order.
  explicit TwoActions(IUnknown* target = nullptr) : source(MakeSimple(nullptr, target)) {
    source->Connect(first.get());
    source->Connect(second.get());
  }
  Ref<IQexEventSource> source;
  Ref<ScriptedAction> first = MakeAction();
  Ref<ScriptedAction> second = MakeAction();
};

// Update is not gated by the enabled state. Both actions receive all three tokens in the same
// order, including the one sent while the source was off.
TEST(QexEventSource, UpdateWithAnotherTokenDisablesAndStillReachesEveryAction) {
  TwoActions t;
  SetSourceState(t.source.get(), true, kToken);

  EXPECT_TRUE(t.source->Update(kToken));
  EXPECT_TRUE(t.source->IsEnabled()) << "its own owner's token keeps it on";
  EXPECT_TRUE(t.source->Update(kOtherToken));
  EXPECT_FALSE(t.source->IsEnabled());
  EXPECT_TRUE(t.source->Update(kOtherToken)) << "a disabled source still passes the token";
  EXPECT_EQ(t.first->updated, (std::vector<int32_t>{kToken, kOtherToken, kOtherToken}));
  EXPECT_EQ(t.second->updated, t.first->updated);
}

// first answers false and second true, so Fire's true comes from second alone. Both receive the
// same value object, and that value gives back the target passed at creation.
TEST(QexEventSource, FireAnswersTrueWhenAnyActionDoesAndSharesOneValue) {
  Ref<RecordingGenerator> target = MakeGenerator();  // any counted object serves as context
  TwoActions t(target.get());
  t.second->performAnswer = true;
  SetSourceState(t.source.get(), true, kToken);

  EXPECT_TRUE(t.source->Fire(-3, 9, 266));
  ASSERT_EQ(t.first->performed.size(), 1u);
  ASSERT_EQ(t.second->performed.size(), 1u);
  EXPECT_EQ(t.first->performed[0].value, t.second->performed[0].value);
  EXPECT_EQ(t.first->performed[0].a, -3);
  EXPECT_EQ(t.first->performed[0].b, 9);
  EXPECT_EQ(t.first->performed[0].origin, 266);
  EXPECT_EQ(t.first->performed[0].flags, 0);
  Ref<IUnknown> held;
  EXPECT_TRUE(t.first->held[0]->GetTarget(&held));
  EXPECT_EQ(held.get(), static_cast<IUnknown*>(target.get())) << "the value carries the target";

  // With both actions answering false, Fire answers false, and first has still been performed a
  // second time.
  t.second->performAnswer = false;
  EXPECT_FALSE(t.source->Fire(0, 0, 0)) << "no action answered true";
  EXPECT_EQ(t.first->performed.size(), 2u) << "every action runs whatever the others answer";
}

// A source has connections only once an action is connected. Execute is refused while the source
// is off. Once on, it passes flags 5 to both actions and answers true because second does.
TEST(QexEventSource, ExecuteAndHasConnections) {
  EXPECT_FALSE(MakeSimple(nullptr)->HasConnections());
  TwoActions t;
  EXPECT_TRUE(t.source->HasConnections());
  t.second->executeAnswer = true;

  EXPECT_FALSE(t.source->Execute(5)) << "off";
  EXPECT_TRUE(t.first->executed.empty());
  SetSourceState(t.source.get(), true, kToken);
  EXPECT_TRUE(t.source->Execute(5));
  EXPECT_EQ(t.first->executed, (std::vector<int32_t>{5}));
  EXPECT_EQ(t.second->executed, (std::vector<int32_t>{5}));
}

// Feedback enters through the action, which holds the source's feedback face. While the source is
// off, nothing reaches the generator. Once on, value and message arrive with code 512. Called on
// the face directly, a refusing generator's false comes back.
TEST(QexEventSource, ConnectedActionsFeedBackThroughTheSourceWithCode512) {
  ConnectedSource c(kMakers[0]);
  ASSERT_TRUE(c.source);
  c.action->PassFeedbackValue(RawValue(7, 3).get());
  c.action->PassFeedbackMessage(TextMessage(1, "Hi", 5).get());
  EXPECT_TRUE(c.generator->log.empty()) << "an off source relays nothing";

  c.Enable();
  c.action->PassFeedbackValue(RawValue(7, 3).get());
  c.action->PassFeedbackMessage(TextMessage(1, "Hi", 5).get());
  EXPECT_EQ(c.generator->log, (Log{"value 7/3/512", "message 'Hi' 1/5/512"}));

  Ref<IFeedbackToEventSource> face;
  ASSERT_TRUE(c.source->GetFeedbackFace(&face));
  c.generator->accept = false;
  EXPECT_FALSE(face->OnFeedbackValue(RawValue(1).get())) << "the generator's answer";
}

// Whatever number arrives, the generator sees the select value 4 with the incoming kind; for
// example 99 of kind 1 is relayed as 4/1/512.
TEST(QexEventSource, SelectEventRelaysItsSelectValueWithTheIncomingKind) {
  Ref<RecordingGenerator> generator = MakeGenerator();
  Ref<IQexEventSource> source;
  ASSERT_TRUE(CreateQexSelectEvent(generator.get(), 4, nullptr, &source));
  SetSourceState(source.get(), true, kToken);
  Ref<IFeedbackToEventSource> face;
  source->GetFeedbackFace(&face);
  generator->log.clear();

  struct Case {
    int32_t value;
    int32_t kind;
    const char* relayed;
  };
  constexpr Case kCases[] = {{0, 0, "value 4/0/512"}, {99, 1, "value 4/1/512"},
                             {-5, 7, "value 4/7/512"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.value);
    generator->log.clear();
    EXPECT_TRUE(face->OnFeedbackValue(RawValue(c.value, c.kind).get()));
    EXPECT_EQ(generator->log, (Log{c.relayed}));
  }
}

TEST(QexEventSource, ReleasingTheSourceLetsItsActionsGo) {
  // The action holds the source's feedback face: without the final release
  // the two would keep each other.
  bool gone = false;
  {
    Ref<IQexEventSource> source = MakeSimple(nullptr);
    Ref<ScriptedAction> action = MakeAction(&gone);
    source->Connect(action.get());
    // The same action connected twice must still be freed when the scope ends.
    source->Connect(action.get());
  }
  EXPECT_TRUE(gone);
}

// On every run, the first action connects the same added action eight more times, and during the
// outer run it fires the source once more.
TEST(QexEventSource, AnActionMayConnectAnotherOrFireItsSourceAgainWhileFired) {
  Ref<IQexEventSource> source = MakeSimple(nullptr);
  SetSourceState(source.get(), true, kToken);
  Ref<ScriptedAction> first = MakeAction(), added = MakeAction();
  int depth = 0;
  first->onPerform = [&] {
    // Growing the list reallocates it under the walk.
    for (int i = 0; i < 8; ++i) source->Connect(added.get());
    if (++depth < 2) source->Fire(0, 0, 0);
  };
  source->Connect(first.get());

  source->Fire(1, 0, 0);
  // added ran 8 times, all in the nested firing, which saw the eight connections made before it
  // started. Neither walk runs actions connected during that walk, and connecting one action eight
  // times gives eight entries.
  EXPECT_EQ(first->performed.size(), 2u) << "the action that fires its source runs again";
  EXPECT_EQ(added->performed.size(), 8u) << "actions connected meanwhile run from the next firing";
}

// Without a second source in the generator, both modes fail. With one, mode 1 hands it back as it
// is, mode 2 is refused, and mode 0 builds a new source connected to both, so each of them now
// reports connections.
TEST(QexEventSource, CreateStageAsksTheGeneratorForTheSecondSource) {
  Ref<RecordingGenerator> generator = MakeGenerator();
  Ref<IQexEventSource> source = MakeSimple(generator.get());
  Ref<IQexEventSource> out;
  EXPECT_FALSE(source->CreateStage(0, &out)) << "no second source";
  EXPECT_FALSE(source->CreateStage(1, &out));

  generator->second = MakeSimple(nullptr);
  EXPECT_TRUE(source->CreateStage(1, &out));
  EXPECT_EQ(out.get(), generator->second.get());
  EXPECT_FALSE(source->CreateStage(2, &out));

  Ref<IQexEventSource> twoStage;
  ASSERT_TRUE(source->CreateStage(0, &twoStage));
  EXPECT_NE(twoStage.get(), generator->second.get());
  EXPECT_TRUE(source->HasConnections());
  EXPECT_TRUE(generator->second->HasConnections());
  generator->second.Reset();
}

// A two-stage source between a selection and an execution source over
// those generators, both on.
struct TwoStage {
  // Both sources are switched on with kToken before the two-stage source is built and the action
  // is connected to it.
  explicit TwoStage(IFeedbackToEventGenerator* selecting = nullptr, IFeedbackToEventGenerator* executing = nullptr) {
    selection = MakeSimple(selecting);
    execution = MakeSimple(executing);
    SetSourceState(selection.get(), true, kToken);
    SetSourceState(execution.get(), true, kToken);
    RequireStep(CreateTwoStageEventSource(selection.get(), execution.get(), &source) && source);
    action = MakeAction();
    source->Connect(action.get());
  }
  Ref<IQexEventSource> selection, execution, source;
  Ref<ScriptedAction> action;
};

// Firing the selection performs the action at once with flags 1 and keeps the value. Firing the
// execution performs that same value object again with flags 0. A second execution finds nothing
// and answers false.
TEST(TwoStageEventSource, SelectionKeepsTheValuePendingUntilExecuted) {
  TwoStage t;
  EXPECT_TRUE(t.selection->Fire(7, 1, 0)) << "performing the selection face answers true";
  ASSERT_EQ(t.action->performed.size(), 1u);
  EXPECT_EQ(t.action->performed[0].flags, 1) << "a selection is performed as pending";

  EXPECT_TRUE(t.execution->Fire(0, 0, 0));
  ASSERT_EQ(t.action->performed.size(), 2u);
  EXPECT_EQ(t.action->performed[1].value, t.action->performed[0].value)
      << "the execution carries out the selected value";
  EXPECT_EQ(t.action->performed[1].a, 7);
  EXPECT_EQ(t.action->performed[1].flags, 0);

  EXPECT_FALSE(t.execution->Fire(0, 0, 0)) << "nothing pending any more";
  EXPECT_EQ(t.action->performed.size(), 2u);
}

// A deselection origin drops the earlier pending value and performs nothing. A configuration
// default is performed at once with flags 0. Either way, a later execution has nothing to carry
// out.
TEST(TwoStageEventSource, DeselectionAndDefaultsLeaveNothingPending) {
  struct Case {
    int32_t origin;
    bool selectAnswer;
    size_t performedAtOnce;
  };
  constexpr Case kCases[] = {
      {kOriginSelectionChange, false, 0},
      {kOriginConfigurationDefault, true, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.origin);
    TwoStage t;
    // This first firing leaves a value pending and performs once, hence the 1 added to
    // performedAtOnce.
    t.selection->Fire(3, 0, 0);
    EXPECT_EQ(t.selection->Fire(3, 0, c.origin), c.selectAnswer);
    EXPECT_EQ(t.action->performed.size(), 1u + c.performedAtOnce);
    if (c.performedAtOnce) {
      EXPECT_EQ(t.action->performed.back().flags, 0);
    }
    EXPECT_FALSE(t.execution->Fire(0, 0, 0)) << "the pending value was cleared";
  }
}

// The selection source's generator gets both the value and the message. The execution source's
// generator gets only the message.
TEST(TwoStageEventSource, FeedbackGoesToTheStageSinks) {
  Ref<RecordingGenerator> selGen = MakeGenerator(), execGen = MakeGenerator();
  TwoStage t(selGen.get(), execGen.get());
  ASSERT_TRUE(t.source);
  selGen->log.clear();
  execGen->log.clear();

  t.action->PassFeedbackValue(RawValue(6, 1).get());
  t.action->PassFeedbackMessage(TextMessage(1, "T", 2).get());
  EXPECT_EQ(selGen->log, (Log{"value 6/1/512", "message 'T' 1/2/512"}));
  EXPECT_EQ(execGen->log, (Log{"message 'T' 1/2/512"})) << "values belong to the selection";

  // The two-stage source refuses Fire, GetFeedbackFace and CreateStage and reports itself off. It
  // still executes and passes Update on to its action.
  EXPECT_FALSE(t.source->Fire(1, 0, 0));
  EXPECT_FALSE(t.source->GetFeedbackFace(nullptr));
  EXPECT_FALSE(t.source->CreateStage(0, nullptr));
  EXPECT_FALSE(t.source->IsEnabled());
  t.action->executeAnswer = true;
  EXPECT_TRUE(t.source->Execute(2)) << "executes without being enabled";
  EXPECT_TRUE(t.source->Update(kToken));
  EXPECT_EQ(t.action->updated, (std::vector<int32_t>{kToken}));
}

// A missing source on either side is refused before anything is made, so out stays empty.
TEST(TwoStageEventSource, RefusesMissingSources) {
  Ref<IQexEventSource> one = MakeSimple(nullptr);
  Ref<IQexEventSource> out;
  EXPECT_FALSE(CreateTwoStageEventSource(one.get(), nullptr, &out));
  EXPECT_FALSE(CreateTwoStageEventSource(nullptr, one.get(), &out));
  EXPECT_FALSE(out);
}

// The selection and execution sources hold the two-stage source, and it holds the action. Letting
// them go must free the action.
TEST(TwoStageEventSource, EverythingGoesWhenTheHoldersLetGo) {
  bool gone = false;
  {
    TwoStage t;
    Ref<ScriptedAction> action = MakeAction(&gone);
    t.source->Connect(action.get());
  }
  EXPECT_TRUE(gone);
}

TEST(DummyEvents, AnswerFalseExceptWhereTheyStandIn) {
  Ref<IQexEventSource> source;
  ASSERT_TRUE(GetDummyEventSource(&source));
  EXPECT_FALSE(source->Fire(1, 0, 0));
  EXPECT_FALSE(source->Connect(nullptr));
  EXPECT_EQ(source->AddRef(), 0u) << "not counted";

  Ref<IQexEventSourceGroup> group;
  ASSERT_TRUE(GetDummyEventGroup(&group));
  EXPECT_TRUE(group->IsAnalog());
  EXPECT_FALSE(group->CreateEvent(0, nullptr, nullptr));

  Ref<IFeedbackToEventGenerator> dummy, sink;
  ASSERT_TRUE(GetDummyFeedbackToEventGenerator(&dummy));
  ASSERT_TRUE(GetDummyFBEventGen(&sink));
  EXPECT_FALSE(dummy->OnStateChanged(true, 0));
  EXPECT_TRUE(sink->OnStateChanged(true, 0)) << "the feedback end accepts state changes";
  for (IFeedbackToEventGenerator* g : {dummy.get(), sink.get()}) {
    EXPECT_FALSE(g->OnFeedbackValue(1, 0, 512));
    EXPECT_FALSE(g->OnFeedbackMessage(nullptr, 512));
    EXPECT_FALSE(g->RelaySignal());
    EXPECT_FALSE(g->RelayNumber(1));
    EXPECT_FALSE(g->OnKnobLimit(1));
  }
}

// A source over the accepting null generator switches on and reports itself on. Its feedback
// values stop at that generator, which answers false.
TEST(DummyEvents, FeedbackOfASourceOverTheFeedbackEndStopsThere) {
  Ref<IFeedbackToEventGenerator> end;
  GetDummyFBEventGen(&end);
  Ref<IQexEventSource> source;
  ASSERT_TRUE(CreateQexAnalogEvent(end.get(), nullptr, &source));
  EXPECT_TRUE(SetSourceState(source.get(), true, 0));
  EXPECT_TRUE(source->IsEnabled());
  Ref<IFeedbackToEventSource> face;
  source->GetFeedbackFace(&face);
  EXPECT_FALSE(face->OnFeedbackValue(RawValue(1).get()));
}

}  // namespace
