#pragma once
// The design module of a PkRMS statement: the frame's dynamics module with
// the limiter's own quantize step. The DSP module gets internal inputs that
// take the same sources as its detector inputs: "#filtered" in mono, fed with
// "A2" by the side-chain selector "<name>/SCSel"; "#filt_L", "#filt_R" and
// "#filt_sidechain" in stereo, fed like "A1", "A2" and "A3".

#include "modules/dynamics/peakrmslimiter/peakrmslimiter.h"

namespace PeakRmsLimiter {

class GModule : public DynamicsGModule<Family> {
 public:
  using DynamicsGModule::DynamicsGModule;

  bool Quantize(IQuantizeHelper* helper) override;

  virtual ~GModule() = default;

 private:
  bool JoinStereoDetector(IQuantizedModule* limiter);
  bool AddMonoSelector(IQuantizedModule* limiter, IQuantizeHelper* helper);
};

}  // namespace PeakRmsLimiter
