#pragma once
// The limiter's DSP modules. Each member of a block has one parameter area
// (LimiterArea, 48 bytes mono, 52 stereo; IEEE single-precision floats):
//
//   0   peak threshold word      24  x (as word 0)
//   4   peak attack (s)          28  y = 10^x * 2^31
//   8   peak release (s)         32  w = 2z - y
//   12  RMS threshold word       36  z = 10^0.05 * y
//   16  RMS attack (s)           40  0.5 / (w - y)
//   20  RMS release (s)          44  soft clipper, integer 1 or 0
//                                48  stereo only: input selector 0 .. 3
//
// The threshold words follow the two thresholds and the bypass: bypassed,
// the thresholds are kept and words 0, 12, 24 and 40 read 0.0 and 28, 32 and
// 36 read 2^31.

#include <cstdint>

#include "io/param_writer_root.h"
#include "modules/dynamics/frame/dynamics_qmodule.h"
#include "modules/dynamics/peakrmslimiter/peakrmslimiter.h"

namespace PeakRmsLimiter {

struct PW_PkThreshold {};
struct PW_PkAttack {};
struct PW_PkRelease {};
struct PW_RmsThreshold {};
struct PW_RmsAttack {};
struct PW_RmsRelease {};
struct PW_Enable {};

// Offsets in LimiterArea.
enum AreaWord : int32_t {
  kPeakThresholdWord = 0,
  kPkAttackWord = 4,
  kPkReleaseWord = 8,
  kRmsThresholdWord = 12,
  kRmsAttackWord = 16,
  kRmsReleaseWord = 20,
  kSoftClipXWord = 24,
  kSoftClipYWord = 28,
  kSoftClipWWord = 32,
  kSoftClipZWord = 36,
  kSoftClipSlopeWord = 40,
  kSoftClipperWord = 44,
  kInputSelectorWord = 48,
};

// What the DSP routine is given for a peak threshold (dB), an RMS
// threshold (dB) and the bypass.
struct ThresholdWords {
  float peak;
  float rms;
  float x, y, w, z, slope;
};
ThresholdWords ComputeThresholdWords(float peakThreshold, float rmsThreshold, bool bypass);

class QModule : public DynamicsQModule,
                public ParamWriterRoot<PW_Selector>,
                public ParamWriterRoot<PW_PkThreshold>,
                public ParamWriterRoot<PW_Ratio>,
                public ParamWriterRoot<PW_PkAttack>,
                public ParamWriterRoot<PW_PkRelease>,
                public ParamWriterRoot<PW_CompBypass>,
                public ParamWriterRoot<PW_RmsThreshold>,
                public ParamWriterRoot<PW_RmsAttack>,
                public ParamWriterRoot<PW_RmsRelease>,
                public ParamWriterRoot<PW_Enable> {
 public:
  QModule(const char* name, int32_t type) : DynamicsQModule(name, type, AreaArgument::kSecond) {}
  // Face k joins parameter set k.
  bool Init(const Setup& setup);

  bool CreateProcObjBuilder(Ref<IProcObjBuilder>* out) override;

  bool WriteTyped(PW_PkThreshold*, const void* value, uint32_t size, int32_t flag) override;
  // The ratio has no word of its own.
  bool WriteTyped(PW_Ratio*, const void* value, uint32_t size, int32_t flag) override;
  bool WriteTyped(PW_PkAttack*, const void* value, uint32_t size, int32_t flag) override;
  bool WriteTyped(PW_PkRelease*, const void* value, uint32_t size, int32_t flag) override;
  bool WriteTyped(PW_CompBypass*, const void* value, uint32_t size, int32_t flag) override;
  bool WriteTyped(PW_RmsThreshold*, const void* value, uint32_t size, int32_t flag) override;
  bool WriteTyped(PW_RmsAttack*, const void* value, uint32_t size, int32_t flag) override;
  bool WriteTyped(PW_RmsRelease*, const void* value, uint32_t size, int32_t flag) override;
  bool WriteTyped(PW_Enable*, const void* value, uint32_t size, int32_t flag) override;

  virtual ~QModule() = default;

 private:
  // Words 0, 12 and 24 to 40 from the caches and the bypass.
  bool RewriteThresholdWords();
  bool WritePeakThresholdWord();
  bool WriteRmsThresholdWord();
  bool WriteSoftClipWords();

  ThresholdWords Current() const { return ComputeThresholdWords(peakThreshold_, rmsThreshold_, bypass_); }

  // 2^31 until the first threshold arrives.
  float peakThreshold_ = 2147483648.0f;
  float rmsThreshold_ = 0.0f;
  bool bypass_ = false;
};

// Sends S (1) or L/R/M (0) to the side-chain selector in front of its
// detector.
class QM_Mono : public QModule {
 public:
  explicit QM_Mono(const char* name) : QModule(name, kMonoType) {}
  bool WriteTyped(PW_Selector*, const void* value, uint32_t size, int32_t flag) override;
  using QModule::WriteTyped;
};

// Selects in the DSP routine: the choice goes to word 48.
class QM_Stereo : public QModule {
 public:
  explicit QM_Stereo(const char* name) : QModule(name, kStereoType) {}
  bool WriteTyped(PW_Selector*, const void* value, uint32_t size, int32_t flag) override;
  using QModule::WriteTyped;
};

}  // namespace PeakRmsLimiter
