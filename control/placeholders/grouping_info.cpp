// Stand-in until this part of the model is built: every request fails, so a
// design that needs it fails to load instead of the calculator failing to
// link. Test doubles may define the same function in place of this file.
#include "control/grouping_interfaces.h"

bool CreateGroupInfo(IEnumXXX<IUserAccessibleParameter>*, int32_t, Ref<IGroupingInfo>*) { return false; }

bool CreateEnumGroupingInfos(IGroupingInfo* const*, IGroupingInfo* const*, Ref<IEnumGroupingInfos>*) {
  return false;
}
