/*
 * Relays entries' writes to the target buffer and reports each entry that wrote as handled.
 */
#include "config/format_param_update.h"

int32_t Call_IUpdateListEntry2_FormatParamUpdate::Call(IUpdateListEntry2* entry) {
  return entry && entry->Execute(&scheme_) ? kHandled : 0;
}

int32_t Call_IUpdateListEntry2_FormatParamUpdate::Scheme::GetWriteArea(char** where) {
  // Without a target, no area and no room are offered, so entries write nothing.
  if (!target_) {
    if (where) *where = nullptr;
    return 0;
  }
  return target_->GetWriteArea(where);
}

bool Call_IUpdateListEntry2_FormatParamUpdate::Scheme::Commit(int32_t n) {
  return target_ && target_->Commit(n);
}
