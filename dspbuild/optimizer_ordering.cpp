#include "dspbuild/optimizer_ordering.h"

#include <algorithm>
#include <cstdlib>
#include <list>
#include <map>
#include <set>

#include "dspbuild/module_interfaces.h"
#include "dspbuild/terminal_walk.h"
#include "config/trace_log.h"

namespace Optimizer {
namespace {

constexpr int32_t kSameAsType = -1;
constexpr int32_t kInputGroup = 1;    // DSP input modules: always first
constexpr int32_t kOutputGroup = 65;  // DSP output modules: as late as possible

struct ScheduleGroupRange {
  int32_t firstType;
  int32_t lastType;
  int32_t group;
  int32_t weight;
};

// All filter-based types share group 32 so that one filter procedure serves
// them together; every other type is a group of its own.
constexpr ScheduleGroupRange kScheduleGroupTable[] = {
    // first last  group        weight
    {0,     0,     0,           0},
    {1,     1,     1,           4},
    {2,     2,     2,           4},
    {3,     34,    32,          6},
    {35,    39,    kSameAsType, 1},
    {40,    43,    kSameAsType, 2},
    {44,    44,    32,          6},
    {45,    46,    kSameAsType, 1},
    {47,    48,    kSameAsType, 2},
    {49,    49,    49,          1},
    {50,    55,    kSameAsType, 2},
    {56,    59,    kSameAsType, 1},
    {60,    60,    60,          0},
    {61,    62,    kSameAsType, 1},
    {63,    64,    kSameAsType, 2},
    {65,    65,    65,          4},
};

struct ScheduleGroup;

struct ScheduleNode {
  IQuantizedModule* module = nullptr;
  size_t index = 0;
  int32_t pendingPredecessors = 0;
  std::set<size_t> successors;  // node indices, so walks go in node order
  ScheduleGroup* group = nullptr;
  int32_t weight = 0;
  int32_t level = -1;
  // ScheduleCost depends only on the node's level and its group's
  // unscheduled members: kept until either changes.
  int32_t cost = 0;
  int32_t costLevel = -1;
  uint32_t costVersion = 0;
};

struct ScheduleGroup {
  int32_t number = 0;
  std::list<ScheduleNode*> unscheduled;  // in node order
  uint32_t version = 1;                  // bumped whenever unscheduled changes
};

// D[x][y]: 0 when neither node reaches the other, +1/-1 when y is fed by x
// (or x by y) only directly, +2/-2 when a chain of two or more joins leads
// from one to the other.
class IntMatrix {
 public:
  explicit IntMatrix(size_t n) : rows_(n, std::vector<int32_t>(n, 0)) {}
  std::vector<int32_t>& GetRow(size_t i) { return rows_[i]; }
  int32_t At(size_t x, size_t y) const { return rows_[x][y]; }

 private:
  std::vector<std::vector<int32_t>> rows_;
};

class Scheduler {
 public:
  explicit Scheduler(std::vector<OptimizerEntry>* entries) : entries_(*entries) {}

  bool Run() {
    if (!MakeNodes()) return false;
    BuildModuleGraph();
    if (const ScheduleNode* looped = FindLoop()) {
      WriteLog("Modules feed each other in a loop through '%s'.\n", looped->module->GetName());
      return false;
    }
    BuildRelations();
    Schedule();
    for (size_t i = 0; i < nodes_.size(); ++i) entries_[i].range = nodes_[i].level;
    return true;
  }

 private:
  bool MakeNodes() {
    nodes_.reserve(entries_.size());
    for (size_t i = 0; i < entries_.size(); ++i) {
      ScheduleGroupRow row{};
      if (!LookUpScheduleGroup(entries_[i].module->GetType(), &row)) return false;
      ScheduleNode& node = nodes_.emplace_back();
      node.module = entries_[i].module;
      node.index = i;
      node.weight = row.weight;
      ScheduleGroup& group = groups_[row.group];
      group.number = row.group;
      group.unscheduled.push_back(&node);
      node.group = &group;
      byModule_[static_cast<IModuleBase*>(node.module)] = &node;
    }
    return true;
  }

  ScheduleNode* NodeOf(IModuleBase* module) {
    auto it = byModule_.find(module);
    return it == byModule_.end() ? nullptr : it->second;
  }

  void BuildModuleGraph() {
    for (ScheduleNode& node : nodes_) {
      Ref<IEnumOutputTerminal> outputs;
      if (node.module->EnumOutputTerminals(&outputs) && outputs) {
        ForEachTerminal(outputs.get(), [&](IOutputTerminal* output) {
          Ref<IEnumInputTerminal> connected;
          if (!output->EnumConnectedInputs(&connected) || !connected) return true;
          ForEachTerminal(connected.get(), [&](IInputTerminal* input) {
            Ref<IModuleBase> owner;
            if (!input->GetModule(&owner)) return true;
            ScheduleNode* successor = NodeOf(owner.get());
            if (successor && node.successors.insert(successor->index).second) {
              ++successor->pendingPredecessors;
            }
            return true;
          });
          return true;
        });
      }
      bool fed = false;
      Ref<IEnumInputTerminal> inputs;
      if (node.module->EnumInputTerminals(&inputs) && inputs) {
        ForEachTerminal(inputs.get(), [&](IInputTerminal* input) {
          Ref<IOutputTerminal> source;
          fed = input->GetSource(&source) && source;
          return !fed;
        });
      }
      if (!fed) {
        node.level = 0;
        ready_.push_back(&node);
      }
    }
  }

  // Modules that feed each other, directly or round a longer loop, can never
  // be ordered. Answers a node on such a loop, null when there is none.
  const ScheduleNode* FindLoop() const {
    std::vector<int32_t> pending(nodes_.size());
    std::vector<size_t> free;
    for (const ScheduleNode& node : nodes_) {
      pending[node.index] = node.pendingPredecessors;
      if (node.pendingPredecessors == 0) free.push_back(node.index);
    }
    size_t seen = 0;
    while (!free.empty()) {
      size_t x = free.back();
      free.pop_back();
      ++seen;
      for (size_t y : nodes_[x].successors) {
        if (--pending[y] == 0) free.push_back(y);
      }
    }
    if (seen == nodes_.size()) return nullptr;
    // A node left over still waits for a feeder that is left over too (it may
    // only lie behind a loop); going from feeder to feeder must come round to
    // a node already passed, and that one lies on the loop.
    std::vector<size_t> feeder(nodes_.size(), nodes_.size());
    size_t at = nodes_.size();
    for (const ScheduleNode& node : nodes_) {
      if (pending[node.index] == 0) continue;
      at = node.index;
      for (size_t y : node.successors) {
        if (pending[y] != 0) feeder[y] = node.index;
      }
    }
    std::vector<bool> passed(nodes_.size(), false);
    while (!passed[at]) {
      passed[at] = true;
      at = feeder[at];
    }
    return &nodes_[at];
  }

  void BuildRelations() {
    const size_t n = nodes_.size();
    relation_ = IntMatrix(n);
    // Descendants, filled from the sinks upwards so each node's set is
    // complete before its feeders use it.
    std::vector<std::vector<bool>> reaches(n, std::vector<bool>(n, false));
    std::vector<size_t> order = TopologicalOrder();
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
      size_t x = *it;
      std::vector<int32_t>& row = relation_.GetRow(x);
      for (size_t j : nodes_[x].successors) {
        reaches[x][j] = true;
        if (row[j] == 0) row[j] = 1;
        for (size_t i = 0; i < n; ++i) {
          if (!reaches[j][i]) continue;
          reaches[x][i] = true;
          row[i] = 2;
        }
      }
    }
    for (size_t x = 0; x < n; ++x) {
      for (size_t y = 0; y < n; ++y) {
        int32_t d = relation_.At(x, y);
        if (d > 0) relation_.GetRow(y)[x] = -d;
      }
    }
  }

  std::vector<size_t> TopologicalOrder() const {
    std::vector<int32_t> pending(nodes_.size());
    std::vector<size_t> free, order;
    for (const ScheduleNode& node : nodes_) {
      pending[node.index] = node.pendingPredecessors;
      if (node.pendingPredecessors == 0) free.push_back(node.index);
    }
    while (!free.empty()) {
      size_t x = free.back();
      free.pop_back();
      order.push_back(x);
      for (size_t y : nodes_[x].successors) {
        if (--pending[y] == 0) free.push_back(y);
      }
    }
    return order;
  }

  // What scheduling this node now costs: its weight times the number of
  // still unscheduled modules of its group that could share its step (those
  // not separated from it, or from each other, by a chain of joins).
  int32_t ScheduleCost(const ScheduleNode& node) const {
    if (node.level == 0 && node.group->number == kInputGroup) return -1;
    if (node.group->number == kOutputGroup) return 0x7FFFFFFE;
    std::vector<size_t> batch{node.index};
    for (const ScheduleNode* member : node.group->unscheduled) {
      if (member == &node) continue;
      bool rejected = false;
      for (auto b = batch.begin(); b != batch.end();) {
        int32_t d = relation_.At(*b, member->index);
        if (d >= 2) {
          rejected = true;
          break;
        }
        if (d <= -2) {
          b = batch.erase(b);
          continue;
        }
        ++b;
      }
      if (!rejected) batch.push_back(member->index);
    }
    return static_cast<int32_t>(batch.size()) * node.weight;
  }

  void ReleaseNode(ScheduleNode* node) {
    for (size_t s : node->successors) {
      ScheduleNode& successor = nodes_[s];
      if (--successor.pendingPredecessors == 0) {
        successor.level = std::max(successor.level, node->level + 1);
        ready_.push_back(&successor);
      }
    }
    WriteLog(":%s", node->module->GetName());
    ready_.remove(node);
    node->group->unscheduled.remove(node);
    ++node->group->version;
  }

  int32_t CachedScheduleCost(ScheduleNode& node) const {
    if (node.costVersion != node.group->version || node.costLevel != node.level) {
      node.cost = ScheduleCost(node);
      node.costVersion = node.group->version;
      node.costLevel = node.level;
    }
    return node.cost;
  }

  void Schedule() {
    int32_t step = 0;
    while (!ready_.empty()) {
      ScheduleNode* chosen = nullptr;
      int32_t best = 0;
      for (ScheduleNode* node : ready_) {
        int32_t cost = CachedScheduleCost(*node);
        if (!chosen || cost < best) {
          chosen = node;
          best = cost;
        }
      }
      WriteLog("\n  picking up ... ");
      chosen->level = std::max(chosen->level, step);
      ReleaseNode(chosen);

      ScheduleGroup* group = chosen->group;
      int32_t last = step;
      bool took = true;
      while (took && !ready_.empty()) {
        took = false;
        // Nodes released during the pass join its end and are taken in the
        // same pass.
        for (auto it = ready_.begin(); it != ready_.end();) {
          ScheduleNode* node = *it;
          ++it;
          if (node->group != group) continue;
          node->level = std::max(node->level, step);
          last = std::max(last, node->level);
          ReleaseNode(node);
          took = true;
        }
      }
      step = last + 1;
    }
  }

  std::vector<OptimizerEntry>& entries_;
  std::vector<ScheduleNode> nodes_;
  std::map<IModuleBase*, ScheduleNode*> byModule_;
  std::map<int32_t, ScheduleGroup> groups_;
  std::list<ScheduleNode*> ready_;
  IntMatrix relation_{0};
};

}  // namespace

bool LookUpScheduleGroup(int32_t type, ScheduleGroupRow* row) {
  for (const ScheduleGroupRange& r : kScheduleGroupTable) {
    if (type < r.firstType || type > r.lastType) continue;
    *row = {r.group == kSameAsType ? type : r.group, r.weight};
    return true;
  }
  return false;
}

bool AssignRanges(std::vector<OptimizerEntry>* entries) { return Scheduler(entries).Run(); }

bool Sort(std::vector<OptimizerEntry>* entries) {
  if (!AssignRanges(entries)) return false;
  // Stable, so that entries equal in range and type keep the module-list
  // order and a design always gives the same program.
  std::stable_sort(entries->begin(), entries->end(), [](const OptimizerEntry& a, const OptimizerEntry& b) {
    if (a.range != b.range) return a.range < b.range;
    return a.module->GetType() < b.module->GetType();
  });
  WriteLog("After sorting\n");
  for (const OptimizerEntry& entry : *entries) {
    WriteLog("  range(%-15s) : [%3d]\n", entry.module->GetName(), entry.range);
  }
  return true;
}

}  // namespace Optimizer
