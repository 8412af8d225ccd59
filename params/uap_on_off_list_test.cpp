// On/off and list parameters.

#include <gtest/gtest.h>

#include <vector>

#include "framework/step_test_support.h"
#include "params/uap_test_doubles.h"
#include "params/user_accessible_parameter.h"

namespace {

using namespace uap_test;

TEST(UapOnOff, RawFeedbackIs255ForCommittedOnAndTheStoredStateWhenPending) {
  struct Case {
    const char* what;
    bool start;
    bool set;
    bool pending;
    int32_t raw;
    int32_t kind;
  };
  const Case cases[] = {
      {"committed on", false, true, false, 255, 0x301},
      {"committed off", true, false, false, 0, 0x301},
      {"pending on", false, true, true, 1, 0x302},
      {"pending off", true, false, true, 0, 0x302},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Fresh lists for each case keep one case's queued feedback out of the next.
    UapLists lists;
    Ref<IUAP_OnOff> p;
    ASSERT_TRUE(CreateUapOnOff(c.start, &p));
    Ref<FeedbackRecorder> fb = MakeFeedbackRecorder();
    p->AdviseFeedback(fb.get(), true);
    // Any feedback delivered before the write is passed and discarded, so only the write's
    // feedback is counted.
    lists.FeedbackPass();
    fb->values.clear();

    p->SetValue(c.set, 0, c.pending);
    lists.FeedbackPass();
    ASSERT_EQ(fb->values.size(), 1u);
    // Committed on reports 255 and pending on reports 1, while off reports 0 either way.
    EXPECT_EQ(fb->values[0].raw, c.raw);
    EXPECT_EQ(fb->values[0].value, c.raw);
    EXPECT_EQ(fb->values[0].kind, c.kind);
    p->AdviseFeedback(fb.get(), false);
  }
}

TEST(UapOnOff, StatesAndTexts) {
  Ref<IUAP_OnOff> p;
  ASSERT_TRUE(CreateUapOnOff(false, &p));
  Ref<ChangeRecorder> r = MakeChangeRecorder();
  p->AdviseChange(r.get(), 0, true);
  // Writing the committed value it already holds notifies nobody.
  p->SetValue(false, 0, false);
  EXPECT_TRUE(r->changes.empty()) << "the value it already has";

  p->SetValue(true, 0, true);
  // The pending write leaves the committed state off.
  EXPECT_FALSE(p->GetValue(0));
  EXPECT_TRUE(p->GetValue(1));
  EXPECT_FALSE(p->GetValue(2)) << "2 reads the committed state";
  EXPECT_FALSE(p->GetValue(7));
  p->SetValue(true, 0, false);
  EXPECT_TRUE(p->GetValue(2));
  // One notification comes from the pending write and one from the commit.
  EXPECT_EQ(r->changes.size(), 2u);

  struct Case {
    const char* text;
    bool ok;
    int32_t code;
  };
  // A failed parse leaves code at its starting -1.
  const Case cases[] = {{"On", true, 0}, {"0", true, 1}, {"Toggle", true, 2}, {"maybe", false, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    int32_t code = -1;
    EXPECT_EQ(p->ParseValue(c.text, &code), c.ok);
    EXPECT_EQ(code, c.code);
  }

  Ref<IUAP_OnOff> copy;
  ASSERT_TRUE(p->Clone(&copy));
  // The copy keeps the committed on state.
  EXPECT_TRUE(copy->GetValue(0));
  copy->SetValue(false, 0, false);
  EXPECT_EQ(r->changes.size(), 2u) << "listeners stay with the original";
  p->AdviseChange(r.get(), 0, false);
}

// Makes a list or fails the step.
Ref<IUAP_List> List(uint16_t value, uint16_t min, uint16_t max, int32_t flags) {
  Ref<IUAP_List> p;
  RequireStep(CreateUapList(value, min, max, flags, &p) && p);
  return p;
}

TEST(UapList, IndexesAreKeptInsideTheList) {
  struct Case {
    const char* what;
    int32_t flags;
    uint16_t set;
    uint16_t index;
  };
  const Case cases[] = {
      {"inside", 0, 7, 7},
      {"above the top", 0, 12, 10},
      {"below the bottom", 0, 0, 2},
      {"a growing list takes it", kUapCreateListMayGrow, 12, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts at 5 in the range 2 to 10 and sets a committed index, so both indices read
    // the same.
    Ref<IUAP_List> p = List(5, 2, 10, c.flags);
    p->SetIndex(c.set, 0, false);
    EXPECT_EQ(p->GetIndex(0), c.index);
    EXPECT_EQ(p->GetIndex(1), c.index);
  }

  Ref<IUAP_List> p = List(0, 0, 10, 0);
  p->SetIndex(12, 0, false);
  EXPECT_EQ(p->GetIndex(0), 10);

  // The constructor stores 40 as given; a step of -1 then makes 39, which the mapper clamps to 10.
  Ref<IUAP_List> outside = List(40, 0, 10, 0);
  EXPECT_EQ(outside->GetIndex(0), 40) << "kept until the first set or step";
  // An unknown which reads 0.
  EXPECT_EQ(outside->GetIndex(5), 0);
  outside->StepIndex(-1, 0, false);
  EXPECT_EQ(outside->GetIndex(0), 10);
}

TEST(UapList, NotificationsAndTheirFlags) {
  struct Case {
    const char* what;
    int32_t flags;
    uint16_t set;
    bool pending;
    std::vector<Change> heard;
  };
  const Case cases[] = {
      {"committed change carries 0x400", 0, 3, false, {{1, 0x701}}},
      {"pending change", 0, 3, true, {{1, 0x302}}},
      {"unchanged: nobody", 0, 1, false, {}},
      {"clamped above the top", 0, 99, false, {{1, 0x701}}},
      {"every write", kUapCreateNotifyEveryWrite, 1, false, {{1, 0x701}}},
      {"every write, pending", kUapCreateNotifyEveryWrite, 1, true, {{1, 0x306}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts at 1 in the range 0 to 10, so setting 1 changes nothing, while 99 is
    // clamped to 10, which is a change.
    Ref<IUAP_List> p = List(1, 0, 10, c.flags);
    Ref<ChangeRecorder> r = MakeChangeRecorder();
    p->AdviseChange(r.get(), 1, true);
    p->SetIndex(c.set, 0, c.pending);
    EXPECT_EQ(r->changes, c.heard);
    p->AdviseChange(r.get(), 1, false);
  }

  Ref<IUAP_List> top = List(10, 0, 10, 0);
  Ref<ChangeRecorder> r = MakeChangeRecorder();
  top->AdviseChange(r.get(), 0, true);
  // 99 clamps to 10, and stepping up from 10 stays at 10, so neither write changes the index.
  top->SetIndex(99, 0, false);
  top->StepIndex(1, 0, false);
  EXPECT_TRUE(r->changes.empty()) << "at the top already";
  top->AdviseChange(r.get(), 0, false);

  Ref<IUAP_List> io;
  ASSERT_TRUE(CreateUapList0To10(&io));
  EXPECT_EQ(io->GetIndex(0), 0);
  io->AdviseChange(r.get(), 0, true);
  // Setting the index it already has still notifies, both times.
  io->SetIndex(0, 1, false);
  io->SetIndex(0, 1, false);
  EXPECT_EQ(r->changes.size(), 2u) << "the I/O lists notify on every set";
  // 11 is clamped to 10.
  io->SetIndex(11, 0, false);
  EXPECT_EQ(io->GetIndex(0), 10);
  io->AdviseChange(r.get(), 0, false);
}

TEST(UapList, ACommitAfterAPendingStepCommitsThePendingIndex) {
  Ref<IUAP_List> p = List(5, 0, 10, 0);
  // A pending step from 5 to 7; the committed index stays 5 until the committed step below.
  p->StepIndex(2, 0, true);
  EXPECT_EQ(p->GetIndex(1), 7);
  EXPECT_EQ(p->GetIndex(0), 5);
  p->StepIndex(2, 0, false);
  EXPECT_EQ(p->GetIndex(0), 7) << "not stepped again";
  // Stepping far below the range stops at 0.
  p->StepIndex(-20, 0, false);
  EXPECT_EQ(p->GetIndex(0), 0);
}

TEST(UapList, FeedbackParsingAndClones) {
  UapLists lists;
  Ref<IUAP_List> p = List(2, 0, 5, 0);
  Ref<FeedbackRecorder> fb = MakeFeedbackRecorder();
  p->AdviseFeedback(fb.get(), true);
  // A pending set, whose index the feedback pass then reports.
  p->SetIndex(4, 0, true);
  lists.FeedbackPass();
  ASSERT_EQ(fb->values.size(), 1u);
  EXPECT_EQ(fb->values[0].raw, 4) << "the pending index, since the flags carry 0x2";
  EXPECT_EQ(fb->values[0].kind, 0x703);

  uint16_t index = 0;
  EXPECT_TRUE(p->ParseValue("3", &index));
  EXPECT_EQ(index, 3);
  // A failed parse leaves index as it was.
  EXPECT_FALSE(p->ParseValue("three", &index));
  EXPECT_EQ(index, 3);

  // Cleared so that only the clone's later entries are seen.
  lists.creator->Clear();
  Ref<IUAP_List> copy;
  ASSERT_TRUE(p->Clone(&copy));
  EXPECT_EQ(copy->GetIndex(0), 2);
  EXPECT_EQ(copy->GetIndex(1), 4);
  EXPECT_FALSE(lists.feedback->HasEntries()) << "a copy waits until it changes";
  EXPECT_FALSE(lists.creator->HasEntries());
  // The copy's own mapper clamps 9 to 5, and this change queues the copy on both lists.
  copy->SetIndex(9, 0, false);
  EXPECT_EQ(copy->GetIndex(0), 5) << "the copy has the range";
  EXPECT_TRUE(lists.feedback->HasEntries());
  EXPECT_TRUE(lists.creator->HasEntries());
  p->AdviseFeedback(fb.get(), false);
}

}  // namespace
