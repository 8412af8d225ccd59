// The optimizer object. Kept apart from everything else the build calls so
// that tests of the configuration can put a double of Optimizer::Create in
// its place.
#include "dspbuild/optimizer.h"

#include <utility>

#include "config/trace_log.h"
#include "dspbuild/dsp_distribution.h"
#include "dspbuild/optimizer_ordering.h"

namespace Optimizer {
namespace {

using CreateParam = std::pair<int32_t, std::vector<IQuantizedModule*>*>;

class For_n_DSPs : public RCObjectRootEx<RCObjectSingleThreadModel>, public IOptimizer {
 public:
  // A count of 0 would leave nothing to distribute over (and divide the
  // design's time by zero), so only 1 to 4 DSPs are taken.
  bool Init(const CreateParam& param) {
    const auto& [dspCount, modules] = param;
    if (dspCount < 1 || static_cast<uint32_t>(dspCount) > kMaxDspCount) {
      WriteLog("Number of DSPs %d is out of range (1 to %u).\n", static_cast<int>(dspCount),
               static_cast<unsigned>(kMaxDspCount));
      return false;
    }
    if (!modules) return false;
    dspCount_ = dspCount;
    entries_.reserve(modules->size());
    for (IQuantizedModule* module : *modules) {
      if (!module) return false;
      entries_.push_back(OptimizerEntry{module, -1});
    }
    return true;
  }

  bool Optimize(ResourceFigures* totals, ResourceFigures* capacity, IUnknown*) override {
    if (!Sort(&entries_)) return false;
    std::vector<IQuantizedModule*> sorted;
    sorted.reserve(entries_.size());
    for (const OptimizerEntry& entry : entries_) sorted.push_back(entry.module);
    DspDistribution result;
    if (!DistributeOverDsps(dspCount_, sorted, &result)) return false;
    collections_ = std::move(result.collections);
    if (totals) *totals = result.totals;
    if (capacity) *capacity = result.capacity;
    return true;
  }

  bool GetCollection(uint32_t index, Ref<IProcedureObjCollection>* out) override {
    if (index >= static_cast<uint32_t>(dspCount_)) return false;
    *out = collections_[index];
    return collections_[index] != nullptr;
  }

  virtual ~For_n_DSPs() = default;

 private:
  int32_t dspCount_ = 0;
  std::array<Ref<IProcedureObjCollection>, kMaxDspCount> collections_;
  std::vector<OptimizerEntry> entries_;
};

}  // namespace

bool Create(int32_t dspCount, std::vector<IQuantizedModule*>* modules, Ref<IOptimizer>* out) {
  return CreateObject<RCObject2<For_n_DSPs, CreateParam>>(CreateParam{dspCount, modules}, out);
}

}  // namespace Optimizer
