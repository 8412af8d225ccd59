/*
 * Checks that both reminder kinds start at -1 and answer the previous number from Exchange. It
 * also checks that preset selection setters store their number in a shared reminder, never report
 * themselves selected, keep the reminder alive and refuse a null target.
 */
#include "config/preset_reminder.h"

#include <gtest/gtest.h>

#include "config/preset_selection_setter.h"

namespace {

// A template, because the two reminder interfaces are unrelated types with the same operations.
template <class I>
void ExpectRemembersTheLastNumber(I* reminder) {
  EXPECT_EQ(reminder->Get(), -1) << "nothing recalled yet";
  EXPECT_EQ(reminder->Exchange(5), -1);
  EXPECT_EQ(reminder->Get(), 5);
  EXPECT_EQ(reminder->Exchange(7), 5);
  EXPECT_EQ(reminder->Get(), 7);
}

TEST(PresetReminder, ExchangeAnswersThePreviousNumber) {
  Ref<IPresetReminder> preset;
  ASSERT_TRUE(CreatePresetReminder(0, &preset));
  ExpectRemembersTheLastNumber(preset.get());

  Ref<IParamsetReminder> paramset;
  ASSERT_TRUE(CreateParamsetReminder(0, &paramset));
  ExpectRemembersTheLastNumber(paramset.get());
}

TEST(PresetSelectionSetter2, TheDefaultPresetLeavesNoNumberedPresetActive) {
  Ref<IPresetReminder> reminder;
  ASSERT_TRUE(CreatePresetReminder(0, &reminder));
  Ref<IMacroSelectionSetter> defaultPreset, third;
  ASSERT_TRUE(CreatePresetSelectionSetter2(reminder.get(), -1, 0, &defaultPreset));
  ASSERT_TRUE(CreatePresetSelectionSetter2(reminder.get(), 3, 0, &third));

  // The numbered setter finds nothing remembered and leaves 3. The default setter then gets 3 back
  // and stores -1.
  EXPECT_EQ(third->Select(), -1);
  EXPECT_EQ(reminder->Get(), 3);
  EXPECT_EQ(defaultPreset->Select(), 3);
  EXPECT_EQ(reminder->Get(), -1);
  EXPECT_FALSE(defaultPreset->IsSelected());
  EXPECT_FALSE(third->IsSelected());

  // The setters hold their target.
  IPresetReminder* raw = reminder.get();
  // Once the test drops its own reference, only the setters' Refs keep the reminder alive, which
  // is why raw stays usable.
  reminder.Reset();
  EXPECT_EQ(third->Select(), -1);
  EXPECT_EQ(raw->Get(), 3);
}

TEST(PresetSelectionSetter2, NeedsATarget) {
  Ref<IMacroSelectionSetter> setter;
  EXPECT_FALSE(CreatePresetSelectionSetter2(nullptr, -1, 0, &setter));
  EXPECT_FALSE(setter);
}

}  // namespace
