#pragma once
// The parameter side of a dynamics design module: the family's processing
// parameter sets (made from its PPSDescriptor table), the stereo flag, the
// writer of the side-chain selector ("/SCSel") where the family has one, and
// the meter of the module's procedure block once that is allocated.

#include <cstdint>
#include <span>

#include "dspbuild/meter_info.h"
#include "dspbuild/param_and_meter.h"
#include "io/param_writer.h"

class DynamicsParamAndMeter : public ParamAndMeterBase {
 public:
  // The grouping type is (stereo << 16) + groupingKind.
  DynamicsParamAndMeter(bool stereo, int32_t groupingKind) : stereo_(stereo), groupingKind_(groupingKind) {}

  bool IsStereo() const { return stereo_; }
  int32_t GetGroupingType() override { return ((stereo_ ? 1 : 0) << 16) + groupingKind_; }

  // The side-chain selector's PW_Selector writer; held, so that it stays
  // valid for as long as a DSP module of this design module writes to it.
  void SetSideChainWriter(IParamWriter* writer) { sideChain_ = writer; }
  IParamWriter* SideChainWriter() const { return sideChain_.get(); }

  bool SetMeterInfo(IMeterInfo* meter) {
    meter_ = meter;
    return true;
  }
  // A new reference; false while no block was allocated.
  bool GetMeterInfo(Ref<IMeterInfo>* out) const {
    if (!meter_) return false;
    if (out) *out = meter_;
    return true;
  }

  virtual ~DynamicsParamAndMeter() = default;

 private:
  bool stereo_;
  int32_t groupingKind_;
  Ref<IParamWriter> sideChain_;
  Ref<IMeterInfo> meter_;
};

// The sets of rows built from the family's parsed parameter record, kept at
// the rows' own indexes.
struct DynamicsParamSetup {
  std::span<const PPSDescriptor> rows;
  const void* paramSet;
};

// Makes PM (DynamicsParamAndMeter or a family class derived from it with the
// same constructor) and its sets.
template <class PM = DynamicsParamAndMeter>
class DynamicsParamAndMeterOf : public PM {
 public:
  using PM::PM;
  bool Init(const DynamicsParamSetup& setup) {
    return this->CreateParameterSets(setup.rows.data(), static_cast<int32_t>(setup.rows.size()), setup.paramSet);
  }
};

template <class PM = DynamicsParamAndMeter>
bool CreateDynamicsParamAndMeter(bool stereo, int32_t groupingKind, std::span<const PPSDescriptor> rows,
                                 const void* paramSet, Ref<PM>* out) {
  return CreateObject<RCObject2<DynamicsParamAndMeterOf<PM>, DynamicsParamSetup>>(
      DynamicsParamSetup{rows, paramSet}, out, stereo, groupingKind);
}
