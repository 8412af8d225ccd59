#pragma once
// The SELECTOR module passes one of several mono or stereo inputs to its
// output. Like the router it has no DSP routine: when the build asks its DSP
// module for a builder, each output terminal gets a selector trait over its
// channel's inputs and stands for the chosen input's source. The same DSP
// module serves the dynamics families as their side-chain selector
// ("<module>/SCSel"), made with CreateSubSelector.
//
//   Pick(6): SELECTOR {S, 4}:{2}:{"Stage", "Lectern", "Wireless", "Laptop"};
//
// is a stereo selector of four inputs with input 2 selected; its inputs are
// channel-interleaved (A1 input 1 left, A2 input 1 right, A3 input 2 left,
// ...), its outputs B1 (left) and B2 (right).

#include <cstdint>
#include <string>

#include "dspbuild/gui_module.h"
#include "dspbuild/param_and_meter.h"
#include "dspbuild/param_module.h"
#include "dspbuild/quantize_module.h"
#include "dspbuild/setup_param_descriptor.h"
#include "dspbuild/terminal_traits.h"
#include "io/param_writer_root.h"

namespace Selector {

inline constexpr int32_t kMaxInputs = 32;
inline constexpr int32_t kGroupingKind = 14;
inline constexpr int32_t kQModuleType = 45;

// The parsed parameter text.
struct ParamSet {
  bool stereo;
  int32_t inputs;
  int32_t selection;  // 0-based input index
  std::string names[kMaxInputs];  // read, not used further
};

// "1": the selection, written and read as the 1-based input number.
extern const SetupParamDescriptor SetupParamTable[1];

// A bracket group "S|M, inputs" (1 .. 32), one punctuation character, a
// bracket group with the input number (1 .. inputs), and optionally ':' and
// a bracket group of one quoted name per input.
bool ParseSetupText(ConfigTextCursor* text, ParamSet* out);

// One selector set: the input index, 0 .. inputs - 1.
class ParamAndMeter : public ParamAndMeterBase {
 public:
  ParamAndMeter(bool stereo, int32_t inputs) : stereo_(stereo), inputs_(inputs) {}
  bool Init(int32_t selection);
  int32_t GetGroupingType() override { return ((32 * (stereo_ ? 1 : 0) + inputs_) << 16) | kGroupingKind; }
  bool IsStereo() const { return stereo_; }
  int32_t GetInputCount() const { return inputs_; }
  // 2 for stereo, 1 for mono.
  int32_t GetChannelCount() const { return stereo_ ? 2 : 1; }

 private:
  bool stereo_;
  int32_t inputs_;
};

bool CreateParamAndMeter(bool stereo, int32_t inputs, int32_t selection, Ref<ParamAndMeter>* out);

class GModule : public ParamModule<ParamAndMeter> {
 public:
  using ParamModule::ParamModule;

  bool Setup(ConfigTextCursor& parameterText, IModuleSetup* setup, Ref<IAction>* setupAction) override;
  bool WriteParameters(ISetupTextWriter* writer) override;
  // "SELECTOR", whichever keyword made the module.
  int32_t GetTypeName(char* buffer, int32_t size) override;
  bool CreateParameters() override;
  int32_t GetLevelMuteNames(uint32_t, const char**, const char**) override { return 0; }

  // IGUIModule
  bool Quantize(IQuantizeHelper* helper) override;
  bool FindParameter(const char* path, Ref<ICustomParamParser>* parser,
                     Ref<IUserAccessibleParameter>* uap) override;
  bool CreateBulkSetupAction(ConfigTextCursor* text, Ref<IAction>* out) override;
};

class QModule : public QuantizeModule, public ParamWriterRoot<PW_Selector> {
 public:
  struct Setup {
    ParamAndMeter* params;
    // A side-chain selector has terminals of its own; a design selector
    // adopts its module's.
    bool ownTerminals;
  };

  using QuantizeModule::QuantizeModule;
  bool Init(const Setup& setup);

  int32_t GetType() override { return kQModuleType; }
  // Joins the terminals on the first request; a failed join gives no
  // builder.
  bool CreateProcObjBuilder(Ref<IProcObjBuilder>* out) override;
  // value: the 0-based input index as a 32-bit word.
  bool WriteTyped(PW_Selector*, const void* value, uint32_t size, int32_t flag) override;

  // Channel 0 (left or only) and 1 (right); null before the join.
  IOutputGroupSelector* GetSelector(int32_t channel) const { return selectors_[channel].get(); }

 private:
  bool ConnectTerminals();

  Ref<ParamAndMeter> params_;
  Ref<IOutputGroupSelector> selectors_[2];
};

bool CreateQModule(const char* name, ParamAndMeter* params, Ref<IQuantizedModule>* out);

// A side-chain selector named name, its set starting at input index 1, with
// inputs x channels input terminals and one output per channel. Neither
// registered nor joined: the caller does both. writer is its selection
// writer face.
bool CreateSubSelector(const char* name, bool stereo, int32_t inputs, Ref<IParamWriter>* writer,
                       Ref<IQuantizedModule>* module);

// The module factory's callback for "SELECTOR" and "SSELECTOR".
bool CreateModule(const char* name, const char* label, int32_t moduleNumber, ConfigTextCursor* rest,
                  IModuleSetup* setup, Ref<IAction>* setupAction, Ref<IGUIModule>* out);

}  // namespace Selector
