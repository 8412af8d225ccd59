/*
 * STDMIXER design module. ParseSetupText turns a statement's text into a ParamSet2 record. Setup
 * builds the parameter sets and terminals from that record, while CreateBulkSetupAction parses the
 * same way but only wraps the record in an action. WriteParameters emits the text in the same
 * group order, CreateParameters names every slot, and FindParameter maps a group and index to a
 * set and slot through the parameter object's set-index functions. Quantize hands the same
 * parameters to a new quantized module.
 */
#include "modules/processing/mixer/gmodule.h"

#include <cstdio>
#include <string>

#include "config/config_text_cursor.h"
#include "config/keyword_match.h"
#include "config/keyword_readers.h"
#include "config/last_lookup_error.h"
#include "config/message_buffer.h"
#include "config/name.h"
#include "config/qex_config_interfaces.h"
#include "control/bulk_setup_action.h"
#include "dspbuild/param_reference.h"
#include "dspbuild/setup_text_writer.h"
#include "modules/processing/parameter_text.h"
#include "modules/processing/mixer/actions.h"
#include "modules/processing/mixer/mixer.h"
#include "modules/processing/mixer/qmodule.h"
#include "params/custom_param_parsers.h"
#include "params/uap_accessors.h"

namespace Mixer {

namespace {

// This is also the name GetTypeName copies out.
constexpr const char* kTypeKeyword = "STDMIXER";
// The text writer's integer codes: a count followed by a separator, and a
// count that closes the shape group and opens a list of groups.
constexpr int32_t kFirstCountFlags = 8;
constexpr int32_t kCountFlags = 20;
// The text writer's codes for a switch row followed by a separator, and for
// the last one, which closes the text.
constexpr int32_t kRowFlags = 8;
constexpr int32_t kLastRowFlags = 4;

// It reads one punctuation character if there is one and always returns true. This is what lets
// the separators between groups, and between a level and its mute, be left out.
bool SkipOptionalPunct(ConfigTextCursor* text) {
  char c = 0;
  text->ReadPunct(&c);
  return true;
}

// A group of count "level[,]mute" pairs; the mute word is ON or OFF only.
bool ReadLevelMuteGroup(ConfigTextCursor* text, int32_t count, std::vector<float>* gains,
                        std::vector<uint8_t>* mutes) {
  char opening = 0;
  ConfigTextCursor group;
  // Both vectors are sized to count before reading, so each item is stored by its position k.
  gains->assign(static_cast<size_t>(count), 0.0f);
  mutes->assign(static_cast<size_t>(count), 0);
  if (!SkipOptionalPunct(text) || !text->ReadGroup(&opening, &group)) return false;
  return ReadSeparatedItems(&group, count, [&](int32_t k) {
    bool muted = false;
    // ReadOnOff gives the mute; any other word, such as T, fails the item and with it the whole
    // text.
    if (!group.ReadFloat(&(*gains)[static_cast<size_t>(k)]) || !SkipOptionalPunct(&group) ||
        !ReadOnOff(&group, &muted)) {
      return false;
    }
    (*mutes)[static_cast<size_t>(k)] = muted ? 1 : 0;
    return true;
  });
}

// A decimal number; anything else counts as 0, which no range takes.
int32_t NumberOf(const std::string& text) {
  int32_t value = 0;
  return ParseIntText(text.c_str(), &value) ? value : 0;
}

// "(l,m)" with any one punctuation character between the numbers.
bool ParseCrosspointPair(const std::string& text, int32_t* input, int32_t* output) {
  // At least "(", one character and ")" are needed, so "()" and "2,3" fail here.
  if (text.size() < 3 || text.front() != '(' || text.back() != ')') return false;
  const std::string inner = text.substr(1, text.size() - 2);
  ConfigTextCursor cursor(inner.c_str(), true);
  char separator = 0;
  return cursor.ReadInt(input) && cursor.ReadPunct(&separator) && cursor.ReadInt(output);
}

}  // namespace

// *out is reset first, so after a failure it holds a partial record, not the caller's old
// contents.
bool ParseSetupText(ConfigTextCursor& text, ParamSet2* out) {
  *out = ParamSet2{};
  char opening = 0;
  char separator = 0;
  ConfigTextCursor group;
  int32_t inputs = 0;
  int32_t outputs = 0;
  // Both counts must be in 1 to kMaxChannels, and IsMixerShape must accept the shape. The tests
  // refuse 1 x 2 and 4 x 12 but take 2 x 1 and 32 x 32.
  if (!text.ReadGroup(&opening, &group) || !ReadIntInRange(&group, &inputs, 1, kMaxChannels) ||
      !group.ReadPunct(&separator) || !ReadIntInRange(&group, &outputs, 1, kMaxChannels) ||
      !IsMixerShape(inputs, outputs)) {
    return false;
  }
  out->inputs = inputs;
  out->outputs = outputs;
  // The inputs' level-mute pairs come before the outputs', each group holding exactly its count.
  if (!ReadLevelMuteGroup(&text, inputs, &out->inputGain, &out->inputMute) ||
      !ReadLevelMuteGroup(&text, outputs, &out->outputGain, &out->outputMute)) {
    return false;
  }

  // There is one switch per crosspoint, with input i's row starting at i x outputs.
  out->crosspoint.assign(static_cast<size_t>(inputs * outputs), 0);
  if (!SkipOptionalPunct(&text) || !text.ReadGroup(&opening, &group)) return false;
  return ReadSeparatedItems(&group, inputs, [&](int32_t i) {
    uint32_t word = 0;
    if (!group.ReadHex(&word)) return false;
    // Output 1 is the top bit; bits past the outputs are no switches.
    for (int32_t j = 0; j < outputs; ++j) {
      // For j = 1 the shift is 30, so the word 40000000 switches only output 2 on. With 4 outputs,
      // FFFFFFFF sets just the top four switches, which read back as F0000000.
      out->crosspoint[static_cast<size_t>(i * outputs + j)] = (word >> (31 - j)) & 1u;
    }
    return true;
  });
}

// parameters_ is replaced only once the sets and both kinds of terminal have been made.
bool GModule::Setup(ConfigTextCursor& text, IModuleSetup*, Ref<IAction>* setupAction) {
  ParamSet2 record;
  if (!ParseSetupText(text, &record)) return false;
  Ref<ParamAndMeter> made;
  if (!CreateParamAndMeter(record, &made)) return false;
  if (!CreateInputTerminals(record.inputs) || !CreateOutputTerminals(record.outputs)) return false;
  parameters_ = std::move(made);
  // When the caller has no place for an action, setup still counts as done.
  if (!setupAction) return true;
  // This calls the global function, not this class's member of the same name, which would parse
  // the text again.
  return ::CreateBulkSetupAction(static_cast<IGUIModule*>(this), this, record, setupAction);
}

bool GModule::WriteParameters(ISetupTextWriter* writer) {
  const int32_t inputs = parameters_->GetInputs();
  const int32_t outputs = parameters_->GetOutputs();
  // Each set gives its level and mute through LevelMuteEntries; a comma follows every pair but the
  // last, which gets the closing brace.
  auto writeLevelMutes = [&](int32_t count, int32_t firstSet) {
    for (int32_t k = 0; k < count; ++k) {
      if (!parameters_->WriteParameterValues(LevelMuteEntries, 2, writer, firstSet + k, LevelMuteStride) ||
          !writer->PutChar(k + 1 < count ? ',' : '}')) {
        return false;
      }
    }
    return true;
  };
  // The order mirrors ParseSetupText: shape, input pairs, output pairs, then the switch rows. For
  // a 2 x 1 mixer the counts go out as "int 8 2" and "int 20 1".
  if (!writer->PutChar('{') || !writer->PutInt(kFirstCountFlags, inputs) || !writer->PutInt(kCountFlags, outputs) ||
      !writer->PutChar('{') || !writeLevelMutes(inputs, parameters_->InputSetIndex(0)) || !writer->PutChar(':') ||
      !writer->PutChar('{') || !writeLevelMutes(outputs, parameters_->OutputSetIndex(0)) || !writer->PutChar(':') ||
      !writer->PutChar('{')) {
    return false;
  }
  for (int32_t i = 0; i < inputs; ++i) {
    RCObject2WithoutDeleting<TmpMsgBufImpl> row(64);
    // Slot 0 of a row set is the packed row, written as its hexadecimal word.
    if (!WriteUapText(parameters_->ParameterSetAt(parameters_->RowSetIndex(i)), 0, true, &row)) return false;
    const std::string text(row.GetText(), row.GetLength());
    if (!writer->PutText(i + 1 < inputs ? kRowFlags : kLastRowFlags, text.c_str())) return false;
  }
  return true;
}

int32_t GModule::GetTypeName(char* buffer, int32_t size) { return CopyFirstKeyword(kTypeKeyword, buffer, size); }

// Fails when the set or slot does not exist. Otherwise the slot gets a child name with the given
// suffix, which gives texts such as Mix>1>5.
bool GModule::NameParameter(int32_t set, int32_t slot, const std::string& suffix) {
  IProcessingParameterSet* owner = parameters_->ParameterSetAt(set);
  Ref<IUserAccessibleParameter> uap;
  Ref<IName2> name;
  if (!owner || !owner->GetUap(slot, &uap) || !uap) return false;
  return CreateChildName(suffix.c_str(), &name) && uap->SetNameAndParser(name.get(), nullptr);
}

bool GModule::CreateParameters() {
  const int32_t inputs = parameters_->GetInputs();
  const int32_t outputs = parameters_->GetOutputs();
  auto levelMutes = [&](const char* group, int32_t count, int32_t firstSet) {
    // Odd name 2n-1 is slot 0 (the level) and even name 2n is slot 1 (the mute). Input 3's level
    // is >1>5 and its mute is >1>6.
    for (int32_t n = 1; n <= count; ++n) {
      if (!NameParameter(firstSet + n - 1, 0, group + std::to_string(2 * n - 1)) ||
          !NameParameter(firstSet + n - 1, 1, group + std::to_string(2 * n))) {
        return false;
      }
    }
    return true;
  };
  if (!levelMutes(">1>", inputs, parameters_->InputSetIndex(0)) ||
      !levelMutes(">2>", outputs, parameters_->OutputSetIndex(0))) {
    return false;
  }
  for (int32_t n = 1; n <= inputs; ++n) {
    if (!NameParameter(parameters_->RowSetIndex(n - 1), 0, ">3>" + std::to_string(n))) return false;
  }
  // A single switch is slot m of input l's row set, after slot 0's packed row; (2,3) is slot 3 of
  // row index 1.
  for (int32_t l = 1; l <= inputs; ++l) {
    for (int32_t m = 1; m <= outputs; ++m) {
      char pair[32];
      std::snprintf(pair, sizeof pair, "(%u,%u)", static_cast<unsigned>(l), static_cast<unsigned>(m));
      if (!NameParameter(parameters_->RowSetIndex(l - 1), m, std::string(">4>") + pair)) return false;
    }
  }
  return true;
}

bool GModule::EnumGroupingMembers(Ref<IEnumXXX<IUserAccessibleParameter>>* out) {
  return parameters_->EnumGroupingMembers(out);
}

int32_t GModule::GetGroupingType() { return parameters_->GetGroupingType(); }

bool GModule::Quantize(IQuantizeHelper* helper) {
  Ref<IQuantizedModule> module;
  // The quantized module shares this module's parameter sets, and HandOverTo passes it to the
  // helper.
  if (!CreateQModule(GetName(), parameters_.get(), &module)) return false;
  return HandOverTo(module.get(), helper);
}

bool GModule::FindParameter(const char* path, Ref<ICustomParamParser>* parser, Ref<IUserAccessibleParameter>* uap) {
  std::string first, second;
  bool firstQuoted = false, secondQuoted = false;
  // Only this failure and an unknown group record an error; a number out of range below just
  // returns false.
  if (!ParseTerminalReference(path, &first, &firstQuoted, &second, &secondQuoted)) {
    SetLastLookupError(kLookupOutOfRange);
    return false;
  }
  const int32_t group = FindKeyword(ParameterGroupKeywords, kParameterGroupCount, first.c_str());
  if (group < 0) {
    SetLastLookupError(kLookupOutOfRange);
    return false;
  }
  const int32_t inputs = parameters_->GetInputs();
  const int32_t outputs = parameters_->GetOutputs();
  int32_t set = -1;
  int32_t slot = 0;
  switch (group) {
    case kGroupIn:
    case kGroupOut: {
      // For "In>5", d = 5 picks input (5 - 1) / 2 = 2 (0-based), and because d is odd it is slot
      // 0, the level. "In>8" is input 3's mute.
      const int32_t d = NumberOf(second);
      const int32_t count = group == kGroupIn ? inputs : outputs;
      // Each channel has two names, so Out>8 exists on 4 outputs and Out>9 does not.
      if (d < 1 || d > 2 * count) return false;
      set = group == kGroupIn ? parameters_->InputSetIndex((d - 1) / 2) : parameters_->OutputSetIndex((d - 1) / 2);
      slot = d % 2 == 1 ? 0 : 1;
      break;
    }
    case kGroupCrossPoint: {
      const int32_t d = NumberOf(second);
      if (d < 1 || d > inputs) return false;
      set = parameters_->RowSetIndex(d - 1);
      // Only this group sets the parser; every other group leaves *parser as the caller had it.
      if (parser) *parser = CustomParamParserTable[kCppBitmappedOnOff];
      break;
    }
    case kGroupCrossPoint2: {
      int32_t l = 0, m = 0;
      if (!ParseCrosspointPair(second, &l, &m) || l < 1 || l > inputs || m < 1 || m > outputs) return false;
      set = parameters_->RowSetIndex(l - 1);
      // m is 1-based, which puts the switches just after the packed row in slot 0.
      slot = m;
      break;
    }
    default:
      return false;
  }
  IProcessingParameterSet* owner = parameters_->ParameterSetAt(set);
  // Fails if the set gives no parameter at the slot or gives a null one.
  return owner && owner->GetUap(slot, uap) && *uap;
}

bool GModule::CreateBulkSetupAction(ConfigTextCursor* text, Ref<IAction>* out) {
  ParamSet2 record;
  if (!ParseSetupText(*text, &record)) return false;
  // Any valid shape is parsed, not only this module's own, and the action is made from the record
  // alone.
  return CreateActionSetWhole(static_cast<IGUIModule*>(this), record, out);
}

bool GModule::UpdateAllParameters() { return parameters_->UpdateAllParameters(); }

bool CreateModule(const char* name, const char* label, int32_t moduleNumber, ConfigTextCursor* text,
                  IModuleSetup* setup, Ref<IAction>* setupAction, Ref<IGUIModule>* out) {
  return CreateGUIModuleOf<GModule>(name, label, moduleNumber, text, setup, setupAction, out);
}

}  // namespace Mixer
