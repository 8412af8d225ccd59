#pragma once
// The design module of a processing family whose statement is one group read
// into a record, with one input "A1" and one output "B1", and whose
// parameters all sit in one list of the family's class PM, named, found,
// written back and set from the record through the family's descriptor table
// alone (the gain stage, the graphic equaliser). It is written once over the
// family's traits F:
//
//   struct Family {
//     using ParamSet = ...;  // the parsed group, as the setup action keeps it
//     static constexpr const char* kTypeKeyword = "GAIN";
//     static constexpr std::span<const SetupParamDescriptor> kSetupParams = SetupParamTable;
//     static bool ParseSetupText(ConfigTextCursor& text, ParamSet* out);
//     // The list made from a parsed group; PM::From finds PM behind it.
//     static bool CreateParamAndMeter(const ParamSet& record, Ref<IGroupingInfo>* out);
//     // GetLevelMuteNames of the design module, and the title its channel's
//     // level shows; the mute is handed out as found.
//     static int32_t LevelMuteNames(uint32_t channel, const char** levelPath, const char** mutePath);
//     static const char* LevelTitle(int32_t channel);
//     // The DSP module over the list; it adopts the design module's terminals.
//     static bool CreateQModule(const char* name, PM* list, bool highQ, Ref<IQuantizedModule>* out);
//   };
//
// The family's GModule derives from TableGModule<Family, PM> for what only it
// has.

#include <cstdint>
#include <span>

#include "config/name.h"
#include "config/qex_config_interfaces.h"
#include "control/bulk_setup_action.h"
#include "dspbuild/param_module.h"
#include "dspbuild/setup_text_writer.h"
#include "params/msg_hooked_uap.h"

template <class F, class PM>
class TableGModule : public ParamModule<PM> {
 public:
  using ParamSet = typename F::ParamSet;
  using ParamModule<PM>::ParamModule;

  bool Setup(ConfigTextCursor& text, IModuleSetup*, Ref<IAction>* setupAction) override {
    ParamSet record;
    if (!F::ParseSetupText(text, &record)) return false;
    Ref<IGroupingInfo> made;
    if (!F::CreateParamAndMeter(record, &made)) return false;
    if (!this->CreateInputTerminals(1) || !this->CreateOutputTerminals(1)) return false;
    this->params_ = PM::From(made.get());
    if (!setupAction) return true;
    return ::CreateBulkSetupAction(static_cast<IGUIModule*>(this), this, record, setupAction);
  }

  // '{', the record's values, '}'.
  bool WriteParameters(ISetupTextWriter* writer) override {
    return writer->PutChar('{') && this->params_->WriteParameterValues(Table(), Rows(), writer) &&
           writer->PutChar('}');
  }

  int32_t GetTypeName(char* buffer, int32_t size) override {
    return GUIModule::CopyFirstKeyword(F::kTypeKeyword, buffer, size);
  }

  bool CreateParameters() override {
    Ref<IName2> name;
    return this->GetNameObject(&name) && this->params_->CreateUAPs(name.get(), nullptr, Table(), Rows());
  }

  bool FindParameter(const char* path, Ref<ICustomParamParser>* parser, Ref<IUserAccessibleParameter>* uap) override {
    return this->params_->FindParameter(path, Table(), Rows(), parser, uap);
  }

  bool CreateBulkSetupAction(ConfigTextCursor* text, Ref<IAction>* out) override {
    ParamSet record;
    return F::ParseSetupText(*text, &record) &&
           CreateSetActionMacro(this->params_.get(), F::kSetupParams, &record, out);
  }

  int32_t GetLevelMuteNames(uint32_t channel, const char** levelPath, const char** mutePath) override {
    return F::LevelMuteNames(channel, levelPath, mutePath);
  }

  // The level wrapped so that its title message is the family's.
  int32_t GetLevelMute(int32_t channel, Ref<IUserAccessibleParameter>* level,
                       Ref<IUserAccessibleParameter>* mute) override {
    const int32_t count = GUIModule::GetLevelMute(channel, level, mute);
    if (count == 0 || !level || !*level) return count;
    Ref<IUAP_Analog> hooked;
    if (!CreateMsgHookedUapAnalog(level->get(), F::LevelTitle(channel), nullptr, &hooked)) return 0;
    *level = hooked.get();
    return count;
  }

  bool Quantize(IQuantizeHelper* helper) override {
    Ref<IQuantizedModule> module;
    if (!F::CreateQModule(this->GetName(), this->params_.get(), this->IsHighQ(), &module)) return false;
    return this->HandOverTo(module.get(), helper);
  }

 private:
  static const SetupParamDescriptor* Table() { return F::kSetupParams.data(); }
  static int32_t Rows() { return static_cast<int32_t>(F::kSetupParams.size()); }
};
