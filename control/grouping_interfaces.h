#pragma once
// The parameter set of a module as groups and presets see it: a grouping
// type code whose low 16 bits are the module kind groups compare (4 gain
// and I/O-card channels, 14 selector, ...) and whose high 16 bits hold a
// shape value the family makes from its counts, and the module's parameters
// in parameter-set order.

#include <cstdint>

#include "config/enumerator.h"
#include "framework/rc_object.h"

struct IUserAccessibleParameter;

struct IGroupingInfo : IUnknown {
  virtual int32_t GetGroupingType() = 0;
  virtual bool EnumGroupingMembers(Ref<IEnumXXX<IUserAccessibleParameter>>* out) = 0;
};

// An enumerator of grouping infos of one module kind.
struct IEnumGroupingInfos : IEnumXXX<IGroupingInfo> {
  // The 16-bit kind.
  virtual int32_t GetGroupingType() = 0;
};

// The module kind of a grouping type code.
constexpr int32_t GroupingKind(int32_t groupingType) { return groupingType & 0xFFFF; }

bool CreateGroupInfo(IEnumXXX<IUserAccessibleParameter>* members, int32_t groupingType,
                     Ref<IGroupingInfo>* out);
// A gain group member (kind 4).
bool CreateGroupInfoForGains(IEnumXXX<IUserAccessibleParameter>* members, Ref<IGroupingInfo>* out);
// The kind is that of the first element; false for an empty range.
bool CreateEnumGroupingInfos(IGroupingInfo* const* first, IGroupingInfo* const* end,
                             Ref<IEnumGroupingInfos>* out);
// The kind is the low 16 bits of kind.
bool CreateEnumGroupingInfosOfKind(int32_t kind, IGroupingInfo* const* first, IGroupingInfo* const* end,
                                   Ref<IEnumGroupingInfos>* out);

// The shared null objects: a grouping info of kind 0 without members, and an
// enumerator of kind 0 that hands out nothing. Never freed by their count.
IGroupingInfo* GetDummyGroupingInfo();
IEnumGroupingInfos* GetDummyEnumGroupingInfos();
