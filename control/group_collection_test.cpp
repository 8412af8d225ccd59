// Group collections: gain groups keeping their followers' offsets, the
// synchronous and selector manners, the names' items, logs and texts, and
// the value router.

#include "control/group_collection.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "config/log_capture.h"
#include "control/grouping_interfaces.h"
#include "framework/step_test_support.h"
#include "params/default_preset.h"
#include "framework/update_lists.h"
#include "params/uap_custom.h"

namespace {

// A module's parameters as its grouping info hands them out.
using Params = std::vector<IUserAccessibleParameter*>;

// Wraps the parameters in an enumerator and builds a grouping info of the given type over it;
// RequireStep checks that each creation succeeds and yields an object.
Ref<IGroupingInfo> Info(const Params& params, int32_t type) {
  Ref<IEnumXXX<IUserAccessibleParameter>> members;
  RequireStep(CreateEnumerator<IUserAccessibleParameter>(params.begin(), params.end(), &members) && members);
  Ref<IGroupingInfo> info;
  RequireStep(CreateGroupInfo(members.get(), type, &info) && info);
  return info;
}

// Builds a grouping set of one kind and group number with one info per module, each info typed
// with that same kind. A null range skips ParseRange entirely, which the tests use for a set
// without a range block; a given range must parse. The action is attached last, after all members
// and the range.
Ref<GroupingInfoSet> Set(int32_t kind, int32_t number, const std::vector<Params>& modules, const char* range) {
  Ref<GroupingInfoSet> set;
  RequireStep(CreateEmptyGroupingInfoSet(kind, number, &set) && set);
  for (const Params& m : modules) set->AddMember(Info(m, kind).get());
  if (range) {
    EXPECT_TRUE(set->ParseRange(ConfigTextCursor(range, true)));
  }
  Ref<IActionForGroupBuilder> action;
  RequireStep(CreateActionForGroup(&action) && action);
  set->SetAction(action.get());
  return set;
}

// A linear analog level starting at value, created with -60 and 12 as its bounds and 0.5 passed
// along; the top bound 12 is where the offset test sees a follower held.
Ref<IUAP_Analog> Level(float value) {
  Ref<IUAP_Analog> uap;
  RequireStep(CreateUapAnalogLinear(value, -60.0f, 12.0f, 0.5f, 0, &uap) && uap);
  return uap;
}

// An on/off parameter that starts off, used for mutes and for on/off followers.
Ref<IUAP_OnOff> Mute() {
  Ref<IUAP_OnOff> uap;
  RequireStep(CreateUapOnOff(false, &uap) && uap);
  return uap;
}

// Turns a derived parameter pointer into the base type so braced module lists have one element
// type.
IUserAccessibleParameter* U(IUserAccessibleParameter* p) { return p; }

// A scheme with a chosen rendering kind and a free area of exactly size.
class Scheme : public TmpMsgBufImpl {
 public:
  // memory_ holds 200 bytes, so size must stay below 200; the extra byte handed to the buffer is
  // what leaves exactly size free for text.
  Scheme(int32_t kind, uint32_t size) : TmpMsgBufImpl(memory_, size + 1), kind_(kind) {}
  int32_t GetKind() override { return kind_; }
  // Copies only GetLength bytes, so an empty result means the member wrote nothing.
  std::string Text() { return std::string(GetText(), GetLength()); }

 private:
  char memory_[200] = {};
  int32_t kind_;
};

// Owns the level and mute followers, since the grouping infos receive only raw pointers to them,
// together with the collection and the masters found in it.
struct GainGroup {
  std::vector<Ref<IUAP_Analog>> levels;
  std::vector<Ref<IUAP_OnOff>> mutes;
  Ref<IGroupCollection> collection;
  Ref<IPreset> preset;
  Ref<IUserAccessibleParameter> levelMaster;
  Ref<IUserAccessibleParameter> muteMaster;

  // The cast relies on the LEVEL item being an analog parameter.
  IUAP_Analog* Master() { return static_cast<IUAP_Analog*>(levelMaster.get()); }
};

// GROUP3 over modules with the given levels; each module is level, mute.
GainGroup MakeGain(const std::vector<float>& levels, const char* range, const char* displayName = "") {
  // Modules are built in order, so levels[i] and mutes[i] belong to module i and appear in that
  // order in the set.
  GainGroup g;
  std::vector<Params> modules;
  for (float l : levels) {
    g.levels.push_back(Level(l));
    g.mutes.push_back(Mute());
    modules.push_back({U(g.levels.back().get()), U(g.mutes.back().get())});
  }
  RequireStep(GetDefaultPreset(&g.preset) && g.preset);
  std::map<std::string, PreparedGroup> groups;
  // The one preset is the default preset, and displayName is what
  // SerialTextIsQueuedOnlyForAHashName varies.
  groups["GROUP3"] = PreparedGroup{displayName, {{g.preset, Set(kGroupKindGain, 3, modules, range)}}};
  // On failure the helper returns with an empty collection, so each test can assert on it instead
  // of failing inside the helper.
  if (!CreateGroupCollection(true, nullptr, groups, &g.collection)) return g;
  RequireStep(g.collection->FindGroupItem("GROUP3", 0, "LEVEL", &g.levelMaster) && g.levelMaster);
  RequireStep(g.collection->FindGroupItem("GROUP3", 0, "MUTE", &g.muteMaster) && g.muteMaster);
  return g;
}

// Reads each follower with the same argument 2 the tests use when setting, so the vector compares
// directly with expected levels.
std::vector<float> Values(const GainGroup& g) {
  std::vector<float> out;
  for (const auto& l : g.levels) out.push_back(l->GetValue(2));
  return out;
}

TEST(GainGroup, FollowersKeepTheirOffsetsToTheMaster) {
  GainGroup g = MakeGain({-10.0f, -4.0f}, "-60, 12, 0.5", "");
  ASSERT_TRUE(g.collection);
  ASSERT_TRUE(g.collection->SetCurrentPreset(g.preset.get()));
  // Initial value 0 differs from the followers: nothing moves.
  EXPECT_EQ(Values(g), (std::vector<float>{-10.0f, -4.0f}));
  EXPECT_FLOAT_EQ(g.Master()->GetValue(2), 0.0f);

  // The offsets were taken against the master's 0: -3 + (-10) = -13 and -3 + (-4) = -7.
  g.Master()->SetValue(-3.0f, nullptr, 2, false);
  EXPECT_EQ(Values(g), (std::vector<float>{-13.0f, -7.0f}));

  // A follower moved directly gets a new offset; a pending move does not.
  g.levels[1]->SetValue(-1.0f, nullptr, 2, false);
  g.levels[0]->SetValue(-40.0f, nullptr, 2, true);
  // Follower 1 was committed to -1 while the master stood at -3, so its offset becomes +2;
  // follower 0's pending -40 leaves its offset at -10. Master -5 therefore gives -15 and -3.
  g.Master()->SetValue(-5.0f, nullptr, 2, false);
  EXPECT_EQ(Values(g), (std::vector<float>{-15.0f, -3.0f}));

  // Held at the top of its range, the follower keeps its offset.
  g.Master()->SetValue(14.0f, nullptr, 2, false);
  // Master 14 plus offset +2 would be 16, above the top bound 12, so follower 1 reads 12.
  EXPECT_FLOAT_EQ(g.levels[1]->GetValue(0), 12.0f);
  // Back at -6 the kept offset gives -6 + 2 = -4, and follower 0 gives -6 - 10 = -16.
  g.Master()->SetValue(-6.0f, nullptr, 2, false);
  EXPECT_EQ(Values(g), (std::vector<float>{-16.0f, -4.0f}));

  // The mute master is copied.
  static_cast<IUAP_OnOff*>(g.muteMaster.get())->SetValue(true, 2, false);
  // Unlike the level, the mute carries no offset: both followers take the master's true.
  EXPECT_TRUE(g.mutes[0]->GetValue(0));
  EXPECT_TRUE(g.mutes[1]->GetValue(0));
}

// The range suffix chooses which members exist: MUTE leaves only the mute member, LEVEL only the
// level member, and a set with no parsed range moves neither.
TEST(GainGroup, ModesDecideWhichMembersExist) {
  struct Case {
    const char* range;
    bool levelMoves;
    bool muteMoves;
  };
  const Case cases[] = {
      {"-60, 12, 0.5, MUTE", false, true},
      {"-60, 12, 0.5, LEVEL", true, false},
      {nullptr, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.range ? c.range : "no range");
    GainGroup g = MakeGain({-10.0f}, c.range);
    ASSERT_TRUE(g.collection);
    g.collection->SetCurrentPreset(g.preset.get());
    g.Master()->SetValue(-2.0f, nullptr, 2, false);
    static_cast<IUAP_OnOff*>(g.muteMaster.get())->SetValue(true, 2, false);
    // The level is checked only for having left -10, so any move counts whatever offset applies.
    EXPECT_EQ(g.levels[0]->GetValue(2) != -10.0f, c.levelMoves);
    EXPECT_EQ(g.mutes[0]->GetValue(0), c.muteMoves);
  }
}

TEST(GainGroup, EntrySlotsAndFailingRows) {
  Ref<IPreset> preset;
  ASSERT_TRUE(GetDefaultPreset(&preset));
  Ref<IUAP_OnOff> muteMaster = Mute();
  Ref<IUAP_Analog> levelMaster = Level(0.0f);
  Ref<IName2> name;
  const Name::SourceEntry texts[] = {{"GROUP1", true}, {"", false}};
  ASSERT_TRUE(CreateConditionalName(texts, texts + 2, &name));
  Ref<IUAP_Analog> level = Level(0.0f);
  Ref<IUAP_OnOff> mute = Mute();

  // The activator is never asked while building: a stand-in is enough.
  struct Activator : RCObjectRootEx<RCObjectSingleThreadModel>, IGroupNameActivator {
    bool Activate(IPreset*) override { return true; }
    bool IsCurrent(IPreset*) override { return true; }
  };
  // The activator lives on the stack and is not freed by its count, so it must outlive every entry
  // built with it.
  RCObject2WithoutDeleting<Activator> activator;

  Ref<IGroupEntry> entry;
  // Kind 4 is the value GroupInfoForGains reports. In MUTE mode slot 0, the level, has no member
  // and ApplyToMember fails, while slot 1, the mute, applies.
  ASSERT_TRUE(CreateGroupEntryForGain(name.get(), &activator, preset.get(),
                                      Set(4, 1, {{U(level.get()), U(mute.get())}}, "-60, 12, 0.5, MUTE").get(),
                                      levelMaster.get(), muteMaster.get(), &entry));
  EXPECT_FALSE(entry->ApplyToMember(0, 1));
  EXPECT_TRUE(entry->ApplyToMember(1, 1));
  // Released before the out reference is reused, so the failed creation below can be checked to
  // leave it empty.
  entry.Reset();

  // Even without a range block both rows are taken: a module without an
  // on/off parameter fails the entry.
  Ref<IUAP_Analog> level2 = Level(0.0f);
  EXPECT_FALSE(CreateGroupEntryForGain(name.get(), &activator, preset.get(),
                                       Set(4, 1, {{U(level.get()), U(mute.get())}, {U(level2.get())}}, nullptr).get(),
                                       levelMaster.get(), muteMaster.get(), &entry));
  EXPECT_FALSE(entry);

  // Pairs: level first, mute second, both members.
  IUserAccessibleParameter* pairs[] = {U(level.get()), U(mute.get())};
  ASSERT_TRUE(CreateGroupEntryForGainPairs(name.get(), &activator, preset.get(), pairs, pairs + 2,
                                           levelMaster.get(), muteMaster.get(), &entry));
  // The mute master is switched on before slot 1 is applied, so the follower's true comes from
  // this apply.
  muteMaster->SetValue(true, 2, false);
  EXPECT_TRUE(entry->ApplyToMember(1, 1));
  EXPECT_TRUE(mute->GetValue(0));
}

// Items resolve by name, by a prefix such as LEV, by Gain, or by a one-based number: 1 is the
// level master, 2 the mute master, and 3 or X match nothing.
TEST(GainGroup, ItemsOfTheGainName) {
  GainGroup g = MakeGain({0.0f}, "-60, 12");
  ASSERT_TRUE(g.collection);
  struct Case {
    const char* item;
    int32_t index;  // -1: not found
  };
  const Case cases[] = {{"LEVEL", 0}, {"Gain", 0}, {"1", 0}, {"LEV", 0}, {"MUTE", 1}, {"2", 1}, {"3", -1}, {"X", -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    Ref<IUserAccessibleParameter> item;
    bool found = g.collection->FindGroupItem("GROUP3", 0, c.item, &item);
    EXPECT_EQ(found, c.index >= 0);
    if (found) {
      EXPECT_EQ(item.get(), c.index == 0 ? g.levelMaster.get() : g.muteMaster.get());
    }
  }
  Ref<IUserAccessibleParameter> item;
  // GROUP03 is not found though it names the same number; GetGroupItem counts from zero, so index
  // 2 is past the two masters.
  EXPECT_FALSE(g.collection->FindGroupItem("GROUP03", 0, "1", &item));
  EXPECT_FALSE(g.collection->GetGroupItem("GROUP3", 0, 2, &item));
}

// Without SetCurrentPreset no entry is current, so the master change reaches no follower and only
// the message is logged.
TEST(GainGroup, MasterChangeBeforeAnyPresetIsOnlyLogged) {
  GainGroup g = MakeGain({-10.0f}, "-60, 12");
  ASSERT_TRUE(g.collection);
  LogCapture log;
  g.Master()->SetValue(-3.0f, nullptr, 2, false);
  log.Stop();
  EXPECT_EQ(log.Text(), "Nothing to do when Group-master changes.\n");
  EXPECT_FLOAT_EQ(g.levels[0]->GetValue(2), -10.0f);
}

// An owner that always reports active, so members built directly react without a collection or
// current preset.
struct AlwaysActive : RCObjectRootEx<RCObjectSingleThreadModel>, IGroupCheckActive1 {
  bool IsActive() override { return true; }
};

// The group word entry is always flagged, the display entry only when the display name begins with
// '#'.
Ref<IName2> GroupName(const char* word, const char* display) {
  const Name::SourceEntry texts[] = {{word, true}, {display, display[0] == '#'}};
  Ref<IName2> name;
  RequireStep(CreateConditionalName(texts, texts + 2, &name) && name);
  return name;
}

// Kind 0 writes GROUP{word>slot=value}; and kind 1 writes the quoted display name in place of the
// word; the level is slot 1 and the mute slot 2. The kind 0 level text has 27 characters, 6 + 21,
// so an area of 27 takes it and 26 takes nothing. For kind 1 an area of the four-letter name plus
// 16 is refused for the level, and name plus 6 for the mute.
TEST(GainGroup, TextsOfTheMembers) {
  struct Case {
    const char* display;
    bool level;  // else the mute member
    int32_t kind;
    uint32_t area;
    const char* text;
  };
  const Case cases[] = {
      {"Hall", true, 0, 100, "GROUP{GROUP3>1=-12.500000};"},
      {"Hall", true, 0, 6 + 21, "GROUP{GROUP3>1=-12.500000};"},
      {"Hall", true, 0, 6 + 20, ""},  // one byte short of name plus reserve
      {"Hall", true, 1, 100, "\"Hall\">1=-12.500000;"},
      {"Hall", true, 1, 4 + 16, ""},
      {"Hall", false, 0, 100, "GROUP{GROUP3>2=O};"},
      {"Hall", false, 1, 100, "\"Hall\">2=O;"},
      {"Hall", false, 1, 4 + 6, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.level ? "level " : "mute ") + std::to_string(c.kind) + " " + std::to_string(c.area));
    Ref<IName2> name = GroupName("GROUP3", c.display);
    RCObject2WithoutDeleting<AlwaysActive> owner;
    Ref<IUAP_Analog> level = Level(-12.5f);
    Ref<IUAP_OnOff> mute = Mute();
    mute->SetValue(true, 2, false);
    Ref<IGroupMember> member;
    ASSERT_TRUE(c.level ? CreateGroupMemberForGainLevel(name.get(), nullptr, nullptr, &owner, level.get(), &member)
                        : CreateGroupMemberForGainMute(name.get(), nullptr, nullptr, &owner, mute.get(), &member));
    RCObject2WithoutDeleting<Scheme> none(c.kind, 100);
    member->WriteFeedback(&none);
    EXPECT_EQ(none.Text(), "") << "nothing is due before a change";
    // Only after a master value has been applied is a text due.
    member->ApplyMasterValue(false, kUapChangeNotFromSource1);
    RCObject2WithoutDeleting<Scheme> scheme(c.kind, c.area);
    EXPECT_TRUE(member->WriteFeedback(&scheme));
    EXPECT_EQ(scheme.Text(), c.text);
    RCObject2WithoutDeleting<Scheme> again(c.kind, 100);
    member->WriteFeedback(&again);
    EXPECT_EQ(again.Text(), "") << "the flag is cleared even when nothing fit";
  }
}

TEST(GainGroup, LongTextsAreWrittenWholeOrNotAtAll) {
  struct Case {
    const char* display;
    int32_t kind;
    float level;
    uint32_t area;
    const char* text;
  };
  std::string longName(120, 'N');
  std::string name99(99, 'N');
  // -999.000000 is one character longer than -12.500000, so the kind 0 text has 28 characters
  // against the 27-byte area. The 99-character name stays below kGroupNameBufferSize, unlike 120,
  // so that case fails only at formatting.
  const Case cases[] = {
      {longName.c_str(), 1, -12.5f, 190, ""},  // does not fit the name buffer
      {"Hall", 0, -999.0f, 6 + 21, ""},        // passes the reserve test, the text is longer
      {"Hall", 0, -999.0f, 100, "GROUP{GROUP3>1=-999.000000};"},
      {name99.c_str(), 1, -1.0f, 190, ""},     // longer than the formatting buffer
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.area));
    Ref<IName2> name = GroupName("GROUP3", c.display);
    RCObject2WithoutDeleting<AlwaysActive> owner;
    Ref<IUAP_Analog> level = Level(0.0f);
    level->SetValue(c.level, nullptr, 2, false);
    Ref<IGroupMember> member;
    ASSERT_TRUE(CreateGroupMemberForGainLevel(name.get(), nullptr, nullptr, &owner, level.get(), &member));
    member->ApplyMasterValue(false, kUapChangeNotFromSource1);
    RCObject2WithoutDeleting<Scheme> scheme(c.kind, c.area);
    member->WriteFeedback(&scheme);
    EXPECT_EQ(scheme.Text(), c.text);
  }
}

// Counts the entries a list pass visits.
struct CountVisits : IMethod<IUpdateListEntry2> {
  // Counts every entry a pass visits and reports each as handled, so the pass walks the whole
  // list.
  int32_t Call(IUpdateListEntry2*) override {
    ++visits;
    return kHandled;
  }
  int visits = 0;
};

TEST(GainGroup, SerialTextIsQueuedOnlyForAHashName) {
  // With Hall the change queues no serial entry and with #Hall exactly one; the creator list gets
  // at least one either way.
  for (const char* display : {"Hall", "#Hall"}) {
    SCOPED_TRACE(display);
    Ref<ILinkListBuildCtrl> c1, c2;
    Ref<ILinkList<IUpdateListEntry2>> creator, serial;
    ASSERT_TRUE(CreateUpdateList<UAPParamUpdateListCreator>(true, &c1, &creator));
    ASSERT_TRUE(CreateUpdateList<UAPParamUpdateListSerial>(true, &c2, &serial));
    GainGroup g = MakeGain({-10.0f}, "-60, 12", display);
    ASSERT_TRUE(g.collection);
    g.collection->SetCurrentPreset(g.preset.get());
    CountVisits before;
    serial->Dispatch(&before);
    creator->Dispatch(&before);
    g.Master()->SetValue(-3.0f, nullptr, 2, false);
    CountVisits creatorPass, serialPass;
    creator->Dispatch(&creatorPass);
    serial->Dispatch(&serialPass);
    EXPECT_GE(creatorPass.visits, 1);
    EXPECT_EQ(serialPass.visits, display[0] == '#' ? 1 : 0);
    creator->Clear();
    serial->Clear();
  }
}

// Synchronous groups: masters cloned from the first module.
struct SyncGroup {
  Ref<IGroupCollection> collection;
  Ref<IPreset> preset;
};

// Group GROUP5, number 5, with no range; the preset is made current only when creation succeeds,
// so a failed group leaves collection empty for the tests to check.
SyncGroup MakeSync(int32_t kind, const std::vector<Params>& modules, IGroupValueRouter* router = nullptr) {
  SyncGroup g;
  RequireStep(GetDefaultPreset(&g.preset) && g.preset);
  std::map<std::string, PreparedGroup> groups;
  groups["GROUP5"] = PreparedGroup{"", {{g.preset, Set(kind, 5, modules, nullptr)}}};
  if (CreateGroupCollection(true, router, groups, &g.collection)) g.collection->SetCurrentPreset(g.preset.get());
  return g;
}

// Every module of a synchronous group must match the first in its count of parameters and in the
// kind at each position; any mismatch fails the whole collection.
TEST(SynchronousGroup, ParameterCountsMustMatch) {
  Ref<IUAP_Analog> a1 = Level(0), a2 = Level(0), a3 = Level(0);
  Ref<IUAP_OnOff> o1 = Mute(), o2 = Mute();
  EXPECT_FALSE(MakeSync(7, {{U(a1.get()), U(o1.get())}, {U(a2.get())}}).collection);  // fewer: the entry
  EXPECT_FALSE(MakeSync(7, {{U(a1.get())}, {U(a2.get()), U(o2.get())}}).collection);  // more: the name
  EXPECT_FALSE(MakeSync(7, {{U(a1.get())}, {U(o2.get())}}).collection);              // another kind
  EXPECT_TRUE(MakeSync(7, {{U(a1.get()), U(o1.get())}, {U(a2.get()), U(o2.get())}}).collection);
  (void)a3;
}

// Each module is one analog followed by four on/offs, five parameters, and the masters are cloned
// from the first module.
TEST(SynchronousGroup, MastersAndFollowersCopyEachOther) {
  std::vector<Ref<IUAP_Analog>> a;
  std::vector<Params> modules;
  for (int i = 0; i < 2; ++i) {
    a.push_back(Level(0));
    modules.push_back({U(a.back().get())});
  }
  Ref<IUAP_OnOff> extra[4] = {Mute(), Mute(), Mute(), Mute()};
  for (auto& m : extra) {
    modules[0].push_back(U(m.get()));
  }
  for (auto& m : extra) (void)m;
  std::vector<Ref<IUAP_OnOff>> second;
  for (int i = 0; i < 4; ++i) {
    second.push_back(Mute());
    modules[1].push_back(U(second.back().get()));
  }
  SyncGroup g = MakeSync(7, modules);
  ASSERT_TRUE(g.collection);
  Ref<IUserAccessibleParameter> master;
  // Here the item text is a zero-based index: "3" and GetGroupItem index 3 give the same master,
  // the fourth parameter, an on/off. A leading letter or an overlong number finds nothing.
  ASSERT_TRUE(g.collection->FindGroupItem("GROUP5", 0, "3", &master));
  Ref<IUserAccessibleParameter> byIndex;
  ASSERT_TRUE(g.collection->GetGroupItem("GROUP5", 0, 3, &byIndex));
  EXPECT_EQ(master.get(), byIndex.get());
  EXPECT_EQ(master->GetKind(), kUapKindOnOff);
  EXPECT_FALSE(g.collection->FindGroupItem("GROUP5", 0, "x3", &master));
  EXPECT_FALSE(g.collection->FindGroupItem("GROUP5", 0, "99999999999999999999", &master));

  Ref<IUserAccessibleParameter> levelMaster;
  ASSERT_TRUE(g.collection->GetGroupItem("GROUP5", 0, 0, &levelMaster));
  auto* level = static_cast<IUAP_Analog*>(levelMaster.get());
  // Synchronous masters copy values without offsets, so -7 lands on both followers.
  level->SetValue(-7.0f, nullptr, 2, false);
  EXPECT_FLOAT_EQ(a[0]->GetValue(2), -7.0f);
  EXPECT_FLOAT_EQ(a[1]->GetValue(2), -7.0f);
  // A committed follower change reaches the master and the other follower.
  a[1]->SetValue(-2.0f, nullptr, 2, false);
  // GetValue(0) on the master shows the committed -2 copied back from follower 1.
  EXPECT_FLOAT_EQ(level->GetValue(0), -2.0f);
  EXPECT_FLOAT_EQ(a[0]->GetValue(2), -2.0f);
}

TEST(SynchronousGroup, AChangeWithoutCommitReachesTheMasterAsPending) {
  Ref<IUAP_List> follower, master;
  ASSERT_TRUE(CreateUapList(4, 0, 10, 0, &follower));
  ASSERT_TRUE(CreateUapList(1, 0, 10, 0, &master));
  RCObject2WithoutDeleting<AlwaysActive> owner;
  IUserAccessibleParameter* row[] = {U(follower.get())};
  Ref<IGroupMember> member;
  // Built directly with an AlwaysActive owner, so follower changes reach the master without a
  // collection. The master starts at index 1 and the follower at 4.
  ASSERT_TRUE(CreateSynchronousGroupMember(row, row + 1, master.get(), &owner, &member));
  follower->SetIndex(7, 2, true);
  EXPECT_EQ(master->GetIndex(1), 4);  // the follower's committed index, as a preview
  EXPECT_EQ(master->GetIndex(0), 1);
  follower->SetIndex(6, 2, false);
  EXPECT_EQ(master->GetIndex(0), 6);
  // A change from source kind 3 is not copied back.
  follower->SetIndex(2, 3, false);
  EXPECT_EQ(master->GetIndex(0), 6);
}

// The master holds 513 characters, as GetSize confirms, and the apply fails without writing:
// follower f1 still reads "a".
TEST(SynchronousGroup, OversizedCustomMasterFailsTheApply) {
  std::string longText(513, 'x');
  Ref<IUAP_Custom> f1, f2, master;
  ASSERT_TRUE(CreateUapString("a", &f1));
  ASSERT_TRUE(CreateUapString("b", &f2));
  ASSERT_TRUE(CreateUapString(longText.c_str(), &master));
  RCObject2WithoutDeleting<AlwaysActive> owner;
  IUserAccessibleParameter* row[] = {U(f1.get()), U(f2.get())};
  Ref<IGroupMember> member;
  ASSERT_TRUE(CreateSynchronousGroupMember(row, row + 2, master.get(), &owner, &member));
  ASSERT_EQ(master->GetSize(), 513);
  EXPECT_FALSE(member->ApplyMasterValue(false, 1));
  char value[8] = {};
  f1->GetValue(sizeof(value), value);
  EXPECT_STREQ(value, "a");
}

// The selector master's index is the followers' index plus one: master 0 puts both followers at
// 0xFFFF, the top bound they were created with, and follower index 2 moves the master to 3.
TEST(SelectorGroup, MasterIndexIsOneAboveTheFollowers) {
  Ref<IUAP_List> f1, f2, master;
  ASSERT_TRUE(CreateUapList(5, 0, 0xFFFF, 0, &f1));
  ASSERT_TRUE(CreateUapList(5, 0, 0xFFFF, 0, &f2));
  ASSERT_TRUE(CreateUapList(0, 0, 0xFFFF, 0, &master));
  RCObject2WithoutDeleting<AlwaysActive> owner;
  Ref<IName> name;
  ASSERT_TRUE(CreateFixedName("GROUP9", &name));
  IUserAccessibleParameter* row[] = {U(f1.get()), U(f2.get())};
  Ref<IGroupMember> member;
  ASSERT_TRUE(CreateGroupMemberForSelector(name.get(), row, row + 2, &owner, master.get(), &member));
  EXPECT_TRUE(member->ApplyMasterValue(false, 1));
  EXPECT_EQ(f1->GetIndex(0), 0xFFFF);
  EXPECT_EQ(f2->GetIndex(0), 0xFFFF);
  f1->SetIndex(2, 2, false);
  EXPECT_EQ(master->GetIndex(0), 3);
  RCObject2WithoutDeleting<Scheme> scheme(0, 100);
  member->RenderFeedback(&scheme);
  // The kind 0 text takes the group word from the fixed name, in the same form as the gain
  // members' texts.
  EXPECT_EQ(scheme.Text(), "GROUP{GROUP9>3=3};");
}

// Records each routed value as number>master=text and answers with accept, so a test can make it
// refuse.
struct Target : RCObjectRootEx<RCObjectSingleThreadModel>, IGroupRoutingProtocolProcessor {
  bool Reserved(int32_t) override { return false; }
  bool ReservedRouting(int32_t) override { return false; }
  bool RouteGroupValue(int32_t number, int32_t master, const char* text, int32_t length) override {
    routed.push_back(std::to_string(number) + ">" + std::to_string(master) + "=" + std::string(text, length));
    return accept;
  }
  std::vector<std::string> routed;
  bool accept = true;
};

TEST(GroupValueRouter, FirstRealTargetStays) {
  RCObject2WithoutDeleting<Target> first, second;
  Ref<IGroupValueRouter> router;
  ASSERT_TRUE(CreateGroupValueRouter(&router));
  // A fresh router targets the null processor, so Route fails until SetTarget succeeds.
  EXPECT_FALSE(router->Route(1, 0, "x", 1));  // the null processor refuses
  EXPECT_FALSE(GetNullGroupRoutingProtocolProcessor()->RouteGroupValue(1, 0, "x", 1));
  EXPECT_TRUE(router->SetTarget(&first));
  // Only the first real target is kept; the second SetTarget fails and routing still reaches first
  // alone.
  EXPECT_FALSE(router->SetTarget(&second));
  EXPECT_TRUE(router->Route(1, 0, "x", 1));
  EXPECT_EQ(first.routed.size(), 1u);
  EXPECT_TRUE(second.routed.empty());
}

// Runs one pass of a list whose entries update.
struct RunPass : IMethod<IUpdateListEntry> {
  // Executes each entry once and ignores its result, so the pass continues whatever an entry
  // reports.
  int32_t Call(IUpdateListEntry* entry) override {
    bool result = false;
    entry->Execute(&result);
    return kHandled;
  }
};

// Setting the master copies index 4 to follower b at once, while the routed value waits for the
// pps pass: "5>0=4" is group number 5, master 0, value 4. A refusal still counts as one routed
// call, and without a router nothing is routed in either pass.
TEST(SynchronousGroup, PendingMastersAreRoutedUntilOneIsRefused) {
  struct Case {
    bool withRouter;
    bool accept;
    size_t routed;      // values the target saw in the first pass
    size_t routedNext;  // and in a second pass after it accepts
  };
  const Case cases[] = {{true, true, 1, 2}, {true, false, 1, 2}, {false, true, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.withRouter) + std::to_string(c.accept));
    Ref<ILinkListBuildCtrl> ctrl;
    Ref<ILinkList<IUpdateListEntry>> pps;
    ASSERT_TRUE(CreateUpdateList<PPSUpdateList>(true, &ctrl, &pps));
    RCObject2WithoutDeleting<Target> target;
    target.accept = c.accept;
    Ref<IGroupValueRouter> router;
    ASSERT_TRUE(CreateGroupValueRouter(&router));
    ASSERT_TRUE(router->SetTarget(&target));
    Ref<IUAP_List> a, b;
    ASSERT_TRUE(CreateUapList(0, 0, 10, 0, &a));
    ASSERT_TRUE(CreateUapList(0, 0, 10, 0, &b));
    SyncGroup g = MakeSync(7, {{U(a.get())}, {U(b.get())}}, c.withRouter ? router.get() : nullptr);
    ASSERT_TRUE(g.collection);
    Ref<IUserAccessibleParameter> master;
    ASSERT_TRUE(g.collection->GetGroupItem("GROUP5", 0, 0, &master));
    static_cast<IUAP_List*>(master.get())->SetIndex(4, 2, false);
    EXPECT_EQ(b->GetIndex(0), 4);
    RunPass pass;
    pps->Dispatch(&pass);
    EXPECT_EQ(target.routed.size(), c.routed);
    if (!target.routed.empty()) {
      EXPECT_EQ(target.routed[0], "5>0=4");
    }
    // The next change queues the pass again, refused or not.
    target.accept = true;
    static_cast<IUAP_List*>(master.get())->SetIndex(5, 2, false);
    pps->Dispatch(&pass);
    EXPECT_EQ(target.routed.size(), c.routedNext);
    pps->Clear();
  }
}

}  // namespace
