#pragma once
// The DSP-side module of a filter: one band writer per band receives the
// band's gain factor and four coefficients from its parameter set; the module
// ramps its current values towards them, 2 % of the remaining distance per
// update, and writes the product of the band gains (its gain word) and every
// band's coefficients (its coefficient block) into the IIR filter
// procedure's block.
//
// A write flagged by the band's set first fades every band to silence (all
// gains and coefficients exactly 0.0) and only then goes to the new values,
// so the DSP never runs a filter half-way between two unrelated designs.

#include <cstdint>

#include "dspbuild/param_writer_base.h"
#include "dspbuild/quantize_module.h"
#include "modules/processing/filters/tables.h"

struct IGroupingInfo;
struct IProcTableWriter;

namespace Filters {

class ParamAndMeter;

// One ramp step of current towards target; true once it arrived exactly.
bool RampValue(float* current, float target);

class QModule : public QuantizeModule {
 public:
  // The value record a band writer takes: the gain factor, then the four
  // coefficients of the band's 16-byte coefficient block.
  static constexpr uint32_t kBandRecordSize = 5 * sizeof(float);

  struct Setup {
    ParamAndMeter* bands;
    bool withTerminals;  // own "A1" and "B1"; else the design module's are adopted
  };

  QModule(const char* name, bool highQ);
  bool Init(const Setup& setup);

  int32_t GetType() override;
  bool CreateProcObjBuilder(Ref<IProcObjBuilder>* out) override;
  bool BindTerminalMemory(IWorkMemoryAllocator* memory, IProcTableBuilder* inputs,
                          IProcTableBuilder* outputs) override {
    return BindTerminalWords(memory, inputs, outputs);
  }
  bool SetParamWriter(IProcTableWriter* gain, IProcTableWriter* coefficients) override;
  bool GetBandCount(int32_t* out) override;
  // One ramp step of every band; true once the targets of the last write
  // are reached.
  bool OnUpdate() override;

  // A band's new targets; flagged, the module fades to silence first.
  bool SetBandTarget(int32_t band, const float* record, bool flagged);
  // The band list the module filters by.
  IGroupingInfo* GetBands() const { return bands_.get(); }

  virtual ~QModule() = default;

 private:
  class X_IParamWriter_Band : public ParamWriterBase2 {
   public:
    void Bind(QModule* owner, int32_t band) {
      owner_ = owner;
      band_ = band;
    }
    // Records shorter than a band's five floats are not taken.
    bool Write(const void* value, uint32_t size, int32_t flag) override;

   private:
    QModule* owner_ = nullptr;
    int32_t band_ = 0;
  };

  // Where a ramp is: nothing to do yet, fading to silence, going to the
  // targets, arrived.
  enum RampState : int32_t { kIdle = 0, kFadeOut = 1, kToTargets = 2, kArrived = 3 };

  X_IParamWriter_Band bandWriters_[kMaxBands];
  int32_t rampState_ = kIdle;
  float currentGain_[kMaxBands] = {};
  float targetGain_[kMaxBands] = {};
  float currentCoeff_[kMaxBands][4] = {};
  float targetCoeff_[kMaxBands][4] = {};
  Ref<IGroupingInfo> bands_;
  int32_t bandCount_ = 0;
  Ref<IProcTableWriter> gainWriter_;
  Ref<IProcTableWriter> coeffWriter_;
  bool highQ_;
};

}  // namespace Filters
