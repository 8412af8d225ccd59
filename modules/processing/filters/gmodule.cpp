/*
 * Implements the PARAMEQ design module. CreateGModule builds a GModule whose Setup reads a text
 * such as "{2}:{band}:{band}". Setup adds each band to a fresh band list and keeps that list in
 * bands_ only when the number of band groups matches the declared count. Parameter creation,
 * grouping, "band>parameter" lookup, write-back and bulk setup actions all work through that band
 * list, so they rely on Setup having succeeded. Level and mute channels are a fixed set of rows
 * per declared band, and Quantize hands the bands to a filter DSP module that takes over this
 * module's terminals.
 */
#include "modules/processing/filters/gmodule.h"

#include <cstdio>
#include <string>

#include "config/config_text_cursor.h"
#include "config/last_lookup_error.h"
#include "config/name.h"
#include "config/qex_config_interfaces.h"
#include "control/action_macro.h"
#include "control/bulk_setup_action.h"
#include "control/grouping_interfaces.h"
#include "dspbuild/param_reference.h"
#include "dspbuild/setup_text_writer.h"
#include "modules/processing/filters/filters.h"
#include "modules/processing/filters/param_and_meter.h"
#include "modules/processing/filters/record_gmodule.h"

namespace Filters {

namespace {

constexpr const char* kTypeKeyword = "PARAMEQ\nPEQ";
// A PARAMEQ band may boost or cut by this much.
constexpr float kGainLimit = 20.0f;
// The text writer's integer code for a count that opens a list of groups.
constexpr int32_t kCountFlags = 20;

// The count group and the separator after it.
bool ReadCount(ConfigTextCursor* text, int32_t* count) {
  char opening = 0;
  ConfigTextCursor inner;
  char separator = 0;
  // The brace group is read into inner and the count is read from it. One punctuation character
  // after the group is then consumed, whatever it is. For example, "{3}:" gives 3.
  return text->ReadGroup(&opening, &inner) && inner.ReadInt(count) && text->ReadPunct(&separator);
}

bool ReadBand(ConfigTextCursor* text, BandParam2* record) {
  char opening = 0;
  ConfigTextCursor inner;
  *record = BandParam2{};
  return text->ReadGroup(&opening, &inner) && ParseSetupParameters(inner, BandParamTable, kBandParamCount, record);
}

// A band number of a reference: decimal digits only, 1 to count.
bool ParseBandNumber(const std::string& text, int32_t count, int32_t* band) {
  // Allowing at most 9 digits keeps value * 10 within int32, since 999999999 is below 2^31. "03"
  // with count 3 gives 3, while "0", "+1" and "4" with count 3 fail.
  if (text.empty() || text.size() > 9) return false;
  int32_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > count) return false;
  *band = value;
  return true;
}

}  // namespace

GModule::GModule(const char* name, const char* label, int32_t moduleNumber) : GUIModule(name, label, moduleNumber) {}

bool GModule::Init(const SetupParam& param) {
  SetupParam copy = param;
  return Initialize(copy);
}

ParamAndMeter* GModule::Bands() const { return ParamAndMeter::From(bands_.get()); }

bool GModule::Setup(ConfigTextCursor& text, IModuleSetup*, Ref<IAction>* setupAction) {
  int32_t declared = 0;
  if (!ReadCount(&text, &declared)) return false;
  Ref<IGroupingInfo> made;
  if (!CreateParamAndMeter(declared, &made)) return false;
  ParamAndMeter* bands = ParamAndMeter::From(made.get());

  std::vector<BandParam2> records;
  for (;;) {
    BandParam2 record;
    // The check comes after ReadBand, so the text fails on the band group beyond kMaxBands.
    if (!ReadBand(&text, &record)) return false;
    // The DSP module has room for kMaxBands bands and no more.
    if (records.size() >= static_cast<size_t>(kMaxBands)) return false;
    if (!bands->AddBand(kGainLimit, record.freq, record.q, record.gain, record.slope, record.type, record.bypass)) {
      return false;
    }
    records.push_back(record);
    // Reading stops at the end of the text or at ';'. Any other punctuation goes on to the next
    // band group.
    if (text.AtEnd()) break;
    char separator = 0;
    if (!text.ReadPunct(&separator)) return false;
    if (separator == ';') break;
  }
  // The declared count must equal the number of groups read, so "{3}:{..}:{..}" fails and leaves
  // bands_ untouched.
  if (records.size() != static_cast<size_t>(declared)) return false;
  if (!CreateInputTerminals(1) || !CreateOutputTerminals(1)) return false;
  bands_ = std::move(made);
  // A caller that passes no setupAction gets the module without a bulk setup action.
  if (!setupAction) return true;
  return ::CreateBulkSetupAction(static_cast<IGUIModule*>(this), this, records, setupAction);
}

bool GModule::WriteParameters(ISetupTextWriter* writer) {
  ParamAndMeter* bands = Bands();
  const int32_t count = bands->GetBandCount();
  if (!writer->PutChar('{') || !writer->PutInt(kCountFlags, count)) return false;
  for (int32_t band = 0; band < count; ++band) {
    if (band > 0 && !writer->PutChar(':')) return false;
    if (!writer->PutChar('{')) return false;
    // The band index and BandParamStride select band band's values from the shared parameter
    // table.
    if (!bands->WriteParameterValues(BandParamTable, kBandParamCount, writer, band, BandParamStride)) return false;
    if (!writer->PutChar('}')) return false;
  }
  return true;
}

int32_t GModule::GetTypeName(char* buffer, int32_t size) { return CopyFirstKeyword(kTypeKeyword, buffer, size); }

bool GModule::CreateParameters() {
  Ref<IName2> name;
  return GetNameObject(&name) && Bands()->CreateBandUAPs(name.get(), nullptr);
}

bool GModule::EnumGroupingMembers(Ref<IEnumXXX<IUserAccessibleParameter>>* out) {
  return bands_->EnumGroupingMembers(out);
}

int32_t GModule::GetGroupingType() { return bands_->GetGroupingType(); }

int32_t GModule::GetLevelMuteNames(uint32_t channel, const char** levelPath, const char** mutePath) {
  const int32_t declared = Bands()->GetDeclaredBands();
  // Channels run over declared bands × kLevelMuteRowsPerBand. With R rows per band, channel R + 1
  // is band 2's second row. Anything at or past the end, or a band list with no declared bands,
  // gives 0.
  if (declared <= 0 || channel >= static_cast<uint32_t>(declared) * kLevelMuteRowsPerBand) return 0;
  const uint32_t band = channel / kLevelMuteRowsPerBand + 1;
  const LevelMuteRow& row = LevelMuteRows[channel % kLevelMuteRowsPerBand];
  // Both paths are formatted into the module's own 16-byte buffers, so a later call overwrites the
  // strings that earlier calls handed out.
  std::snprintf(levelName_, sizeof levelName_, "%u>%s", band, row.level);
  *levelPath = levelName_;
  *mutePath = nullptr;
  if (row.mute) {
    std::snprintf(muteName_, sizeof muteName_, "%u>%s", band, row.mute);
    *mutePath = muteName_;
  }
  // The return value is the total channel count, not a per-call flag.
  return declared * kLevelMuteRowsPerBand;
}

int32_t GModule::GetLevelMute(int32_t channel, Ref<IUserAccessibleParameter>* level,
                              Ref<IUserAccessibleParameter>* mute) {
  if (channel < 0) return 0;
  const char* levelPath = nullptr;
  const char* mutePath = nullptr;
  // This reuses the range check and path building of GetLevelMuteNames, and a 0 there ends this
  // call too.
  const int32_t count = GetLevelMuteNames(static_cast<uint32_t>(channel), &levelPath, &mutePath);
  if (count == 0) return 0;
  const LevelMuteRow& row = LevelMuteRows[channel % kLevelMuteRowsPerBand];
  // The messages name the band by one character: '1' for band 1, and the
  // characters after '9' beyond band 9.
  const char digit = static_cast<char>('1' + channel / kLevelMuteRowsPerBand);
  auto message = [digit](const char* pattern) {
    std::string text = pattern;
    // The second character of each message pattern is replaced by the band digit, so every pattern
    // needs at least two characters.
    text[1] = digit;
    return text;
  };

  const std::string levelMessage = message(row.levelMessage);
  const std::string muteOn = row.muteOn ? message(row.muteOn) : "";
  const std::string muteOff = row.muteOff ? message(row.muteOff) : "";
  const bool hooked = HookLevelMute(this, levelPath, levelMessage.c_str(), mutePath,
                                    row.muteOn ? muteOn.c_str() : nullptr, muteOff.c_str(), level, mute);
  // The full channel count is returned only when both parameters were hooked.
  return hooked ? count : 0;
}

bool GModule::Quantize(IQuantizeHelper* helper) {
  Ref<IQuantizedModule> module;
  if (!CreateQModule(GetName(), bands_.get(), IsHighQ(), &module)) return false;
  // When AdoptTerminals returns 0, the DSP module is dropped before it reaches the helper.
  if (module->AdoptTerminals(this) == 0) return false;
  return helper->AddQuantizedModule(module.get());
}

bool GModule::FindParameter(const char* path, Ref<ICustomParamParser>* parser, Ref<IUserAccessibleParameter>* uap) {
  std::string bandText, parameter;
  bool bandQuoted = false, parameterQuoted = false;
  int32_t band = 0;
  // A malformed path and a bad band number both set kLookupOutOfRange.
  if (!ParseTerminalReference(path, &bandText, &bandQuoted, &parameter, &parameterQuoted) ||
      !ParseBandNumber(bandText, Bands()->GetBandCount(), &band)) {
    SetLastLookupError(kLookupOutOfRange);
    return false;
  }
  // References are 1-based and band - 1 makes them 0-based, so "2>..." reads band index 1.
  return Bands()->FindParameter(parameter.c_str(), BandParamTable, kBandParamCount, parser, uap, band - 1,
                                BandParamStride);
}

bool GModule::CreateBulkSetupAction(ConfigTextCursor* text, Ref<IAction>* out) {
  ParamAndMeter* bands = Bands();
  int32_t count = 0;
  // The count in the text must equal the current band count, so a text for a different count fails
  // before any action is made.
  if (!ReadCount(text, &count) || count != bands->GetBandCount()) return false;
  // Room is kept for every parameter of every band, and each band fills its actions starting at
  // made.
  std::vector<Ref<IAction>> actions(static_cast<size_t>(count) * kBandParamCount);
  int32_t made = 0;
  for (int32_t band = 0; band < count; ++band) {
    BandParam2 record;
    int32_t filled = 0;
    if (!ReadBand(text, &record) ||
        !bands->CreateSetActions(BandParamTable, kBandParamCount, &record, actions.data() + made, kBandParamCount, band,
                                 BandParamStride, &filled)) {
      return false;
    }
    made += filled;
    // A text that ends early is accepted with fewer bands, and the punctuation between groups is
    // not checked.
    if (text->AtEnd()) break;
    char separator = 0;
    if (!text->ReadPunct(&separator)) return false;
  }
  std::vector<IAction*> range;
  // Only the first made actions go into the merged action.
  return MakeArrayRange(actions.data(), made, &range) && CreateMergedSetupAction(range, out);
}

bool GModule::UpdateAllParameters() { return Bands()->UpdateAllParameters(); }

bool GModule::ApplyBandRecords(const std::vector<BandParam2>& records) {
  ParamAndMeter* bands = Bands();
  for (size_t band = 0; band < records.size(); ++band) {
    // Record i is applied to band index i.
    bands->SetParameterValues(BandParamTable, kBandParamCount, &records[band], nullptr, static_cast<int32_t>(band),
                              BandParamStride);
  }
  return true;
}

bool CreateGModule(const char* name, const char* label, int32_t moduleNumber, ConfigTextCursor* text,
                   IModuleSetup* setup, Ref<IAction>* setupAction, Ref<IGUIModule>* out) {
  if (!text) return false;
  // The setup action holds the module: it is handed out only with a module
  // that was made in full.
  Ref<IAction> action;
  // Setup fills the local action. It is copied out only after the object is fully made, so the
  // caller's setupAction stays untouched when creation fails.
  GUIModule::SetupParam param{*text, setup, &action};
  if (!CreateObject<RCObject2<GModule, GUIModule::SetupParam>>(param, out, name, label, moduleNumber)) return false;
  if (setupAction) *setupAction = std::move(action);
  return true;
}

}  // namespace Filters
