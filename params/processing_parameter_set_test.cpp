// The processing parameter set base: slots, listeners, queuing, the end of
// the cycle with its parameters, and the shared name lists.

#include "params/processing_parameter_set.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/message_formatter.h"
#include "control/message_list.h"
#include "params/pps_test_doubles.h"
#include "params/uap_test_doubles.h"

namespace {

using namespace pps_test;
using namespace uap_test;

struct SlotsSetup {
  std::vector<int32_t> slots;
  // Init fails after placing this many parameters; -1 never.
  int32_t failAfter = -1;
};

// A set whose Init places one on/off parameter (initial off) in each listed
// slot, in list order.
class SlotsSet : public ProcessingParameterSet {
 public:
  // destroyed may be null; when set, the destructor adds one to it, which lets tests see when the
  // set actually dies.
  explicit SlotsSet(int32_t* destroyed) : destroyed_(destroyed) {}
  ~SlotsSet() override {
    if (destroyed_) ++*destroyed_;
  }

  // Traced with slots {0, 1, 2} and failAfter 2: slots 0 and 1 are filled, and the third pass
  // returns false before creating anything. The parameter's Ref is dropped at the end of each
  // pass, so afterwards the set's SetUap reference is what keeps it reachable through OnOffAt.
  bool Init(const SlotsSetup& setup) {
    int32_t placed = 0;
    for (int32_t slot : setup.slots) {
      // The check comes before placing, so failAfter 0 fails with nothing placed.
      if (placed == setup.failAfter) return false;
      Ref<IUAP_OnOff> p;
      if (!CreateUapOnOff(false, &p)) return false;
      SetUap(slot, p.get());
      ++placed;
    }
    // Catches failAfter equal to the slot count: {{0}, 1} places one parameter and then fails
    // here.
    return placed != setup.failAfter;
  }

  // Exposes SetUap so a test can replace a parameter already in a slot.
  bool Place(int32_t slot, IUserAccessibleParameter* uap) { return SetUap(slot, uap); }

 private:
  // Not owned; it must outlive the set when non-null.
  int32_t* destroyed_;
};

// The test below expects a failed Init to leave *out unchanged and to destroy the half-built set.
bool MakeSlotsSet(SlotsSetup setup, Ref<IProcessingParameterSet>* out,
                  int32_t* destroyed = nullptr) {
  return CreateObject<RCObject2Ex<SlotsSet, SlotsSetup>>(setup, out, destroyed);
}

// The downcast is valid only for sets made by MakeSlotsSet.
SlotsSet* Body(IProcessingParameterSet* set) { return static_cast<SlotsSet*>(set); }

TEST(ProcessingParameterSet, SlotsLeftEmptyAnswerFalseAndAreSkippedByTheEnumerator) {
  PpsList pps;
  Ref<IProcessingParameterSet> set;
  ASSERT_TRUE(MakeSlotsSet({{5, 6, 2, 3, 4, 7}}, &set));

  struct Case {
    int32_t slot;
    bool present;
  };
  // Negative and far-out-of-range slots answer false just as empty slots do.
  const Case cases[] = {{0, false}, {1, false}, {2, true}, {7, true}, {8, false}, {1000, false},
                        {-1, false}};
  Ref<IUAP_OnOff> filler;
  ASSERT_TRUE(CreateUapOnOff(false, &filler));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slot);
    // uap starts non-null so the check below shows that GetUap also clears it on a miss.
    Ref<IUserAccessibleParameter> uap(filler.get());
    EXPECT_EQ(set->GetUap(c.slot, &uap), c.present);
    EXPECT_EQ(static_cast<bool>(uap), c.present) << "out is written either way";
  }

  Ref<IEnumXXX<IUserAccessibleParameter>> e;
  ASSERT_TRUE(set->EnumUaps(&e));
  std::vector<IUserAccessibleParameter*> seen;
  Ref<IUserAccessibleParameter> item;
  while (e->Next(1, &item, nullptr) == S_OK) seen.push_back(item.get());
  // The enumerator yields in slot order 2 to 7, not the setup order {5, 6, 2, ...}, so seen[slot -
  // 2] lines up with each slot.
  ASSERT_EQ(seen.size(), 6u);
  for (int32_t slot = 2; slot <= 7; ++slot) {
    Ref<IUserAccessibleParameter> expected;
    set->GetUap(slot, &expected);
    EXPECT_EQ(seen[static_cast<std::size_t>(slot - 2)], expected.get()) << "slot " << slot;
  }

  Ref<IProcessingParameterSet> empty;
  ASSERT_TRUE(MakeSlotsSet({}, &empty));
  Ref<IEnumXXX<IUserAccessibleParameter>> none;
  ASSERT_TRUE(empty->EnumUaps(&none));
  // A set with no parameters ends its enumeration at once.
  EXPECT_EQ(none->Next(1, &item, nullptr), S_FALSE);
}

TEST(ProcessingParameterSet, ListenersAreWrittenInOrderAndRemovedFirstMatchFirst) {
  Ref<IProcessingParameterSet> set;
  ASSERT_TRUE(MakeSlotsSet({{0}}, &set));
  SlotsSet* body = Body(set.get());
  // With no listeners, WriteToListeners answers true.
  EXPECT_TRUE(body->WriteToListeners("x", 1, 0)) << "nobody to write to";

  std::vector<std::string> log;
  Ref<WriterRecorder> a = MakeWriter(&log, "a");
  Ref<WriterRecorder> b = MakeWriter(&log, "b");
  EXPECT_TRUE(set->AdviseChange(a.get(), true));
  EXPECT_TRUE(set->AdviseChange(b.get(), true));
  // A writer added twice stays in the list twice and is written to twice, as the log a, b, a
  // shows.
  EXPECT_TRUE(set->AdviseChange(a.get(), true)) << "twice is allowed";
  // A null listener is accepted and never appears in the log.
  EXPECT_TRUE(set->AdviseChange(nullptr, true));

  // The recorders answer false by default; the bytes and flag reach each writer unchanged.
  EXPECT_FALSE(body->WriteToListeners("ab", 2, 7)) << "every writer answered false";
  EXPECT_EQ(log, (std::vector<std::string>{"a.Write", "b.Write", "a.Write"}));
  ASSERT_EQ(b->writes.size(), 1u);
  EXPECT_EQ(b->writes[0].bytes, "ab");
  EXPECT_EQ(b->writes[0].flag, 7);

  b->writeResult = true;
  log.clear();
  EXPECT_TRUE(body->WriteToListeners("c", 1, 0)) << "one true answer is enough";
  EXPECT_EQ(log.size(), 3u) << "and the others are still called";

  // Removing drops the first of the two a's; b stays between them no more.
  EXPECT_TRUE(set->AdviseChange(a.get(), false));
  log.clear();
  body->WriteToListeners("d", 1, 0);
  // Only the first a is gone, so the order is now b, a.
  EXPECT_EQ(log, (std::vector<std::string>{"b.Write", "a.Write"}));

  Ref<WriterRecorder> stranger = MakeWriter(&log, "s");
  // Removing a writer that was never added still answers true.
  EXPECT_TRUE(set->AdviseChange(stranger.get(), false));
  log.clear();
  body->WriteToListeners("e", 1, 0);
  EXPECT_EQ(log, (std::vector<std::string>{"b.Write", "a.Write"})) << "nothing removed";

  // The remaining listeners are removed so none is left registered when the Refs go out of scope.
  set->AdviseChange(a.get(), false);
  set->AdviseChange(b.get(), false);
}

TEST(ProcessingParameterSet, MergeKeyQuestionsGoToTheWritersUntilOneAnswers) {
  Ref<IProcessingParameterSet> set;
  ASSERT_TRUE(MakeSlotsSet({{0}}, &set));
  std::vector<std::string> log;
  Ref<WriterRecorder> a = MakeWriter(&log, "a");
  Ref<WriterRecorder> b = MakeWriter(&log, "b");
  Ref<WriterRecorder> c = MakeWriter(&log, "c");
  for (WriterRecorder* w : {a.get(), b.get(), c.get()}) set->AdviseChange(w, true);

  // The parameter asks its change listeners, among them the set.
  Ref<IUAP_OnOff> p = OnOffAt(set.get(), 0);
  Ref<IUnknown> key;
  // No writer has a merge key, so all three are asked and the answer is false.
  EXPECT_FALSE(p->QueryChangeListeners(true, &key));
  EXPECT_EQ(log, (std::vector<std::string>{"a.OnOff", "b.OnOff", "c.OnOff"}));

  // b now answers with c, so the query stops at b and c is not asked.
  b->mergeKey = c.get();
  log.clear();
  EXPECT_TRUE(p->QueryChangeListeners(false, &key));
  EXPECT_EQ(key.get(), static_cast<IUnknown*>(c.get()));
  EXPECT_EQ(log, (std::vector<std::string>{"a.OnOff", "b.OnOff"}));

  // The set is itself a change listener, which is how the parameter's question reaches the
  // writers.
  IChangeNotification* face = Body(set.get());
  log.clear();
  key = nullptr;
  // The analog and list forms also stop at the first writer that answers.
  EXPECT_TRUE(face->QueryMergeKeyAnalog(3, 1.5f, &key));
  EXPECT_TRUE(face->QueryMergeKeyList(3, 4, &key));
  EXPECT_EQ(log, (std::vector<std::string>{"a.Analog", "b.Analog", "a.List", "b.List"}));
  // QueryObject answers false here even though b still holds a merge key.
  EXPECT_FALSE(face->QueryObject(0, &key));

  // b's key is cleared before the writers are removed.
  b->mergeKey = nullptr;
  for (WriterRecorder* w : {a.get(), b.get(), c.get()}) set->AdviseChange(w, false);
}

TEST(ProcessingParameterSet, ChangesQueueTheSetOnceAndGatherTheirFlags) {
  PpsList pps;
  Ref<IProcessingParameterSet> set;
  ASSERT_TRUE(MakeSlotsSet({{0, 1}}, &set));
  SlotsSet* body = Body(set.get());
  // Parameters created in Init do not queue the set.
  EXPECT_FALSE(pps.list->HasEntries()) << "creating the parameters queues nothing";

  OnOffAt(set.get(), 0)->SetValue(true, 0, true);
  OnOffAt(set.get(), 1)->SetValue(true, 0, false);
  OnOffAt(set.get(), 0)->SetValue(true, 0, false);
  EXPECT_TRUE(pps.list->HasEntries());
  // The three changes differ in their last argument, and the set's pending flags gather both bits
  // across them.
  EXPECT_EQ(body->GetPendingChangeFlags() & (kUapChangeCommitted | kUapChangePending),
            kUapChangeCommitted | kUapChangePending);

  std::vector<std::string> log;
  Ref<WriterRecorder> w = MakeWriter(&log, "w");
  set->AdviseChange(w.get(), true);
  // Pass reports one visit; the writer added before it gets no Write, so the set's own visit
  // writes nothing.
  EXPECT_EQ(pps.Pass(), 1) << "queued once for three changes";
  EXPECT_TRUE(log.empty()) << "the set's own visit writes nothing";
  EXPECT_FALSE(pps.list->HasEntries());

  set->QueueUpdate();
  set->QueueUpdate();
  // Two QueueUpdate calls still give a single entry.
  EXPECT_EQ(pps.Pass(), 1);
  set->AdviseChange(w.get(), false);
}

TEST(ProcessingParameterSet, MessagesAndRenotificationSkipEmptySlots) {
  UapLists lists;
  PpsList pps;
  Ref<IProcessingParameterSet> set;
  ASSERT_TRUE(MakeSlotsSet({{1, 3}}, &set));
  Ref<ChangeRecorder> r1 = MakeChangeRecorder();
  Ref<ChangeRecorder> r3 = MakeChangeRecorder();
  // The cookies 11 and 33 tell the two listeners' reports apart.
  OnOffAt(set.get(), 1)->AdviseChange(r1.get(), 11, true);
  OnOffAt(set.get(), 3)->AdviseChange(r3.get(), 33, true);

  // Only slots 1 and 3 hold parameters; each reports a committed change and the set is queued
  // once.
  set->NotifyAllChanged();
  EXPECT_EQ(r1->changes, (std::vector<Change>{{11, kUapChangeCommitted}}));
  EXPECT_EQ(r3->changes, (std::vector<Change>{{33, kUapChangeCommitted}}));
  EXPECT_EQ(pps.Pass(), 1);

  Ref<FeedbackRecorder> fb = MakeFeedbackRecorder();
  OnOffAt(set.get(), 3)->AdviseFeedback(fb.get(), true);
  // Drains the feedback list before the message is set, so the one message counted below comes
  // from SetFeedbackMessageAll.
  lists.FeedbackPass();
  Ref<IMessageFormatter> text;
  ASSERT_TRUE(CreateMessageFormatterText("Bypass", &text));
  // The kind and formatter reach the listener on slot 3; empty slots 0 and 2 are passed over.
  set->SetFeedbackMessageAll(1, text.get());
  lists.FeedbackPass();
  ASSERT_EQ(fb->messages.size(), 1u);
  EXPECT_EQ(fb->messages[0].kind, 1);
  EXPECT_EQ(fb->messages[0].text, "Bypass");

  OnOffAt(set.get(), 1)->AdviseChange(r1.get(), 11, false);
  OnOffAt(set.get(), 3)->AdviseChange(r3.get(), 33, false);
  OnOffAt(set.get(), 3)->AdviseFeedback(fb.get(), false);
}

// The cycle between a set and its parameters ends with the last outside
// reference; a leak or a dangling listener shows under the sanitizers.
TEST(ProcessingParameterSet, TheLastOutsideReferenceEndsTheCycleWithItsParameters) {
  PpsList pps;
  struct Case {
    const char* what;
    bool queued;
  };
  const Case cases[] = {{"not queued", false}, {"queued", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int32_t destroyed = 0;
    Ref<IProcessingParameterSet> set;
    ASSERT_TRUE(MakeSlotsSet({{0, 2}}, &set, &destroyed));
    Ref<IUAP_OnOff> kept = OnOffAt(set.get(), 2);
    // In the queued case the update list holds a link to the set.
    if (c.queued) kept->SetValue(true, 0, false);
    // Drops the only outside reference to the set.
    set = nullptr;

    // The update list's link may keep the object, but not as a listener.
    EXPECT_EQ(destroyed, c.queued ? 0 : 1);
    // The pass visits the queued set once and drops its link, which ends it.
    EXPECT_EQ(pps.Pass(), c.queued ? 1 : 0);
    EXPECT_EQ(destroyed, 1);

    // After the set is gone, a change on the kept parameter queues nothing.
    kept->SetValue(false, 0, false);
    EXPECT_FALSE(pps.list->HasEntries()) << "the parameter no longer reaches the set";
  }
}

TEST(ProcessingParameterSet, AFailedInitHandsNothingOutAndLeavesNoListenerBehind) {
  PpsList pps;
  int32_t destroyed = 0;
  Ref<IProcessingParameterSet> before;
  ASSERT_TRUE(MakeSlotsSet({}, &before));
  // out starts at another set, so the check below shows a failure leaves it as it was.
  Ref<IProcessingParameterSet> out = before;
  // failAfter 2 with three slots: two parameters are placed, then Init fails.
  EXPECT_FALSE(MakeSlotsSet({{0, 1, 2}, 2}, &out, &destroyed));
  EXPECT_EQ(out.get(), before.get());
  EXPECT_EQ(destroyed, 1);
}

TEST(ProcessingParameterSet, AReplacedParameterNoLongerReportsAsItsSlot) {
  PpsList pps;
  Ref<IProcessingParameterSet> set;
  ASSERT_TRUE(MakeSlotsSet({{0}}, &set));
  Ref<IUAP_OnOff> old = OnOffAt(set.get(), 0);
  Ref<IUAP_OnOff> fresh;
  ASSERT_TRUE(CreateUapOnOff(false, &fresh));
  // Replaces the parameter made by Init in slot 0.
  EXPECT_TRUE(Body(set.get())->Place(0, fresh.get()));
  // Placing the same parameter again answers true and adds no second listener.
  EXPECT_TRUE(Body(set.get())->Place(0, fresh.get())) << "placing it again changes nothing";
  EXPECT_EQ(OnOffAt(set.get(), 0).get(), fresh.get());

  // The old parameter no longer reaches the set.
  old->SetValue(true, 0, false);
  EXPECT_FALSE(pps.list->HasEntries());
  fresh->SetValue(true, 0, false);
  EXPECT_EQ(pps.Pass(), 1);
  fresh->SetValue(false, 0, false);
  // One pass per change shows the set listens to the fresh parameter once, not twice.
  EXPECT_EQ(pps.Pass(), 1) << "listened to once, not twice";
}

TEST(ProcessingParameterSetNames, SharedListsUntilReleased) {
  struct Case {
    IMessageList* (*get)();
    std::vector<std::string> texts;
  };
  const Case cases[] = {
      {GetCrossoverTypeNames,
       {"But6", "But12", "But18", "But24", "But36", "But48", "Bes12", "Bes18", "Bes24", "Bes36",
        "Bes48", "Lin12", "Lin24", "Lin36", "Lin48"}},
      {GetFilterTypeNames,
       {"Band\nPEQ", "HighShelf", "LowShelf", "LowPass", "HighPass", "Notch", "SA"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.texts[0]);
    IMessageList* list = c.get();
    ASSERT_NE(list, nullptr);
    // A second call returns the same shared list.
    EXPECT_EQ(c.get(), list);
    ASSERT_EQ(list->Count(), static_cast<int32_t>(c.texts.size()));
    for (std::size_t i = 0; i < c.texts.size(); ++i) {
      const char* text = nullptr;
      ASSERT_TRUE(list->Get(static_cast<int32_t>(i), &text));
      EXPECT_EQ(text, c.texts[i]);
    }
    // A caller holding the old list keeps it; the next use builds anew.
    Ref<IMessageList> held(list);
    // held keeps the old list alive, so the pointer comparison below cannot be fooled by address
    // reuse.
    ReleaseProcessingPSNameLists();
    IMessageList* again = c.get();
    EXPECT_NE(again, held.get());
    // The rebuilt list has the same length as the old one.
    EXPECT_EQ(again->Count(), list->Count());
  }
}

}  // namespace
