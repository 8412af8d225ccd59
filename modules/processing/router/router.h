#pragma once
// The ROUTER module: every output takes the signal of any one input, or of
// none. It has no DSP routine: when the build asks its DSP module for a
// builder, each output terminal gets a selector trait over the inputs, so
// the modules downstream read the selected input's source directly, and a
// selection change re-points them.
//
//   Matrix(4): ROUTER {4, 4}:{1, 1, 0, 4};
//
// sends input 1 to outputs 1 and 2, nothing to output 3, input 4 to output 4.

#include <cstdint>

#include "dspbuild/gui_module.h"
#include "dspbuild/param_and_meter.h"
#include "dspbuild/param_module.h"
#include "dspbuild/param_writer_base.h"
#include "dspbuild/quantize_module.h"
#include "dspbuild/terminal_traits.h"

namespace Router {

inline constexpr int32_t kMaxChannels = 32;
inline constexpr int32_t kGroupingKind = 15;
inline constexpr int32_t kQModuleType = 46;

// The parsed parameter text.
struct ParamSet {
  uint16_t inputs;
  uint16_t outputs;
  int32_t selection[kMaxChannels];  // per output: 0 none, n input n
};

struct Shape {
  uint16_t inputs;
  uint16_t outputs;
};
// {4, 8, 16, 32} x {4, 8, 16, 32}, inputs major.
extern const Shape AllowedShapes[16];

// A bracket group "inputs, outputs" of an allowed shape, one punctuation
// character, and a bracket group of one selection 0 .. inputs per output.
bool ParseSetupText(ConfigTextCursor* text, ParamSet* out);

// One selector set per output: value the selection, 0 .. inputs.
class ParamAndMeter : public ParamAndMeterBase {
 public:
  ParamAndMeter(int32_t inputs, int32_t outputs) : inputs_(inputs), outputs_(outputs) {}
  bool Init(const ParamSet& params);
  int32_t GetGroupingType() override { return (((inputs_ << 8) | outputs_) << 16) + kGroupingKind; }
  int32_t GetInputCount() const { return inputs_; }
  int32_t GetOutputCount() const { return outputs_; }

 private:
  int32_t inputs_;
  int32_t outputs_;
};

class GModule : public ParamModule<ParamAndMeter> {
 public:
  using ParamModule::ParamModule;

  bool Setup(ConfigTextCursor& parameterText, IModuleSetup* setup, Ref<IAction>* setupAction) override;
  bool WriteParameters(ISetupTextWriter* writer) override;
  int32_t GetTypeName(char* buffer, int32_t size) override;
  bool CreateParameters() override;
  int32_t GetLevelMuteNames(uint32_t, const char**, const char**) override { return 0; }

  // IGUIModule
  bool Quantize(IQuantizeHelper* helper) override;
  // "1" .. outputs: the output's selection.
  bool FindParameter(const char* path, Ref<ICustomParamParser>* parser,
                     Ref<IUserAccessibleParameter>* uap) override;
  bool CreateBulkSetupAction(ConfigTextCursor* text, Ref<IAction>* out) override;
};

class QModule : public QuantizeModule {
 public:
  // The writer of one output's selection.
  class X_IParamWriter_Selector : public ParamWriterBase2 {
   public:
    // value: the selection as a 32-bit word, 0 for none.
    bool Write(const void* value, uint32_t size, int32_t flag) override;

    QModule* owner = nullptr;
    int32_t output = 0;
  };

  using QuantizeModule::QuantizeModule;
  bool Init(ParamAndMeter* params);

  int32_t GetType() override { return kQModuleType; }
  // Joins the outputs to their selectors on the first request; every request
  // gets a new dummy builder.
  bool CreateProcObjBuilder(Ref<IProcObjBuilder>* out) override;

  // Null before the join.
  IOutputGroupSelector* GetSelector(int32_t output) const { return selectors_[output].get(); }

 private:
  bool JoinTerminals();

  X_IParamWriter_Selector writers_[kMaxChannels];
  Ref<ParamAndMeter> params_;
  Ref<IOutputGroupSelector> selectors_[kMaxChannels];
  bool joined_ = false;
};

bool CreateQModule(const char* name, ParamAndMeter* params, Ref<IQuantizedModule>* out);

// The module factory's callback for "ROUTER".
bool CreateModule(const char* name, const char* label, int32_t moduleNumber, ConfigTextCursor* rest,
                  IModuleSetup* setup, Ref<IAction>* setupAction, Ref<IGUIModule>* out);

}  // namespace Router
