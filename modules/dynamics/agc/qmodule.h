#pragma once
// The DSP side of an AGC. Its parameter area (8 bytes mono, 12 stereo):
//   0   compressor threshold
//   4   compressor bypass, 0 or 1
//   8   stereo only: the trigger channel 0..2
// The level detector and the gate take their figures from the DSP routine
// itself; their parameters write nothing here.

#include <cstdint>

#include "io/param_writer_root.h"
#include "modules/dynamics/frame/dynamics_qmodule.h"

namespace Agc {

class QModule : public DynamicsQModule,
                public ParamWriterRoot<PW_Trigger>,
                public ParamWriterRoot<PW_CompThreshold>,
                public ParamWriterRoot<PW_CompBypass> {
 public:
  QModule(const char* name, int32_t type) : DynamicsQModule(name, type, AreaArgument::kFirst) {}
  bool Init(const Setup& setup);

  bool CreateProcObjBuilder(Ref<IProcObjBuilder>* out) override;

  bool WriteTyped(PW_Trigger*, const void* value, uint32_t size, int32_t flag) override;
  bool WriteTyped(PW_CompThreshold*, const void* value, uint32_t size, int32_t flag) override;
  bool WriteTyped(PW_CompBypass*, const void* value, uint32_t size, int32_t flag) override;

  template <class Tag>
  IParamWriter* Face() {
    return static_cast<ParamWriterRoot<Tag>*>(this)->GetWriterFace();
  }

  virtual ~QModule() = default;

 protected:
  virtual bool WriteTrigger(uint32_t index) = 0;
};

class QM_Mono : public QModule {
 public:
  explicit QM_Mono(const char* name);

 protected:
  // The mono routine has one channel to listen to: nothing is written.
  bool WriteTrigger(uint32_t) override { return true; }
};

class QM_Stereo : public QModule {
 public:
  explicit QM_Stereo(const char* name);

 protected:
  // The index itself, at area offset 8.
  bool WriteTrigger(uint32_t index) override;
};

}  // namespace Agc
