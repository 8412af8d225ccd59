/*
 * Parses a slot number and eight pin states, binds to the GPIO card in that slot, and gives each
 * pin an on/off parameter set plus a writer that sends the pin's command to the card. Init runs
 * these steps in order: parse, bind, parameter creation, a bulk setup action, then slot
 * attachment, and it stops at the first refusal. Writers listen to their sets only once Quantize
 * attaches them. The set and the writer then hold each other until Detach is called.
 */
#include "io/gpo/gpo.h"

#include <cstring>
#include <string>
#include <vector>

#include "config/keyword_readers.h"
#include "config/name.h"
#include "config/qex_config_interfaces.h"
#include "config/trace_log.h"
#include "control/action_macro.h"
#include "dspbuild/proc_obj_builder.h"
#include "dspbuild/setup_text_writer.h"
#include "io/io_card.h"
#include "params/pps_creators.h"

namespace GPO {

namespace {

constexpr const char* kKeyword = "GPO";

// The GPIO slots follow the eight audio slots; the text counts them from 1.
constexpr int32_t kSlotNumberBase = static_cast<int32_t>(kFirstGpioSlot) - 1;

}  // namespace

bool ParseGPOText(ConfigTextCursor* text, ParamSet* out) {
  // Filled locally, so a failed parse leaves *out as it was.
  ParamSet parsed{};
  char opening = 0;
  ConfigTextCursor slot;
  int32_t number = 0;
  // The group only has to start with 1..8; anything after the number inside it, as in "{8,
  // spare}", is ignored.
  if (!text->ReadGroup(&opening, &slot) || !ReadIntInRange(&slot, &number, 1, 8)) return false;
  parsed.pinCardIndex = number - 1;
  ConfigTextCursor pins;
  if (!ExpectPunct(text, ':') || !text->ReadGroup(&opening, &pins)) return false;
  // Exactly eight words are read; extra words in the group and text after it stay unread, so a
  // ninth word is accepted.
  for (uint8_t& state : parsed.pins) {
    bool on = false;
    if (!ReadOnOff(&pins, &on)) return false;
    state = on ? 1 : 0;
    char separator = 0;
    // A failed read is ignored, so the separator is optional and blank-separated words parse too.
    pins.ReadPunct(&separator);
  }
  *out = parsed;
  return true;
}

// --- writers -------------------------------------------------------------------

ParamWriterBase3::~ParamWriterBase3() { Detach(); }

bool ParamWriterBase3::AttachToParameterSet(IProcessingParameterSet* set) {
  if (!set) return false;
  // Detached before advising, so a refused attachment leaves the writer attached to nothing.
  Detach();
  if (!set->AdviseChange(static_cast<IParamWriter*>(this), true)) return false;
  set_ = set;
  return true;
}

void ParamWriterBase3::Detach() {
  // Taken out first: the set may hold the last reference to this writer.
  Ref<IProcessingParameterSet> set = std::move(set_);
  if (set) set->AdviseChange(static_cast<IParamWriter*>(this), false);
}

ParamWriterForGPOPin::ParamWriterForGPOPin(IIOCard* card, int32_t pin) : card_(card), pin_(pin) {}

ParamWriterForGPOPin::~ParamWriterForGPOPin() = default;

bool ParamWriterForGPOPin::Write(const void* value, uint32_t size, int32_t) {
  uint32_t word = 0;
  if (!ReadParamWord(value, size, &word)) return false;
  // Any nonzero word, such as 0x100, is sent as 1. Without a card nothing is sent, but the write
  // still succeeds.
  if (card_) card_->SendCommand(kGpioPinCommandBase + static_cast<uint32_t>(pin_), word != 0 ? 1 : 0);
  return true;
}

// --- parameters ----------------------------------------------------------------

ParamAndMeter::ParamAndMeter(IIOCard* card) : card_(card) {}

ParamAndMeter::~ParamAndMeter() {
  // Breaks the set-writer cycle; a writer that Init never made is skipped.
  for (Ref<ParamWriterForGPOPin>& writer : writers_) {
    if (writer) writer->Detach();
  }
}

bool ParamAndMeter::Init(const ParamSet& params) {
  for (int32_t pin = 0; pin < kGpioPinCount; ++pin) {
    Ref<IProcessingParameterSet> set;
    // The set index equals the pin index, so the table's set numbers and GetWriter(pin) name the
    // same pin. A failure part-way leaves the earlier pins in place.
    if (!CreateProcessingPS_OnOff(params.pins[pin] != 0, &set) || !SetParameterSet(pin, set.get()) ||
        !CreateObject<RCObject2Ex<ParamWriterForGPOPin>>(NullStruct{}, &writers_[pin], card_.get(), pin)) {
      return false;
    }
  }
  return true;
}

// --- the design module -------------------------------------------------------------

GModule::GModule(const char* name, const char* label, int32_t moduleNumber)
    : ParamModule(name, label, moduleNumber) {}

GModule::~GModule() = default;

bool GModule::Init(const CreateParam& param) {
  ParamSet params{};
  Ref<IIOCard> card;
  // The text is parsed before binding because the slot comes from it.
  if (!CreateTerminalLists() || !param.rest || !ParseGPOText(param.rest, &params) ||
      !BindToCard(params, param.setup, &card)) {
    return false;
  }
  if (!CreateObject<RCObject2<ParamAndMeter, ParamSet>>(params, &params_, card.get())) return false;
  Ref<IAction> action;
  // Attaching to the slot is the last step; with two modules on one slot, lookup by name finds
  // only the later one.
  if (!::CreateBulkSetupAction<GModule, ParamSet, IGUIModule>(this, this, params, &action) || !CreateParameters() ||
      !param.mapper || !param.mapper->AttachModuleToSlot(slot_, static_cast<IGUIModule*>(this))) {
    return false;
  }
  // The caller's action is set only after every step has succeeded.
  if (param.setupAction) *param.setupAction = std::move(action);
  return true;
}

bool GModule::BindToCard(const ParamSet& params, IModuleSetup* setup, Ref<IIOCard>* card) {
  // Index 1 gives slot 9. slot_ is kept even when binding fails, and the log shows slot_ + 1, so
  // text slot 3 logs 11.
  slot_ = params.pinCardIndex + static_cast<int32_t>(kFirstGpioSlot);
  Ref<IUnknown> port;
  Ref<IIOCardGPIO> gpio;
  if (setup && setup->GetGpioInSlot(slot_, &port) && port) gpio = static_cast<IIOCardGPIO*>(port.get());
  // The card must carry the id built from this unit, this slot and the GPIO type code; without a
  // setup, no card can match.
  const IOCardId expected = setup ? MakeIOCardId(static_cast<uint32_t>(setup->GetUnitId()),
                                                 static_cast<uint32_t>(slot_), kGpioCardTypeCode)
                                  : 0;
  if (!gpio || gpio->GetCardId() != expected) {
    WriteLog("Corresponding IO card doesn't exist(slot no. %d)\n", slot_ + 1);
    return false;
  }
  *card = gpio.get();
  return true;
}

int32_t GModule::GetTypeName(char* buffer, int32_t size) { return CopyFirstKeyword(kKeyword, buffer, size); }

bool GModule::CreateParameters() {
  Ref<IName2> name;
  return params_ && GetNameObject(&name) &&
         params_->CreateUAPs(name.get(), nullptr, SetupParamTable, kGpioPinCount);
}

bool GModule::FindParameter(const char* path, Ref<ICustomParamParser>* parser, Ref<IUserAccessibleParameter>* uap) {
  return params_ && params_->FindParameter(path, SetupParamTable, kGpioPinCount, parser, uap);
}

bool GModule::CreateBulkSetupAction(ConfigTextCursor* text, Ref<IAction>* out) {
  ParamSet parsed{};
  // A text that fails to parse yields no action and leaves *out untouched.
  if (!text || !params_ || !ParseGPOText(text, &parsed)) return false;
  Ref<IAction> actions[kGpioPinCount];
  std::vector<IAction*> range;
  if (!params_->CreateSetActions(SetupParamTable, kGpioPinCount, &parsed, actions, kGpioPinCount) ||
      !MakeArrayRange(actions, kGpioPinCount, &range)) {
    return false;
  }
  return CreateActionMacroFromRange(range, out);
}

bool GModule::WriteParameters(ISetupTextWriter* writer) {
  // The slot is written back as the text gives it: slot 9 minus base 7 gives 2. The first refused
  // write ends the output.
  return params_ && writer->PutChar('{') && writer->PutInt(22, slot_ - kSlotNumberBase) &&
         params_->WriteParameterValues(SetupParamTable, kGpioPinCount, writer) && writer->PutChar('}');
}

bool GModule::Quantize(IQuantizeHelper* helper) {
  Ref<IQuantizedModule> module;
  if (!helper || !params_ || !CreateObject<RCObject2Ex<QModule>>(NullStruct{}, &module, name_.c_str())) return false;
  for (int32_t pin = 0; pin < kGpioPinCount; ++pin) {
    ParamWriterForGPOPin* writer = params_->GetWriter(pin);
    // This attachment is what makes pin changes reach the card. A missing writer or a refused
    // attachment fails the whole step.
    if (!writer || !writer->AttachToParameterSet(params_->ParameterSetAt(pin))) return false;
  }
  module->AdoptTerminals(this);
  return helper->AddQuantizedModule(module.get());
}

// The dummy builder reports zero resources, so GPO modules add nothing to the figures.
bool QModule::CreateProcObjBuilder(Ref<IProcObjBuilder>* out) { return CreateProcObjBuilder_Dummy(out); }

}  // namespace GPO

bool CreateGPOModule(const char* name, ConfigTextCursor* body, int32_t moduleNumber, ConfigTextCursor* rest,
                     IModuleSetup* setup, IIOCardModuleMapper* mapper, Ref<IAction>* setupAction,
                     Ref<IGUIModule>* out) {
  std::string label;
  const char* text = nullptr;
  int32_t length = 0;
  // The label is the optional quoted text in the body, and is empty when there is none.
  if (body && body->ReadQuoted(&text, &length)) label.assign(text, static_cast<size_t>(length));
  return CreateObject<RCObject2<GPO::GModule, GPO::CreateParam>>(GPO::CreateParam{rest, setup, mapper, setupAction},
                                                                  out, name, label.c_str(), moduleNumber);
}
