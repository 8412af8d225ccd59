#pragma once
// The DSP side of a ducker. Its parameter area (32 bytes in both forms),
// every word written as it arrives:
//   0   detector attack
//   4   detector release
//   8   threshold
//   12  range
//   16  ducker attack
//   20  hold
//   24  decay
//   28  bypass 0 or 1 (u32)
// The detector selector is no word of the area: the mono form routes it to
// its "/SCSel" selector, the stereo form listens to "A3" always.

#include <cstdint>

#include "io/param_writer_root.h"
#include "modules/dynamics/frame/dynamics_qmodule.h"

namespace Ducker {

class QModule : public DynamicsQModule,
                public ParamWriterRoot<PW_Selector>,
                public ParamWriterRoot<PW_Attack>,
                public ParamWriterRoot<PW_Release>,
                public ParamWriterRoot<PW_DuckerThreshold>,
                public ParamWriterRoot<PW_Range>,
                public ParamWriterRoot<PW_DuckerAttack>,
                public ParamWriterRoot<PW_Hold>,
                public ParamWriterRoot<PW_Decay>,
                public ParamWriterRoot<PW_DuckerBypass> {
 public:
  QModule(const char* name, int32_t type) : DynamicsQModule(name, type, AreaArgument::kFirst) {}
  // Each face joins the parameter set of its own index.
  bool Init(const Setup& setup);

  bool CreateProcObjBuilder(Ref<IProcObjBuilder>* out) override;

  bool WriteTyped(PW_Selector*, const void* value, uint32_t size, int32_t flag) override;
  bool WriteTyped(PW_Attack*, const void* value, uint32_t size, int32_t flag) override;
  bool WriteTyped(PW_Release*, const void* value, uint32_t size, int32_t flag) override;
  bool WriteTyped(PW_DuckerThreshold*, const void* value, uint32_t size, int32_t flag) override;
  bool WriteTyped(PW_Range*, const void* value, uint32_t size, int32_t flag) override;
  bool WriteTyped(PW_DuckerAttack*, const void* value, uint32_t size, int32_t flag) override;
  bool WriteTyped(PW_Hold*, const void* value, uint32_t size, int32_t flag) override;
  bool WriteTyped(PW_Decay*, const void* value, uint32_t size, int32_t flag) override;
  bool WriteTyped(PW_DuckerBypass*, const void* value, uint32_t size, int32_t flag) override;

  // The face advised with parameter set k (k = 0..8).
  template <class Tag>
  IParamWriter* Face() {
    return static_cast<ParamWriterRoot<Tag>*>(this)->GetWriterFace();
  }

  virtual ~QModule() = default;

 protected:
  virtual bool WriteSelector(uint32_t index) = 0;

 private:
  // The delivered word unchanged at offset.
  bool WriteWord(int32_t offset, const void* value, uint32_t size);
};

class QM_Mono : public QModule {
 public:
  explicit QM_Mono(const char* name);

 protected:
  // 1 (side chain) for S, 0 (main input) for L, R and M, to "/SCSel".
  bool WriteSelector(uint32_t index) override { return RouteSideChain(index); }
};

class QM_Stereo : public QModule {
 public:
  explicit QM_Stereo(const char* name);

 protected:
  // The stereo routine always listens to "A3".
  bool WriteSelector(uint32_t) override { return true; }
};

}  // namespace Ducker
