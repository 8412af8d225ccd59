/*
 * Looks up one level/mute row by index and returns the row count, or 0 for an index past the end.
 */
#include "modules/dynamics/frame/dynamics_gmodule.h"

int32_t LookupLevelMuteRow(std::span<const DynamicsLevelMuteRow> rows, uint32_t index, const char** first,
                           const char** second) {
  if (index >= rows.size()) return 0;
  if (first) *first = rows[index].first;
  if (second) *second = rows[index].second;
  return static_cast<int32_t>(rows.size());
}

