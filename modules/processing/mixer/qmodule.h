#pragma once
// The DSP-side module of a standard mixer. Its writers keep what the
// parameter sets hand them (input and output gains, packed crosspoint rows)
// and queue the module; its update computes every marked crosspoint's gain
// as input gain x output gain, or 0.0 where the switch is off, and writes the
// whole gain table of the matrix procedure.
//
// An update that runs before the procedure hands over the table's writer
// keeps its table, and the writer gets it as soon as it arrives.

#include <cstdint>
#include <vector>

#include "dspbuild/param_writer_base.h"
#include "dspbuild/proc_table_interfaces.h"
#include "dspbuild/quantize_module.h"
#include "modules/processing/mixer/tables.h"


namespace Mixer {

class ParamAndMeter;

// One byte per output column of an input's row.
using CrosspointRow = std::vector<uint8_t>;
using CrosspointMatrix = std::vector<CrosspointRow>;
inline constexpr uint8_t kCrosspointOn = 0x1;
inline constexpr uint8_t kCrosspointChanged = 0x2;

class QModule : public QuantizeModule {
 public:
  explicit QModule(const char* name) : QuantizeModule(name) {}
  bool Init(ParamAndMeter* const& parameters);

  int32_t GetType() override;
  bool CreateProcObjBuilder(Ref<IProcObjBuilder>* out) override;
  bool BindTerminalMemory(IWorkMemoryAllocator* memory, IProcTableBuilder* inputs,
                          IProcTableBuilder* outputs) override {
    return BindTerminalWords(memory, inputs, outputs);
  }
  // gains: the whole gain table; the second writer is not used.
  bool SetParamWriter(IProcTableWriter* gains, IProcTableWriter* unused) override;
  bool OnUpdate() override;

  // Input's row of switches, output 1 in bit 31; bits at and beyond the
  // output count are not switches.
  void SetCrosspointRow(int32_t input, uint32_t packed);

  // What the update works on, for checks.
  const CrosspointMatrix& GetCrosspoints() const { return crosspoints_; }
  const std::vector<float>& GetGainTable() const { return gainTable_; }

  virtual ~QModule() = default;

 private:
  class X_IParamWriter_Gain : public ParamWriterBase2 {
   public:
    void Bind(QModule* owner, int32_t index) {
      owner_ = owner;
      index_ = index;
    }
    // value: one float.
    bool Write(const void* value, uint32_t size, int32_t flag) override;
    float Value() const { return value_; }
    bool Changed() const { return changed_ != 0; }
    void ClearChanged() { changed_ = 0; }

   private:
    QModule* owner_ = nullptr;
    int32_t index_ = 0;
    float value_ = 0.0f;
    uint8_t changed_ = 0;
  };
  using X_IParamWriter_InputGain = X_IParamWriter_Gain;
  using X_IParamWriter_OutputGain = X_IParamWriter_Gain;

  class X_IParamWriter_Crosspoint : public ParamWriterBase2 {
   public:
    void Bind(QModule* owner, int32_t input) {
      owner_ = owner;
      input_ = input;
    }
    // value: the 32-bit packed row.
    bool Write(const void* value, uint32_t size, int32_t flag) override;
    // Offers the change to a merge candidate, which refuses it: crosspoint
    // changes are never merged.
    bool GetMergeKeyOnOff(bool value, Ref<IUnknown>* key) override;

   private:
    QModule* owner_ = nullptr;
    int32_t input_ = 0;
  };

  Ref<ParamAndMeter> parameters_;
  int32_t inputs_ = 0;
  int32_t outputs_ = 0;
  // Outputs rounded up to a multiple of 4: the table's column count.
  int32_t tableOutputs_ = 0;
  CrosspointMatrix crosspoints_;
  // In the matrix procedure's coefficient order.
  std::vector<float> gainTable_;
  bool unwritten_ = false;
  Ref<IProcTableWriter> gainWriter_;
  // Last, so that the writers leave their sets before anything else of the
  // module goes.
  X_IParamWriter_InputGain inputGain_[kMaxChannels];
  X_IParamWriter_Crosspoint crosspointRows_[kMaxChannels];
  X_IParamWriter_OutputGain outputGain_[kMaxChannels];
};

bool CreateQModule(const char* name, ParamAndMeter* parameters, Ref<IQuantizedModule>* out);

}  // namespace Mixer
