#pragma once
// The design module of a SPEAKEREQ statement: one group with the layout
// word, a punctuation character and the preset's name,
//   MODULE_NAME : SPEAKEREQ {2Way: Cabinet A};
// one input "A1", and one, two or four outputs by layout. Its one parameter
// ("2" or "SEL") is the preset choice.

#include <cstdint>
#include <string>

#include "control/grouping_interfaces.h"
#include "dspbuild/gui_module.h"
#include "params/eq_setup_interfaces.h"
#include "params/processing_parameter_set.h"

namespace SpeakerEQ {

class ParamAndMeter;

// What a statement chose, as the setup action keeps it.
struct ParamSet {
  int32_t layout = 0;
  int32_t preset = 0;  // the entry of the layout's group
};

// The group's parts: the layout (0 to 3) and the preset text.
bool ParseSetupText(ConfigTextCursor& text, int32_t* layout, std::string* preset);

class GModule : public GUIModule {
 public:
  using GUIModule::GUIModule;

  bool Setup(ConfigTextCursor& parameterText, IModuleSetup* setup, Ref<IAction>* setupAction) override;
  // '{', the layout number, the chosen preset's name, '}'.
  bool WriteParameters(ISetupTextWriter* writer) override;
  // "SPEAKEREQ".
  int32_t GetTypeName(char* buffer, int32_t size) override;
  bool CreateParameters() override;
  bool EnumGroupingMembers(Ref<IEnumXXX<IUserAccessibleParameter>>* out) override;
  int32_t GetGroupingType() override;
  // Channel 0 names the level "1", which finds nothing.
  int32_t GetLevelMuteNames(uint32_t channel, const char** levelPath, const char** mutePath) override;

  bool Quantize(IQuantizeHelper* helper) override;
  // "2" or "SEL": the preset choice. Anything else records the lookup
  // error 2.
  bool FindParameter(const char* path, Ref<ICustomParamParser>* parser, Ref<IUserAccessibleParameter>* uap) override;
  // A statement's preset as one list action on the choice; its layout word
  // is read and not compared.
  bool CreateBulkSetupAction(ConfigTextCursor* text, Ref<IAction>* out) override;
  bool UpdateAllParameters() override;

  ParamAndMeter* Parameters() const;

  virtual ~GModule() = default;

 private:
  bool QuantizeSingle(IQuantizeHelper* helper);
  bool QuantizeTwoWay(IQuantizeHelper* helper);
  bool QuantizeBassArray(IQuantizeHelper* helper);
  // "/PEQ" over part, its "B1" connected to feeds; what fed the module
  // feeds it instead.
  bool MakeLeadingFilter(IProcessingParameterSet* part, IInputTerminal* feeds, Ref<IQuantizedModule>* out);

  Ref<IGroupingInfo> parameters_;
  Ref<ISpeakerEQParamSet> registry_;
};

}  // namespace SpeakerEQ
