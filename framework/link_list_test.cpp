/*
 * Exercises the intrusive update lists through small test objects: Item embeds one entry in the
 * PPS list, and TwoListItem embeds one entry in each of two lists that share a payload. SetUp
 * creates a fresh enabled PPS list, which becomes the current list of its type, so every Item made
 * afterwards binds to it. Visitor drives Dispatch, records the visiting order and answers per name
 * with kHandled (1), kKeep (2) or both (3). The cases cover ordering, duplicate enlisting,
 * disabling, enlisting during a pass, the end of the build phase, and lifetimes checked through
 * reference counts.
 */
#include "framework/update_lists.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "framework/step_test_support.h"

namespace {

using Entry = LinkEntry<IUpdateListEntry, PPSUpdateList>;

// A changing object with one entry in the PPS list, the shape a processing
// parameter set has.
class Item : public RCObjectRootEx<RCObjectSingleThreadModel>,
             public InterfaceImpl<Entry, IUpdateListEntry> {
 public:
  explicit Item(std::string name) : name_(std::move(name)) {}

  bool GetEntry(Ref<IUpdateListEntry>* out) override {
    *out = static_cast<IUpdateListEntry*>(this);
    return true;
  }
  bool Execute(bool* result) override {
    *result = true;
    return true;
  }

  void Enlist() { Entry::Enlist(); }
  // Linked means the entry's successor is not the unlinked marker. The last entry of a chain holds
  // null there and still counts as linked.
  bool Linked() const { return !Entry::IsFree(); }
  const std::string& name() const { return name_; }

 private:
  std::string name_;
};

// The constructor runs inside CreateObject, so the item binds to whichever PPS list is current at
// this call.
Ref<Item> MakeItem(const std::string& name) {
  Ref<Item> item;
  RequireStep(CreateObject<RCObject2Ex<Item>>(NullStruct{}, &item, name) && item);
  return item;
}

// Records the visiting order and answers per name with the bits it is given.
class Visitor : public IMethod<IUpdateListEntry> {
 public:
  std::map<std::string, int32_t> bits;
  std::vector<std::string> visited;
  std::function<void(const std::string&)> onVisit;

  // Runs onVisit before the bits lookup, so a hook can enlist entries while the pass is still
  // running. A name without bits answers 0, which drops the entry and does not count as handled.
  int32_t Call(IUpdateListEntry* payload) override {
    const std::string& name = static_cast<Item*>(payload)->name();
    visited.push_back(name);
    if (onVisit) onVisit(name);
    auto it = bits.find(name);
    return it == bits.end() ? 0 : it->second;
  }
};

class UpdateListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(CreateUpdateList<PPSUpdateList>(true, &ctrl_, &list_));
  }
  // Clear runs first so the chain releases its references to the items. Releasing ctrl_ ends the
  // build phase, and the final check confirms it, since the PPS list is no longer current.
  void TearDown() override {
    if (list_) list_->Clear();
    ctrl_.Reset();
    list_.Reset();
    EXPECT_EQ(PPSUpdateList::Current(), nullptr);
  }

  std::vector<std::string> Pass(Visitor& v) {
    v.visited.clear();
    list_->Dispatch(&v);
    return v.visited;
  }

  Ref<ILinkListBuildCtrl> ctrl_;
  Ref<ILinkList<IUpdateListEntry>> list_;
};

using Names = std::vector<std::string>;

TEST_F(UpdateListTest, VisitsNewestFirstAndKeptEntriesComeBackOldestFirst) {
  Ref<Item> a = MakeItem("A"), b = MakeItem("B"), c = MakeItem("C");
  a->Enlist();
  b->Enlist();
  c->Enlist();

  // Dispatch takes the chain C,B,A and relinks each kept entry at the front as it goes: C first,
  // then B in front of it, then A in front of that. The next pass therefore runs A,B,C, and the
  // one after runs C,B,A again.
  Visitor keepAll;
  keepAll.bits = {{"A", 2}, {"B", 2}, {"C", 2}};
  EXPECT_EQ(Pass(keepAll), (Names{"C", "B", "A"}));
  EXPECT_EQ(Pass(keepAll), (Names{"A", "B", "C"}));

  Visitor dropAll;
  EXPECT_EQ(Pass(dropAll), (Names{"C", "B", "A"}));
  EXPECT_FALSE(list_->HasEntries());
  EXPECT_EQ(Pass(dropAll), Names{});
}

TEST_F(UpdateListTest, EnlistingTwiceKeepsOneCopy) {
  Ref<Item> a = MakeItem("A"), b = MakeItem("B");
  a->Enlist();
  b->Enlist();
  a->Enlist();  // already linked: stays where it is
  b->Enlist();

  Visitor v;
  EXPECT_EQ(Pass(v), (Names{"B", "A"}));
}

TEST_F(UpdateListTest, DispatchAnswersWhetherAnyVisitWasHandled) {
  struct Case {
    const char* what;
    std::map<std::string, int32_t> bits;
    bool handled;
    Names left;  // visiting order of the next pass
  };
  // In the third case C and then A are kept, each relinked at the front, so the next pass visits A
  // before C. In the fourth case, bits 3 both handles A and keeps it.
  const Case cases[] = {
      {"nothing handled", {}, false, {}},
      {"one handled", {{"B", 1}}, true, {}},
      {"kept but not handled", {{"A", 2}, {"C", 2}}, false, {"A", "C"}},
      {"handled and kept", {{"A", 3}}, true, {"A"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Ref<Item> a = MakeItem("A"), b = MakeItem("B"), cc = MakeItem("C");
    a->Enlist();
    b->Enlist();
    cc->Enlist();
    Visitor v;
    v.bits = c.bits;
    EXPECT_EQ(list_->Dispatch(&v), c.handled);
    EXPECT_EQ(list_->HasEntries(), !c.left.empty());
    Visitor next;
    EXPECT_EQ(Pass(next), c.left);
  }
}

TEST_F(UpdateListTest, EmptyListDispatchesNothing) {
  Visitor v;
  v.onVisit = [](const std::string&) { ADD_FAILURE() << "visitor called on an empty list"; };
  EXPECT_FALSE(list_->HasEntries());
  EXPECT_FALSE(list_->Dispatch(&v));
}

TEST_F(UpdateListTest, ClearFreesEveryEntryAndDropsTheListsReferences) {
  Ref<Item> a = MakeItem("A"), b = MakeItem("B");
  a->Enlist();
  b->Enlist();
  EXPECT_TRUE(list_->HasEntries());
  EXPECT_TRUE(a->Linked());
  EXPECT_EQ(a->RefCount(), 2) << "the chain holds a reference to a linked entry";

  // Clear unlinks from the head one entry at a time. Each unlink resets the entry to the marker
  // and drops the chain's reference, leaving only the test's own.
  EXPECT_TRUE(list_->Clear());
  EXPECT_FALSE(list_->HasEntries());
  EXPECT_FALSE(a->Linked());
  EXPECT_FALSE(b->Linked());
  EXPECT_EQ(a->RefCount(), 1);
  EXPECT_EQ(b->RefCount(), 1);

  // Free again: they can be enlisted anew.
  b->Enlist();
  Visitor v;
  EXPECT_EQ(Pass(v), Names{"B"});
}

TEST_F(UpdateListTest, DisabledListLinksNothingAndDropsKeptEntries) {
  Ref<Item> a = MakeItem("A"), b = MakeItem("B");
  a->Enlist();

  EXPECT_TRUE(list_->SetEnabled(true)) << "enabling an enabled list answers the old value";
  // SetEnabled answers the old flag, here true. While the list is disabled the head refuses new
  // links, so b stays free.
  EXPECT_TRUE(list_->SetEnabled(false));
  b->Enlist();
  EXPECT_FALSE(b->Linked());

  // A linked entry stays linked; kept during a disabled pass it drops out.
  Visitor keep;
  keep.bits = {{"A", 2}};
  EXPECT_EQ(Pass(keep), Names{"A"});
  EXPECT_FALSE(list_->HasEntries());
  EXPECT_FALSE(a->Linked());

  EXPECT_FALSE(list_->SetEnabled(true));
  a->Enlist();
  EXPECT_EQ(Pass(keep), Names{"A"});
  EXPECT_TRUE(a->Linked());
}

TEST_F(UpdateListTest, EntriesEnlistedDuringAPassWaitForTheNext) {
  Ref<Item> a = MakeItem("A"), b = MakeItem("B"), late = MakeItem("late");
  a->Enlist();
  b->Enlist();

  Visitor v;
  v.onVisit = [&](const std::string& name) {
    if (name == "B") {
      late->Enlist();
      a->Enlist();  // still in the chain being visited: refused
    }
  };
  // Dispatch emptied the head before visiting, so late starts a new chain. While B is visited, a
  // is still linked because its null successor is not the marker, so its Enlist is refused.
  EXPECT_EQ(Pass(v), (Names{"B", "A"}));
  v.onVisit = nullptr;
  EXPECT_EQ(Pass(v), Names{"late"});
}

TEST_F(UpdateListTest, EntriesMadeAfterTheBuildPhaseNeverEnlist) {
  Ref<Item> early = MakeItem("early");
  // Releasing the build control runs FinalRelease, which clears the current PPS list, so late is
  // built with no head.
  ctrl_.Reset();
  EXPECT_EQ(PPSUpdateList::Current(), nullptr);

  Ref<Item> late = MakeItem("late");
  late->Enlist();
  early->Enlist();
  EXPECT_FALSE(late->Linked());
  Visitor v;
  EXPECT_EQ(Pass(v), Names{"early"});
}

TEST_F(UpdateListTest, EachListTypeHasItsOwnCurrentList) {
  EXPECT_EQ(PPSUpdateList::Current(), list_.get());
  EXPECT_EQ(QMUpdateList::Current(), nullptr);

  // A newer list of the type takes over; ending the older build phase does
  // not end the newer one.
  Ref<ILinkListBuildCtrl> ctrl2;
  Ref<ILinkList<IUpdateListEntry>> list2;
  ASSERT_TRUE(CreateUpdateList<PPSUpdateList>(true, &ctrl2, &list2));
  EXPECT_EQ(PPSUpdateList::Current(), list2.get());
  ctrl_.Reset();
  EXPECT_EQ(PPSUpdateList::Current(), list2.get());

  Ref<Item> a = MakeItem("A");
  a->Enlist();
  // a bound to list2 when it was built, so only list2 holds an entry.
  EXPECT_FALSE(list_->HasEntries());
  EXPECT_TRUE(list2->HasEntries());
  list2->Clear();
}

TEST(UpdateListLifetime, ReleasingAListWithLinkedEntriesFreesEverything) {
  Ref<Item> a;
  {
    Ref<ILinkListBuildCtrl> ctrl;
    Ref<ILinkList<IUpdateListEntry>> list;
    ASSERT_TRUE(CreateUpdateList<PPSUpdateList>(true, &ctrl, &list));
    a = MakeItem("A");
    Ref<Item> b = MakeItem("B");
    a->Enlist();
    b->Enlist();
  }  // b lives only in the chain: the list takes it down with itself
  // The last reference to the list runs its destructor. It clears the chain, which frees b and
  // unlinks a, and detaches the head from the enabled flag.
  EXPECT_EQ(PPSUpdateList::Current(), nullptr);
  EXPECT_FALSE(a->Linked());
  EXPECT_EQ(a->RefCount(), 1);
  // The entry still holds the head of a list that is gone: it links nothing.
  a->Enlist();
  EXPECT_FALSE(a->Linked());
}

// A parameter sits in the creator and the serial lists with one payload face.
class TwoListItem : public RCObjectRootEx<RCObjectSingleThreadModel>,
                    public InterfaceImpl<LinkEntry<IUpdateListEntry2, UAPParamUpdateListCreator>,
                                         LinkEntry<IUpdateListEntry2, UAPParamUpdateListSerial>,
                                         IUpdateListEntry2> {
 public:
  bool GetEntry(Ref<IUpdateListEntry2>* out) override {
    *out = static_cast<IUpdateListEntry2*>(this);
    return true;
  }
  bool Execute(IRenderingScheme*) override { return true; }
  void EnlistCreator() { LinkEntry<IUpdateListEntry2, UAPParamUpdateListCreator>::Enlist(); }
  void EnlistSerial() { LinkEntry<IUpdateListEntry2, UAPParamUpdateListSerial>::Enlist(); }
};

class CountVisits : public IMethod<IUpdateListEntry2> {
 public:
  int visits = 0;
  int32_t Call(IUpdateListEntry2* payload) override {
    ++visits;
    return payload->Execute(nullptr) ? kHandled : 0;
  }
};

TEST(UpdateListLifetime, OneObjectInTwoListsOfTheSamePayload) {
  Ref<ILinkListBuildCtrl> c1, c2;
  Ref<ILinkList<IUpdateListEntry2>> creator, serial;
  ASSERT_TRUE(CreateUpdateList<UAPParamUpdateListCreator>(true, &c1, &creator));
  ASSERT_TRUE(CreateUpdateList<UAPParamUpdateListSerial>(true, &c2, &serial));
  Ref<TwoListItem> item;
  ASSERT_TRUE(CreateObject<RCObject2Ex<TwoListItem>>(NullStruct{}, &item));
  item->EnlistCreator();
  item->EnlistSerial();
  // The count is one reference from the test plus one from each list's chain. The two LinkEntry
  // bases keep separate successors, so linking into one list leaves the other untouched.
  EXPECT_EQ(item->RefCount(), 3);

  CountVisits v;
  EXPECT_TRUE(creator->Dispatch(&v));
  EXPECT_EQ(v.visits, 1);
  EXPECT_FALSE(creator->HasEntries());
  EXPECT_TRUE(serial->HasEntries()) << "the other list's entry is independent";
  // CountVisits answers kHandled because Execute returns true, and nothing is kept, so after the
  // second pass only the test's reference remains.
  EXPECT_TRUE(serial->Dispatch(&v));
  EXPECT_EQ(v.visits, 2);
  EXPECT_EQ(item->RefCount(), 1);
}

}  // namespace
