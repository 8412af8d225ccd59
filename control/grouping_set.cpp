/*
 * Turns a group statement into objects: GroupingInfoSet reads a gain range and an initial value
 * from config text, keeps the member grouping infos and hands them out as an enumerator of its own
 * kind. GroupPreparation files each set under its group word and preset and gives the whole map to
 * CreateGroupCollection. ActionForGroup and ActionSelectGroup only hold references until their
 * final release. A shared null set answers kind 0 and no range, and kind and mode words are
 * resolved with FindKeyword against newline-separated spellings.
 */
#include "control/grouping_set.h"

#include <cstring>
#include <map>

#include "config/keyword_match.h"
#include "config/keyword_readers.h"
#include "control/group_collection.h"

namespace {

// Each entry lists alternative spellings separated by newlines; the index FindKeyword returns
// picks the value at the same position in kGroupKindValues, so both arrays must stay in step.
constexpr const char* kGroupKindWords[] = {"GAIN\nGain\nIN\nOUT", "SELECTOR\nSelector\nSSELECTOR\nSSelector"};
constexpr int32_t kGroupKindValues[] = {kGroupKindGain, kGroupKindSelector};
// The index found here is stored directly as the mode, so the order must match GroupMode: NONE 0,
// GAIN or LEVEL 1, MUTE 2, BOTH 3.
constexpr const char* kGroupModeWords[] = {"NONE", "GAIN\nLEVEL", "MUTE", "BOTH"};
constexpr float kDefaultStep = 0.5f;

// An optional separator between the numbers of a block.
void SkipPunct(ConfigTextCursor* cursor) {
  // The character and the success result are both ignored, so a missing separator is not an error.
  char c = 0;
  cursor->ReadPunct(&c);
}

// One object is both the action and its own builder; AddRef and Release on the builder face go to
// the action's count, so both faces share one lifetime, and QueryInterface refuses every
// interface.
class ActionForGroup : public Action, public IActionForGroupBuilder {
 public:
  // References through the builder face count as references to the action.
  HRESULT QueryInterface(const IID&, void**) override { return E_NOINTERFACE; }
  uint32_t AddRef() override { return ActionFaces::AddRef(); }
  uint32_t Release() override { return ActionFaces::Release(); }

  bool GetAction(Ref<IAction>* out) override {
    *out = static_cast<IAction*>(this);
    return true;
  }
  bool SetTarget(IUnknown* target) override {
    // Replaces any earlier target; the reference is held until the action's final release.
    target_ = target;
    return true;
  }
  // The target refers back to the action through its group entry.
  void FinalRelease(IAction*) override { target_.Reset(); }

 protected:
  ~ActionForGroup() override = default;

 private:
  using ActionFaces = InterfaceImplWithFinalRelease<RCObjectSingleThreadModel, IAction>;
  Ref<IUnknown> target_;
};

class ActionSelectGroup : public Action {
 public:
  struct Setup {
    IUnknown* first;
    IUnknown* second;
  };
  bool Init(const Setup& setup) {
    first_ = setup.first;
    second_ = setup.second;
    return true;
  }
  void FinalRelease(IAction*) override {
    first_.Reset();
    second_.Reset();
  }

 protected:
  ~ActionSelectGroup() override = default;

 private:
  Ref<IUnknown> first_;
  Ref<IUnknown> second_;
};

// Every parse succeeds without reading, the kind and number are 0, the members are the shared
// empty enumerator, and GetRange fails, so callers get no range from it.
class DummyGroupingInfoSet : public RCObjectRootEx<RCObjectSingleThreadModel>, public IGroupingInfoSet {
 public:
  int32_t GetGroupNumber() override { return 0; }
  bool ParseRange(ConfigTextCursor) override { return true; }
  bool ParseInitial(ConfigTextCursor) override { return true; }
  int32_t GetGroupKind() override { return 0; }
  bool EnumMembers(Ref<IEnumGroupingInfos>* out) override {
    *out = GetDummyEnumGroupingInfos();
    return true;
  }
  bool Reserved() override { return false; }
  bool GetRange(GroupGainRange*) override { return false; }
  bool SetActionTarget(IUnknown*) override { return true; }
  virtual ~DummyGroupingInfoSet() = default;
};

RCObject2WithoutDeleting<DummyGroupingInfoSet> g_dummyGroupingInfoSet;

class GroupPreparation : public RCObjectRootEx<RCObjectSingleThreadModel>, public IGroupPreparation {
 public:
  bool AddGroup(const char* groupWord, const char* displayName, IPreset* preset,
                IGroupingInfoSet* set) override {
    // operator[] creates the entry on a word's first use; a preset already listed under the word
    // makes the call fail and leaves the entry as it was.
    PreparedGroup& group = groups_[groupWord];
    for (const auto& entry : group.sets) {
      if (entry.first.get() == preset) return false;
    }
    // The display name is overwritten by each accepted set, so the last one added wins.
    group.displayName = displayName;
    group.sets.emplace_back(Ref<IPreset>(preset), Ref<IGroupingInfoSet>(set));
    return true;
  }
  bool CreateCollection(bool collectionFlag, IGroupValueRouter* valueRouter,
                        Ref<IGroupCollection>* out) override {
    return CreateGroupCollection(collectionFlag, valueRouter, groups_, out);
  }

  // std::map keeps element addresses across later insertions, so the returned pointer stays valid
  // while the preparation lives.
  const PreparedGroup* Find(const char* groupWord) const {
    auto it = groups_.find(groupWord);
    return it == groups_.end() ? nullptr : &it->second;
  }

  virtual ~GroupPreparation() = default;

 private:
  std::map<std::string, PreparedGroup> groups_;
};

}  // namespace

bool CreateActionForGroup(Ref<IActionForGroupBuilder>* out) {
  return CreateObject<RCObject2Ex<ActionForGroup>>(NullStruct{}, out);
}

bool CreateActionSelectGroup(IUnknown* first, IUnknown* second, Ref<IAction>* out) {
  return CreateObject<RCObject2Ex<ActionSelectGroup>>(ActionSelectGroup::Setup{first, second}, out);
}

// Reads min, max, an optional step and an optional mode word, each optionally separated. For "-60,
// 10" this stores min -60, max 10, step 0.5 and mode BOTH. range_ is written only at the end, so
// any failure leaves the earlier range untouched.
bool GroupingInfoSet::ParseRange(ConfigTextCursor text) {
  float min = 0.0f;
  float max = 0.0f;
  if (!text.ReadFloat(&min)) return false;
  SkipPunct(&text);
  if (!text.ReadFloat(&max)) return false;
  SkipPunct(&text);
  float step = 0.0f;
  // A missing step and a step of 0 both fall back to 0.5.
  if (!text.ReadFloat(&step) || step == 0.0f) step = kDefaultStep;
  SkipPunct(&text);
  int32_t mode = kGroupModeBoth;
  std::string word;
  // The cursor is copied before the word is read, so a failed read can be rewound and the rest of
  // the text stays unread.
  ConfigTextCursor at(text);
  if (ReadWordString(&text, &word)) {
    mode = FindKeyword(kGroupModeWords, 4, word.c_str());
    // An unknown mode word fails the whole parse, unlike a missing one.
    if (mode < 0) return false;
  } else {
    text = at;
  }
  // Reversed bounds are accepted: "0 -60" stores min -60 and max 0.
  if (max < min) std::swap(min, max);
  range_.min = min;
  range_.max = max;
  range_.step = step;
  range_.mode = mode;
  return true;
}

// Both the value and the on/off word are required; on failure the earlier initial value and state
// remain.
bool GroupingInfoSet::ParseInitial(ConfigTextCursor text) {
  float value = 0.0f;
  if (!text.ReadFloat(&value)) return false;
  SkipPunct(&text);
  bool on = false;
  if (!ReadOnOff(&text, &on)) return false;
  range_.initialValue = value;
  range_.initialOn = on ? 1u : 0u;
  return true;
}

// The owning references are copied out as raw pointers only for the call, and the enumerator takes
// its kind from kind_, masked to the low 16 bits.
bool GroupingInfoSet::EnumMembers(Ref<IEnumGroupingInfos>* out) {
  std::vector<IGroupingInfo*> range;
  range.reserve(members_.size());
  for (const Ref<IGroupingInfo>& info : members_) range.push_back(info.get());
  return CreateEnumGroupingInfosOfKind(kind_, range.data(), range.data() + range.size(), out);
}

bool GroupingInfoSet::GetRange(GroupGainRange* out) {
  *out = range_;
  return true;
}

// Fails when no action builder has been set.
bool GroupingInfoSet::SetActionTarget(IUnknown* target) {
  return action_ && action_->SetTarget(target);
}

bool CreateEmptyGroupingInfoSet(int32_t kind, int32_t number, Ref<GroupingInfoSet>* out) {
  return CreateObject<RCObject2<GroupingInfoSet, GroupingInfoSet::Setup>>(GroupingInfoSet::Setup{kind, number},
                                                                          out);
}

IGroupingInfoSet* GetDummyGroupingInfoSet() { return &g_dummyGroupingInfoSet; }

// For example, "Gain" finds entry 0 and gives 4, and "SSelector" finds entry 1 and gives 14; any
// other word gives 0.
int32_t FindGroupKind(const char* word) {
  int32_t entry = FindKeyword(kGroupKindWords, 2, word);
  return entry < 0 ? kGroupKindAny : kGroupKindValues[entry];
}

bool CreateGroupPreparation(Ref<IGroupPreparation>* out) {
  return CreateObject<RCObject2<GroupPreparation>>(NullStruct{}, out);
}

const PreparedGroup* FindPreparedGroup(IGroupPreparation* preparation, const char* groupWord) {
  // The downcast requires an object made by CreateGroupPreparation; a null preparation gives null.
  return preparation ? static_cast<GroupPreparation*>(preparation)->Find(groupWord) : nullptr;
}
