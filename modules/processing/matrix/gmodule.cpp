/*
 * Handles the configuration side of a square crosspoint matrix. Setup parses the setup text into a
 * ParamSet: a count n, then n×n switch values, then n×n level values. From it, Setup builds the
 * crosspoint list and n input and n output terminals. Crosspoint k sits at row k / n, column k %
 * n. Each crosspoint gets a switch parameter named ">1>k+1" and a level parameter named ">2>k+1",
 * and FindParameter resolves those names back to set k - 1. Every method after Setup goes through
 * crosspoints_, so Setup must have succeeded first.
 */
#include "modules/processing/matrix/gmodule.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "config/config_text_cursor.h"
#include "config/keyword_readers.h"
#include "config/last_lookup_error.h"
#include "config/name.h"
#include "config/qex_config_interfaces.h"
#include "control/action_macro.h"
#include "control/action_uap.h"
#include "control/bulk_setup_action.h"
#include "dspbuild/param_reference.h"
#include "dspbuild/setup_text_writer.h"
#include "modules/processing/parameter_text.h"
#include "modules/processing/matrix/matrix.h"
#include "modules/processing/matrix/qmodule.h"
#include "params/custom_param_parsers.h"

namespace MatrixHS {

namespace {

// Two keywords separated by a newline; GetTypeName copies the first through CopyFirstKeyword.
constexpr const char* kTypeKeyword = "MATRIXHS\nMATRIXMIXERHS";
// The text writer's integer code for a count that opens a list of groups.
constexpr int32_t kCountFlags = 20;

// The parameter names' first parts.
constexpr int32_t kSwitchGroup = 1;
constexpr int32_t kLevelGroup = 2;

// The name part of crosspoint k (0-based) in group g: ">g>k+1".
std::string CrosspointName(int32_t group, int32_t k) {
  char name[32];
  // Group 2 and k 0 give ">2>1". Two ints and two '>' characters need at most 24 bytes, so the
  // 32-byte buffer always fits.
  std::snprintf(name, sizeof name, ">%d>%d", static_cast<int>(group), static_cast<int>(k + 1));
  return name;
}

}  // namespace

// *out is reset first, so any field the text does not set is zero.
bool ParseSetupText(ConfigTextCursor& text, ParamSet* out) {
  *out = ParamSet{};
  char opening = 0;
  char separator = 0;
  ConfigTextCursor group;
  int32_t n = 0;
  if (!text.ReadGroup(&opening, &group) || !group.ReadInt(&n)) return false;
  // The record holds kMaxChannels rows of kMaxChannels crosspoints.
  if (n < 1 || n > kMaxChannels) return false;
  // Only square matrices are read, so inputs and outputs both take n.
  out->inputs = out->outputs = n;

  if (!text.ReadPunct(&separator) || !text.ReadGroup(&opening, &group)) return false;
  // Exactly n×n items are read in row-major order: item k goes to row k / n, column k % n. For n
  // 3, item 5 lands at [1][2].
  if (!ReadSeparatedItems(&group, n * n,
                          [&](int32_t k) { return ReadPassingSwitch(&group, &out->mute[k / n][k % n]); })) {
    return false;
  }
  if (!text.ReadPunct(&separator) || !text.ReadGroup(&opening, &group)) return false;
  return ReadSeparatedItems(&group, n * n, [&](int32_t k) { return group.ReadFloat(&out->level[k / n][k % n]); });
}

// crosspoints_ is replaced only after the new list and both terminal sets have been made.
bool GModule::Setup(ConfigTextCursor& text, IModuleSetup*, Ref<IAction>* setupAction) {
  auto record = std::make_unique<ParamSet>();
  if (!ParseSetupText(text, record.get())) return false;
  const int32_t n = record->inputs;
  Ref<ParamAndMeter> made;
  if (!CreateParamAndMeter(n, n, record->mute, record->level, &made)) return false;
  if (!CreateInputTerminals(n) || !CreateOutputTerminals(n)) return false;
  crosspoints_ = std::move(made);
  // A null setupAction asks for no action, and the parsed record is then dropped.
  if (!setupAction) return true;
  return ::CreateBulkSetupAction(static_cast<IGUIModule*>(this), this, *record, setupAction);
}

bool GModule::WriteParameters(ISetupTextWriter* writer) {
  // All switch values are written first and then all level values, each value taking one entry of
  // crosspoint k's set at CrosspointStride, with commas between crosspoints.
  const int32_t count = crosspoints_->GetCrosspointCount();
  auto writeAll = [&](const SetupParamDescriptor* entry) {
    for (int32_t k = 0; k < count; ++k) {
      if (k > 0 && !writer->PutChar(',')) return false;
      if (!crosspoints_->WriteParameterValues(entry, 1, writer, k, CrosspointStride)) return false;
    }
    return true;
  };
  return writer->PutChar('{') && writer->PutInt(kCountFlags, crosspoints_->GetInputs()) && writer->PutChar('{') &&
         writeAll(CrosspointSwitchEntry) && writer->PutText(0, "}:{") && writeAll(CrosspointLevelEntry) &&
         writer->PutChar('}');
}

int32_t GModule::GetTypeName(char* buffer, int32_t size) { return CopyFirstKeyword(kTypeKeyword, buffer, size); }

bool GModule::CreateParameters() {
  Ref<IName2> name;
  if (!GetNameObject(&name)) return false;
  // Each crosspoint gets two parameters, switch then level, named by CrosspointName so that
  // FindParameter can parse the names back.
  for (int32_t k = 0; k < crosspoints_->GetCrosspointCount(); ++k) {
    if (!crosspoints_->CreateChannelUAPs(name.get(), CrosspointName(kSwitchGroup, k).c_str(), CrosspointSwitchEntry,
                                         1, k, CrosspointStride) ||
        !crosspoints_->CreateChannelUAPs(name.get(), CrosspointName(kLevelGroup, k).c_str(), CrosspointLevelEntry, 1,
                                         k, CrosspointStride)) {
      return false;
    }
  }
  return true;
}

bool GModule::EnumGroupingMembers(Ref<IEnumXXX<IUserAccessibleParameter>>* out) {
  return crosspoints_->EnumGroupingMembers(out);
}

int32_t GModule::GetGroupingType() { return crosspoints_->GetGroupingType(); }

bool GModule::Quantize(IQuantizeHelper* helper) {
  Ref<IQuantizedModule> module;
  if (!CreateQModule(GetName(), crosspoints_.get(), &module)) return false;
  return HandOverTo(module.get(), helper);
}

bool GModule::FindParameter(const char* path, Ref<ICustomParamParser>*, Ref<IUserAccessibleParameter>* uap) {
  std::string first, second;
  bool firstQuoted = false, secondQuoted = false;
  if (!ParseTerminalReference(path, &first, &firstQuoted, &second, &secondQuoted)) return false;
  // Parts that are no numbers count as 0.
  int32_t group = 0;
  int32_t k = 0;
  ParseIntText(first.c_str(), &group);
  ParseIntText(second.c_str(), &k);
  // k is 1-based, as in the names. A value of 0 or one above the count sets an out-of-range lookup
  // error, while an unknown group further down fails without one.
  if (k < 1 || k > crosspoints_->GetCrosspointCount()) {
    SetLastLookupError(kLookupOutOfRange);
    return false;
  }
  const SetupParamDescriptor* entry = nullptr;
  if (group == kSwitchGroup) entry = CrosspointSwitchEntry;
  if (group == kLevelGroup) entry = CrosspointLevelEntry;
  if (!entry) return false;
  // Also fails when the set hands back a null parameter.
  IProcessingParameterSet* set = crosspoints_->ParameterSetAt(k - 1);
  return set && set->GetUap(entry->uapIndex, uap) && *uap;
}

bool GModule::CreateBulkSetupAction(ConfigTextCursor* text, Ref<IAction>* out) {
  auto record = std::make_unique<ParamSet>();
  if (!ParseSetupText(*text, record.get())) return false;
  const int32_t inputs = crosspoints_->GetInputs();
  const int32_t outputs = crosspoints_->GetOutputs();
  // The text must match the dimensions of the built matrix; otherwise no action is made.
  if (record->inputs != inputs || record->outputs != outputs) return false;
  std::vector<Ref<IAction>> actions;
  actions.reserve(static_cast<size_t>(2 * inputs * outputs));
  for (int32_t j = 0; j < outputs; ++j) {
    for (int32_t i = 0; i < inputs; ++i) {
      // Set i * outputs + j is row i, column j, the same layout as k / n and k % n in
      // ParseSetupText. In a 4×4 matrix, i 1 and j 2 give set 6. Each crosspoint adds its level
      // action first, then its mute action.
      IProcessingParameterSet* set = crosspoints_->ParameterSetAt(i * outputs + j);
      Ref<IAction> level, mute;
      // The level is set as an absolute value, and a mute byte other than 0 means on.
      if (!CreateActionAbsByIndex(set, CrosspointLevelEntry[0].uapIndex, record->level[i][j], &level) ||
          !CreateActionSetByIndex(set, CrosspointSwitchEntry[0].uapIndex, record->mute[i][j] != 0, &mute)) {
        return false;
      }
      actions.push_back(std::move(level));
      actions.push_back(std::move(mute));
    }
  }
  std::vector<IAction*> range;
  // actions holds the references while CreateMergedSetupAction reads the raw pointers in range.
  return MakeArrayRange(actions.data(), static_cast<int32_t>(actions.size()), &range) &&
         CreateMergedSetupAction(range, out);
}

bool GModule::UpdateAllParameters() { return crosspoints_->UpdateAllParameters(); }

bool CreateModule(const char* name, const char* label, int32_t moduleNumber, ConfigTextCursor* text,
                  IModuleSetup* setup, Ref<IAction>* setupAction, Ref<IGUIModule>* out) {
  return CreateGUIModuleOf<GModule>(name, label, moduleNumber, text, setup, setupAction, out);
}

}  // namespace MatrixHS
