/*
 * Checks the accessors against a five-slot set built from real analog, on/off, list and custom
 * parameters, with slot 2 left null, and checks the shared placeholders. SetUp makes fresh
 * parameters for every fixture test, so a value set in one test never reaches another. The cases
 * cover which kinds match in each slot, out-of-range and null inputs, pending writes against
 * committed ones, and text rendering. They also check that a failed getter leaves the caller's
 * variable as it was.
 */
#include "params/uap_accessors.h"

#include <gtest/gtest.h>

#include "control/action.h"
#include "params/param_set_double.h"
#include "params/uap_custom.h"
#include "params/uap_test_doubles.h"

namespace {

using param_set_test::MakeSlotSet;

class AccessorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Level -6 in a linear range of -60 to 12 at 0.1 resolution. The list starts at index 2, and
    // the setter test shows its index is held at 10 at most.
    ASSERT_TRUE(CreateUapAnalogLinear(-6.0f, -60.0f, 12.0f, 0.1f, 0, &level_));
    ASSERT_TRUE(CreateUapOnOff(true, &mute_));
    ASSERT_TRUE(CreateUapList(2, 0, 10, 0, &list_));
    ASSERT_TRUE(CreateUapString("Rack", &name_));
    // Slot 2 stays empty.
    set_ = MakeSlotSet({level_.get(), mute_.get(), nullptr, list_.get(), name_.get()});
  }

  Ref<IUAP_Analog> level_;
  Ref<IUAP_OnOff> mute_;
  Ref<IUAP_List> list_;
  Ref<IUAP_Custom> name_;
  Ref<param_set_test::SlotSet> set_;
};

TEST_F(AccessorTest, TypedFacesOnlyForTheirOwnKind) {
  struct Case {
    int32_t slot;
    int32_t kind;  // -1: no parameter
  };
  // Slot 5 is one past the last slot and -1 is below the first; both must fail like the empty slot
  // 2. Kinds 0 to 3 are this test's own labels for analog, on/off, list and custom.
  const Case cases[] = {{0, 0}, {1, 1}, {2, -1}, {3, 2}, {4, 3}, {5, -1}, {-1, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slot);
    Ref<IUAP_Analog> analog;
    Ref<IUAP_OnOff> onOff;
    Ref<IUAP_List> list;
    Ref<IUAP_Custom> custom;
    EXPECT_EQ(GetUapAnalog(set_.get(), c.slot, &analog), c.kind == 0);
    EXPECT_EQ(GetUapOnOff(set_.get(), c.slot, &onOff), c.kind == 1);
    EXPECT_EQ(GetUapList(set_.get(), c.slot, &list), c.kind == 2);
    EXPECT_EQ(GetUapCustom(set_.get(), c.slot, &custom), c.kind == 3);
  }
  Ref<IUAP_Analog> analog;
  EXPECT_FALSE(GetUapAnalog(nullptr, 0, &analog));
  // The face handed out must be the very object stored in slot 0, not a copy.
  ASSERT_TRUE(GetUapAnalog(set_.get(), 0, &analog));
  EXPECT_EQ(analog.get(), level_.get());
}

TEST_F(AccessorTest, ValuesOfTheSlots) {
  float gain = 1.5f;
  // A kind mismatch must fail without writing, so gain keeps its 1.5.
  EXPECT_FALSE(GetUapAnalogValue(set_.get(), 3, &gain, 0)) << "slot 3 holds a list";
  EXPECT_EQ(gain, 1.5f) << "left as it was";
  ASSERT_TRUE(GetUapAnalogValue(set_.get(), 0, &gain, 0));
  EXPECT_FLOAT_EQ(gain, -6.0f);

  bool on = false;
  ASSERT_TRUE(GetUapOnOffValue(set_.get(), 1, &on, 0));
  EXPECT_TRUE(on);
  uint16_t index = 0;
  ASSERT_TRUE(GetUapListValue(set_.get(), 3, &index, 0));
  EXPECT_EQ(index, 2);
  EXPECT_FALSE(GetUapListValue(set_.get(), 2, &index, 0)) << "empty slot";

  char text[200] = "";
  ASSERT_TRUE(GetUapCustomValue(set_.get(), 4, text, sizeof text));
  EXPECT_STREQ(text, "Rack");
}

TEST_F(AccessorTest, SettersGoThroughTheParameter) {
  ASSERT_TRUE(SetUapAnalogValue(set_.get(), 0, -12.0f, 0, false));
  EXPECT_FLOAT_EQ(level_->GetValue(0), -12.0f);
  // A pending write of -3 must leave the committed -12 alone and show only in which 1.
  ASSERT_TRUE(SetUapAnalogValue(set_.get(), 0, -3.0f, 0, true));
  EXPECT_FLOAT_EQ(level_->GetValue(0), -12.0f);
  EXPECT_FLOAT_EQ(level_->GetValue(1), -3.0f);

  ASSERT_TRUE(SetUapOnOffValue(set_.get(), 1, false, 0, false));
  EXPECT_FALSE(mute_->GetValue(0));
  // Writing 12 past the list's upper bound ends at index 10.
  ASSERT_TRUE(SetUapListValue(set_.get(), 3, 12, 0, false));
  EXPECT_EQ(list_->GetIndex(0), 10) << "the mapper keeps the index in range";

  // Slot 0 holds an analog and slot 2 is empty, so both setters must fail.
  EXPECT_FALSE(SetUapOnOffValue(set_.get(), 0, true, 0, false));
  EXPECT_FALSE(SetUapListValue(set_.get(), 2, 1, 0, false));
}

TEST_F(AccessorTest, TextOfAnySlot) {
  ASSERT_TRUE(level_->SetNameAndParser(uap_test::MakeName("Level").get(), nullptr));
  RCObject2WithoutDeleting<TmpMsgBufImpl> buffer(60);
  // Both writes append to the same buffer, so the expected text is the two outputs joined: the
  // named level as name=value; and the custom slot, value only, as its quoted string.
  ASSERT_TRUE(WriteUapText(set_.get(), 0, false, &buffer));
  ASSERT_TRUE(WriteUapText(set_.get(), 4, true, &buffer));
  EXPECT_STREQ(buffer.GetText(), "Level=-6.0;\"Rack\"");
  EXPECT_FALSE(WriteUapText(set_.get(), 1, false, &buffer)) << "never named";
  EXPECT_FALSE(WriteUapText(set_.get(), 2, true, &buffer));
}

TEST_F(AccessorTest, ParametersHeldDirectly) {
  ASSERT_TRUE(SetUapAnalog(level_.get(), 3.0f, 0, false));
  ASSERT_TRUE(SetUapOnOff(mute_.get(), false, 0, false));
  ASSERT_TRUE(SetUapList(list_.get(), 7, 0, false));
  float gain = 0;
  bool on = true;
  uint16_t index = 0;
  ASSERT_TRUE(QueryUapAnalogValue(level_.get(), &gain, 0));
  ASSERT_TRUE(QueryUapOnOffValue(mute_.get(), &on, 0));
  ASSERT_TRUE(QueryUapListValue(list_.get(), &index, 0));
  EXPECT_FLOAT_EQ(gain, 3.0f);
  EXPECT_FALSE(on);
  EXPECT_EQ(index, 7);

  // Each parameter passed to a setter of another kind must be refused.
  EXPECT_FALSE(SetUapAnalog(mute_.get(), 1.0f, 0, false));
  EXPECT_FALSE(SetUapOnOff(list_.get(), true, 0, false));
  EXPECT_FALSE(SetUapList(name_.get(), 1, 0, false));
  EXPECT_FALSE(QueryUapAnalogValue(nullptr, &gain, 0));
  EXPECT_FALSE(QueryUapListValue(level_.get(), &index, 0));
  // index still holds the 7 from the earlier successful query.
  EXPECT_EQ(index, 7);
}

TEST(Placeholders, AreInertAndShared) {
  Ref<IUAP_Analog> analog, again;
  Ref<IUAP_List> list;
  Ref<IUAP_OnOff> onOff;
  ASSERT_TRUE(GetDummyUapAnalog(&analog));
  ASSERT_TRUE(GetDummyUapAnalog(&again));
  ASSERT_TRUE(GetDummyUapList(&list));
  ASSERT_TRUE(GetDummyUapOnOff(&onOff));
  EXPECT_EQ(analog.get(), again.get());

  // Each round drops the count below where it started before restoring it. The shared object must
  // survive this, since its count never frees it.
  for (int i = 0; i < 5; ++i) {
    analog->AddRef();
    analog->Release();
    analog->Release();
    analog->AddRef();
  }
  analog->SetValue(5.0f, nullptr, 0, false);
  EXPECT_EQ(analog->GetValue(0), 0.0f);
  EXPECT_EQ(analog->GetStep(), 0);
  list->SetIndex(4, 0, false);
  list->StepIndex(1, 0, false);
  EXPECT_EQ(list->GetIndex(0), 0);
  onOff->SetValue(true, 0, false);
  EXPECT_FALSE(onOff->GetValue(0));

  struct Case {
    IUserAccessibleParameter* p;
    int32_t kind;
  };
  const Case cases[] = {{analog.get(), 0}, {onOff.get(), 1}, {list.get(), 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(c.p->GetKind(), c.kind);
    // All four kind numbers are tried, and only the placeholder's own kind may give S_OK.
    for (int32_t k = 0; k < 4; ++k) {
      Ref<IUnknown> face;
      EXPECT_EQ(c.p->GetTypedInterface(k, &face), k == c.kind ? S_OK : E_FAIL);
    }
    Ref<IAction> action;
    ASSERT_TRUE(c.p->CreateAction("anything", nullptr, &action));
    EXPECT_TRUE(action->Perform(nullptr, 0));
    EXPECT_FALSE(action->Execute(1));

    RCObject2WithoutDeleting<TmpMsgBufImpl> buffer(60);
    Ref<uap_test::FeedbackRecorder> feedback = uap_test::MakeFeedbackRecorder();
    Ref<IUnknown> object;
    EXPECT_FALSE(c.p->WriteText(true, &buffer));
    EXPECT_FALSE(c.p->AdviseFeedback(feedback.get(), true));
    EXPECT_FALSE(c.p->SetNameAndParser(uap_test::MakeName("X").get(), nullptr));
    EXPECT_FALSE(c.p->Execute(1));
    EXPECT_FALSE(c.p->IsSelector());
    EXPECT_FALSE(c.p->QueryListenerObject(&object));
    c.p->NotifyChanged(kUapChangeCreated);
    // NotifyChanged must reach no one, and the recorder's count staying at 1 shows AdviseFeedback
    // kept no reference.
    EXPECT_EQ(feedback->RefCount(), 1) << "placeholders keep no listener";
  }
  Ref<IUAP_Analog> clone;
  EXPECT_FALSE(analog->Clone(&clone));
  float parsed = 0;
  EXPECT_FALSE(analog->ParseValue("1", &parsed));
}

}  // namespace
