#pragma once
// The design module of a dynamics family, written once over the family's
// traits F (see dynamics_frame.h for what F supplies): parse, parameters,
// terminals and setup action in Setup; write-back; the parameter lookup; the
// bulk setup action; the level/mute rows; the meter; and the quantize steps
// (DSP module, terminals, the mono side-chain selector, registration).
// A family that quantizes differently derives and overrides Quantize.

#include <cstdint>
#include <span>

#include "config/name.h"
#include "config/qex_config_interfaces.h"
#include "control/action_macro.h"
#include "control/bulk_setup_action.h"
#include "dspbuild/param_module.h"
#include "modules/dynamics/frame/dynamics_param_and_meter.h"
#include "modules/dynamics/frame/setup_text.h"
#include "modules/dynamics/frame/side_chain_selector.h"

// One row of GetLevelMuteNames: a parameter path and a second path or null.
struct DynamicsLevelMuteRow {
  const char* first;
  const char* second;
};

// index 0 .. rows - 1 answers its row and the row count; any other index 0,
// with nothing written.
int32_t LookupLevelMuteRow(std::span<const DynamicsLevelMuteRow> rows, uint32_t index, const char** first,
                           const char** second);

template <class F, class PM = DynamicsParamAndMeter>
class DynamicsGModule : public ParamModule<PM> {
 public:
  using ParamSet = typename F::ParamSet;
  using ParamModule<PM>::ParamModule;

  bool Setup(ConfigTextCursor& text, IModuleSetup*, Ref<IAction>* setupAction) override {
    ParamSet record{};
    if (!F::ParseSetupText(text, &record)) return false;
    const bool stereo = record.stereo != 0;
    Ref<PM> made;
    if (!CreateDynamicsParamAndMeter<PM>(stereo, F::kGroupingKind, F::kPPSRows, &record, &made)) return false;
    if (!this->CreateInputTerminals(F::InputCount(stereo)) || !this->CreateOutputTerminals(F::OutputCount(stereo))) {
      return false;
    }
    this->params_ = std::move(made);
    if (!setupAction) return true;
    return ::CreateBulkSetupAction(static_cast<IGUIModule*>(this), this, record, setupAction);
  }

  bool WriteParameters(ISetupTextWriter* writer) override {
    return WriteModeAndValues(writer, F::kWriteBack, this->params_->IsStereo(), this->params_.get(),
                              F::kSetupParams.data(), static_cast<int32_t>(F::kSetupParams.size()));
  }

  int32_t GetTypeName(char* buffer, int32_t size) override {
    return GUIModule::CopyFirstKeyword(F::kTypeKeyword, buffer, size);
  }

  bool CreateParameters() override {
    Ref<IName2> name;
    return this->GetNameObject(&name) &&
           this->params_->CreateUAPs(name.get(), nullptr, F::kSetupParams.data(),
                                     static_cast<int32_t>(F::kSetupParams.size()));
  }

  int32_t GetLevelMuteNames(uint32_t index, const char** first, const char** second) override {
    return LookupLevelMuteRow(F::kLevelMuteRows, index, first, second);
  }

  bool FindParameter(const char* path, Ref<ICustomParamParser>* parser, Ref<IUserAccessibleParameter>* uap) override {
    return this->params_->FindParameter(path, F::kSetupParams.data(), static_cast<int32_t>(F::kSetupParams.size()),
                                        parser, uap);
  }

  bool GetMeterInfo(Ref<IMeterInfo>* out) override { return this->params_ && this->params_->GetMeterInfo(out); }

  // The stereo flag of the text is not applied: the module keeps its form.
  bool CreateBulkSetupAction(ConfigTextCursor* text, Ref<IAction>* out) override {
    ParamSet record{};
    if (!text || !F::ParseSetupText(*text, &record)) return false;
    return CreateSetActionMacro(this->params_.get(), F::kSetupParams, &record, out);
  }

  // Frame steps 1 to 4.
  bool Quantize(IQuantizeHelper* helper) override {
    Ref<IQuantizedModule> module;
    if (!F::CreateQModule(this->GetName(), this->params_.get(), &module)) return false;
    module->AdoptTerminals(static_cast<IGUIModule*>(this));
    if (F::kSideChainSelector && !this->params_->IsStereo()) {
      Ref<IParamWriter> writer;
      if (!AddSideChainSelector(module.get(), helper, &writer)) return false;
      this->params_->SetSideChainWriter(writer.get());
    }
    return helper->AddQuantizedModule(module.get());
  }

  virtual ~DynamicsGModule() = default;
};

// The module factory's creator of family F.
template <class F, class PM = DynamicsParamAndMeter>
bool CreateDynamicsModule(const char* name, const char* label, int32_t moduleNumber, ConfigTextCursor* text,
                          IModuleSetup* setup, Ref<IAction>* setupAction, Ref<IGUIModule>* out) {
  return CreateGUIModuleOf<DynamicsGModule<F, PM>>(name, label, moduleNumber, text, setup, setupAction, out);
}
