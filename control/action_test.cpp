/*
 * Tests the base action's feedback sink list, its default answers, the do-nothing action from
 * CreateActionDummy, and the bulk setup action template. Each sink is a RecordingSink that appends
 * "name:v<n>" or "name:m<n>" to a shared log, so comparing the log checks the order of delivery.
 * Sink reference counts show what an action holds, and a destructor flag on a fake module shows
 * when the action lets it go.
 */
#include "control/action.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/action_test_doubles.h"
#include "control/bulk_setup_action.h"

namespace {

using action_test::MakeSink;
using action_test::MakeTagged;
using action_test::RecordingSink;
using action_test::TaggedAction;

using action_test::Message;
using action_test::RawValue;

// Attaching with true adds a sink and attaching with false removes it. Attaching b twice keeps one
// entry, so its count is 2 (the test's Ref and the action's). Each feedback then reaches b before
// a, in order of first attach.
TEST(ActionSinks, AttachKeepsOneEntryPerSinkAndFeedbackFollowsAttachOrder) {
  std::vector<std::string> log;
  Ref<RecordingSink> a = MakeSink("a", &log), b = MakeSink("b", &log);
  Ref<TaggedAction> action = MakeTagged(1);

  EXPECT_TRUE(action->AttachFeedbackSink(b.get(), true));
  EXPECT_TRUE(action->AttachFeedbackSink(a.get(), true));
  EXPECT_TRUE(action->AttachFeedbackSink(b.get(), true)) << "a second attach still answers true";
  EXPECT_EQ(b->RefCount(), 2) << "but keeps one entry";

  action->PassFeedbackValue(RawValue(4).get());
  action->PassFeedbackMessage(Message(9).get());
  EXPECT_EQ(log, (std::vector<std::string>{"b:v4", "a:v4", "b:m9", "a:m9"}));

  log.clear();
  EXPECT_TRUE(action->AttachFeedbackSink(b.get(), false));
  // A detach for a sink that is not attached answers false. The action's reference to b is already
  // gone, so b's count is back to 1.
  EXPECT_FALSE(action->AttachFeedbackSink(b.get(), false)) << "no longer attached";
  EXPECT_EQ(b->RefCount(), 1);
  action->PassFeedbackValue(RawValue(5).get());
  EXPECT_EQ(log, (std::vector<std::string>{"a:v5"}));
}

// DetachingSink removes itself on its first value. It still logs v1, the sink after it still hears
// v1, and the second value reaches only the remaining sink.
TEST(ActionSinks, ASinkMayDetachItselfWhileFeedbackPasses) {
  // Detaching from inside the call must not disturb the walk over the sinks.
  class DetachingSink : public RecordingSink {
   public:
    using RecordingSink::RecordingSink;
    bool OnFeedbackValue(IFeedbackValue* value) override {
      action->AttachFeedbackSink(this, false);
      return RecordingSink::OnFeedbackValue(value);
    }
    IAction* action = nullptr;
  };
  std::vector<std::string> log;
  Ref<IFeedbackToEventSource> made;
  // MakeSink builds only plain RecordingSinks, so the derived sink is made directly and cast back
  // from its feedback face.
  ASSERT_TRUE(CreateObject<RCObject2<DetachingSink>>(NullStruct{}, &made, std::string("d"), &log));
  auto* detaching = static_cast<DetachingSink*>(made.get());
  Ref<RecordingSink> after = MakeSink("after", &log);
  Ref<TaggedAction> action = MakeTagged(1);
  detaching->action = action.get();
  ASSERT_TRUE(action->AttachFeedbackSink(detaching, true));
  ASSERT_TRUE(action->AttachFeedbackSink(after.get(), true));

  action->PassFeedbackValue(RawValue(1).get());
  action->PassFeedbackValue(RawValue(2).get());
  EXPECT_EQ(log, (std::vector<std::string>{"d:v1", "after:v1", "after:v2"}));
}

// The base defaults: Perform succeeds, every other query answers false, and out stays empty.
TEST(Action, DefaultAnswers) {
  Ref<TaggedAction> action = MakeTagged(1);
  Ref<IUnknown> out;
  EXPECT_TRUE(action->Perform(nullptr, 0));
  EXPECT_FALSE(action->IsSelector());
  EXPECT_FALSE(action->QueryChangeListeners(&out));
  EXPECT_FALSE(action->Execute(1));
  EXPECT_FALSE(action->Update(0));
  EXPECT_FALSE(action->QueryListenerObject(&out));
  EXPECT_FALSE(out);
}

TEST(ActionDummy, AcceptsEverythingAndDoesNothing) {
  std::vector<std::string> log;
  Ref<RecordingSink> sink = MakeSink("s", &log);
  Ref<IAction> dummy;
  ASSERT_TRUE(CreateActionDummy(&dummy));
  EXPECT_TRUE(dummy->AttachFeedbackSink(sink.get(), true));
  EXPECT_TRUE(dummy->AttachFeedbackSink(sink.get(), false));
  // Attach and detach both answer true, yet the count stays at the test's one reference.
  EXPECT_EQ(sink->RefCount(), 1) << "sinks are not kept";
  EXPECT_TRUE(dummy->Perform(nullptr, 0));
  Ref<IUnknown> out;
  EXPECT_FALSE(dummy->IsSelector());
  EXPECT_FALSE(dummy->QueryChangeListeners(&out));
  EXPECT_FALSE(dummy->Execute(1));
  EXPECT_FALSE(dummy->Update(0));
  EXPECT_FALSE(dummy->QueryListenerObject(&out));
}

// A module double: the bulk setup action holds its face.
struct ModuleFace : IUnknown {};
// Sets *gone_ on destruction, so a test can see when the module's last reference goes.
class FakeModule : public RCObjectRootEx<RCObjectSingleThreadModel>, public ModuleFace {
 public:
  explicit FakeModule(bool* gone) : gone_(gone) {}
  virtual ~FakeModule() { *gone_ = true; }

 private:
  bool* gone_;
};

struct GainRecord {
  float gain;
  bool mute;
  std::vector<int> extra;
};

TEST(BulkSetupAction, KeepsTheModuleAndACopyOfItsRecord) {
  bool moduleGone = false;
  Ref<IAction> setup;
  {
    Ref<ModuleFace> face;
    ASSERT_TRUE(CreateObject<RCObject2<FakeModule>>(NullStruct{}, &face, &moduleGone));
    GainRecord record{-6.0f, true, {1, 2}};
    ASSERT_TRUE(CreateBulkSetupAction(face.get(), static_cast<FakeModule*>(face.get()), record,
                                      &setup));
    // Clearing the caller's record after creation shows the action kept its own copy.
    record.extra.clear();
    auto* action =
        static_cast<BulkSetupActionTempl<FakeModule, GainRecord, ModuleFace>*>(setup.get());
    EXPECT_EQ(action->GetModule(), static_cast<FakeModule*>(face.get()));
    EXPECT_EQ(action->GetRecord().extra, (std::vector<int>{1, 2}));
    EXPECT_FLOAT_EQ(action->GetRecord().gain, -6.0f);
  }
  // The face Ref left scope, but the action's face_ still keeps the module alive.
  EXPECT_FALSE(moduleGone);

  std::vector<std::string> log;
  Ref<RecordingSink> sink = MakeSink("s", &log);
  EXPECT_TRUE(setup->AttachFeedbackSink(sink.get(), true));
  EXPECT_TRUE(setup->Perform(nullptr, 0));
  EXPECT_FALSE(setup->IsSelector());
  EXPECT_FALSE(setup->Execute(1));
  // Dropping the only action reference destroys the action, which releases both the module and the
  // attached sink.
  setup.Reset();
  EXPECT_TRUE(moduleGone);
  EXPECT_EQ(sink->RefCount(), 1);
}

}  // namespace
