#pragma once
// The parameter set of a module as groups and presets see it.

#include <cstdint>

#include "config/enumerator.h"
#include "framework/rc_object.h"

struct IUserAccessibleParameter;

struct IGroupingInfo : IUnknown {
  virtual int32_t GetGroupingType() = 0;
  virtual bool EnumGroupingMembers(Ref<IEnumXXX<IUserAccessibleParameter>>* out) = 0;
};

// An enumerator of grouping infos whose grouping type is that of its first
// element.
struct IEnumGroupingInfos : IEnumXXX<IGroupingInfo> {
  virtual int32_t GetGroupingType() = 0;
};

bool CreateGroupInfo(IEnumXXX<IUserAccessibleParameter>* members, int32_t groupingType,
                     Ref<IGroupingInfo>* out);
// False for an empty range.
bool CreateEnumGroupingInfos(IGroupingInfo* const* first, IGroupingInfo* const* end,
                             Ref<IEnumGroupingInfos>* out);
