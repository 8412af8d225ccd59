// Analog parameters alone and with an on/off companion.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/step_test_support.h"
#include "params/custom_param_parsers.h"
#include "params/uap_test_doubles.h"
#include "params/user_accessible_parameter.h"

namespace {

using namespace uap_test;

constexpr float kResolution = 0.1f;

Ref<IAnalogConv> LevelConv() {
  Ref<IAnalogConv> c;
  RequireStep(GetCnvLinear(-60.0f, 12.0f, kResolution, 0, &c) && c);
  return c;
}

// -60..12 with -999 as its off value below the range.
Ref<IAnalogConv> LevelConvX() {
  Ref<IAnalogConv> c;
  // The off value -999 lies below the range, so a parameter holding it reads as off, and a held
  // analog reports -999 from GetValue(0) and GetValue(1).
  RequireStep(GetCnvLinearX(-60.0f, 12.0f, -999.0f, kResolution, 0, &c) && c);
  return c;
}

// Builds an analog on LevelConv; the construction value is kept as given even outside -60..12, so
// several tests follow with a SetValue to settle it.
Ref<IUAP_Analog> Level(float value, int32_t flags = 0) {
  Ref<IUAP_Analog> p;
  RequireStep(CreateUapAnalog(value, flags, LevelConv().get(), &p) && p);
  return p;
}

// Renders p through WriteText into a 64-byte buffer; a failed write is reported by EXPECT_TRUE,
// but the test goes on with whatever text the buffer holds.
std::string Text(IUserAccessibleParameter* p, bool valueOnly) {
  RCObject2WithoutDeleting<TmpMsgBufImpl> buffer(64);
  EXPECT_TRUE(p->WriteText(valueOnly, &buffer));
  return buffer.GetText();
}

// Created unclamped at 50, the parameter reports 0xFFFF from GetStep; after the sets, index 2
// keeps the raw 20 while indices 0 and 1 read the clamped 12.
TEST(UapAnalog, CommittedSetClampsButKeepsTheValueAsGiven) {
  Ref<IUAP_Analog> p;
  ASSERT_TRUE(CreateUapAnalogLinear(50.0f, -60.0f, 12.0f, kResolution, 0, &p));
  EXPECT_EQ(p->GetValue(0), 50.0f) << "the construction value is kept unclamped";
  EXPECT_EQ(p->GetStep(), 0xFFFF);

  Ref<ChangeRecorder> r = MakeChangeRecorder();
  p->AdviseChange(r.get(), 0, true);
  // -12 and 20 are both real moves, so each is heard with the same flags; 20 lies above the top of
  // 12 and is clamped everywhere but index 2.
  p->SetValue(-12.0f, nullptr, 0, false);
  p->SetValue(20.0f, nullptr, 0, false);
  EXPECT_EQ(p->GetValue(2), 20.0f);
  EXPECT_EQ(p->GetValue(0), 12.0f);
  EXPECT_EQ(p->GetValue(1), 12.0f);
  EXPECT_EQ(p->GetValue(3), 0.0f);
  EXPECT_EQ(p->GetStep(), 0xFFFF);
  EXPECT_EQ(r->changes, (std::vector<Change>{{0, 0x301}, {0, 0x301}}));

  // A float move inside one step changes the value but tells nobody.
  p->SetValue(0.0f, nullptr, 0, false);
  // 0 to 0.0005 is less than one 0.1 step, so the count stays at 3; the move from 12 to 0 was the
  // third change heard.
  p->SetValue(0.0005f, nullptr, 0, false);
  EXPECT_EQ(p->GetValue(0), 0.0005f);
  EXPECT_EQ(r->changes.size(), 3u);

  // A pending set moves the pending side only.
  p->SetValue(-6.0f, nullptr, 4, true);
  EXPECT_EQ(p->GetValue(1), -6.0f);
  EXPECT_EQ(p->GetValue(0), 0.0005f);
  EXPECT_EQ(p->GetValue(2), 0.0005f);
  // The pending set is heard with flags that differ from those of the committed sets.
  EXPECT_EQ(r->changes.back(), (Change{0, 0x302}));
  p->AdviseChange(r.get(), 0, false);
}

// One upward StepBySign from -20: with a pending -10 waiting, the commit takes -10 instead of
// stepping; without it, the value steps once to -19.9. Both sides read the result.
TEST(UapAnalog, ACommitAfterAPendingMoveCommitsThePendingValue) {
  struct Case {
    const char* what;
    bool pendingFirst;
    float committed;
  };
  const Case cases[] = {
      {"after a pending set", true, -10.0f},
      {"without one", false, -19.9f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Ref<IUAP_Analog> p = Level(-20.0f);
    // Settles the committed side at -20 so both cases start alike.
    p->SetValue(-20.0f, nullptr, 0, false);
    if (c.pendingFirst) p->SetValue(-10.0f, nullptr, 0, true);
    EXPECT_TRUE(p->StepBySign(MakeControl(0, 0.0f).get(), 1.0f, false));
    EXPECT_NEAR(p->GetValue(0), c.committed, 1e-4);
    EXPECT_NEAR(p->GetValue(1), c.committed, 1e-4);
  }
}

// A delta that moves toward a target lying ahead jumps to it; otherwise it steps from where it is.
// For example, -1 at -20 with target -20 gives -20.1, and -3 at 0 gives -0.3.
TEST(UapAnalog, ApplyDeltaSnapsToTheTargetThenSteps) {
  struct Case {
    const char* what;
    int32_t steps;
    float target;
    float start;
    float result;
    size_t heard;  // the set and the delta each tell the listeners
  };
  // The recorder is advised after the starting SetValue, so heard counts only what ApplyDelta
  // sends; the only case that moves nothing is heard zero times.
  const Case cases[] = {
      {"down, above target: jumps to it", -1, -20.0f, -10.0f, -20.0f, 2},
      {"down, at target: steps", -1, -20.0f, -20.0f, -20.1f, 2},
      {"down, below target: steps", -1, -20.0f, -30.0f, -30.1f, 2},
      {"up, below target: jumps", 1, 5.0f, 0.0f, 5.0f, 2},
      {"up, past target: steps", 1, 5.0f, 6.0f, 6.1f, 2},
      {"no steps: always the target", 0, -20.0f, -25.0f, -20.0f, 2},
      {"no steps, already there", 0, -20.0f, -20.0f, -20.0f, 0},
      {"several steps at once", -3, 0.0f, 0.0f, -0.3f, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Ref<IUAP_Analog> p = Level(c.start);
    p->SetValue(c.start, nullptr, 0, false);
    Ref<ChangeRecorder> r = MakeChangeRecorder();
    p->AdviseChange(r.get(), 0, true);
    // The control's third argument is the source, 0 in every case here.
    EXPECT_TRUE(p->ApplyDelta(MakeControl(c.steps, c.target, 0).get(), false));
    EXPECT_NEAR(p->GetValue(0), c.result, 1e-4);
    EXPECT_EQ(r->changes.size(), c.heard);
    p->AdviseChange(r.get(), 0, false);
  }
}

// A control without a target and a null control both make ApplyDelta return false, leaving the
// value at -10 and telling nobody.
TEST(UapAnalog, AControlValueWithoutTargetChangesNothing) {
  Ref<IUAP_Analog> p = Level(-10.0f);
  p->SetValue(-10.0f, nullptr, 0, false);
  Ref<ChangeRecorder> r = MakeChangeRecorder();
  p->AdviseChange(r.get(), 0, true);
  EXPECT_FALSE(p->ApplyDelta(MakeControl(0, 0.0f, 0, nullptr, false).get(), false));
  EXPECT_FALSE(p->ApplyDelta(nullptr, false));
  EXPECT_EQ(p->GetValue(0), -10.0f);
  EXPECT_TRUE(r->changes.empty());
  p->AdviseChange(r.get(), 0, false);
}

TEST(UapAnalog, AControlsConverterWinsWithEqualOrHigherPrecedence) {
  Ref<IAnalogConv> coarse, weak;
  ASSERT_TRUE(GetCnvLinear(-10.0f, 10.0f, 1.0f, 0, &coarse));
  ASSERT_TRUE(GetCnvLinear(-100.0f, 100.0f, 1.0f, -1, &weak));
  struct Case {
    const char* what;
    IAnalogConv* offered;
    int32_t steps;
    float target;
    float result;
  };
  // Coarse clamps 30 to 10 and steps 0 up by 1.0 to 1. Weak ranks below the own converter, so 30
  // clamps to the own top of 12. With no converter, the own 0.1 step applies.
  const Case cases[] = {
      {"offered clamps", coarse.get(), 0, 30.0f, 10.0f},
      {"offered steps", coarse.get(), 1, -5.0f, 1.0f},
      {"lower precedence: own range", weak.get(), 0, 30.0f, 12.0f},
      {"none: own steps", nullptr, 1, -5.0f, 0.1f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Ref<IUAP_Analog> p = Level(0.0f);
    EXPECT_TRUE(p->ApplyDelta(MakeControl(c.steps, c.target, 0, c.offered).get(), false));
    EXPECT_NEAR(p->GetValue(0), c.result, 1e-4);
  }
  Ref<IUAP_Analog> p = Level(0.0f);
  // A converter passed to SetValue clamps the same way: 50 is held to coarse's top of 10.
  p->SetValue(50.0f, coarse.get(), 0, false);
  EXPECT_EQ(p->GetValue(0), 10.0f);
}

// Created at the off value with the selector flag. IsOff's argument picks the side, so a pending
// -6 leaves the committed side still off.
TEST(UapAnalog, OffValueConverterAndParser) {
  Ref<IUAP_Analog> p;
  ASSERT_TRUE(CreateUapAnalog(-999.0f, kUapCreateSelector, LevelConvX().get(), &p));
  EXPECT_TRUE(p->IsSelector());
  EXPECT_TRUE(p->IsOff(false));
  p->SetValue(-6.0f, nullptr, 0, true);
  EXPECT_FALSE(p->IsOff(true));
  EXPECT_TRUE(p->IsOff(false));

  // LevelConv has no off value, so after switching to it -999 no longer reads as off.
  EXPECT_FALSE(p->SetConverter(nullptr)) << "a parameter keeps a converter";
  EXPECT_TRUE(p->SetConverter(LevelConv().get()));
  EXPECT_FALSE(p->IsOff(false));

  float v = 0.0f;
  // ParseValue writes the parsed float into v.
  EXPECT_TRUE(p->ParseValue("-6.5", &v));
  EXPECT_EQ(v, -6.5f);
  Ref<IUAP_Analog> none;
  // Without a converter, creation fails and out stays empty.
  EXPECT_FALSE(CreateUapAnalog(0.0f, nullptr, &none));
  EXPECT_FALSE(none);
}

// The first pass reports the committed step of -12 with raw 0. A pending set to 6 then yields a
// value of another kind that carries the pending step. Both steps equal the converter's
// ValueToStep of the value.
TEST(UapAnalog, FeedbackValuesCarryTheSideAndTheConverter) {
  UapLists lists;
  Ref<IUAP_Analog> p = Level(-12.0f);
  Ref<FeedbackRecorder> fb = MakeFeedbackRecorder();
  p->AdviseFeedback(fb.get(), true);
  // Values reach the recorder only on a UapLists pass, so each pass collects what was queued
  // before it.
  lists.FeedbackPass();
  p->SetValue(6.0f, nullptr, 0, true);
  lists.FeedbackPass();

  Ref<IAnalogConv> c = LevelConv();
  ASSERT_EQ(fb->values.size(), 2u);
  EXPECT_EQ(fb->values[0].kind, 0x701);
  EXPECT_EQ(fb->values[0].value, c->ValueToStep(-12.0f));
  EXPECT_EQ(fb->values[0].raw, 0);
  EXPECT_EQ(fb->values[1].kind, 0x302);
  EXPECT_EQ(fb->values[1].value, c->ValueToStep(6.0f)) << "the pending value";
  p->AdviseFeedback(fb.get(), false);
}

// The clone takes all three sides (committed 12 from the clamped 20, pending -4, raw 20) and the
// name, shown as Level=12.0; with one decimal.
TEST(UapAnalog, AClonesValuesAndNameButNotItsListeners) {
  UapLists lists;
  Ref<IUAP_Analog> p = Level(-3.0f);
  ASSERT_TRUE(p->SetNameAndParser(MakeName("Level").get(), nullptr));
  p->SetValue(20.0f, nullptr, 0, false);
  p->SetValue(-4.0f, nullptr, 0, true);
  Ref<ChangeRecorder> r = MakeChangeRecorder();
  p->AdviseChange(r.get(), 0, true);
  // This pass drains what the original queued, so the later pass counts the copy alone.
  lists.FeedbackPass();

  Ref<IUAP_Analog> copy;
  ASSERT_TRUE(p->Clone(&copy));
  EXPECT_EQ(copy->GetValue(0), 12.0f);
  EXPECT_EQ(copy->GetValue(1), -4.0f);
  EXPECT_EQ(copy->GetValue(2), 20.0f);
  EXPECT_EQ(copy->GetStep(), p->GetStep());
  EXPECT_EQ(Text(copy.get(), false), "Level=12.0;");

  Ref<FeedbackRecorder> fb = MakeFeedbackRecorder();
  copy->AdviseFeedback(fb.get(), true);
  // The copy's single value has the same kind as the first value in the feedback test.
  EXPECT_EQ(lists.FeedbackPass(), 1) << "the copy was notified";
  ASSERT_EQ(fb->values.size(), 1u);
  EXPECT_EQ(fb->values[0].kind, 0x701);

  // r was advised on the original only, so the copy's change never reaches it.
  copy->SetValue(0.0f, nullptr, 0, false);
  EXPECT_TRUE(r->changes.empty());
  copy->AdviseFeedback(fb.get(), false);
  p->AdviseChange(r.get(), 0, false);
}

// ---- with a companion switch -------------------------------------------

class UapAnalogXTest : public ::testing::Test {
 protected:
  // A mute switch, off at first, is tied to a level over -60..12 with -999 as its off value. The
  // recorder is advised with 3 as the second argument, and TearDown removes it with the same.
  void SetUp() override {
    ASSERT_TRUE(CreateUapOnOff(false, &mute_));
    ASSERT_TRUE(CreateUapAnalogX(-20.0f, LevelConvX().get(), mute_.get(), &level_));
    level_->SetValue(-20.0f, nullptr, 0, false);
    ASSERT_TRUE(level_->SetNameAndParser(MakeName("Level").get(), nullptr));
    recorder_ = MakeChangeRecorder();
    level_->AdviseChange(recorder_.get(), 3, true);
  }
  void TearDown() override {
    // A test may already have reset level_, so the recorder is removed only while level_ exists.
    if (level_) level_->AdviseChange(recorder_.get(), 3, false);
  }

  Ref<IUAP_OnOff> mute_;
  Ref<IUAP_Analog> level_;
  Ref<ChangeRecorder> recorder_;
};

// With the companion on, GetStep is 0 and indices 0 and 1 read -999, while index 2 and the text
// keep -20; IsOff still reports false. Switching off restores -20.
TEST_F(UapAnalogXTest, AnOnCompanionHoldsTheAnalogAtStepZero) {
  mute_->SetValue(true, 0, false);
  EXPECT_EQ(recorder_->changes, (std::vector<Change>{{3, 0x101}}))
      << "the companion's change, never queued for the text lists by the analog";
  EXPECT_EQ(level_->GetStep(), 0);
  EXPECT_EQ(level_->GetValue(0), -999.0f);
  EXPECT_EQ(level_->GetValue(1), -999.0f);
  EXPECT_EQ(level_->GetValue(2), -20.0f);
  EXPECT_EQ(Text(level_.get(), false), "Level=-20.0;") << "the text shows the value as set";
  EXPECT_FALSE(level_->IsOff(false));

  mute_->SetValue(false, 0, false);
  EXPECT_EQ(level_->GetValue(0), -20.0f);
  EXPECT_NE(level_->GetStep(), 0);
}

// The listener always hears one change with the flags in the table. While held, sources 4, 5 and
// 266 leave the stored value, and so does a pending set from 4.
TEST_F(UapAnalogXTest, WhileOnOnlySomeSourcesMoveTheValue) {
  struct Case {
    int32_t source;
    bool pending;
    bool moves;
    int32_t flags;  // what the listener hears
  };
  const Case cases[] = {
      {0, false, true, 0x301}, {1, false, true, 0x101}, {2, false, true, 0x301},
      {3, false, true, 0xB01}, {6, false, true, 0x301}, {4, false, false, 0x101},
      {5, false, false, 0x101}, {266, false, false, 0x101}, {4, true, false, 0x106},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    // Each round restarts at -20 with the companion on and the recorder empty; the companion goes
    // off again at the end of the round.
    level_->SetValue(-20.0f, nullptr, 0, false);
    mute_->SetValue(true, 0, false);
    recorder_->changes.clear();
    level_->SetValue(-10.0f, nullptr, c.source, c.pending);
    EXPECT_EQ(level_->GetValue(2), c.moves ? -10.0f : -20.0f);
    EXPECT_EQ(recorder_->changes, (std::vector<Change>{{3, c.flags}}));

    recorder_->changes.clear();
    // StepBySign returns true and is heard for every source; for the sources that cannot move the
    // value, it is heard with the same flags as the refused set.
    EXPECT_TRUE(level_->StepBySign(MakeControl(0, 0.0f, c.source).get(), 1.0f, c.pending));
    EXPECT_FALSE(recorder_->changes.empty());
    if (!c.moves) {
      EXPECT_EQ(recorder_->changes, (std::vector<Change>{{3, c.flags}}));
    }
    mute_->SetValue(false, 0, false);
  }
}

// Stepping down from the bottom of -60 switches the companion on, keeps -60 stored and holds the
// step at 0.
TEST_F(UapAnalogXTest, SteppingBelowTheRangeSwitchesTheCompanionOn) {
  level_->SetValue(-60.0f, nullptr, 0, false);
  EXPECT_TRUE(level_->ApplyDelta(MakeControl(-1, -60.0f, 0).get(), false));
  EXPECT_TRUE(mute_->GetValue(0));
  EXPECT_EQ(level_->GetValue(2), -60.0f) << "the lowest on-value is stored";
  EXPECT_FALSE(level_->IsOff(false));
  EXPECT_EQ(level_->GetStep(), 0);
}

// While held, a source 5 delta never moves the value. It switches the companion off unless it
// steps down with the level already at the bottom of -60.
TEST_F(UapAnalogXTest, ASource5ControlOnlyReleasesTheCompanion) {
  struct Case {
    const char* what;
    float level;  // moved there by a group while the companion is on
    int32_t steps;
    bool stillOn;
  };
  const Case cases[] = {
      {"moving up", -60.0f, 1, false},
      {"moving down at the bottom", -60.0f, -1, true},
      {"moving down from above the bottom", -30.0f, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    mute_->SetValue(true, 0, false);
    // Source 3 moves the stored value even while held, as the previous table shows.
    level_->SetValue(c.level, nullptr, 3, false);
    EXPECT_TRUE(level_->ApplyDelta(MakeControl(c.steps, 0.0f, 5).get(), false));
    EXPECT_EQ(mute_->GetValue(0), c.stillOn);
    EXPECT_EQ(level_->GetValue(2), c.level) << "the value stays where it was";
    mute_->SetValue(false, 0, false);
  }
  // Other held sources are turned away but heard.
  mute_->SetValue(true, 0, false);
  recorder_->changes.clear();
  // Source 4 is refused: the companion stays on, and the recorder hears one change.
  EXPECT_TRUE(level_->ApplyDelta(MakeControl(1, 0.0f, 4).get(), false));
  EXPECT_TRUE(mute_->GetValue(0));
  EXPECT_EQ(recorder_->changes, (std::vector<Change>{{3, 0x101}}));
}

// The time parser renders -20 as -20000.0, while the clone prints -20.0, so the clone's parser is
// back to the default and its name is kept.
TEST_F(UapAnalogXTest, ACloneHasItsOwnCompanionAndTheDefaultParser) {
  ASSERT_TRUE(level_->SetNameAndParser(MakeName("Level").get(), CustomParamParserTable[kCppTime]));
  EXPECT_EQ(Text(level_.get(), false), "Level=-20000.0;");
  mute_->SetValue(true, 0, false);

  Ref<IUAP_Analog> copy;
  ASSERT_TRUE(level_->Clone(&copy));
  EXPECT_EQ(Text(copy.get(), false), "Level=-20.0;") << "name kept, parser reset";
  EXPECT_EQ(copy->GetStep(), 0) << "the companion's copy is on as well";
  mute_->SetValue(false, 0, false);
  EXPECT_EQ(copy->GetStep(), 0) << "but it is a companion of its own";
  EXPECT_NE(level_->GetStep(), 0);
}

TEST_F(UapAnalogXTest, ThePairIsFreedWhicheverGoesFirst) {
  // Checked by the leak sanitizer: the companion holds the analog's change
  // face until the analog's last reference goes.
  Ref<IUAP_OnOff> otherMute;
  Ref<IUAP_Analog> otherLevel;
  ASSERT_TRUE(CreateUapOnOff(false, &otherMute));
  // This pair drops the companion first; the fixture's pair below drops the analog first.
  ASSERT_TRUE(CreateUapAnalogXLinear(0.0f, -60.0f, 12.0f, kResolution, 0, otherMute.get(),
                                     &otherLevel));
  otherMute.Reset();
  otherLevel.Reset();

  level_->AdviseChange(recorder_.get(), 3, false);
  level_.Reset();
  mute_->SetValue(true, 0, false);  // tells nobody: the analog is gone
  EXPECT_TRUE(recorder_->changes.empty());

  Ref<IUAP_Analog> none;
  // An analog made with a companion requires one: a null companion fails, and out stays empty.
  EXPECT_FALSE(CreateUapAnalogX(0.0f, LevelConvX().get(), nullptr, &none));
  EXPECT_FALSE(none);
}

}  // namespace
