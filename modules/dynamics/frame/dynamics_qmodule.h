#pragma once
// The base of a dynamics family's DSP modules (F::QModule): its type number,
// its design module's DynamicsParamAndMeter, the writer of its parameter
// area, the terminal words of its block and its meter. The family adds one
// ParamWriterRoot<PW_...> face per written parameter, advises them with
// AdviseFaces in its Init, and writes its words with WriteAreaWord.

#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "dspbuild/proc_table_interfaces.h"
#include "dspbuild/quantize_module.h"
#include "modules/dynamics/frame/dynamics_block.h"
#include "modules/dynamics/frame/dynamics_param_and_meter.h"

class DynamicsQModule : public QuantizeModule {
 public:
  struct Setup {
    DynamicsParamAndMeter* params;
  };

  // areaArgument: which SetParamWriter argument is the parameter area (the
  // one the family's DynamicsBlock names).
  DynamicsQModule(const char* name, int32_t type, AreaArgument areaArgument)
      : QuantizeModule(name), type_(type), areaArgument_(areaArgument) {}

  // The terminal lists and the held parameters; the family's Init then
  // advises its faces.
  bool Init(const Setup& setup);

  int32_t GetType() override { return type_; }
  bool BindTerminalMemory(IWorkMemoryAllocator* memory, IProcTableBuilder* inputs,
                          IProcTableBuilder* outputs) override {
    return BindTerminalWords(memory, inputs, outputs);
  }
  // Keeps the area writer and the other argument (which the families keep
  // but write nothing through).
  bool SetParamWriter(IProcTableWriter* first, IProcTableWriter* second) override;
  // The meter goes to the design module's parameters, where GetMeterInfo
  // finds it.
  bool SetMeterInfo(IMeterInfo* info) override { return params_ && params_->SetMeterInfo(info); }

  DynamicsParamAndMeter* Params() const { return params_.get(); }
  bool HasAreaWriter() const { return area_ != nullptr; }

  virtual ~DynamicsQModule() = default;

 protected:
  struct Advice {
    int32_t set;
    IParamWriter* face;
  };
  // Each face joins the set of its index, in the order given.
  bool AdviseFaces(std::initializer_list<Advice> advice);

  // Four bytes at offset of the area; without an area (before
  // SetParamWriter) nothing is written. Always true.
  bool WriteAreaWord(int32_t offset, const void* word);
  bool WriteAreaFloat(int32_t offset, float value) { return WriteAreaWord(offset, &value); }
  bool WriteAreaUint(int32_t offset, uint32_t value) { return WriteAreaWord(offset, &value); }

  // A mono form's detector selector index to its "/SCSel" selector: 1 (the
  // side chain) for S (3) and above, 0 (the main input) for L, R and M.
  // Without a selector nothing is written. Always true.
  bool RouteSideChain(uint32_t index);


 private:
  int32_t type_;
  AreaArgument areaArgument_;
  Ref<DynamicsParamAndMeter> params_;
  Ref<IProcTableWriter> area_;
  Ref<IProcTableWriter> other_;
};

// Makes Q (a family class derived from DynamicsQModule whose constructor
// takes the name) over params.
template <class Q>
bool CreateDynamicsQModule(const char* name, DynamicsParamAndMeter* params, Ref<IQuantizedModule>* out) {
  if (!params) return false;
  return CreateObject<RCObject2Ex<Q, DynamicsQModule::Setup>>(DynamicsQModule::Setup{params}, out,
                                                              name ? name : "");
}

// Mono or Stereo by the form of params.
template <class Mono, class Stereo>
bool CreateDynamicsQModuleOfForm(const char* name, DynamicsParamAndMeter* params, Ref<IQuantizedModule>* out) {
  if (!params) return false;
  return params->IsStereo() ? CreateDynamicsQModule<Stereo>(name, params, out)
                            : CreateDynamicsQModule<Mono>(name, params, out);
}
