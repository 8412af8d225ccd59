#pragma once
// What a GROUP statement becomes: the grouping set (kind, number, the
// member modules' grouping infos, the gain range) and the group's action,
// and the preparation that files the sets by group word and preset until a
// host asks for the group collection.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "config/config_text_cursor.h"
#include "control/action.h"
#include "control/grouping_interfaces.h"
#include "params/default_preset.h"

// Copied out as six 32-bit words in this order.
struct GroupGainRange {
  float max;
  float min;
  float step;
  int32_t mode;
  float initialValue;
  uint32_t initialOn;
};

// Range modes.
enum GroupMode : int32_t { kGroupModeNone = 0, kGroupModeGain = 1, kGroupModeMute = 2, kGroupModeBoth = 3 };
// Kinds named by the statement's kind word; 0 leaves it to the first member.
enum GroupKind : int32_t { kGroupKindAny = 0, kGroupKindGain = 4, kGroupKindSelector = 14 };

struct IGroupCollection;
struct IGroupValueRouter;

struct IActionForGroupBuilder : IUnknown {
  virtual bool GetAction(Ref<IAction>* out) = 0;
  // Replaces the previous target.
  virtual bool SetTarget(IUnknown* target) = 0;
};

bool CreateActionForGroup(Ref<IActionForGroupBuilder>* out);
// An action that only keeps the two objects alive.
bool CreateActionSelectGroup(IUnknown* first, IUnknown* second, Ref<IAction>* out);

struct IGroupingInfoSet : IUnknown {
  virtual int32_t GetGroupNumber() = 0;
  virtual bool ParseRange(ConfigTextCursor text) = 0;
  virtual bool ParseInitial(ConfigTextCursor text) = 0;
  virtual int32_t GetGroupKind() = 0;
  virtual bool EnumMembers(Ref<IEnumGroupingInfos>* out) = 0;
  virtual bool Reserved() = 0;
  virtual bool GetRange(GroupGainRange* out) = 0;
  virtual bool SetActionTarget(IUnknown* target) = 0;
};

// The set a statement fills while its member block is read.
class GroupingInfoSet : public RCObjectRootEx<RCObjectSingleThreadModel>, public IGroupingInfoSet {
 public:
  struct Setup {
    int32_t kind;
    int32_t number;
  };
  bool Init(const Setup& setup) {
    kind_ = setup.kind;
    number_ = setup.number;
    return true;
  }

  int32_t GetGroupNumber() override { return number_; }
  bool ParseRange(ConfigTextCursor text) override;
  bool ParseInitial(ConfigTextCursor text) override;
  int32_t GetGroupKind() override { return kind_; }
  bool EnumMembers(Ref<IEnumGroupingInfos>* out) override;
  bool Reserved() override { return false; }
  bool GetRange(GroupGainRange* out) override;
  bool SetActionTarget(IUnknown* target) override;

  void SetKind(int32_t kind) { kind_ = kind; }
  void SetMainUnit(bool mainUnit) { mainUnit_ = mainUnit; }
  bool IsMainUnit() const { return mainUnit_; }
  void AddMember(IGroupingInfo* info) { members_.emplace_back(info); }
  void SetAction(IActionForGroupBuilder* action) { action_ = action; }
  bool GetAction(Ref<IAction>* out) { return action_ && action_->GetAction(out); }

 protected:
  virtual ~GroupingInfoSet() = default;

 private:
  int32_t kind_ = 0;
  bool mainUnit_ = false;
  std::vector<Ref<IGroupingInfo>> members_;
  int32_t number_ = 0;
  GroupGainRange range_{0.0f, -60.0f, 0.5f, kGroupModeNone, 0.0f, 0};
  Ref<IActionForGroupBuilder> action_;
};

bool CreateEmptyGroupingInfoSet(int32_t kind, int32_t number, Ref<GroupingInfoSet>* out);
// The shared null set, never freed by its count.
IGroupingInfoSet* GetDummyGroupingInfoSet();

// The kind of a kind word, 0 for any other word.
int32_t FindGroupKind(const char* word);

struct IGroupPreparation : IUnknown {
  // False when the group word already has a set for this preset.
  virtual bool AddGroup(const char* groupWord, const char* displayName, IPreset* preset,
                        IGroupingInfoSet* set) = 0;
  // The groups' names, masters and entries over every prepared set; false
  // when one group cannot be built. valueRouter may be null.
  virtual bool CreateCollection(bool collectionFlag, IGroupValueRouter* valueRouter,
                                Ref<IGroupCollection>* out) = 0;
};

// One prepared group. Presets keep the order they were added in, so the
// first preset is the same in every run.
struct PreparedGroup {
  std::string displayName;
  std::vector<std::pair<Ref<IPreset>, Ref<IGroupingInfoSet>>> sets;
};

bool CreateGroupPreparation(Ref<IGroupPreparation>* out);
// The prepared group of a word, null when there is none (for inspection).
const PreparedGroup* FindPreparedGroup(IGroupPreparation* preparation, const char* groupWord);
