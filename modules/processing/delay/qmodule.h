#pragma once
// The DSP side of a delay line: one tap word per tap, written by the tap's
// set through the module's tap writer into the procedure's tap-word chunk.

#include <cstdint>

#include "dspbuild/param_writer_base.h"
#include "dspbuild/quantize_module.h"
#include "modules/processing/delay/tables.h"

struct IOutputTerminal;
struct IProcTableWriter;

namespace Delay {

// The module type of a delay of 1, 2, 4 or 8 taps (40 .. 43); 0 for another
// count. A builder of taps taken from the type.
int32_t ModuleTypeForTaps(int32_t taps);
int32_t TapsForModuleType(int32_t type);

class QModule : public QuantizeModule {
 public:
  struct Setup {
    IProcessingParameterSet* const* firstSet;
    IProcessingParameterSet* const* lastSet;
    IOutputTerminal* const* firstOutput;
    IOutputTerminal* const* lastOutput;
  };

  explicit QModule(const char* name) : QuantizeModule(name) {}
  bool Init(const Setup& setup);

  int32_t GetType() override { return type_; }
  bool CreateProcObjBuilder(Ref<IProcObjBuilder>* out) override;
  bool BindTerminalMemory(IWorkMemoryAllocator* memory, IProcTableBuilder* inputs,
                          IProcTableBuilder* outputs) override {
    return BindTerminalWords(memory, inputs, outputs);
  }
  // Keeps the writer of the tap words; nothing is written until a set
  // delivers a value.
  bool SetParamWriter(IProcTableWriter* taps, IProcTableWriter*) override;

  // Tap k's word; a word that comes before the module has its area is kept
  // and not written.
  bool WriteTap(int32_t tap, const void* value, uint32_t size);
  uint32_t GetTapWord(int32_t tap) const { return words_[tap]; }
  int32_t GetTaps() const { return taps_; }

  virtual ~QModule() = default;

 private:
  class X_IParamWriter_Tap : public ParamWriterBase2 {
   public:
    void Bind(QModule* owner, int32_t tap) {
      owner_ = owner;
      tap_ = tap;
    }
    bool Write(const void* value, uint32_t size, int32_t) override { return owner_->WriteTap(tap_, value, size); }

   private:
    QModule* owner_ = nullptr;
    int32_t tap_ = 0;
  };

  X_IParamWriter_Tap tapWriters_[kMaxTaps];
  int32_t type_ = 0;
  Ref<IProcTableWriter> writer_;
  int32_t taps_ = 0;
  uint32_t words_[kMaxTaps] = {};
};

}  // namespace Delay
