#pragma once
// The DSP modules of a speaker equaliser. The filter modules are members of
// the IIR filter procedure with nine bands; each takes the filter part of a
// preset block (its gain word and 144 bytes of coefficients). A block they
// have not written just before goes out as silence first (a zero gain and
// flat coefficients) and only on its next write as itself, so the DSP never
// runs one preset's gain with another's coefficients. The bass-array delay
// is a member of the delay procedure of 2 or 4 taps and takes the block's
// delay words as its tap words.

#include <cstdint>

#include "control/grouping_interfaces.h"
#include "dspbuild/proc_table_interfaces.h"
#include "dspbuild/quantize_module.h"
#include "io/param_writer_root.h"

struct IInputTerminal;

namespace SpeakerEQ {

class ParamAndMeter;

// The module type the filter procedure runs speaker equalisers as.
inline constexpr int32_t kFilterModuleType = 34;

class FilterQModule : public QuantizeModule, public ParamWriterRoot<PW_Selector> {
 public:
  struct Setup {
    ParamAndMeter* owner;
    IProcessingParameterSet* set;  // set 0 or one of the owner's proxies
    IInputTerminal* feeds;         // null: the design module's terminals are adopted later
  };

  FilterQModule(const char* name, bool highQ) : QuantizeModule(name), highQ_(highQ) {}
  // With feeds: its own "A1" and "B1", "B1" connected to feeds.
  bool Init(const Setup& setup);

  int32_t GetType() override { return kFilterModuleType; }
  bool CreateProcObjBuilder(Ref<IProcObjBuilder>* out) override;
  bool BindTerminalMemory(IWorkMemoryAllocator* memory, IProcTableBuilder* inputs,
                          IProcTableBuilder* outputs) override {
    return BindTerminalWords(memory, inputs, outputs);
  }
  bool SetParamWriter(IProcTableWriter* gain, IProcTableWriter* coefficients) override;
  bool GetBandCount(int32_t* out) override;

  // A filter part: true when it was written as given, false when silence
  // went out in its place or nothing could be written (no area yet, a part
  // shorter than 148 bytes).
  bool WriteTyped(PW_Selector*, const void* value, uint32_t size, int32_t flag) override;

  virtual ~FilterQModule() = default;

 private:
  bool highQ_;
  Ref<IGroupingInfo> owner_;
  Ref<IProcTableWriter> gainWriter_;
  Ref<IProcTableWriter> coeffWriter_;
};

class QM_Delay : public QuantizeModule, public ParamWriterRoot<PW_Selector> {
 public:
  struct Setup {
    ParamAndMeter* owner;
    IModuleBase* design;  // whose outputs the delay takes over, in order
  };

  explicit QM_Delay(const char* name) : QuantizeModule(name) {}
  bool Init(const Setup& setup);

  // 41 with 2 outputs, 42 with 4, else 0.
  int32_t GetType() override;
  bool CreateProcObjBuilder(Ref<IProcObjBuilder>* out) override;
  bool BindTerminalMemory(IWorkMemoryAllocator* memory, IProcTableBuilder* inputs,
                          IProcTableBuilder* outputs) override {
    return BindTerminalWords(memory, inputs, outputs);
  }
  bool SetParamWriter(IProcTableWriter* taps, IProcTableWriter*) override;

  // The tap words, 4 bytes per output; false when nothing could be written
  // (no area yet, fewer bytes than taps).
  bool WriteTyped(PW_Selector*, const void* value, uint32_t size, int32_t flag) override;

  int32_t GetOutputs() const { return outputs_; }

  virtual ~QM_Delay() = default;

 private:
  Ref<IProcTableWriter> writer_;
  Ref<IGroupingInfo> owner_;
  int32_t outputs_ = 0;
};

}  // namespace SpeakerEQ

// The family's modules by their layouts' names.
namespace SpeakerEQ_Single {
using QModule = SpeakerEQ::FilterQModule;
}
namespace SpeakerEQ_TwoWay {
using QM_ParametricEQ = SpeakerEQ::FilterQModule;
}
namespace SpeakerEQ_BassArray {
using QM_ParametricEQ = SpeakerEQ::FilterQModule;
using QM_Delay = SpeakerEQ::QM_Delay;
}
