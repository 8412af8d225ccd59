/*
 * Turns a METER or METERHS group into a ParamSet, builds the design module's parameter block and
 * per-channel input terminals from it, and at quantize time makes the meter DSP module that sends
 * level readings back into that block. Setup has to succeed first, because WriteParameters,
 * CreateParameters, Quantize and FindParameter use params_ without checking it. Bulk setup actions
 * run the same parser, so they accept exactly the texts that Setup accepts.
 */
#include "modules/dynamics/meterhs/gmodule.h"

#include "config/keyword_readers.h"
#include "config/name.h"
#include "config/qex_config_interfaces.h"
#include "control/bulk_setup_action.h"
#include "dspbuild/setup_text_writer.h"
#include "modules/dynamics/frame/dynamics_gmodule.h"
#include "modules/dynamics/meterhs/meterhs.h"
#include "modules/dynamics/meterhs/qmodule.h"
#include "params/custom_param_parsers.h"

namespace MeterHS {

namespace {

constexpr const char* kTypeKeyword = "METERHS";

// Reads one word through the list form of the meter-type parser and stores the value it finds in
// *type. It fails when that parser or its list form is missing, or when the word is not in the
// list.
bool ReadMeterType(ConfigTextCursor* group, int32_t* type) {
  Ref<ICustomParamParser> typed;
  if (!CustomParamParserTable[kCppMeterType]->GetTypedParser(kCppKindList, &typed) || !typed) return false;
  return ReadWordLookup(group, type, static_cast<ICPPList*>(typed.get()));
}

}  // namespace

// Parses into a local record and copies it out only after every item has been read, so a failure
// leaves *out as it was. The opening and separator characters are read, but their values are never
// compared.
bool ParseSetupText(ConfigTextCursor& text, ParamSet* out) {
  ParamSet parsed;
  char opening = 0;
  char separator = 0;
  ConfigTextCursor group;
  bool hold = false;
  if (!text.ReadGroup(&opening, &group) || !ReadMeterType(&group, &parsed.type) || !group.ReadPunct(&separator) ||
      !ReadIntInRange(&group, &parsed.channel, 1, kMaxChannels) || !group.ReadPunct(&separator) ||
      !ReadOnOff(&group, &hold)) {
    return false;
  }
  parsed.hold = hold ? 1 : 0;
  *out = parsed;
  return true;
}

// Terminals are created from the parsed channel count before params_ is replaced, so a failed step
// leaves any earlier block in place. A null setupAction skips the bulk action and still succeeds.
bool GModule::Setup(ConfigTextCursor& text, IModuleSetup*, Ref<IAction>* setupAction) {
  ParamSet record;
  if (!ParseSetupText(text, &record)) return false;
  Ref<ParamAndMeter> made;
  if (!CreateParamAndMeter(record, &made) || !CreateInputTerminals(record.channel)) return false;
  params_ = std::move(made);
  if (!setupAction) return true;
  return ::CreateBulkSetupAction(static_cast<IGUIModule*>(this), this, record, setupAction);
}

bool GModule::WriteParameters(ISetupTextWriter* writer) {
  return writer->PutChar('{') && params_->WriteParameterValues(SetupParamTable, kParamCount, writer) &&
         writer->PutChar('}');
}

int32_t GModule::GetTypeName(char* buffer, int32_t size) { return CopyFirstKeyword(kTypeKeyword, buffer, size); }

bool GModule::CreateParameters() {
  Ref<IName2> name;
  return GetNameObject(&name) && params_->CreateUAPs(name.get(), nullptr, SetupParamTable, kParamCount);
}

// The meter setup wraps the block so that meter info allocated later by the procedure reaches it.
// The DSP module reads type and hold from the block's own sets, and it takes over this module's
// terminals before it is registered.
bool GModule::Quantize(IQuantizeHelper* helper) {
  Ref<IMeterInfoSetup> meterSetup;
  if (!CreateMeterInfoSetup(params_.get(), &meterSetup)) return false;
  Ref<IQuantizedModule> module;
  if (!CreateQModule(GetName(), params_->GetChannelCount(), params_->ParameterSetAt(kTypeSet),
                     params_->ParameterSetAt(kHoldSet), meterSetup.get(), &module)) {
    return false;
  }
  module->AdoptTerminals(static_cast<IGUIModule*>(this));
  return helper->AddQuantizedModule(module.get());
}

bool GModule::FindParameter(const char* path, Ref<ICustomParamParser>* parser, Ref<IUserAccessibleParameter>* uap) {
  return params_->FindParameter(path, SetupParamTable, kParamCount, parser, uap);
}

bool GModule::GetMeterInfo(Ref<IMeterInfo>* out) { return params_ && params_->GetMeterInfo(out); }

bool GModule::CreateBulkSetupAction(ConfigTextCursor* text, Ref<IAction>* out) {
  ParamSet record;
  if (!text || !ParseSetupText(*text, &record)) return false;
  return CreateSetActionMacro(params_.get(), SetupParamTable, &record, out);
}

bool CreateModule(const char* name, const char* label, int32_t moduleNumber, ConfigTextCursor* text,
                  IModuleSetup* setup, Ref<IAction>* setupAction, Ref<IGUIModule>* out) {
  return CreateGUIModuleOf<GModule>(name, label, moduleNumber, text, setup, setupAction, out);
}

}  // namespace MeterHS
