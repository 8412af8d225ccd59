/*
 * Builds grouping infos, each holding one module's parameter enumerator and a grouping type, and
 * an enumerator over an array of infos that also reports one grouping kind. GroupInfo reports the
 * type it was given, while GroupInfoForGains reports 4 whatever type its setup carries.
 * CreateEnumGroupingInfos takes the kind from the first info of the array,
 * CreateEnumGroupingInfosOfKind from the caller. Shared static dummies represent an info with no
 * members and an enumeration that yields nothing.
 */
#include "control/grouping_interfaces.h"

#include "params/user_accessible_parameter.h"

namespace {

constexpr int32_t kGainGroupingType = 4;

class GroupInfoBase : public RCObjectRootEx<RCObjectSingleThreadModel>, public IGroupingInfo {
 public:
  struct Setup {
    IEnumXXX<IUserAccessibleParameter>* members;
    int32_t type;
  };
  // Keeps a reference to the enumerator and never fails.
  bool Init(const Setup& setup) {
    members_ = setup.members;
    type_ = setup.type;
    return true;
  }
  // Hands out the stored enumerator itself, so every caller shares its position: one caller
  // walking it moves it for the next.
  bool EnumGroupingMembers(Ref<IEnumXXX<IUserAccessibleParameter>>* out) override {
    *out = members_;
    return true;
  }

 protected:
  virtual ~GroupInfoBase() = default;
  Ref<IEnumXXX<IUserAccessibleParameter>> members_;
  int32_t type_ = 0;
};

class GroupInfo : public GroupInfoBase {
 public:
  int32_t GetGroupingType() override { return type_; }
};

class GroupInfoForGains : public GroupInfoBase {
 public:
  int32_t GetGroupingType() override { return kGainGroupingType; }
};

class EnumGroupingInfos : public RCObjectRootEx<RCObjectSingleThreadModel>, public IEnumGroupingInfos {
 public:
  struct Setup {
    IGroupingInfo* const* first;
    IGroupingInfo* const* end;
    int32_t kind;
  };
  bool Init(const Setup& setup) {
    // The kind is stored before the inner enumerator is built, and Init succeeds exactly when
    // CreateEnumerator does.
    kind_ = GroupingKind(setup.kind);
    return CreateEnumerator<IGroupingInfo>(setup.first, setup.end, &inner_);
  }

  HRESULT Next(uint32_t count, Ref<IGroupingInfo>* out, uint32_t* fetched) override {
    return inner_->Next(count, out, fetched);
  }
  HRESULT Reset() override { return inner_->Reset(); }
  HRESULT Skip(uint32_t n) override { return inner_->Skip(n); }
  // Cloning is not supported; Next, Reset and Skip forward to the inner enumerator.
  HRESULT Clone(Ref<IEnumXXX<IGroupingInfo>>*) override { return E_NOTIMPL; }
  int32_t GetGroupingType() override { return kind_; }

  virtual ~EnumGroupingInfos() = default;

 private:
  Ref<IEnumXXX<IGroupingInfo>> inner_;
  int32_t kind_ = 0;
};

class DummyGroupingInfo : public RCObjectRootEx<RCObjectSingleThreadModel>, public IGroupingInfo {
 public:
  int32_t GetGroupingType() override { return 0; }
  // Reports no members and leaves out untouched.
  bool EnumGroupingMembers(Ref<IEnumXXX<IUserAccessibleParameter>>*) override { return false; }
  virtual ~DummyGroupingInfo() = default;
};

class DummyEnumGroupingInfos : public RCObjectRootEx<RCObjectSingleThreadModel>, public IEnumGroupingInfos {
 public:
  // Ends at once: nothing fetched and S_FALSE.
  HRESULT Next(uint32_t, Ref<IGroupingInfo>*, uint32_t* fetched) override {
    if (fetched) *fetched = 0;
    return S_FALSE;
  }
  HRESULT Reset() override { return S_OK; }
  HRESULT Skip(uint32_t) override { return S_OK; }
  HRESULT Clone(Ref<IEnumXXX<IGroupingInfo>>*) override { return S_OK; }
  int32_t GetGroupingType() override { return 0; }
  virtual ~DummyEnumGroupingInfos() = default;
};

// Static objects never freed by their count, shared by every caller of the getters below.
RCObject2WithoutDeleting<DummyGroupingInfo> g_dummyGroupingInfo;
RCObject2WithoutDeleting<DummyEnumGroupingInfos> g_dummyEnumGroupingInfos;

}  // namespace

bool CreateGroupInfo(IEnumXXX<IUserAccessibleParameter>* members, int32_t groupingType,
                     Ref<IGroupingInfo>* out) {
  return CreateObject<RCObject2<GroupInfo, GroupInfoBase::Setup>>(GroupInfoBase::Setup{members, groupingType}, out);
}

bool CreateGroupInfoForGains(IEnumXXX<IUserAccessibleParameter>* members, Ref<IGroupingInfo>* out) {
  return CreateObject<RCObject2<GroupInfoForGains, GroupInfoBase::Setup>>(
      GroupInfoBase::Setup{members, kGainGroupingType}, out);
}

bool CreateEnumGroupingInfos(IGroupingInfo* const* first, IGroupingInfo* const* end,
                             Ref<IEnumGroupingInfos>* out) {
  // A null or empty array, or a null first element, fails before anything is built; otherwise the
  // first info decides the kind for all.
  if (!first || first == end || !*first) return false;
  return CreateEnumGroupingInfosOfKind((*first)->GetGroupingType(), first, end, out);
}

bool CreateEnumGroupingInfosOfKind(int32_t kind, IGroupingInfo* const* first, IGroupingInfo* const* end,
                                   Ref<IEnumGroupingInfos>* out) {
  return CreateObject<RCObject2<EnumGroupingInfos, EnumGroupingInfos::Setup>>(
      EnumGroupingInfos::Setup{first, end, kind}, out);
}

IGroupingInfo* GetDummyGroupingInfo() { return &g_dummyGroupingInfo; }
IEnumGroupingInfos* GetDummyEnumGroupingInfos() { return &g_dummyEnumGroupingInfos; }
