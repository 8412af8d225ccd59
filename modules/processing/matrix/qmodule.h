#pragma once
// The DSP-side module of a matrix mixer: one writer per crosspoint listens
// to the crosspoint's gain set and writes the float it is handed into the
// gain table of the matrix procedure, at the crosspoint's place in
// coefficient order.
//
// Values that arrive before the procedure hands over the table's writer are
// kept and written when it does, so the DSP starts with every crosspoint
// set so far.

#include <cstdint>
#include <memory>
#include <vector>

#include "dspbuild/param_writer_base.h"
#include "dspbuild/proc_table_interfaces.h"
#include "dspbuild/quantize_module.h"


namespace MatrixHS {

class ParamAndMeter;

class QModule : public QuantizeModule {
 public:
  explicit QModule(const char* name) : QuantizeModule(name) {}
  bool Init(ParamAndMeter* const& crosspoints);

  int32_t GetType() override;
  bool CreateProcObjBuilder(Ref<IProcObjBuilder>* out) override;
  bool BindTerminalMemory(IWorkMemoryAllocator* memory, IProcTableBuilder* inputs,
                          IProcTableBuilder* outputs) override {
    return BindTerminalWords(memory, inputs, outputs);
  }
  // gains: the whole gain table; the second writer is not used.
  bool SetParamWriter(IProcTableWriter* gains, IProcTableWriter* unused) override;

  // The gain of input into output.
  bool WriteCrosspoint(int32_t input, int32_t output, float gain);

  virtual ~QModule() = default;

 private:
  class X_IParamWriter_Crosspoint : public ParamWriterBase2 {
   public:
    void Bind(QModule* owner, int32_t input, int32_t output) {
      owner_ = owner;
      input_ = input;
      output_ = output;
    }
    // value: one float.
    bool Write(const void* value, uint32_t size, int32_t flag) override;

   private:
    QModule* owner_ = nullptr;
    int32_t input_ = 0;
    int32_t output_ = 0;
  };

  Ref<ParamAndMeter> crosspoints_;
  int32_t inputs_ = 0;
  int32_t outputs_ = 0;
  // The table as written so far, in coefficient order.
  std::vector<float> gains_;
  bool unwritten_ = false;
  Ref<IProcTableWriter> gainWriter_;
  // Input i, output j at i x outputs + j. Last, so that the writers leave
  // their sets before anything else of the module goes.
  std::unique_ptr<X_IParamWriter_Crosspoint[]> writers_;
};

bool CreateQModule(const char* name, ParamAndMeter* crosspoints, Ref<IQuantizedModule>* out);

}  // namespace MatrixHS
