#pragma once
// The LOOPBACK module feeds a signal back to an earlier point of the chain.
// It has one input "A1", one output "B1", no parameters and no DSP code.
// Quantizing splits it into two halves that are not joined to each other:
// the input half takes over the source of "A1", the output half the
// consumers of "B1", and the output half's terminal gives the address of
// the output that drives "A1". The consumers thus read the producer's signal
// word directly, while the module graph has no path from the producer
// through the loopback to them.

#include <cstdint>

#include "dspbuild/gui_module.h"
#include "dspbuild/quantize_module.h"

namespace Loopback {

inline constexpr int32_t kInputHalfType = 58;
inline constexpr int32_t kOutputHalfType = 59;

// The family's parameter record: it has none.
struct ParamSet {};

class GModule : public GUIModule {
 public:
  using GUIModule::GUIModule;

  // GUIModule: the parameter text is not read.
  bool Setup(ConfigTextCursor& parameterText, IModuleSetup* setup, Ref<IAction>* setupAction) override;
  bool WriteParameters(ISetupTextWriter*) override { return true; }
  int32_t GetTypeName(char* buffer, int32_t size) override;
  bool CreateParameters() override { return true; }
  bool EnumGroupingMembers(Ref<IEnumXXX<IUserAccessibleParameter>>*) override { return false; }
  int32_t GetGroupingType() override { return 0; }
  int32_t GetLevelMuteNames(uint32_t, const char**, const char**) override { return 0; }

  // IGUIModule
  bool Quantize(IQuantizeHelper* helper) override;
  bool FindParameter(const char*, Ref<ICustomParamParser>*, Ref<IUserAccessibleParameter>*) override {
    return false;
  }
  bool CreateBulkSetupAction(ConfigTextCursor*, Ref<IAction>*) override { return false; }
  bool UpdateAllParameters() override { return true; }
};

// What both halves are made from: the loopback module's terminals.
struct HalfSetup {
  IInputTerminal* input;    // the module's "A1"
  IOutputTerminal* output;  // the module's "B1"
};

// Neither half has DSP code, a table block or parameters; each is built with
// a dummy builder of its own and adds no figures.
class QM_Half : public QuantizeModule {
 public:
  using QuantizeModule::QuantizeModule;
  bool CreateProcObjBuilder(Ref<IProcObjBuilder>* out) override;
};

// A new input "A1" of its own, fed later by the module's former source.
class QM_Input : public QM_Half {
 public:
  using QM_Half::QM_Half;
  bool Init(const HalfSetup& setup);
  int32_t GetType() override { return kInputHalfType; }
};

// An output "B1" of its own that takes over the consumers of the module's
// "B1" and gives the address of what drives the module's "A1".
class QM_Output : public QM_Half {
 public:
  using QM_Half::QM_Half;
  bool Init(const HalfSetup& setup);
  int32_t GetType() override { return kOutputHalfType; }
};

bool CreateQMInput(const char* name, IInputTerminal* input, IOutputTerminal* output, Ref<IQuantizedModule>* out);
bool CreateQMOutput(const char* name, IInputTerminal* input, IOutputTerminal* output, Ref<IQuantizedModule>* out);

// The module factory's callback for "LOOPBACK".
bool CreateGModule(const char* name, const char* label, int32_t moduleNumber, ConfigTextCursor* rest,
                   IModuleSetup* setup, Ref<IAction>* setupAction, Ref<IGUIModule>* out);

}  // namespace Loopback
