#pragma once
// The DSP side of a compressor. Its parameter area (20 bytes mono, 24
// stereo):
//   0   derived release word 1 - (1 - release) / 0.75
//   4   threshold; 2147483648.0 while bypassed
//   8   attack
//   12  release
//   16  ratio; 1.0 while bypassed
//   20  stereo only: the detector selector 0..3
// The mono form routes its detector through the "/SCSel" selector instead.

#include <cstdint>

#include "io/param_writer_root.h"
#include "modules/dynamics/frame/dynamics_qmodule.h"

namespace Compressor {

class QModule : public DynamicsQModule,
                public ParamWriterRoot<PW_Selector>,
                public ParamWriterRoot<PW_CompThreshold>,
                public ParamWriterRoot<PW_Ratio>,
                public ParamWriterRoot<PW_Attack>,
                public ParamWriterRoot<PW_Release>,
                public ParamWriterRoot<PW_CompBypass> {
 public:
  // The threshold word while bypassed.
  static constexpr float kBypassedThreshold = 2147483648.0f;

  QModule(const char* name, int32_t type) : DynamicsQModule(name, type, AreaArgument::kSecond) {}
  // Each face joins the parameter set of its own index.
  bool Init(const Setup& setup);

  bool CreateProcObjBuilder(Ref<IProcObjBuilder>* out) override;

  bool WriteTyped(PW_Selector*, const void* value, uint32_t size, int32_t flag) override;
  bool WriteTyped(PW_CompThreshold*, const void* value, uint32_t size, int32_t flag) override;
  bool WriteTyped(PW_Ratio*, const void* value, uint32_t size, int32_t flag) override;
  bool WriteTyped(PW_Attack*, const void* value, uint32_t size, int32_t flag) override;
  bool WriteTyped(PW_Release*, const void* value, uint32_t size, int32_t flag) override;
  bool WriteTyped(PW_CompBypass*, const void* value, uint32_t size, int32_t flag) override;

  bool WriteThresholdWord();
  bool WriteRatioWord();

  // The face advised with parameter set k (k = 0..5).
  template <class Tag>
  IParamWriter* Face() {
    return static_cast<ParamWriterRoot<Tag>*>(this)->GetWriterFace();
  }

  virtual ~QModule() = default;

 protected:
  virtual bool WriteSelector(uint32_t index) = 0;

 private:
  float threshold_ = kBypassedThreshold;
  // Overwritten when the ratio arrives; a bypass switched off before that
  // leaves the ratio at 1.
  float ratio_ = 1.0f;
  bool bypass_ = false;
};

class QM_Mono : public QModule {
 public:
  explicit QM_Mono(const char* name);

 protected:
  // 1 (side chain) for S, 0 (main input) for L, R and M, to "/SCSel".
  bool WriteSelector(uint32_t index) override;
};

class QM_Stereo : public QModule {
 public:
  explicit QM_Stereo(const char* name);

 protected:
  // The index itself, at area offset 20.
  bool WriteSelector(uint32_t index) override;
};

}  // namespace Compressor
