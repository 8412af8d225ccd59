#pragma once
// The first phase of the optimizer: a list scheduler gives every DSP-side
// module a step number (its range) so that no module runs before one that
// feeds it, and modules of one schedule group land in the same or adjacent
// steps where one procedure object can serve several of them.

#include <cstdint>
#include <vector>

struct IQuantizedModule;

namespace Optimizer {

struct OptimizerEntry {
  IQuantizedModule* module = nullptr;  // not counted: the module list owns it
  int32_t range = -1;
};

struct ScheduleGroupRow {
  int32_t group;
  int32_t weight;
};

// The schedule group and weight of a module type; false for a type outside
// the table.
bool LookUpScheduleGroup(int32_t type, ScheduleGroupRow* row);

// Gives every entry its range. False when the joins form a loop or a module
// reports a type the scheduler does not know.
bool AssignRanges(std::vector<OptimizerEntry>* entries);

// AssignRanges, then the entries in execution order: by range, then by type.
bool Sort(std::vector<OptimizerEntry>* entries);

}  // namespace Optimizer
