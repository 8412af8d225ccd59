#pragma once
// The meter DSP module: one input per channel, a type (peak or RMS) that
// picks the block's routine, and a hold switch the DSP side does not read.

#include <cstdint>

#include "dspbuild/meter_info.h"
#include "dspbuild/quantize_module.h"
#include "io/param_writer_root.h"

struct IProcTableWriter;

namespace MeterHS {

// The block's routine word for a meter type.
inline constexpr uint32_t kPeakRoutine = 0x17E80;
inline constexpr uint32_t kRmsRoutine = 0xEE80;
constexpr uint32_t RoutineOf(uint32_t type) { return type != 0 ? kRmsRoutine : kPeakRoutine; }

class QModule : public QuantizeModule, public ParamWriterRoot<PW_Selector>, public ParamWriterRoot<PW_Hold> {
 public:
  struct Setup {
    int32_t channels;
    IProcessingParameterSet* typeSet;
    IProcessingParameterSet* holdSet;
    IMeterInfoSetup* meterSetup;
    // A sub-module's meter has inputs of its own; a design meter adopts its
    // module's.
    bool ownInputs;
  };

  using QuantizeModule::QuantizeModule;
  bool Init(const Setup& setup);

  int32_t GetType() override;
  bool CreateProcObjBuilder(Ref<IProcObjBuilder>* out) override;
  bool BindTerminalMemory(IWorkMemoryAllocator* memory, IProcTableBuilder* inputs,
                          IProcTableBuilder* outputs) override {
    return BindTerminalWords(memory, inputs, outputs);
  }
  // first: the writer of the block's routine word, written at once with
  // the current type.
  bool SetParamWriter(IProcTableWriter* first, IProcTableWriter* second) override;
  bool SetLevelMeterInfo(IMeterInfo* info) override;

  // The type: the routine word (nothing before SetParamWriter).
  bool WriteTyped(PW_Selector*, const void* value, uint32_t size, int32_t flag) override;
  // Kept only; the DSP routine has no hold word.
  bool WriteTyped(PW_Hold*, const void* value, uint32_t size, int32_t flag) override;

  bool IsHoldOn() const { return hold_; }

  virtual ~QModule() = default;

 private:
  bool WriteRoutine(uint32_t type);

  bool hold_ = false;
  int32_t channels_ = 0;
  Ref<IProcessingParameterSet> typeSet_;
  Ref<IProcessingParameterSet> holdSet_;
  Ref<IMeterInfoSetup> meterSetup_;
  Ref<IProcTableWriter> routine_;
};

// A meter DSP module over the design module's inputs, which it adopts
// afterwards (AdoptTerminals).
bool CreateQModule(const char* name, int32_t channels, IProcessingParameterSet* typeSet,
                   IProcessingParameterSet* holdSet, IMeterInfoSetup* meterSetup, Ref<IQuantizedModule>* out);

// The number of inputs a DSP module has.
int32_t CountInputTerminals(IQuantizedModule* module);

}  // namespace MeterHS
