#pragma once
// The DSP side of a gain stage: one gain word that the stage's gain set
// writes through the module's PW_Gain face, and the filler "DummyGain" that
// a chain of gain modules may need between a module and the one it feeds.

#include <cstdint>

#include "control/grouping_interfaces.h"
#include "dspbuild/quantize_module.h"
#include "io/param_writer_root.h"

struct IProcTableWriter;

namespace Gain {

class ParamAndMeter;

// The module type of a gain DSP module.
inline constexpr int32_t kGainModuleType = 2;

class QModule : public QuantizeModule, public ParamWriterRoot<PW_Gain> {
 public:
  struct Setup {
    ParamAndMeter* owner;
    bool ownTerminals;
  };

  explicit QModule(const char* name) : QuantizeModule(name) {}
  bool Init(const Setup& setup);

  int32_t GetType() override { return kGainModuleType; }
  bool CreateProcObjBuilder(Ref<IProcObjBuilder>* out) override;
  bool BindTerminalMemory(IWorkMemoryAllocator* memory, IProcTableBuilder* inputs,
                          IProcTableBuilder* outputs) override {
    return BindTerminalWords(memory, inputs, outputs);
  }
  // Keeps the writer of the gain word; nothing is written until the set
  // delivers a value.
  bool SetParamWriter(IProcTableWriter* gain, IProcTableWriter*) override;
  // A value that comes before the module has its word is kept and not
  // written.
  bool WriteTyped(PW_Gain*, const void* value, uint32_t size, int32_t flag) override;

  // The last gain value delivered.
  uint32_t GetGainValue() const { return value_; }

  ~QModule() override;

 private:
  Ref<IGroupingInfo> owner_;
  Ref<IProcTableWriter> writer_;
  uint32_t value_ = 0;
};

// An input and no output; its gain word is zero.
class DummyQModule : public QuantizeModule {
 public:
  DummyQModule() : QuantizeModule("DummyGain") {}
  bool Init(const NullStruct&);

  int32_t GetType() override { return kGainModuleType; }
  bool CreateProcObjBuilder(Ref<IProcObjBuilder>*) override { return false; }
  bool BindTerminalMemory(IWorkMemoryAllocator* memory, IProcTableBuilder* inputs,
                          IProcTableBuilder* outputs) override {
    return BindTerminalWords(memory, inputs, outputs);
  }
  bool SetParamWriter(IProcTableWriter* gain, IProcTableWriter*) override;

  virtual ~DummyQModule() = default;
};

bool CreateDummyQModule(Ref<IQuantizedModule>* out);

}  // namespace Gain
