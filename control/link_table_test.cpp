/*
 * Tests link tables and their nodes in two setups. Linked wires a real table, node, event source
 * and scripted linked action, checking that switching the table switches the sources and that
 * execution and feedback pass through the node. Captured replaces the source with a
 * CapturingSource that keeps the node's action face and attaches a StateSink, which logs each
 * state change with its token, so tests can call the node's IAction methods directly and read the
 * table's token. Token reads the first logged change, so a test must enable the node before
 * calling it.
 */
#include "control/link_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/event_test_doubles.h"
#include "framework/step_test_support.h"

namespace {

using namespace event_test;

// One table with one node between a source and a linked action.
struct Linked {
  // The node is added to the table before it is connected, and the linked action comes last;
  // RequireStep stops the test when the table or node cannot be made.
  explicit Linked(bool initialState = false) {
    RequireStep(CreateLinkTable(initialState, &table) && table);
    RequireStep(table->CreateNode(&node) && node);
    EXPECT_TRUE(table->AddNode(node.get()));
    generator = MakeGenerator();
    source = MakeSimple(generator.get());
    EXPECT_TRUE(node->ConnectTo(source.get()));
    linked = MakeAction();
    EXPECT_TRUE(node->AddLinkedAction(linked.get()));
  }
  Ref<ILinkTable> table;
  Ref<ILinkTableNode> node;
  Ref<RecordingGenerator> generator;
  Ref<IQexEventSource> source;
  Ref<ScriptedAction> linked;
};

TEST(LinkTable, SwitchingTheTableSwitchesTheSources) {
  Linked l;
  EXPECT_FALSE(l.source->IsEnabled());
  EXPECT_TRUE(l.table->SetEnabledAll(true));
  EXPECT_TRUE(l.source->IsEnabled());
  l.linked->executeAnswer = true;
  // The flags 3 reach the linked action, and its executeAnswer decides the source's result.
  EXPECT_TRUE(l.source->Execute(3)) << "executing the source executes the linked actions";
  EXPECT_EQ(l.linked->executed, (std::vector<int32_t>{3}));

  l.generator->log.clear();
  l.linked->PassFeedbackValue(RawValue(5, 1).get());
  l.linked->PassFeedbackMessage(TextMessage(1, "x", 2).get());
  EXPECT_EQ(l.generator->log, (Log{"value 5/1/512", "message 'x' 1/2/512"}))
      << "linked feedback reaches the source's generator";

  // The table switches each node, and each node tells its source through the sink the source
  // attached.
  EXPECT_TRUE(l.table->SetEnabledAll(false));
  EXPECT_FALSE(l.source->IsEnabled());
  l.generator->log.clear();
  l.linked->PassFeedbackValue(RawValue(5, 1).get());
  // A disabled node's feedback methods return false before calling the source sink, so nothing
  // reaches the generator.
  EXPECT_TRUE(l.generator->log.empty()) << "a switched-off node forwards nothing";
}

TEST(LinkTable, ReapplyFollowsTheInitialState) {
  // The table is first switched to the opposite state, so Reapply must really change both sources,
  // including the second node's bare simple event.
  for (bool initial : {true, false}) {
    SCOPED_TRACE(initial);
    Linked l(initial);
    Ref<ILinkTableNode> second;
    ASSERT_TRUE(l.table->CreateNode(&second));
    l.table->AddNode(second.get());
    Ref<IQexEventSource> other;
    CreateQexSimpleEvent(nullptr, nullptr, &other);
    second->ConnectTo(other.get());
    l.table->SetEnabledAll(!initial);

    EXPECT_TRUE(l.table->Reapply());
    EXPECT_EQ(l.source->IsEnabled(), initial);
    EXPECT_EQ(other->IsEnabled(), initial);
  }
}

TEST(LinkTable, AnotherOwnersUpdateSwitchesTheNodeAndItsSourceOff) {
  Linked l;
  l.table->SetEnabledAll(true);
  l.linked->executeAnswer = true;
  // Token 0 is never a table's token, since the counter starts at 1 and wraps to 1, so the node
  // treats it as another owner and switches itself and its source off.
  EXPECT_TRUE(l.source->Update(0)) << "0 is never a table's token";
  EXPECT_FALSE(l.source->IsEnabled());
  EXPECT_FALSE(l.source->Execute(1));
  // Had the node stayed on, a later enable of the source by someone else
  // would still execute the linked actions through it.
  SetSourceState(l.source.get(), true, 0);
  EXPECT_FALSE(l.source->Execute(1)) << "the node switched itself off";
  EXPECT_TRUE(l.linked->executed.empty());
}

// Stands in for the event source a node connects to: keeps the node's
// action face and attaches a sink that writes down the state changes.
class StateSink : public RCObjectRootEx<RCObjectSingleThreadModel>, public IFeedbackToEventSource {
 public:
  // Writes "on N" or "off N" to the shared log and keeps each token; feedback is always accepted.
  explicit StateSink(Log* log) : log_(log) {}
  virtual ~StateSink() = default;
  bool OnFeedbackValue(IFeedbackValue*) override { return true; }
  bool OnFeedbackMessage(IFeedbackMessage*) override { return true; }
  bool OnStateChanged(bool enabled, int32_t token) override {
    log_->push_back(std::string(enabled ? "on " : "off ") + std::to_string(token));
    tokens.push_back(token);
    return true;
  }
  std::vector<int32_t> tokens;

 private:
  Log* log_;
};

// Made through an interface reference and cast back to reach the test fields; the returned
// reference keeps the object alive.
Ref<StateSink> MakeStateSink(Log* log) {
  Ref<IFeedbackToEventSource> made;
  CreateObject<RCObject2<StateSink>>(NullStruct{}, &made, log);
  return Ref<StateSink>(static_cast<StateSink*>(made.get()));
}

class CapturingSource : public RCObjectRootEx<RCObjectSingleThreadModel>, public IQexEventSource {
 public:
  explicit CapturingSource(IFeedbackToEventSource* sink) : sink_(sink) {}
  virtual ~CapturingSource() = default;
  bool GetFeedbackFace(Ref<IFeedbackToEventSource>*) override { return false; }
  // Keeps the node's action face for direct calls, attaches the StateSink as the node's source
  // sink at once, and returns answer so a refused connection can be simulated.
  bool Connect(IAction* a) override {
    action = a;
    a->AttachFeedbackSink(sink_.get(), true);
    return answer;
  }
  bool Fire(int32_t, int32_t, int32_t) override { return false; }
  bool CreateStage(int32_t, Ref<IQexEventSource>*) override { return false; }
  bool Execute(int32_t) override { return false; }
  bool Update(int32_t) override { return false; }
  bool IsEnabled() override { return false; }
  bool HasConnections() override { return false; }

  Ref<IAction> action;
  bool answer = true;

 private:
  Ref<IFeedbackToEventSource> sink_;
};

Ref<CapturingSource> MakeCapturing(IFeedbackToEventSource* sink) {
  Ref<IQexEventSource> made;
  CreateObject<RCObject2<CapturingSource>>(NullStruct{}, &made, sink);
  return Ref<CapturingSource>(static_cast<CapturingSource*>(made.get()));
}

// A node of a new table connected to a capturing source.
struct Captured {
  // The table starts disabled and nothing is logged after connecting; the node is enabled only
  // when a test asks.
  Captured() {
    RequireStep(CreateLinkTable(false, &table) && table);
    RequireStep(table->CreateNode(&node) && node);
    table->AddNode(node.get());
    sink = MakeStateSink(&log);
    source = MakeCapturing(sink.get());
    EXPECT_TRUE(node->ConnectTo(source.get()));
  }
  // at(0) throws when no state change has been logged, that is when the node was never switched
  // since connecting.
  int32_t Token() const { return sink->tokens.at(0); }
  Log log;
  Ref<ILinkTable> table;
  Ref<ILinkTableNode> node;
  Ref<StateSink> sink;
  Ref<CapturingSource> source;
};

TEST(LinkTableNode, UpdateWithTheOwnTableKeepsItOnAnotherSwitchesItOffOnce) {
  Captured c;
  // A disabled node returns false from Update and logs nothing.
  EXPECT_FALSE(c.source->action->Update(5)) << "a switched-off node ignores updates";
  c.table->SetEnabledAll(true);
  const int32_t token = c.Token();
  EXPECT_EQ(c.log, (Log{"on " + std::to_string(token)}));

  // Its own table's token keeps the node on; another token switches it off once and logs the off
  // with the node's own token, and a repeat finds it already off.
  EXPECT_FALSE(c.source->action->Update(token));
  EXPECT_TRUE(c.source->action->Update(token + 1));
  EXPECT_FALSE(c.source->action->Update(token + 1)) << "already off";
  EXPECT_EQ(c.log, (Log{"on " + std::to_string(token), "off " + std::to_string(token)}))
      << "the node tells its source with its own table's token";
}

TEST(LinkTableNode, TablesNeverShareATokenAndNeverUseZero) {
  Captured a, b;
  a.table->SetEnabledAll(true);
  b.table->SetEnabledAll(true);
  EXPECT_NE(a.Token(), 0);
  EXPECT_NE(b.Token(), 0);
  // Two tables made one after the other take consecutive values from the shared counter.
  EXPECT_NE(a.Token(), b.Token());
}

TEST(LinkTableNode, ASecondSourceSinkReplacesTheFirst) {
  Captured c;
  Log other;
  Ref<StateSink> second = MakeStateSink(&other);
  // Attaching replaces the node's source sink, so the next state change reaches only the second
  // sink.
  EXPECT_TRUE(c.source->action->AttachFeedbackSink(second.get(), true));
  EXPECT_TRUE(c.node->SetEnabled(true));
  EXPECT_TRUE(c.log.empty());
  EXPECT_EQ(other.size(), 1u);

  EXPECT_TRUE(c.source->action->AttachFeedbackSink(nullptr, false));
  // With the sink detached, SetEnabled returns false, though the node still records the new state.
  EXPECT_FALSE(c.node->SetEnabled(false)) << "without a source sink";
}

TEST(LinkTableNode, ExecutesItsLinkedActionsOnlyWhileOn) {
  Captured c;
  EXPECT_FALSE(c.source->action->Execute(1));
  c.node->SetEnabled(true);
  EXPECT_FALSE(c.source->action->Execute(1)) << "no linked actions";

  Ref<ScriptedAction> first = MakeAction(), second = MakeAction();
  c.node->AddLinkedAction(first.get());
  c.node->AddLinkedAction(second.get());
  second->executeAnswer = true;
  // The first action answers false and the second true, yet the call returns true and the first
  // still ran with 4.
  EXPECT_TRUE(c.source->action->Execute(4));
  EXPECT_EQ(first->executed, (std::vector<int32_t>{4}));
  // Perform always succeeds and is not passed on to the linked actions.
  EXPECT_TRUE(c.source->action->Perform(nullptr, 0)) << "performing does nothing";
  EXPECT_TRUE(first->performed.empty());
}

TEST(LinkTableNode, PassesTheSourcesAnswerToConnect) {
  Captured c;
  Ref<ILinkTableNode> node;
  c.table->CreateNode(&node);
  c.source->answer = false;
  // The fresh node returns the source's false answer, and a null source fails without any call.
  EXPECT_FALSE(node->ConnectTo(c.source.get()));
  EXPECT_FALSE(node->ConnectTo(nullptr));
}

TEST(LinkTableNode, ReleasingTheNodesLetsTheLinkedActionsGo) {
  bool gone = false;
  {
    Linked l;
    // Leaving the scope releases the table, node and source; the node's final release lets its
    // linked actions go, which sets gone.
    l.node->AddLinkedAction(MakeAction(&gone).get());
  }
  EXPECT_TRUE(gone);
}

}  // namespace
