#pragma once
// The DSP side of a graphic equaliser: one 31-band member of the IIR filter
// procedure. Each band's set hands its band writer the band's gain factor
// and four coefficients; the module keeps them and, unlike the parametric
// filter, writes the new state at once instead of ramping to it. Muted, the
// module writes only a zero gain word and keeps whatever arrives meanwhile;
// bypassed, it writes unity gain and silent coefficients.

#include <cstdint>

#include "control/grouping_interfaces.h"
#include "dspbuild/param_writer_base.h"
#include "dspbuild/quantize_module.h"
#include "io/param_writer_root.h"
#include "modules/processing/geq/tables.h"

struct IProcTableWriter;

namespace GraphicEQ {

class ParamAndMeter;

// The module type the IIR filter procedure knows a graphic equaliser by.
inline constexpr int32_t kGraphicEQModuleType = 33;

class QModule : public QuantizeModule, public ParamWriterRoot<PW_Mute>, public ParamWriterRoot<PW_Bypass> {
 public:
  // The value record a band writer takes: the gain factor, then the band's
  // four coefficients.
  static constexpr uint32_t kBandRecordSize = 5 * sizeof(float);

  struct Setup {
    ParamAndMeter* bands;
  };

  QModule(const char* name, bool highQ) : QuantizeModule(name), highQ_(highQ) {}
  bool Init(const Setup& setup);

  int32_t GetType() override { return kGraphicEQModuleType; }
  bool CreateProcObjBuilder(Ref<IProcObjBuilder>* out) override;
  bool BindTerminalMemory(IWorkMemoryAllocator* memory, IProcTableBuilder* inputs,
                          IProcTableBuilder* outputs) override {
    return BindTerminalWords(memory, inputs, outputs);
  }
  bool SetParamWriter(IProcTableWriter* gain, IProcTableWriter* coefficients) override;
  bool GetBandCount(int32_t* out) override;
  // Writes the whole state; done after one call. Before the module has both
  // writers it writes nothing and keeps the state for a later update.
  bool OnUpdate() override;

  bool WriteTyped(PW_Mute*, const void* value, uint32_t size, int32_t flag) override;
  bool WriteTyped(PW_Bypass*, const void* value, uint32_t size, int32_t flag) override;
  // Band band's gain factor and coefficients from record.
  bool SetBand(int32_t band, const float* record);

  bool IsMuted() const { return muted_; }
  bool IsBypassed() const { return bypassed_; }

  virtual ~QModule() = default;

 private:
  class X_IParamWriter_Gain : public ParamWriterBase2 {
   public:
    void Bind(QModule* owner, int32_t band) {
      owner_ = owner;
      band_ = band;
    }
    // Records shorter than a band's five floats are not taken; the flag
    // means nothing here.
    bool Write(const void* value, uint32_t size, int32_t flag) override;

   private:
    QModule* owner_ = nullptr;
    int32_t band_ = 0;
  };

  X_IParamWriter_Gain bandWriters_[kBandCount];
  bool muted_ = false;
  bool bypassed_ = false;
  float gainFactor_[kBandCount] = {};
  float coeff_[kBandCount][4] = {};
  bool highQ_;
  Ref<IGroupingInfo> bands_;
  Ref<IProcTableWriter> gainWriter_;
  Ref<IProcTableWriter> coeffWriter_;
};

}  // namespace GraphicEQ
