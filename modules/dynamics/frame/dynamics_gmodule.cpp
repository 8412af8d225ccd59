#include "modules/dynamics/frame/dynamics_gmodule.h"

#include <vector>

int32_t LookupLevelMuteRow(std::span<const DynamicsLevelMuteRow> rows, uint32_t index, const char** first,
                           const char** second) {
  if (index >= rows.size()) return 0;
  if (first) *first = rows[index].first;
  if (second) *second = rows[index].second;
  return static_cast<int32_t>(rows.size());
}

bool CreateSetActionMacro(ParamAndMeterBase* params, std::span<const SetupParamDescriptor> table,
                          const void* record, Ref<IAction>* out) {
  if (!params) return false;
  const int32_t rows = static_cast<int32_t>(table.size());
  std::vector<Ref<IAction>> actions(table.size());
  int32_t filled = 0;
  if (!params->CreateSetActions(table.data(), rows, record, actions.data(), rows, 0, nullptr, &filled)) return false;
  std::vector<IAction*> range;
  if (!MakeArrayRange(actions.data(), filled, &range)) return false;
  return CreateActionMacroFromRange(range, out);
}
