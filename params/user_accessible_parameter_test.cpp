// What every parameter kind shares: change flags and listeners, update-list
// enlisting, the feedback pass, the text form and the default parsers.

#include "params/user_accessible_parameter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "framework/step_test_support.h"
#include "params/custom_param_parsers.h"
#include "params/uap_test_doubles.h"

namespace {

using namespace uap_test;

// Creates a switch through CreateUapOnOff and stops the step unless the call succeeds and also
// yields an object; flags default to 0, the plain creation most tests use.
Ref<IUAP_OnOff> OnOff(bool value, int32_t flags = 0) {
  Ref<IUAP_OnOff> p;
  RequireStep(CreateUapOnOff(value, flags, &p) && p);
  return p;
}

// An analog parameter made by CreateUapAnalogLinear with fixed further arguments; callers choose
// only the starting value, which the text tests show written back as "-12.0" for -12.0f.
Ref<IUAP_Analog> Level(float value) {
  Ref<IUAP_Analog> p;
  RequireStep(CreateUapAnalogLinear(value, -60.0f, 12.0f, 0.1f, 0, &p) && p);
  return p;
}

// Each row creates a switch that is on and expects exactly one feedback value from the first pass,
// carrying the row's kind; the marked row's kind is the plain one plus 0x1000.
TEST(UapCreation, FirstFeedbackPassCarriesTheCreationFlags) {
  struct Case {
    const char* what;
    int32_t createFlags;
    int32_t kind;
  };
  const Case cases[] = {
      {"plain", 0, 0x701},
      {"marked changes", kUapCreateMarkChanges, 0x1701},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The lists are built before the parameter on purpose: a parameter made before them never
    // enlists, as ParametersMadeOutsideABuildNeverEnlist shows.
    UapLists lists;
    Ref<IUAP_OnOff> p = OnOff(true, c.createFlags);
    Ref<FeedbackRecorder> fb = MakeFeedbackRecorder();
    p->AdviseFeedback(fb.get(), true);
    EXPECT_TRUE(lists.creator->HasEntries()) << "creation queues for the creator list";
    EXPECT_FALSE(lists.serial->HasEntries()) << "an unnamed parameter has no serial text";
    // FeedbackPass returns how many parameters it served; one here, the new switch.
    EXPECT_EQ(lists.FeedbackPass(), 1);
    ASSERT_EQ(fb->values.size(), 1u);
    EXPECT_EQ(fb->values[0].kind, c.kind);
    // A switch created on reports raw 255.
    EXPECT_EQ(fb->values[0].raw, 255);
    EXPECT_EQ(lists.FeedbackPass(), 0) << "the pass consumed the queued state";
    // Each registration is undone before the recorder goes out of scope, so the parameter keeps no
    // listener past its case.
    p->AdviseFeedback(fb.get(), false);
  }
}

// Each row turns a switch that starts off on, with the row's source, pending side and creation
// flags, and expects one notification with exactly the listed flags; the marked row also uses
// source 266.
TEST(UapChangeFlags, EachChangeCarriesItsSourceAndSide) {
  struct Case {
    const char* what;
    int32_t createFlags;
    int32_t source;
    bool pending;
    bool value;  // set on a switch that starts off
    int32_t flags;
  };
  const Case cases[] = {
      {"committed, source 0", 0, 0, false, true, 0x301},
      {"committed, source 1: not for the text lists", 0, 1, false, true, 0x101},
      {"committed, source 3: group", 0, 3, false, true, 0xB01},
      {"pending apart from committed", 0, 0, true, true, 0x302},
      {"marked", kUapCreateMarkChanges, 266, false, true, 0x1301},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Ref<IUAP_OnOff> p = OnOff(false, c.createFlags);
    Ref<ChangeRecorder> r = MakeChangeRecorder();
    // The cookie registered here comes back unchanged in every notification, hence the {4, flags}
    // pairs.
    p->AdviseChange(r.get(), 4, true);
    p->SetValue(c.value, c.source, c.pending);
    EXPECT_EQ(r->changes, (std::vector<Change>{{4, c.flags}}));
    p->AdviseChange(r.get(), 4, false);
  }

  // A pending change back to the committed state says so.
  Ref<IUAP_OnOff> p = OnOff(false);
  // The pending side is set before the listener joins, so the listener hears only the second call,
  // which returns the pending side to the committed value and reports 0x306.
  p->SetValue(true, 0, true);
  Ref<ChangeRecorder> r = MakeChangeRecorder();
  p->AdviseChange(r.get(), 0, true);
  p->SetValue(false, 0, true);
  EXPECT_EQ(r->changes, (std::vector<Change>{{0, 0x306}}));
  p->AdviseChange(r.get(), 0, false);
}

// Four SetValue calls yield three notifications per listener, and the log shows A before B each
// time, so listeners are called in the order they were added.
TEST(UapListeners, EveryListenerHearsEveryChangeOnceInOrder) {
  std::vector<std::string> log;
  Ref<ChangeRecorder> a = MakeChangeRecorder(&log, "A");
  Ref<ChangeRecorder> b = MakeChangeRecorder(&log, "B");
  Ref<IUAP_OnOff> p = OnOff(false);
  p->AdviseChange(a.get(), 1, true);
  p->AdviseChange(b.get(), 2, true);

  p->SetValue(true, 0, false);   // change
  // Setting the committed value it already holds notifies nobody.
  p->SetValue(true, 0, false);   // same value: nobody hears it
  p->SetValue(false, 1, true);   // pending change
  // Committing false after the pending side already showed false still notifies; A hears 0x101
  // here against 0x102 for the pending call before it.
  p->SetValue(false, 1, false);  // commits what the pending side showed

  EXPECT_EQ(log, (std::vector<std::string>{"A", "B", "A", "B", "A", "B"}));
  const std::vector<Change> heardByA = {{1, 0x301}, {1, 0x102}, {1, 0x101}};
  EXPECT_EQ(a->changes, heardByA);
  EXPECT_EQ(b->changes.size(), 3u);
  // B gets the same flags as A, but with its own cookie 2.
  EXPECT_EQ(b->changes[1], (Change{2, 0x102}));

  p->AdviseChange(a.get(), 1, false);
  p->AdviseChange(b.get(), 2, false);
}

TEST(UapListeners, PairsAreAddedAndRemovedOneAtATime) {
  Ref<ChangeRecorder> r = MakeChangeRecorder();
  Ref<IUAP_OnOff> p = OnOff(false);
  // A null listener is accepted and reports success, and it never adds to any count below.
  EXPECT_TRUE(p->AdviseChange(nullptr, 0, true));
  p->AdviseChange(r.get(), 5, true);
  // Registering the identical pair twice keeps both, so one change notifies this recorder twice: 2
  // entries after one SetValue.
  p->AdviseChange(r.get(), 5, true);
  p->SetValue(true, 0, false);
  EXPECT_EQ(r->changes.size(), 2u) << "the same pair twice hears twice";

  // Removing a pair that was never added changes nothing: the next change still adds two entries,
  // 2 to 4.
  p->AdviseChange(r.get(), 6, false);  // no such pair
  p->SetValue(false, 0, false);
  EXPECT_EQ(r->changes.size(), 4u);

  // Only one of the two copies goes, so the next change adds one entry (5); after the second
  // removal a change adds none.
  p->AdviseChange(r.get(), 5, false);
  p->SetValue(true, 0, false);
  EXPECT_EQ(r->changes.size(), 5u) << "one removal removes one pair";
  p->AdviseChange(r.get(), 5, false);
  p->SetValue(false, 0, false);
  EXPECT_EQ(r->changes.size(), 5u);
}

// Removing a change listener, even one never added (the call still returns true), also drops the
// creation flags and the pending message queued for feedback, so the next pass delivers nothing.
TEST(UapListeners, RemovingAnyListenerDropsTheGatheredFeedback) {
  UapLists lists;
  Ref<IUAP_OnOff> p = OnOff(false);
  Ref<FeedbackRecorder> fb = MakeFeedbackRecorder();
  p->AdviseFeedback(fb.get(), true);
  Ref<IMessageFormatter> title;
  ASSERT_TRUE(CreateMessageFormatterText("Mute", &title));
  // Slot 0 holds the title message, as MessagesGoToEveryListenerTitleFirstOnce shows.
  p->SetFeedbackMessage(0, title.get());

  Ref<ChangeRecorder> never = MakeChangeRecorder();
  EXPECT_TRUE(p->AdviseChange(never.get(), 0, false));

  lists.FeedbackPass();
  EXPECT_TRUE(fb->values.empty()) << "the creation flags were dropped";
  EXPECT_TRUE(fb->messages.empty()) << "the pending message was dropped";
  p->AdviseFeedback(fb.get(), false);
}

TEST(UapListeners, AListenerThatLeavesDuringItsCallDoesNotDisturbTheOthers) {
  // Not allowed by the contract, but it must not crash the parameter.
  class Leaving : public ChangeRecorderBody {
   public:
    using ChangeRecorderBody::ChangeRecorderBody;
    bool OnChanged(int32_t cookie, int32_t flags) override {
      ChangeRecorderBody::OnChanged(cookie, flags);
      // The listener removes itself while the parameter is still walking its listeners.
      param->AdviseChange(this, cookie, false);
      return true;
    }
    IUAP_OnOff* param = nullptr;
  };
  Ref<IUAP_OnOff> p = OnOff(false);
  // Created through CreateObject and held by Ref, so that the reference the registration holds is
  // counted.
  Ref<RCObject2<Leaving>> leaving;
  ASSERT_TRUE(CreateObject<RCObject2<Leaving>>(NullStruct{}, &leaving, nullptr, "L"));
  leaving->param = p.get();
  Ref<ChangeRecorder> other = MakeChangeRecorder();
  p->AdviseChange(leaving.get(), 0, true);
  p->AdviseChange(other.get(), 1, true);
  // From here the registration holds the only reference, so the self-removal on the first change
  // can free the listener in the middle of its own call.
  leaving.Reset();  // the parameter holds the last reference

  p->SetValue(true, 0, false);
  p->SetValue(false, 0, false);
  // The other listener hears both changes: the first alongside the leaving one, the second alone.
  EXPECT_EQ(other->changes.size(), 2u);
  p->AdviseChange(other.get(), 1, false);
}

// Each row says which text lists a committed change reaches, by source and by whether the name has
// a serial entry; the feedback list is reached in every row.
TEST(UapUpdateLists, ChangesQueueByTheirSourceAndTheNamesSerialEntry) {
  struct Case {
    const char* what;
    int32_t source;
    bool serialName;
    bool creator;
    bool serial;
  };
  const Case cases[] = {
      {"source 0, panel name only", 0, false, true, false},
      {"source 0, serial name", 0, true, true, true},
      {"source 1 stays off the text lists", 1, true, false, false},
      {"source 3", 3, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UapLists lists;
    Ref<IUAP_OnOff> p = OnOff(false);
    // MakeName's second argument decides whether the name has a serial entry.
    ASSERT_TRUE(p->SetNameAndParser(MakeName("Mute", c.serialName).get(), nullptr));
    // Creation already queued the parameter on the feedback and creator lists, so they are emptied
    // to count only what SetValue enlists.
    lists.feedback->Clear();
    lists.creator->Clear();

    p->SetValue(true, c.source, false);
    EXPECT_TRUE(lists.feedback->HasEntries());
    EXPECT_EQ(lists.creator->HasEntries(), c.creator);
    EXPECT_EQ(lists.serial->HasEntries(), c.serial);
    if (c.creator) {
      // A switch that is on writes its value as "O".
      EXPECT_EQ(UapLists::Render(lists.creator.get()), "Mute=O;");
    }
    if (c.serial) {
      // Rendering with 1 asks for the serial text, the same kind the Write helper passes for
      // serial writes.
      EXPECT_EQ(UapLists::Render(lists.serial.get(), 1), "Mute=O;");
    }
  }
}

TEST(UapUpdateLists, ParametersMadeOutsideABuildNeverEnlist) {
  Ref<IUAP_OnOff> p = OnOff(false);
  // The lists exist only after p was created, so p's change below enlists nowhere.
  UapLists lists;  // too late for p
  p->SetValue(true, 0, false);
  EXPECT_FALSE(lists.feedback->HasEntries());
  EXPECT_FALSE(lists.creator->HasEntries());
}

TEST(UapUpdateLists, TheCreatorListLettingGoDropsTheGatheredState) {
  UapLists lists;
  Ref<IUAP_OnOff> p = OnOff(false);
  ASSERT_TRUE(p->SetNameAndParser(MakeName("Mute").get(), nullptr));
  Ref<FeedbackRecorder> fb = MakeFeedbackRecorder();
  p->AdviseFeedback(fb.get(), true);
  // Rendering the creator list writes the current state ("F" for off) and lets it go, so the
  // feedback pass after it delivers no value.
  EXPECT_EQ(UapLists::Render(lists.creator.get()), "Mute=F;");
  lists.FeedbackPass();
  EXPECT_TRUE(fb->values.empty());
  p->AdviseFeedback(fb.get(), false);
}

TEST(UapFeedback, MessagesGoToEveryListenerTitleFirstOnce) {
  UapLists lists;
  Ref<IUAP_OnOff> p = OnOff(false, kUapCreateMarkChanges);
  Ref<FeedbackRecorder> one = MakeFeedbackRecorder();
  Ref<FeedbackRecorder> two = MakeFeedbackRecorder();
  p->AdviseFeedback(one.get(), true);
  p->AdviseFeedback(two.get(), true);
  // This pass takes the creation feedback, so that what follows comes from the messages alone.
  lists.FeedbackPass();

  Ref<IMessageFormatter> title, value;
  ASSERT_TRUE(CreateMessageFormatterText("Mute", &title));
  ASSERT_TRUE(CreateMessageFormatterOnOff(p.get(), "Muted", "Open", &value));
  // Slot 1 is filled before slot 0, yet the delivery below puts the title (kind 0) first.
  p->SetFeedbackMessage(1, value.get());
  p->SetFeedbackMessage(0, title.get());
  p->SetFeedbackMessage(2, title.get());  // no such slot: stores nothing
  EXPECT_TRUE(lists.feedback->HasEntries()) << "a message queues the parameter";
  // Clears the values left from the creation pass, so an empty list below proves that messages
  // alone send no value.
  one->values.clear();
  lists.FeedbackPass();

  for (FeedbackRecorder* r : {one.get(), two.get()}) {
    ASSERT_EQ(r->messages.size(), 2u);
    EXPECT_EQ(r->messages[0].kind, 0);
    EXPECT_EQ(r->messages[0].text, "Mute");
    EXPECT_EQ(r->messages[1].kind, 1);
    // The on/off formatter was given "Muted" and "Open"; with the switch off it shows "Open".
    EXPECT_EQ(r->messages[1].text, "Open");
    EXPECT_EQ(r->messages[1].value, 0x1000) << "the gathered flags ride along";
  }
  EXPECT_TRUE(one->values.empty()) << "no value change, no feedback value";

  // A later value change sends its value but repeats no message, and its kind, 0x1301, matches the
  // marked row of the change-flag test.
  p->SetValue(true, 0, false);
  lists.FeedbackPass();
  EXPECT_EQ(one->messages.size(), 2u) << "messages are sent once";
  ASSERT_EQ(one->values.size(), 1u);
  EXPECT_EQ(one->values[0].kind, 0x1301);

  p->AdviseFeedback(one.get(), false);
  p->AdviseFeedback(two.get(), false);
}

TEST(UapFeedback, OneRemovalRemovesOneRegistration) {
  UapLists lists;
  Ref<IUAP_OnOff> p = OnOff(false);
  Ref<FeedbackRecorder> fb = MakeFeedbackRecorder();
  // A null registration is accepted with success.
  EXPECT_TRUE(p->AdviseFeedback(nullptr, true));
  p->AdviseFeedback(fb.get(), true);
  p->AdviseFeedback(fb.get(), true);
  // Two registrations minus one removal leave one, so the creation feedback reaches the recorder
  // once.
  p->AdviseFeedback(fb.get(), false);
  lists.FeedbackPass();
  EXPECT_EQ(fb->values.size(), 1u);
  p->AdviseFeedback(fb.get(), false);
}

// Rows 0x1 and 0x5 yield one feedback value; rows 0x2 and 0x5 pass their flags unchanged to the
// listener's execute record; 0x0 does neither. Execute returns true in every row.
TEST(UapExecute, CommitMarksFeedbackAndPreviewFlagsReachTheListeners) {
  struct Case {
    int32_t flags;
    bool feedback;
    std::vector<int32_t> executes;
  };
  const Case cases[] = {
      {0x0, false, {}},
      {0x1, true, {}},
      {0x2, false, {0x2}},
      {0x5, true, {0x5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    UapLists lists;
    Ref<IUAP_OnOff> p = OnOff(true);
    // Takes the creation feedback first, so the pass after Execute counts only what Execute
    // queued.
    lists.FeedbackPass();
    Ref<ChangeRecorder> r = MakeChangeRecorder();
    Ref<FeedbackRecorder> fb = MakeFeedbackRecorder();
    p->AdviseChange(r.get(), 0, true);
    p->AdviseFeedback(fb.get(), true);
    EXPECT_TRUE(p->Execute(c.flags));
    EXPECT_EQ(r->executes, c.executes);
    lists.FeedbackPass();
    EXPECT_EQ(fb->values.size(), c.feedback ? 1u : 0u);
    if (c.feedback) {
      EXPECT_EQ(fb->values[0].kind, 0x1);
    }
    p->AdviseChange(r.get(), 0, false);
    p->AdviseFeedback(fb.get(), false);
  }
}

TEST(UapQueries, ListenersAreAskedInOrderUntilOneAnswers) {
  Ref<IUAP_OnOff> p = OnOff(false);
  Ref<ChangeRecorder> silent = MakeChangeRecorder();
  Ref<ChangeRecorder> answering = MakeChangeRecorder();
  Ref<ChangeRecorder> late = MakeChangeRecorder();
  // Only the recorders with a merge key answer; the answering one hands back late's
  // IChangeNotification face, and late, added after it, is never asked.
  answering->mergeKey = static_cast<IChangeNotification*>(late.get());
  answering->expectedMergeValue = false;
  late->mergeKey = static_cast<IChangeNotification*>(silent.get());

  Ref<IUnknown> found;
  // With no listeners the query finds nothing and returns false.
  EXPECT_FALSE(p->QueryListenerObject(&found));
  p->AdviseChange(silent.get(), 1, true);
  p->AdviseChange(answering.get(), 2, true);
  p->AdviseChange(late.get(), 3, true);

  EXPECT_TRUE(p->QueryListenerObject(&found));
  EXPECT_EQ(found.get(), static_cast<IUnknown*>(static_cast<IChangeNotification*>(late.get())));
  Ref<IUnknown> key;
  EXPECT_TRUE(p->QueryChangeListeners(false, &key));
  EXPECT_EQ(key.get(), found.get());
  // Each of the two queries asks silent then answering and stops there, so both record their
  // cookie twice and late records nothing.
  EXPECT_EQ(silent->queries, (std::vector<int32_t>{1, 1}));
  EXPECT_EQ(answering->queries, (std::vector<int32_t>{2, 2}));
  EXPECT_TRUE(late->queries.empty());

  p->AdviseChange(silent.get(), 1, false);
  p->AdviseChange(answering.get(), 2, false);
  p->AdviseChange(late.get(), 3, false);
}

// Each parameter reports its own kind, and only the list made with kUapCreateSelector reports
// being a selector.
TEST(UapKinds, TypedFacesAnswerOnlyTheirOwnKind) {
  Ref<IUAP_OnOff> sw = OnOff(false);
  Ref<IUAP_Analog> level = Level(0.0f);
  Ref<IUAP_List> list;
  ASSERT_TRUE(CreateUapList(0, 0, 3, kUapCreateSelector, &list));
  struct Case {
    IUserAccessibleParameter* p;
    int32_t kind;
    bool selector;
  };
  const Case cases[] = {
      {level.get(), kUapKindAnalog, false},
      {sw.get(), kUapKindOnOff, false},
      {list.get(), kUapKindList, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(c.p->GetKind(), c.kind);
    EXPECT_EQ(c.p->IsSelector(), c.selector);
    // For kinds 0 to 3, only the parameter's own kind gives S_OK with an object; every other kind
    // gives E_FAIL and leaves the result empty.
    for (int32_t k = 0; k < 4; ++k) {
      Ref<IUnknown> face;
      HRESULT hr = c.p->GetTypedInterface(k, &face);
      EXPECT_EQ(hr, k == c.kind ? S_OK : E_FAIL) << "kind " << k;
      EXPECT_EQ(static_cast<bool>(face), k == c.kind);
    }
  }
  Ref<IUAP_List> typed;
  // GetUapTypedFace gives the same object back when the requested face matches the kind, and false
  // when it does not.
  EXPECT_TRUE(GetUapTypedFace(list.get(), &typed));
  EXPECT_EQ(typed.get(), list.get());
  Ref<IUAP_Analog> wrong;
  EXPECT_FALSE(GetUapTypedFace(list.get(), &wrong));
}

// ---- text form ---------------------------------------------------------

std::string Write(IUserAccessibleParameter* p, bool valueOnly, uint32_t capacity, bool* ok,
                  int32_t kind = 0) {
  // A text buffer that reports a chosen kind; kind 1 asks for the serial text, which only names
  // with a serial entry can write.
  class KindBuffer : public TmpMsgBufImpl {
   public:
    KindBuffer(uint32_t size, int32_t kind) : TmpMsgBufImpl(size), kind_(kind) {}
    int32_t GetKind() override { return kind_; }

   private:
    int32_t kind_;
  };
  // Lives on the stack and is not deleted through reference counting.
  RCObject2WithoutDeleting<KindBuffer> buffer(capacity, kind);
  *ok = p->WriteText(valueOnly, &buffer);
  // Returns whatever the buffer holds, even after a failed write; the table expects "" for every
  // failure, so a failed write leaves nothing behind.
  return buffer.GetText();
}

TEST(UapText, NameEqualsValueSemicolon) {
  Ref<IUAP_Analog> level = Level(-12.0f);
  ASSERT_TRUE(level->SetNameAndParser(MakeName("Level").get(), nullptr));
  Ref<IUAP_OnOff> mute = OnOff(true);
  ASSERT_TRUE(mute->SetNameAndParser(MakeName("Mute").get(), nullptr));
  Ref<IUAP_List> type;
  // The list's first argument, 3, is the value it writes: "Type=3;".
  ASSERT_TRUE(CreateUapList(3, 0, 6, 0, &type));
  ASSERT_TRUE(type->SetNameAndParser(MakeName("Type", true).get(), nullptr));
  Ref<IUAP_OnOff> unnamed = OnOff(true);
  Ref<IUAP_OnOff> nameless = OnOff(true);
  // Unlike unnamed, which is never given a name, this one is explicitly given no name object; it
  // still writes successfully, just with empty text.
  ASSERT_TRUE(nameless->SetNameAndParser(nullptr, nullptr));

  struct Case {
    const char* what;
    IUserAccessibleParameter* p;
    bool valueOnly;
    uint32_t capacity;
    int32_t kind;
    bool ok;
    const char* text;
  };
  // Writing is all or nothing: "Mute=O;" is 7 bytes, so capacity 7 succeeds and capacity 6 fails
  // with nothing written; "Level" alone does not fit in 4. Without a name the full form fails but
  // the value-only form still writes "O".
  const Case cases[] = {
      {"analog", level.get(), false, 40, 0, true, "Level=-12.0;"},
      {"analog value only", level.get(), true, 40, 0, true, "-12.0"},
      {"on/off", mute.get(), false, 40, 0, true, "Mute=O;"},
      {"list", type.get(), false, 40, 0, true, "Type=3;"},
      {"list, serial text", type.get(), false, 40, 1, true, "Type=3;"},
      {"no serial entry", mute.get(), false, 40, 1, false, ""},
      {"never named", unnamed.get(), false, 40, 0, false, ""},
      {"never named, value only", unnamed.get(), true, 40, 0, true, "O"},
      {"no name object at all", nameless.get(), false, 40, 0, true, ""},
      {"room for all but ';'", mute.get(), false, 6, 0, false, ""},
      {"exactly room", mute.get(), false, 7, 0, true, "Mute=O;"},
      {"name does not fit", level.get(), false, 4, 0, false, ""},
      {"full buffer", mute.get(), false, 0, 0, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts from the opposite of the expected result, so the check below proves that Write
    // actually set it.
    bool ok = !c.ok;
    EXPECT_EQ(Write(c.p, c.valueOnly, c.capacity, &ok, c.kind), c.text);
    EXPECT_EQ(ok, c.ok);
  }

  // The serial entry writes the full text.
  Ref<IUpdateListEntry2> entry;
  ASSERT_TRUE(type->GetSerialEntry(&entry));
  RCObject2WithoutDeleting<TmpMsgBufImpl> buffer(40);
  // The serial entry writes the full text in one step, without any name or value split.
  EXPECT_TRUE(entry->Execute(&buffer));
  EXPECT_STREQ(buffer.GetText(), "Type=3;");
}

TEST(UapText, AParserOfAnotherKindIsRefusedAndChangesNothing) {
  Ref<IUAP_OnOff> sw = OnOff(true);
  ASSERT_TRUE(sw->SetNameAndParser(MakeName("Pol").get(), nullptr));
  Ref<IUAP_List> list;
  ASSERT_TRUE(CreateUapList(2, 0, 9, 0, &list));
  ASSERT_TRUE(list->SetNameAndParser(MakeName("In").get(), nullptr));

  ICustomParamParser* listParser = CustomParamParserTable[kCppSelector];
  ICustomParamParser* onOffParser = CustomParamParserTable[kCppOppositeOnOff];
  // Each parameter refuses a parser made for the other kind and reports false; the name stays
  // "Pol" and "In", as the texts after show.
  EXPECT_FALSE(sw->SetNameAndParser(MakeName("Other").get(), listParser));
  EXPECT_FALSE(list->SetNameAndParser(MakeName("Other").get(), onOffParser));
  bool ok = false;
  EXPECT_EQ(Write(sw.get(), false, 40, &ok), "Pol=O;");
  EXPECT_EQ(Write(list.get(), false, 40, &ok), "In=2;");

  EXPECT_TRUE(sw->SetNameAndParser(MakeName("Pol").get(), onOffParser));
  EXPECT_TRUE(list->SetNameAndParser(MakeName("In").get(), listParser));
  // The opposite on/off parser writes "F" for on, and the selector parser writes index 2 as 3.
  EXPECT_EQ(Write(sw.get(), false, 40, &ok), "Pol=F;") << "inverted sense";
  EXPECT_EQ(Write(list.get(), false, 40, &ok), "In=3;") << "counted from 1";
  int32_t code = -1;
  // With the opposite parser "ON" parses to 1, where the default parser below gives 0.
  EXPECT_TRUE(sw->ParseValue("ON", &code));
  EXPECT_EQ(code, 1);
}

// ---- default parsers ---------------------------------------------------

TEST(UapDefaultParsers, FormatAndParse) {
  ICPPAnalog* analog = GetDefaultAnalogParamParser();
  ICPPOnOff* onOff = GetDefaultOnOffParamParser();
  ICPPList* list = GetDefaultListParamParser();

  struct FormatCase {
    const char* what;
    std::function<int32_t(char*)> format;
    const char* text;
  };
  // Capacities are minimums, not just room for the text: analog needs 20 bytes even for "-12.0",
  // lists need 10, on/off needs 1; 1e30 does not fit even in 20.
  const FormatCase formats[] = {
      {"analog", [&](char* b) { return analog->Format(-12.0f, b, 20); }, "-12.0"},
      {"analog below 20 bytes", [&](char* b) { return analog->Format(-12.0f, b, 19); }, ""},
      {"analog too long", [&](char* b) { return analog->Format(1e30f, b, 20); }, ""},
      {"on", [&](char* b) { return onOff->Format(true, b, 1); }, "O"},
      {"off", [&](char* b) { return onOff->Format(false, b, 1); }, "F"},
      {"on/off no room", [&](char* b) { return onOff->Format(true, b, 0); }, ""},
      {"list", [&](char* b) { return list->Format(65535, b, 10); }, "65535"},
      {"list below 10 bytes", [&](char* b) { return list->Format(5, b, 9); }, ""},
  };
  for (const FormatCase& c : formats) {
    SCOPED_TRACE(c.what);
    char buf[64];
    // Fills with '#' so that any byte written past the text, or a write on failure, shows up.
    std::memset(buf, '#', sizeof buf);
    int32_t n = c.format(buf);
    EXPECT_EQ(std::string(buf, n > 0 ? static_cast<size_t>(n) : 0u), c.text);
    // The byte right after the text, or the first byte when nothing was written, is still '#': no
    // terminator is written.
    EXPECT_EQ(buf[n > 0 ? n : 0], '#') << "no terminator, nothing beyond the text";
  }

  struct OnOffCase {
    const char* text;
    int32_t len;
    bool ok;
    int32_t code;
  };
  // A length of -1 reads up to the terminator. Matching is exact and case sensitive: "on" and
  // "ONWARD" fail and leave the code at -1, while "OFFSET" cut to 3 bytes reads "OFF" and gives 1.
  const OnOffCase onOffs[] = {
      {"ON", -1, true, 0},   {"1", -1, true, 0},       {"Off", -1, true, 1},
      {"T", -1, true, 2},    {"Tog", -1, true, 2},     {"on", -1, false, -1},
      {"", -1, false, -1},   {"ONWARD", -1, false, -1}, {"OFFSET", 3, true, 1},
  };
  for (const OnOffCase& c : onOffs) {
    SCOPED_TRACE(c.text);
    int32_t code = -1;
    EXPECT_EQ(onOff->Parse(c.text, c.len, &code), c.ok);
    EXPECT_EQ(code, c.code);
  }

  struct ListCase {
    const char* text;
    int32_t len;
    bool ok;
    int32_t value;
  };
  // Only decimal digits count: "" gives 0 with success, while "1a" and "-1" fail and leave the
  // value at -1; a length of 2 reads "12" from "123" or "12x".
  const ListCase lists[] = {
      {"12", -1, true, 12},  {"", -1, true, 0},          {"1a", -1, false, -1},
      {"-1", -1, false, -1}, {"123", 2, true, 12},       {"12x", 2, true, 12},
      // Out of the 16-bit range the index stays at the top instead of
      // wrapping to 4464.
      {"70000", -1, true, 65535}, {"99999999999", -1, true, 65535},
  };
  for (const ListCase& c : lists) {
    SCOPED_TRACE(c.text);
    int32_t value = -1;
    EXPECT_EQ(list->Parse(c.text, c.len, &value), c.ok);
    EXPECT_EQ(value, c.value);
  }

  float f = 1.0f;
  EXPECT_TRUE(analog->Parse("-3.5dB", -1, &f));
  EXPECT_FLOAT_EQ(f, -3.5f);
  // The analog parser reports success for any text: "-3.5dB" gives -3.5, ignoring what follows,
  // and "abc" gives 0.
  EXPECT_TRUE(analog->Parse("abc", -1, &f)) << "whatever atof makes of it";
  EXPECT_FLOAT_EQ(f, 0.0f);

  // Static objects outside the counting.
  EXPECT_EQ(analog->AddRef(), 0u);
  // Release also returns 0 and never frees the object.
  EXPECT_EQ(list->Release(), 0u);
  void* face = nullptr;
  // Even IID_IUnknown is refused.
  EXPECT_EQ(onOff->QueryInterface(IID_IUnknown, &face), E_FAIL);
  Ref<ICustomParamParser> typed;
  // A parser offers only the typed face of its own kind.
  EXPECT_TRUE(onOff->GetTypedParser(kCppKindOnOff, &typed));
  EXPECT_FALSE(onOff->GetTypedParser(kCppKindList, &typed));
}

}  // namespace
