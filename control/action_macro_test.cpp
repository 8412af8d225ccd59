/*
 * Tests of the action macro family, driven only through its creators: the list order that
 * AddAction positions and range fills give, the answers a macro gives to the action queries,
 * selection feedback gated by the owner and by bit 0 of the execute flags, and the lifetime rules.
 * Those rules are that the setup face keeps the members, final release breaks a member cycle, and
 * the second owner and notifier are held and then released. Further tests cover merged fills that
 * swap keyed actions for combined ones, and recall text written whole or not at all through the
 * creator update list. MacroOf and Tags turn each result into a plain vector of member tags to
 * compare.
 */
#include "control/action_macro.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "config/message_buffer.h"
#include "config/preset_reminder.h"
#include "config/preset_selection_setter.h"
#include "control/action_test_doubles.h"

namespace {

using action_test::MakeKey;
using action_test::MakeTagged;
using action_test::TagOf;
using action_test::TaggedAction;

// Both faces are bases of ActionMacroBase, so static_cast moves the pointer back to the object;
// every object passed here was made by a macro creator.
ActionMacroBase* MacroOf(IAction* action) { return static_cast<ActionMacroBase*>(action); }
ActionMacroBase* MacroOf(IActionMacroSetup* setup) { return static_cast<ActionMacroBase*>(setup); }

// Member tags in list order, so a case states the expected list as integers.
std::vector<int> Tags(const ActionMacroBase* macro) {
  std::vector<int> tags;
  for (const Ref<IAction>& action : macro->GetActions()) tags.push_back(TagOf(action.get()));
  return tags;
}

// Each case adds actions 1 and 2 at position 0 and then 3 at its own position. Positions 0 and -5
// append, giving {1, 2, 3}. Positions 1, 2 and 100 put 3 in front, giving {3, 1, 2}.
TEST(ActionMacro, AddActionAppendsBelowPositionOneAndOtherwisePutsInFront) {
  struct Case {
    int32_t position;
    std::vector<int> expected;  // after adding 1 and 2 with position 0, then 3
  };
  const Case cases[] = {
      {0, {1, 2, 3}},   {-5, {1, 2, 3}},  {1, {3, 1, 2}},
      {2, {3, 1, 2}},   {100, {3, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    // A fresh macro for each case, so lists from earlier cases do not pile up.
    Ref<IActionMacroSetup> setup;
    ASSERT_TRUE(CreateActionMacro("M", nullptr, &setup));
    // The temporary Ref dies at the end of the statement, so the member lives on only through the
    // reference the list takes.
    for (int tag : {1, 2}) ASSERT_TRUE(setup->AddAction(MakeTagged(tag).get(), 0));
    ASSERT_TRUE(setup->AddAction(MakeTagged(3).get(), c.position));
    EXPECT_EQ(Tags(MacroOf(setup.get())), c.expected);
  }
}

// The build order of the default preset. The module setup action is appended, then each group
// action goes to the front, so the last one added comes first: {2, 1, 10}.
TEST(ActionMacro, TwoActionsAddedAtTheFrontEndUpInReverseOrder) {
  Ref<IActionMacroSetup> setup;
  ASSERT_TRUE(CreateActionMacro("%%DEFAULT_PRESET%%", nullptr, &setup));
  ASSERT_TRUE(setup->AddAction(MakeTagged(10).get(), 0));  // a module's setup action
  ASSERT_TRUE(setup->AddAction(MakeTagged(1).get(), 1));   // group actions
  ASSERT_TRUE(setup->AddAction(MakeTagged(2).get(), 1));
  EXPECT_EQ(Tags(MacroOf(setup.get())), (std::vector<int>{2, 1, 10}));
  EXPECT_EQ(MacroOf(setup.get())->GetName(), "%%DEFAULT_PRESET%%");

  // A null action is refused and the list keeps its three entries.
  EXPECT_FALSE(setup->AddAction(nullptr, 0));
  EXPECT_EQ(MacroOf(setup.get())->GetActions().size(), 3u);
}

// In the range, the null entry is skipped and the second pointer to a is kept as a second entry,
// giving {1, 2, 1}.
TEST(ActionMacro, RunsItsActionsInListOrderAndKeepsDuplicates) {
  Ref<TaggedAction> a = MakeTagged(1), b = MakeTagged(2);
  IAction* range[] = {a.get(), nullptr, b.get(), a.get()};
  Ref<IAction> macro;
  ASSERT_TRUE(CreateActionMacroFromRange(range, &macro));
  EXPECT_EQ(Tags(MacroOf(macro.get())), (std::vector<int>{1, 2, 1}));
  // The range creator takes no name, so the name is empty.
  EXPECT_EQ(MacroOf(macro.get())->GetName(), "");
  // The count is three: the test's own Ref plus one per list entry. The raw pointers in the range
  // count for nothing.
  EXPECT_EQ(a->RefCount(), 3) << "one reference per list entry";

  Ref<IAction> empty;
  // An empty range still succeeds and gives a macro with an empty list.
  ASSERT_TRUE(CreateActionMacroFromRange({}, &empty));
  EXPECT_TRUE(MacroOf(empty.get())->GetActions().empty());
}

// GetAction hands out the macro itself. Perform succeeds with a null argument and runs nothing.
// The listener queries and Update answer false.
TEST(ActionMacro, AnswersAsAMacro) {
  Ref<IActionMacroSetup> setup;
  ASSERT_TRUE(CreateActionMacro(nullptr, nullptr, &setup));
  Ref<IAction> action;
  ASSERT_TRUE(setup->GetAction(&action));
  EXPECT_EQ(action.get(), static_cast<IAction*>(MacroOf(setup.get())));
  EXPECT_EQ(MacroOf(setup.get())->GetName(), "");
  EXPECT_TRUE(action->IsSelector());
  EXPECT_TRUE(action->Perform(nullptr, 0));
  Ref<IUnknown> unused;
  EXPECT_FALSE(action->QueryChangeListeners(&unused));
  EXPECT_FALSE(action->QueryListenerObject(&unused));
  EXPECT_FALSE(action->Update(1));
}

// An owner that reports no selection makes Execute answer false whatever the flags, and the
// attached sink receives nothing.
TEST(ActionMacro, TheDefaultPresetReportsNoSelection) {
  Ref<IPresetReminder> reminder;
  ASSERT_TRUE(CreatePresetReminder(0, &reminder));
  Ref<IMacroSelectionSetter> setter;
  ASSERT_TRUE(CreatePresetSelectionSetter2(reminder.get(), -1, 0, &setter));
  Ref<IActionMacroSetup> setup;
  ASSERT_TRUE(CreateActionMacro("%%DEFAULT_PRESET%%", setter.get(), &setup));
  Ref<IAction> preset;
  ASSERT_TRUE(setup->GetAction(&preset));

  std::vector<std::string> log;
  Ref<action_test::RecordingSink> sink = action_test::MakeSink("s", &log);
  ASSERT_TRUE(preset->AttachFeedbackSink(sink.get(), true));
  EXPECT_FALSE(preset->Execute(1));
  EXPECT_FALSE(preset->Execute(0));
  EXPECT_TRUE(log.empty());
}

// A selection owner double whose IsSelected answer is fixed when it is constructed.
class FixedSelection : public RCObjectRootEx<RCObjectSingleThreadModel>,
                       public IMacroSelectionSetter {
 public:
  explicit FixedSelection(bool selected) : selected_(selected) {}
  virtual ~FixedSelection() = default;
  int32_t Select() override { return -1; }
  bool IsSelected() override { return selected_; }

 private:
  bool selected_;
};

// The member has its own sink in the same log. Its absence from the log shows that executing the
// macro does not execute its members.
TEST(ActionMacro, ASelectedMacroSendsSelectionFeedbackWithoutRunningItsMembers) {
  Ref<IMacroSelectionSetter> selected;
  ASSERT_TRUE(CreateObject<RCObject2<FixedSelection>>(NullStruct{}, &selected, true));
  Ref<IActionMacroSetup> setup;
  ASSERT_TRUE(CreateActionMacro("P", selected.get(), &setup));
  std::vector<std::string> log;
  Ref<action_test::RecordingSink> sink = action_test::MakeSink("s", &log);
  Ref<action_test::RecordingSink> memberSink = action_test::MakeSink("member", &log);
  Ref<TaggedAction> member = MakeTagged(1);
  ASSERT_TRUE(member->AttachFeedbackSink(memberSink.get(), true));
  ASSERT_TRUE(setup->AddAction(member.get(), 0));
  Ref<IAction> macro;
  ASSERT_TRUE(setup->GetAction(&macro));
  ASSERT_TRUE(macro->AttachFeedbackSink(sink.get(), true));

  // Flags 0 and 2 have bit 0 clear and answer false. Flags 1 and 3 have it set and each send one
  // feedback, so the log holds two entries from the macro's sink alone.
  EXPECT_FALSE(macro->Execute(0)) << "only bit 0 asks for selection feedback";
  EXPECT_FALSE(macro->Execute(2));
  EXPECT_TRUE(macro->Execute(1));
  EXPECT_TRUE(macro->Execute(3));
  EXPECT_EQ(log, (std::vector<std::string>{"s:v1", "s:v1"}));
  EXPECT_EQ(sink->kinds, (std::vector<int32_t>{1, 1}));
}

// Both faces share one count, so dropping the action face still leaves the setup reference that
// keeps the list.
TEST(ActionMacro, HoldingOnlyTheSetupFaceKeepsTheMembers) {
  bool gone = false;
  Ref<IActionMacroSetup> setup;
  ASSERT_TRUE(CreateActionMacro("M", nullptr, &setup));
  ASSERT_TRUE(setup->AddAction(MakeTagged(1, &gone).get(), 0));
  {
    Ref<IAction> action;
    ASSERT_TRUE(setup->GetAction(&action));
  }
  EXPECT_FALSE(gone) << "letting the action face go must not empty the macro";
  EXPECT_EQ(MacroOf(setup.get())->GetActions().size(), 1u);
  // Dropping the last reference runs FinalRelease, which empties the list and frees the member.
  setup.Reset();
  EXPECT_TRUE(gone);
}

TEST(ActionMacro, FinalReleaseBreaksACycleWithAMember) {
  // The member holds the macro through a face that does not count as an
  // action reference; emptying the list on final release frees both.
  bool memberGone = false;
  Ref<IActionMacroSetup> setup;
  ASSERT_TRUE(CreateActionMacroForPreset("P", nullptr, nullptr, nullptr, &setup));
  {
    Ref<TaggedAction> member = MakeTagged(1, &memberGone);
    // The two casts walk from the base to ActionMacroX2 and then to its update-list entry face, so
    // the member holds that face and not the action face.
    member->Hold(static_cast<IUpdateListEntry2*>(static_cast<ActionMacroX2*>(MacroOf(setup.get()))));
    ASSERT_TRUE(setup->AddAction(member.get(), 0));
  }
  // Only the setup reference is dropped. The action count reaches zero and the list is cleared,
  // which frees the member, and the member then lets go of its hold on the entry face.
  setup.Reset();
  EXPECT_TRUE(memberGone);  // and ASan sees no leak of the macro
}

// With no merge keys offered, the merged setup keeps the same list as a range fill, with the null
// entry skipped: {1, 2, 3}.
TEST(ActionMacroMerged, WithoutKeysGivesTheSameListAsARangeFill) {
  Ref<TaggedAction> a = MakeTagged(1), b = MakeTagged(2), c = MakeTagged(3);
  IAction* range[] = {a.get(), nullptr, b.get(), c.get()};
  Ref<IAction> merged, filled;
  ASSERT_TRUE(CreateMergedSetupAction(range, &merged));
  ASSERT_TRUE(CreateActionMacroFromRange(range, &filled));
  EXPECT_EQ(Tags(MacroOf(merged.get())), Tags(MacroOf(filled.get())));
}

TEST(ActionMacroMerged, KeyedActionsGiveWayToTheKeysCombinedActions) {
  Ref<TaggedAction> plain = MakeTagged(1), first = MakeTagged(2), second = MakeTagged(3);
  Ref<TaggedAction> third = MakeTagged(4), combinedA = MakeTagged(20), combinedB = MakeTagged(30);
  // first's key is collected; second's key is taken over by it (second then
  // stays in the list); third's key is taken over by none and is collected.
  Ref<action_test::MergeKey> keyA = MakeKey(combinedA.get());
  // keyA2 has no combined action. This does not fail the merge because keyA absorbs it, so it is
  // never asked for one.
  Ref<action_test::MergeKey> keyA2 = MakeKey(nullptr);
  Ref<action_test::MergeKey> keyB = MakeKey(combinedB.get());
  keyA->absorbs = keyA2.get();
  first->OfferKey(static_cast<IMergeAction*>(keyA.get()));
  second->OfferKey(static_cast<IMergeAction*>(keyA2.get()));
  third->OfferKey(static_cast<IMergeAction*>(keyB.get()));

  IAction* range[] = {plain.get(), first.get(), second.get(), third.get()};
  Ref<IAction> merged;
  ASSERT_TRUE(CreateActionMacroMerged(range, "S", nullptr, &merged));
  // The actions that stay, 1 and 3, come first in range order. The combined actions of the
  // collected keys follow in collection order: 20 for keyA, then 30 for keyB.
  EXPECT_EQ(Tags(MacroOf(merged.get())), (std::vector<int>{1, 3, 20, 30}));
  EXPECT_EQ(MacroOf(merged.get())->GetName(), "S");
  EXPECT_EQ(keyA->offers, 2) << "asked for second's key and for third's";
  EXPECT_EQ(keyB->offers, 0) << "collected last, asked for nothing";
}

// One key without a combined action makes the whole creator answer false, even though the plain
// action alone would have filled the list.
TEST(ActionMacroMerged, AKeyWithoutACombinedActionFailsTheWholeMerge) {
  bool gone = false;
  Ref<action_test::MergeKey> key = MakeKey(nullptr);
  Ref<IAction> out;
  {
    Ref<TaggedAction> plain = MakeTagged(1, &gone), keyed = MakeTagged(2);
    keyed->OfferKey(static_cast<IMergeAction*>(key.get()));
    IAction* range[] = {plain.get(), keyed.get()};
    EXPECT_FALSE(CreateMergedSetupAction(range, &out));
  }
  // On failure, out is left untouched and still null.
  EXPECT_FALSE(out);
  // The plain action is freed when its scope ends, so the macro built during the failed merge kept
  // no reference to it.
  EXPECT_TRUE(gone) << "the failed macro let its members go";
}

// The offered object is an action and not a merge key, so the action stays in the list unchanged.
TEST(ActionMacroMerged, AnOfferedObjectThatIsNoMergeKeyLeavesTheActionAsItIs) {
  Ref<TaggedAction> odd = MakeTagged(1), notAKey = MakeTagged(2);
  odd->OfferKey(static_cast<IAction*>(notAKey.get()));
  IAction* range[] = {odd.get()};
  Ref<IAction> merged;
  ASSERT_TRUE(CreateMergedSetupAction(range, &merged));
  EXPECT_EQ(Tags(MacroOf(merged.get())), (std::vector<int>{1}));
}

// Renders a macro's recall text through the creator list, as the
// configuration's text pass does.
class RecallTextWriter : public IMethod<IUpdateListEntry2> {
 public:
  // The buffer is not owned; it must outlive the dispatch.
  explicit RecallTextWriter(IRenderingScheme* buffer) : buffer_(buffer) {}
  // Records the entry's answer and always reports the call as handled, whatever Execute returned.
  int32_t Call(IUpdateListEntry2* entry) override {
    answer = entry->Execute(buffer_);
    return kHandled;
  }
  bool answer = false;

 private:
  IRenderingScheme* buffer_;
};

// The text "PRESET={MAIN};" is 14 characters and fits in 15 free bytes but not in 14.
// "PARAMSET={MAIN};" is 16 characters and needs 17. So the write needs one byte beyond the text.
TEST(ActionMacroRecallText, IsWrittenWholeOrNotAtAll) {
  struct Case {
    bool paramset;
    uint32_t freeBytes;
    const char* expected;  // null: nothing written, false
  };
  const Case cases[] = {
      {false, 15, "PRESET={MAIN};"},   {false, 14, nullptr}, {false, 100, "PRESET={MAIN};"},
      {true, 17, "PARAMSET={MAIN};"},  {true, 16, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.paramset << " " << c.freeBytes);
    Ref<ILinkListBuildCtrl> build;
    Ref<ILinkList<IUpdateListEntry2>> list;
    // The list is made first, while it is being built, so that the macro made next binds to it.
    ASSERT_TRUE(CreateUpdateList<UAPParamUpdateListCreator>(true, &build, &list));
    Ref<IActionMacroSetup> setup;
    ASSERT_TRUE(c.paramset
                    ? CreateActionMacroForParamset("MAIN", nullptr, nullptr, nullptr, &setup)
                    : CreateActionMacroForPreset("MAIN", nullptr, nullptr, nullptr, &setup));
    auto* macro = static_cast<ActionMacroX2*>(MacroOf(setup.get()));
    // Being made binds the macro to the list but does not link it; EnlistCreator does that.
    EXPECT_FALSE(list->HasEntries()) << "a macro stays unlinked until enlisted";
    macro->EnlistCreator();

    // A stack buffer offering exactly freeBytes, as the next check confirms.
    RCObject2WithoutDeleting<TmpMsgBufImpl> buffer(c.freeBytes);
    char* area = nullptr;
    ASSERT_EQ(buffer.GetWriteArea(&area), static_cast<int32_t>(c.freeBytes));
    RecallTextWriter writer(&buffer);
    // The list holds only this macro, so the writer sees exactly one entry.
    ASSERT_TRUE(list->Dispatch(&writer));
    EXPECT_EQ(writer.answer, c.expected != nullptr);
    // A failed write leaves the buffer empty with length 0; no partial text is written.
    EXPECT_STREQ(buffer.GetText(), c.expected ? c.expected : "");
    EXPECT_EQ(buffer.GetLength(), c.expected ? std::strlen(c.expected) : 0u);
  }
}

// Implements both notifier faces. The preset setter answers true and the paramset setter answers
// false, so a test can see NotifyName pass the notifier's answer through.
class NameNotifier : public RCObjectRootEx<RCObjectSingleThreadModel>,
                     public IPresetNameNotifier,
                     public IParamsetNameNotifier {
 public:
  virtual ~NameNotifier() = default;
  HRESULT QueryInterface(const IID&, void**) override { return E_NOINTERFACE; }
  uint32_t AddRef() override { return static_cast<uint32_t>(InternalAddRef()); }
  uint32_t Release() override { return static_cast<uint32_t>(InternalRelease()); }
  bool SetPresetName(const char* name) override {
    preset = name;
    return true;
  }
  bool SetParamsetName(const char* name) override {
    paramset = name;
    return false;
  }
  std::string preset, paramset;
};

TEST(ActionMacroX2, NotifiesItsNameAndAnswersWithTheNotifier) {
  NameNotifier notifier;  // outlives the macros; its count never frees it
  Ref<IActionMacroSetup> preset, paramset, silent;
  ASSERT_TRUE(CreateActionMacroForPreset("Evening", &notifier, nullptr, nullptr, &preset));
  ASSERT_TRUE(CreateActionMacroForParamset("Hall", &notifier, nullptr, nullptr, &paramset));
  ASSERT_TRUE(CreateActionMacroForPreset("Quiet", nullptr, nullptr, nullptr, &silent));

  EXPECT_TRUE(static_cast<ActionMacroX2*>(MacroOf(preset.get()))->NotifyName());
  EXPECT_EQ(notifier.preset, "Evening");
  // NotifyName answers false here because the notifier did, yet the name still reached it.
  EXPECT_FALSE(static_cast<ActionMacroX2*>(MacroOf(paramset.get()))->NotifyName());
  EXPECT_EQ(notifier.paramset, "Hall");
  // A macro made without a notifier answers false.
  EXPECT_FALSE(static_cast<ActionMacroX2*>(MacroOf(silent.get()))->NotifyName());

  EXPECT_STREQ(static_cast<ActionMacroX2*>(MacroOf(preset.get()))->GetKeyword(), "PRESET");
  EXPECT_STREQ(static_cast<ActionMacroX2*>(MacroOf(paramset.get()))->GetKeyword(), "PARAMSET");
  preset.Reset();
  paramset.Reset();
  // After both macros are released the count is back to zero. The silent macro never held the
  // notifier.
  EXPECT_EQ(notifier.RefCount(), 0) << "the macros released their notifier";
}

// The second owner survives its scope only through the macro's reference, and it is freed when the
// macro goes.
TEST(ActionMacroX, HoldsItsSecondOwnerForItsLifetime) {
  bool gone = false;
  Ref<IActionMacroSetup> setup;
  {
    Ref<TaggedAction> second = MakeTagged(7, &gone);
    ASSERT_TRUE(CreateActionMacroX("X", nullptr, static_cast<IAction*>(second.get()), &setup));
  }
  EXPECT_FALSE(gone);
  setup.Reset();
  EXPECT_TRUE(gone);
}

}  // namespace
