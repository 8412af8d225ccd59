#pragma once
// The DSP side of a gate. Its parameter area (32 bytes in both forms):
//   0   detector selector 0..3 (u32)
//   4   detector attack
//   8   decay coefficient 1 - max(decay / 0.75, 1/3840)
//   12  threshold; 0.0 while bypassed
//   16  range
//   20  gate attack
//   24  hold word: the bits of the hold value plus 2400
//   28  decay
// The detector release has no word.

#include <cstdint>

#include "io/param_writer_root.h"
#include "modules/dynamics/frame/dynamics_qmodule.h"

namespace Gate {

class QModule : public DynamicsQModule,
                public ParamWriterRoot<PW_Selector>,
                public ParamWriterRoot<PW_Attack>,
                public ParamWriterRoot<PW_Release>,
                public ParamWriterRoot<PW_GateThreshold>,
                public ParamWriterRoot<PW_Range>,
                public ParamWriterRoot<PW_GateAttack>,
                public ParamWriterRoot<PW_Hold>,
                public ParamWriterRoot<PW_Decay>,
                public ParamWriterRoot<PW_GateBypass> {
 public:
  QModule(const char* name, int32_t type) : DynamicsQModule(name, type, AreaArgument::kFirst) {}
  // Each face joins the parameter set of its own index.
  bool Init(const Setup& setup);

  bool CreateProcObjBuilder(Ref<IProcObjBuilder>* out) override;

  bool WriteTyped(PW_Selector*, const void* value, uint32_t size, int32_t flag) override;
  bool WriteTyped(PW_Attack*, const void* value, uint32_t size, int32_t flag) override;
  bool WriteTyped(PW_Release*, const void* value, uint32_t size, int32_t flag) override;
  bool WriteTyped(PW_GateThreshold*, const void* value, uint32_t size, int32_t flag) override;
  bool WriteTyped(PW_Range*, const void* value, uint32_t size, int32_t flag) override;
  bool WriteTyped(PW_GateAttack*, const void* value, uint32_t size, int32_t flag) override;
  bool WriteTyped(PW_Hold*, const void* value, uint32_t size, int32_t flag) override;
  bool WriteTyped(PW_Decay*, const void* value, uint32_t size, int32_t flag) override;
  bool WriteTyped(PW_GateBypass*, const void* value, uint32_t size, int32_t flag) override;

  bool WriteThresholdWord();

  // The face advised with parameter set k (k = 0..8).
  template <class Tag>
  IParamWriter* Face() {
    return static_cast<ParamWriterRoot<Tag>*>(this)->GetWriterFace();
  }

  virtual ~QModule() = default;

 private:
  // Both start so that whichever of threshold and bypass is written first
  // leaves a word the other corrects when it follows.
  float threshold_ = 0.0f;
  bool bypass_ = false;
};

// The two forms differ only in the routine and the slots of their block.
class QM_Mono : public QModule {
 public:
  explicit QM_Mono(const char* name);
};

class QM_Stereo : public QModule {
 public:
  explicit QM_Stereo(const char* name);
};

}  // namespace Gate
