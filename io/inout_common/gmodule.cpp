/*
 * A GModule ties a card-bound I/O module to the audio card in its slot. Initialize parses the slot
 * and the channel records and reads the channel labels. It then makes one channel object and one
 * terminal per channel, builds the setup action, creates the named parameters, registers a label
 * shortcut per channel and attaches itself to the slot, in that order. BindToCard fills inputs_,
 * outputs_ and the channel arrays that every later query depends on. Channels are numbered with
 * inputs first and then outputs, counting from 1 in config text and from 0 inside the code.
 */
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "config/block_pool.h"
#include "config/last_lookup_error.h"
#include "config/name.h"
#include "config/qex_config_interfaces.h"
#include "config/trace_log.h"
#include "control/action_macro.h"
#include "control/grouping_interfaces.h"
#include "dspbuild/meter_info.h"
#include "dspbuild/param_reference.h"
#include "dspbuild/setup_text_writer.h"
#include "io/dsp_io/dsp_io.h"
#include "io/global_channel_mapper.h"
#include "io/inout_common/inout_common.h"
#include "io/io_card.h"
#include "params/user_accessible_parameter.h"

namespace InOutCommon {

namespace {

// Set-action places per channel record: enough for every descriptor row.
constexpr int32_t kActionRow = 8;
// Of each row, the places that go into the bulk setup: the input polarity
// keeps the value it has.
constexpr int32_t kInputActions = 5;
constexpr int32_t kOutputActions = 4;

// "A1", "B2": a channel's terminal, index counting from 0.
std::string TerminalName(char letter, int32_t index) {
  // 16 bytes hold the letter, every digit of any int32 and the terminator. Index 0 gives "A1".
  char name[16];
  std::snprintf(name, sizeof name, "%c%d", letter, index + 1);
  return name;
}

// The level and mute names of a channel: "n>3" / "n>4" for an input, "n>1"
// / "n>2" for an output, n counting from 1 over inputs then outputs.
void FormatLevelMuteNames(uint32_t channel, bool output, char (&level)[16], char (&mute)[16]) {
  // For example, channel 4 of a module with four inputs is an output: n = 5 gives "5>1" and "5>2".
  const uint32_t n = channel + 1;
  std::snprintf(level, sizeof level, "%u>%c", n, output ? '1' : '3');
  std::snprintf(mute, sizeof mute, "%u>%c", n, output ? '2' : '4');
}

// A channel of a module standing under its label: its parameters by their
// own names ("GAIN"), and the owning module's number. Everything else it
// answers with nothing.
class ModuleShortcutForUAP : public RCObjectRootEx<RCObjectSingleThreadModel>, public IGUIModule {
 public:
  struct Setup {
    int32_t moduleId;
    const SetupParamDescriptor* table;
    int32_t count;
    ParamAndMeterBase* channel;
  };
  bool Init(const Setup& setup) {
    moduleId_ = setup.moduleId;
    table_ = setup.table;
    count_ = setup.count;
    channel_ = setup.channel;
    // Fails only for a null channel. The table and count are used as given.
    return channel_ != nullptr;
  }

  // A shortcut has no name or label of its own.
  const char* GetName() override { return ""; }
  const char* GetLabel() override { return ""; }
  int32_t GetModuleId() override { return moduleId_; }
  bool FindParameter(const char* path, Ref<ICustomParamParser>* parser,
                     Ref<IUserAccessibleParameter>* uap) override {
    // The path is matched against the channel's own descriptor table, so a bare parameter name
    // works without a channel prefix.
    return channel_->FindParameter(path, table_, count_, parser, uap);
  }
  bool FindTerminal(const char*, Ref<IUnknown>*) override { return false; }
  bool EnumInputTerminals(Ref<IEnumInputTerminal>*) override { return false; }
  bool EnumOutputTerminals(Ref<IEnumOutputTerminal>*) override { return false; }
  bool Quantize(IQuantizeHelper*) override { return false; }
  bool GetMeterInfo(Ref<IMeterInfo>*) override { return false; }
  bool CreateBulkSetupAction(ConfigTextCursor*, Ref<IAction>*) override { return false; }
  bool UpdateAllParameters() override { return false; }
  bool WriteSetup(ISetupTextWriter*) override { return false; }
  bool CreateGroupingInfos(int32_t, int32_t, const ConfigTextCursor&, Ref<IEnumGroupingInfos>*) override {
    return false;
  }
  bool CreateCustomEntry(const ConfigTextCursor&, Ref<IMirelCustomEntry>*) override { return false; }

  virtual ~ModuleShortcutForUAP() = default;

 private:
  int32_t moduleId_ = -1;
  const SetupParamDescriptor* table_ = nullptr;
  int32_t count_ = 0;
  Ref<ParamAndMeterBase> channel_;
};

// The custom-panel entry of one channel. Made in numbers (one per channel
// of every panel), so its storage comes from a pool of its own.
class MirelCustomEntry4InOutModule : public RCObjectRootEx<RCObjectSingleThreadModel>, public IMirelCustomEntry {
 public:
  struct Setup {
    GModule* module;
    int32_t channel;  // inputs first, then outputs
    const char* label;  // the module's own text, not a copy
  };
  bool Init(const Setup& setup) {
    // module_ holds a counted reference to the module; owner_ is the same object, used for the
    // GModule-only calls.
    module_ = static_cast<IGUIModule*>(setup.module);
    owner_ = setup.module;
    channel_ = setup.channel;
    label_ = setup.label;
    return true;
  }

  int32_t GetLabel(char* buffer, int32_t size) override {
    // An empty or missing label falls back to the module's display name. Otherwise the copy is cut
    // to size - 1: "Vocal" into a buffer of 4 gives "Voc" and returns 3.
    if (!buffer || size <= 0) return 0;
    if (!label_ || !*label_) return owner_->GetDisplayName(buffer, size);
    const size_t n = std::min(std::strlen(label_), static_cast<size_t>(size - 1));
    std::memcpy(buffer, label_, n);
    buffer[n] = '\0';
    return static_cast<int32_t>(n);
  }

  // A panel shows four channels a row: the level and mute of a channel are
  // its sub-entry p, the channel's place in its row; the count is p + 1.
  int32_t GetLevelMute(uint32_t index, Ref<IUserAccessibleParameter>* level,
                       Ref<IUserAccessibleParameter>* mute) override {
    // Channel 6 gives p = 2 and count 3. Indexes 0 and 1 return 3 without touching level or mute,
    // index 2 fills them, and index 3 or higher gives 0.
    const uint32_t p = static_cast<uint32_t>(channel_) % 4;
    const int32_t count = static_cast<int32_t>(p + 1);
    if (index != 0 && index >= p + 1) return 0;
    if (index < p) return count;
    // The family's own names: not every family numbers its channels alike.
    const char* levelName = nullptr;
    const char* muteName = nullptr;
    // The names point into static buffers in GetLevelMuteNames, so they are used right away,
    // before any other call could overwrite them.
    if (owner_->GetLevelMuteNames(static_cast<uint32_t>(channel_), &levelName, &muteName) == 0) return 0;
    if (level && !module_->FindParameter(levelName, nullptr, level)) return 0;
    if (mute && !module_->FindParameter(muteName, nullptr, mute)) return 0;
    return count;
  }

  static void* operator new(std::size_t size);
  static void operator delete(void* p, std::size_t size);

  virtual ~MirelCustomEntry4InOutModule() = default;

 private:
  Ref<IGUIModule> module_;
  GModule* owner_ = nullptr;  // the object behind module_
  int32_t channel_ = 0;
  const char* label_ = nullptr;
};

using CustomEntryObject = RCObject2<MirelCustomEntry4InOutModule, MirelCustomEntry4InOutModule::Setup>;

// The pool is created on first use. Its block size is that of the whole counted wrapper object,
// not just the entry.
BlockPool<sizeof(CustomEntryObject)>& CustomEntryPool() {
  static BlockPool<sizeof(CustomEntryObject)> pool;
  return pool;
}

// Each entry's storage comes from and goes back to the shared pool. The sized delete hands the
// block size back.
void* MirelCustomEntry4InOutModule::operator new(std::size_t size) { return CustomEntryPool().Allocate(size); }
void MirelCustomEntry4InOutModule::operator delete(void* p, std::size_t size) { CustomEntryPool().Free(p, size); }

}  // namespace

GModule::GModule(const char* name, int32_t moduleNumber, const FamilyShape& shape)
    : GUIModule(name, "", moduleNumber), shape_(shape) {}

GModule::~GModule() = default;

// --- initialisation ----------------------------------------------------------

bool GModule::Initialize(const SetupParam& param) {
  // The terminal lists must exist before BindToCard adds a terminal per channel.
  if (!CreateTerminalLists()) return false;
  ParamSet params{};
  if (!param.rest || !ParseIOModuleText(param.rest, shape_, &params)) return false;
  // A count read from the slot group must still fit the family's maximum in each direction.
  if (params.inputs > shape_.maxInputs || params.outputs > shape_.maxOutputs) return false;
  OnParsed(params);
  // Without a body, every label is read from an empty text and so ends up empty.
  ConfigTextCursor emptyBody;
  if (!ReadChannelLabels(param.body ? param.body : &emptyBody, params.inputs + params.outputs)) return false;
  if (!BindToCard(params, param.setup)) return false;
  Ref<IAction> action;
  if (!MakeSetupAction(params, &action)) return false;
  if (!AttachToConfiguration(param.setup, param.mapper)) return false;
  // The setup action is handed out only after every step has succeeded, and only if the caller
  // asked for it.
  if (param.setupAction) *param.setupAction = std::move(action);
  return true;
}

bool GModule::ReadChannelLabels(ConfigTextCursor* body, int32_t count) {
  // The loop is capped at the size of labels_. A missing quoted text clears that label, and the
  // separator after it is optional because the result of ReadPunct is ignored.
  for (int32_t k = 0; k < count && k < 2 * kMaxChannels; ++k) {
    const char* text = nullptr;
    int32_t length = 0;
    if (body->ReadQuoted(&text, &length)) {
      labels_[k].assign(text, static_cast<size_t>(length));
    } else {
      labels_[k].clear();
    }
    char punct = 0;
    body->ReadPunct(&punct);
  }
  return true;
}

bool GModule::BindToCard(const ParamSet& params, IModuleSetup* setup) {
  slot_ = params.slot;
  inputs_ = params.inputs;
  outputs_ = params.outputs;
  Ref<IIOCard> card;
  if (!setup || !setup->GetCardInSlot(slot_, &card) || !card) {
    // The slot is printed counting from 1, as it is written in the config.
    WriteLog("Corresponding IO card doesn't exist(slot no. %d)\n", slot_ + 1);
    return false;
  }
  if (card->GetKind() != kAudioCardKind) {
    WriteLog("Invalid card type.\n");
    return false;
  }
  Ref<IIOCardAudio> audio;
  if (!QueryAudioCard(card.get(), &audio)) return false;

  bool conflict = false;
  const int32_t counts[2] = {inputs_, outputs_};
  // Both directions are checked before the module gives up, so SetChannelCount can run for one
  // direction even when the other conflicts. A card that lists no counts accepts only zero
  // channels. A card listing 2 and 4 rejects 3.
  for (int32_t direction : {kInputDirection, kOutputDirection}) {
    const int32_t* supported = nullptr;
    const int32_t n = audio->GetSupportedChannelCounts(direction, &supported);
    bool listed = n == 0 ? counts[direction] == 0 : false;
    for (int32_t i = 0; i < n && supported; ++i) listed = listed || supported[i] == counts[direction];
    if (!listed || !audio->SetChannelCount(direction, counts[direction])) conflict = true;
  }
  if (conflict) {
    WriteLog("Conflict between MODULES(I/O) and CARDS.\n");
    return false;
  }
  Ref<IGlobalChannelMapper> mapper;
  // Global channels are allocated only after the card has taken both counts. Their numbers are
  // then read back per channel for the terminals.
  if (!setup->GetGlobalChannelMapper(&mapper) || !audio->AllocateGlobalChannels(inputs_, outputs_, mapper.get())) {
    return false;
  }

  // Each input channel gets an output terminal "B<i+1>", and each output channel gets an input
  // terminal "A<j+1>", on the channel's global number. Quantize looks the terminals up by these
  // same names.
  for (int32_t i = 0; i < inputs_; ++i) {
    const InputChannelSetup& in = params.in[i];
    Ref<InputCardParamAndMeter> channel;
    int32_t global = -1;
    Ref<IOutputTerminal> terminal;
    if (!CreateInputCardParamAndMeter({audio.get(), slot_, i, in.fieldMask, in.microphone != 0, in.gain, in.level,
                                       in.mute != 0, in.phantom != 0, in.polarity != 0},
                                      &channel) ||
        !SetInputChannel(i, channel.get()) || !audio->GetGlobalChannel(kInputDirection, i, &global) ||
        !CreateOutputTerminal(TerminalName('B', i).c_str(), global, &terminal) ||
        !AddOutputTerminal(terminal.get())) {
      return false;
    }
  }
  for (int32_t j = 0; j < outputs_; ++j) {
    const OutputChannelSetup& out = params.out[j];
    Ref<OutputCardParamAndMeter> channel;
    int32_t global = -1;
    Ref<IInputTerminal> terminal;
    if (!CreateOutputCardParamAndMeter(
            {audio.get(), slot_, j, out.fieldMask, out.gain, out.level, out.mute != 0, out.polarity != 0},
            &channel) ||
        !SetOutputChannel(j, channel.get()) || !audio->GetGlobalChannel(kOutputDirection, j, &global) ||
        !CreateInputTerminal(TerminalName('A', j).c_str(), global, &terminal) || !AddInputTerminal(terminal.get())) {
      return false;
    }
  }
  return true;
}

bool GModule::AttachToConfiguration(IModuleSetup* setup, IIOCardModuleMapper* mapper) {
  // Parameters are created before the shortcuts, which find parameters through the channels. A
  // null mapper fails only after both have run.
  return CreateParameters() && RegisterChannelShortcuts(setup) && mapper &&
         mapper->AttachModuleToSlot(slot_, static_cast<IGUIModule*>(this));
}

// --- channels -------------------------------------------------------------

namespace {

// The channel range of a family in one direction.
int32_t Capacity(const FamilyShape& shape, int32_t direction) {
  const int32_t fixed = direction == kInputDirection ? shape.inputs : shape.outputs;
  // Families that read their count from the slot group have room for kMaxChannels in each
  // direction they have at all.
  if (shape.countInSlotGroup) return fixed ? kMaxChannels : 0;
  return fixed;
}

}  // namespace

bool GModule::SetInputChannel(int32_t index, InputCardParamAndMeter* channel) {
  // The index is checked against the family's capacity, not against the count parsed for this
  // module.
  if (index < 0 || index >= Capacity(shape_, kInputDirection)) return false;
  inputChannels_[index] = channel;
  return true;
}

InputCardParamAndMeter* GModule::GetInputChannel(int32_t index) {
  if (index < 0 || index >= Capacity(shape_, kInputDirection)) return nullptr;
  return inputChannels_[index].get();
}

bool GModule::SetOutputChannel(int32_t index, OutputCardParamAndMeter* channel) {
  if (index < 0 || index >= Capacity(shape_, kOutputDirection)) return false;
  outputChannels_[index] = channel;
  return true;
}

OutputCardParamAndMeter* GModule::GetOutputChannel(int32_t index) {
  if (index < 0 || index >= Capacity(shape_, kOutputDirection)) return nullptr;
  return outputChannels_[index].get();
}

const char* GModule::GetChannelLabel(int32_t channel) {
  if (channel < 0 || channel >= 2 * kMaxChannels) return "";
  return labels_[channel].c_str();
}

ParamAndMeterBase* GModule::ChannelOf(const ChannelNameEntry& entry) {
  if (entry.direction == kInputDirection) return GetInputChannel(entry.index);
  return GetOutputChannel(entry.index);
}

// With four inputs, channel 5 is output 1 and gives that output's level/mute set.
IProcessingParameterSet* GModule::LevelMuteSet(int32_t channel) {
  if (channel < inputs_) {
    InputCardParamAndMeter* in = GetInputChannel(channel);
    return in ? in->ParameterSetAt(kInputLevelSet) : nullptr;
  }
  OutputCardParamAndMeter* out = GetOutputChannel(channel - inputs_);
  return out ? out->ParameterSetAt(kOutputLevelMuteSet) : nullptr;
}

// --- names ------------------------------------------------------------------

bool GModule::CreateChannelName(const ChannelNameEntry& entry, int32_t place, Ref<IName2>* out) {
  char number[16];
  // The first alias of the entry is its number, so the control name is the module name, then ">",
  // then that number. The quoted label is the second source entry of the conditional name.
  if (CopyFirstKeyword(entry.aliases, number, sizeof number) < 0) return false;
  const std::string control = name_ + ">" + number;
  const char* label = GetChannelLabel(place);
  std::string quoted;
  quoted.append(1, '"').append(label).append(1, '"');
  const Name::SourceEntry entries[] = {{control.c_str(), true}, {quoted.c_str(), IsInternalName(label)}};
  return CreateConditionalName(entries, entries + 2, out);
}

bool GModule::CreateParameters() {
  const ChannelNameTable names = GetChannelNameTable();
  // Entry k also takes label k, so the order of the name table must match the order of the labels.
  for (int32_t k = 0; k < names.Count(); ++k) {
    const ChannelNameEntry& entry = names.first[k];
    Ref<IName2> name;
    const SetupParamDescriptor* table = nullptr;
    const int32_t count = GetChannelDescriptors(entry.direction, &table);
    ParamAndMeterBase* channel = ChannelOf(entry);
    if (!channel || !CreateChannelName(entry, k, &name) || !channel->CreateUAPs(name.get(), nullptr, table, count)) {
      return false;
    }
  }
  return true;
}

bool GModule::RegisterChannelShortcuts(IModuleSetup* setup) {
  if (!setup) return false;
  const ChannelNameTable names = GetChannelNameTable();
  for (int32_t k = 0; k < names.Count(); ++k) {
    const ChannelNameEntry& entry = names.first[k];
    const SetupParamDescriptor* table = nullptr;
    const int32_t count = GetChannelDescriptors(entry.direction, &table);
    Ref<IGUIModule> shortcut;
    // Each shortcut is registered under the label of its entry and keeps a reference to the
    // channel.
    if (!CreateObject<RCObject2<ModuleShortcutForUAP, ModuleShortcutForUAP::Setup>>(
            ModuleShortcutForUAP::Setup{GetModuleId(), table, count, ChannelOf(entry)}, &shortcut) ||
        !setup->RegisterModuleLabel(GetChannelLabel(k), shortcut.get())) {
      return false;
    }
  }
  return true;
}

bool GModule::FindParameter(const char* path, Ref<ICustomParamParser>* parser, Ref<IUserAccessibleParameter>* uap) {
  std::string channelPart, parameterPart;
  bool channelQuoted = false, parameterQuoted = false;
  const ChannelNameTable names = GetChannelNameTable();
  // A path that does not split, or names no channel, is reported as out of range. An entry whose
  // channel object is missing is reported as another error.
  const int32_t found = ParseTerminalReference(path, &channelPart, &channelQuoted, &parameterPart, &parameterQuoted)
                            ? FindChannelEntry(names.first, names.Count(), channelPart.c_str(), true)
                            : -1;
  if (found < 0) {
    SetLastLookupError(kLookupOutOfRange);
    return false;
  }
  const ChannelNameEntry& entry = names.first[found];
  ParamAndMeterBase* channel = ChannelOf(entry);
  if (!channel) {
    SetLastLookupError(kLookupOther);
    return false;
  }
  const SetupParamDescriptor* table = nullptr;
  const int32_t count = GetChannelDescriptors(entry.direction, &table);
  return channel->FindParameter(parameterPart.c_str(), table, count, parser, uap);
}

int32_t GModule::GetLevelMuteNames(uint32_t channel, const char** levelPath, const char** mutePath) {
  // These buffers are shared by every module and every call, so a returned path is valid only
  // until the next call.
  static char level[16];
  static char mute[16];
  const int32_t count = inputs_ + outputs_;
  if (channel != 0 && channel >= static_cast<uint32_t>(count)) return 0;
  // Channel indexes at or above inputs_ are outputs, so they get the output suffixes 1 and 2.
  FormatLevelMuteNames(channel, channel >= static_cast<uint32_t>(inputs_), level, mute);
  if (levelPath) *levelPath = level;
  if (mutePath) *mutePath = mute;
  return count;
}

// --- what the rest of the model asks -------------------------------------------

bool GModule::UpdateAllParameters() {
  // Missing channel objects are skipped, and each channel's own result is not checked.
  for (int32_t i = 0; i < inputs_; ++i) {
    if (InputCardParamAndMeter* c = GetInputChannel(i)) c->UpdateAllParameters();
  }
  for (int32_t j = 0; j < outputs_; ++j) {
    if (OutputCardParamAndMeter* c = GetOutputChannel(j)) c->UpdateAllParameters();
  }
  return true;
}

bool GModule::GetMeterInfo(Ref<IMeterInfo>* out) {
  Ref<IMeterInfoGroup> group;
  // Every channel must give a meter. The first one that does not makes the whole call false.
  if (!CreateMeterInfoGroup(&group)) return false;
  for (int32_t k = 0; k < inputs_ + outputs_; ++k) {
    CardChannelParamAndMeter* channel =
        k < inputs_ ? static_cast<CardChannelParamAndMeter*>(GetInputChannel(k)) : GetOutputChannel(k - inputs_);
    Ref<IMeterInfo> meter;
    if (!channel || !channel->GetMeterInfo(&meter) || !group->Add(meter.get())) return false;
  }
  return group->GetMeterInfo(out);
}

bool GModule::CreateGroupingInfos(int32_t, int32_t, const ConfigTextCursor& text, Ref<IEnumGroupingInfos>* out) {
  std::vector<Ref<IGroupingInfo>> infos;
  auto add = [&](int32_t channel) {
    IProcessingParameterSet* set = LevelMuteSet(channel);
    Ref<IEnumXXX<IUserAccessibleParameter>> members;
    Ref<IGroupingInfo> info;
    if (!set || !set->EnumUaps(&members) || !CreateGroupInfoForGains(members.get(), &info)) return false;
    infos.push_back(std::move(info));
    return true;
  };
  ConfigTextCursor selection = text;
  // An empty selection groups every channel. Otherwise the text lists channel numbers counting
  // from 1, so "1,3" groups channels 0 and 2. Any number outside 1 .. count fails the whole call.
  if (selection.AtEnd()) {
    for (int32_t k = 0; k < inputs_ + outputs_; ++k) {
      if (!add(k)) return false;
    }
  } else {
    while (!selection.AtEnd()) {
      int32_t n = 0;
      if (!selection.ReadInt(&n) || n < 1 || n > inputs_ + outputs_ || !add(n - 1)) return false;
      char punct = 0;
      // The separator is optional, because the result of ReadPunct is ignored.
      selection.ReadPunct(&punct);
    }
  }
  std::vector<IGroupingInfo*> range;
  for (const Ref<IGroupingInfo>& info : infos) range.push_back(info.get());
  return CreateEnumGroupingInfos(range.data(), range.data() + range.size(), out);
}

bool GModule::CreateCustomEntry(const ConfigTextCursor& text, Ref<IMirelCustomEntry>* out) {
  ConfigTextCursor cursor = text;
  char punct = 0;
  int32_t n = 0;
  // The text must be exactly ">n": ">5" selects channel 4, and anything after the number is
  // refused.
  if (!cursor.ReadPunct(&punct) || punct != '>' || !cursor.ReadInt(&n) || !cursor.AtEnd()) return false;
  if (n < 1 || n > inputs_ + outputs_) return false;
  const int32_t channel = n - 1;
  // The label pointer is borrowed from labels_ and is never copied.
  return CreateObject<CustomEntryObject>(
      MirelCustomEntry4InOutModule::Setup{this, channel, GetChannelLabel(channel)}, out);
}

// --- quantizing ----------------------------------------------------------------

bool GModule::Quantize(IQuantizeHelper* helper) {
  // The hooks run around the work: BeforeQuantize must succeed first, and AfterQuantize gives the
  // final result.
  if (!helper || !BeforeQuantize(helper)) return false;
  for (int32_t i = 0; i < inputs_; ++i) {
    const std::string terminalName = TerminalName('B', i);
    Ref<IOutputTerminal> terminal;
    Ref<IQuantizedModule> module;
    // Each quantized module is named after the module and the terminal, such as the module name
    // followed by "%INB1".
    if (!FindOutputTerminal(terminalName.c_str(), &terminal) ||
        !Input::CreateQModule((name_ + "%IN" + terminalName).c_str(), GetInputChannel(i), terminal.get(), &module) ||
        !helper->AddQuantizedModule(module.get())) {
      return false;
    }
  }
  for (int32_t j = 0; j < outputs_; ++j) {
    const std::string terminalName = TerminalName('A', j);
    Ref<IInputTerminal> terminal;
    Ref<IQuantizedModule> module;
    if (!FindInputTerminal(terminalName.c_str(), &terminal) ||
        !Output::CreateQModule((name_ + "%OUT" + terminalName).c_str(), GetOutputChannel(j), terminal.get(),
                               &module) ||
        !helper->AddQuantizedModule(module.get())) {
      return false;
    }
  }
  return AfterQuantize(helper);
}

// --- setup actions and write-back --------------------------------------------------

bool GModule::CreateBulkSetupAction(ConfigTextCursor* text, Ref<IAction>* out) {
  // The bulk text has the same shape as the MODULE statement, so it goes through the same parser.
  ParamSet params{};
  if (!text || !ParseIOModuleText(text, shape_, &params)) return false;
  return CreateChannelSetActions(params, out);
}

bool GModule::CreateChannelSetActions(const ParamSet& params, Ref<IAction>* out) {
  std::vector<Ref<IAction>> actions;
  // The row has room for kActionRow places. Only the first keep of them go into the merged action.
  auto addRow = [&](ParamAndMeterBase* channel, int32_t direction, const void* record, int32_t keep) {
    const SetupParamDescriptor* table = nullptr;
    const int32_t count = GetChannelDescriptors(direction, &table);
    Ref<IAction> row[kActionRow];
    if (!channel || !channel->CreateSetActions(table, count, record, row, count)) return false;
    for (int32_t p = 0; p < keep; ++p) actions.push_back(row[p]);
    return true;
  };
  // The module's own counts: a text with other counts sets only what the
  // module has.
  for (int32_t i = 0; i < inputs_; ++i) {
    if (!addRow(GetInputChannel(i), kInputDirection, &params.in[i], kInputActions)) return false;
  }
  for (int32_t j = 0; j < outputs_; ++j) {
    if (!addRow(GetOutputChannel(j), kOutputDirection, &params.out[j], kOutputActions)) return false;
  }
  std::vector<IAction*> range;
  for (const Ref<IAction>& action : actions) range.push_back(action.get());
  return CreateMergedSetupAction(range, out);
}

bool GModule::WriteChannelValues(ISetupTextWriter* writer, int32_t direction, int32_t index,
                                 const SetupParamDescriptor* table, int32_t count) {
  ParamAndMeterBase* channel = direction == kInputDirection ? static_cast<ParamAndMeterBase*>(GetInputChannel(index))
                                                            : GetOutputChannel(index);
  return channel && channel->WriteParameterValues(table, count, writer);
}

bool GModule::WriteBracedRecords(ISetupTextWriter* writer, int32_t direction, const SetupParamDescriptor* table,
                                 int32_t count, bool lastSeparated) {
  // Records are joined by ':'. With lastSeparated set, one more ':' follows the last record, so
  // two channels give "{..}:{..}:".
  const int32_t channels = GetChannelCount(direction);
  for (int32_t k = 0; k < channels; ++k) {
    if (!writer->PutChar('{') || !WriteChannelValues(writer, direction, k, table, count) || !writer->PutChar('}')) {
      return false;
    }
    if ((k + 1 < channels || lastSeparated) && !writer->PutChar(':')) return false;
  }
  return true;
}

int32_t GModule::CopyTypeName(const std::string& name, char* buffer, int32_t size) {
  // The name and its terminator must fit: a name of 8 characters needs a size of 9. The result is
  // the length without the terminator.
  if (!buffer || size <= 0 || name.size() >= static_cast<size_t>(size)) return -1;
  std::memcpy(buffer, name.c_str(), name.size() + 1);
  return static_cast<int32_t>(name.size());
}

bool GModule::WriteSetup(ISetupTextWriter* writer) {
  if (!writer->PutText(2, name_.c_str())) return false;
  const int32_t channels = inputs_ + outputs_;
  for (int32_t k = 0; k < channels; ++k) {
    // The labels are separated by ',' and the last one is followed by '}'.
    if (!writer->PutTaggedText(0, GetChannelLabel(k))) return false;
    if (!writer->PutChar(k + 1 < channels ? ',' : '}')) return false;
  }
  if (!writer->PutChar('(') || !writer->PutInt('A', GetModuleId())) return false;
  char type[49];
  // A type name of up to 48 characters fits the buffer. A result of zero or less stops the write.
  if (GetTypeName(type, sizeof type) <= 0 || !writer->PutText(0, type)) return false;
  return WriteParameters(writer);
}

}  // namespace InOutCommon
