/*
 * Builds a network audio card module from one setup statement. ParseSetupText reads card settings,
 * channel records and per-bundle groups into a ParamSetEx, and Initialize turns that record into
 * named parameter sets, status lists and label shortcuts. AfterQuantize then bridges card event
 * sources into those parameters and attaches card command writers to the settings, each given the
 * master switch as its gate. FindParameter resolves "n>m" channel paths and keyword names against
 * the same settings_ and receive_/transmit_ blocks, and WriteSetup writes them back in the order
 * ParseSetupText reads them. Lookups, write-back and AfterQuantize all use the sets and card_ that
 * Initialize creates.
 */
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "config/config_text_cursor.h"
#include "config/keyword_match.h"
#include "config/keyword_readers.h"
#include "config/last_lookup_error.h"
#include "config/name.h"
#include "config/qex_config_interfaces.h"
#include "config/trace_log.h"
#include "control/action_macro.h"
#include "control/action_uap.h"
#include "dspbuild/gui_module_stub.h"
#include "dspbuild/module_root.h"
#include "dspbuild/param_reference.h"
#include "dspbuild/setup_text_writer.h"
#include "io/card_event_generator.h"
#include "io/cobranet/cobranet.h"
#include "io/io_card.h"
#include "params/pps_creators.h"
#include "params/uap_accessors.h"
#include "params/uap_custom.h"

namespace Cobranet {

namespace {

// Receive channels are numbered from 1 and transmit channels from the first output number; these
// are the b values that bundle parameter names start from.
constexpr int32_t kFirstReceiveNumber = 1;
constexpr int32_t kFirstTransmitNumber = kFirstOutputNumber;
// Bundle number selectors span the whole 16-bit range 0 to 65535, while the other bundle values
// and the mode each run 0 to 2.
constexpr uint16_t kMaxBundleNumber = 65535;
constexpr uint16_t kMaxBundleValue = 2;
constexpr uint16_t kMaxMode = 2;

// Command codes of the card (the card host's table).
constexpr uint32_t kIpAddressCommand = 90;
constexpr uint32_t kSystemNameCommand = 91;
constexpr uint32_t kModeCommand = 92;
// Bundle commands are these bases plus the bundle index: receive bundle index 1 writes command 94,
// and transmit bundle index 1 writes 96.
constexpr uint32_t kFirstReceiveBundleCommand = 93;
constexpr uint32_t kFirstTransmitBundleCommand = 95;

// The second part of the names of the bundle parameters ([0] is 4, [1] 5,
// [2] 6) and of the channel statuses (receive-valid, latency, bit depth).
constexpr int32_t kNumberPart = 4;
// Indexed by status s; receive bundles create all three statuses, while transmit bundles start at
// s = 1 and so have no receive-valid status.
constexpr int32_t kStatusParts[GModule::kStatusCount] = {3, 5, 6};

// Names and numbers in names are read by digits with a ceiling: a number
// too large to name anything stays too large instead of wrapping.
constexpr uint32_t kNumberCeiling = 1000000;

// The decimal number of a run of digits at *p, moving *p past it; false
// when no digit stands there.
bool ReadNumber(const char** p, uint32_t* value) {
  const char* s = *p;
  // Example: "1234567" passes 1000000 at the seventh digit and is held there; each later digit
  // multiplies and clamps again, so any longer run also yields 1000000.
  if (*s < '0' || *s > '9') return false;
  uint32_t n = 0;
  for (; *s >= '0' && *s <= '9'; ++s) {
    n = n * 10 + static_cast<uint32_t>(*s - '0');
    if (n > kNumberCeiling) n = kNumberCeiling;
  }
  *p = s;
  *value = n;
  return true;
}

// "n>m": two numbers joined by '>' and nothing after them.
bool ParseChannelPath(const char* path, uint32_t* n, uint32_t* m) {
  const char* p = path;
  // "3>2" gives n = 3, m = 2 and true; "3>", ">2" and "3>2x" all return false.
  if (!ReadNumber(&p, n) || *p++ != '>' || !ReadNumber(&p, m)) return false;
  return *p == '\0';
}

bool IsWord(const char* text) {
  // An empty text is not a word, so FindParameter never looks up an empty name.
  if (!*text) return false;
  for (const char* p = text; *p; ++p) {
    if (!IsWordChar(*p)) return false;
  }
  return true;
}

// A selector set over [0, max] starting at the value as written: like any
// list it keeps a value above max until it is first set. Only a value its
// 16-bit index cannot hold is refused, rather than cut to another value.
bool CreateSelectorSet(const std::string& module, int32_t value, uint16_t max, Ref<IProcessingParameterSet>* out) {
  // Example: -1 and 70000 are refused with a log line, while 5 with max 2 passes and stays 5 in
  // the set.
  if (value < 0 || value > UINT16_MAX) {
    WriteLog("Module '%s': the value %d does not fit a 16-bit setting (0 to %u).\n", module.c_str(),
             static_cast<int>(value), static_cast<unsigned>(UINT16_MAX));
    return false;
  }
  return CreateProcessingPS_Selector(static_cast<uint16_t>(value), 0, max, false, out);
}

// What the receive bundle groups and the transmit bundle groups share: a, a
// comma, b; when a comma follows, c, giving {a, b, c}; otherwise {a, 0, b}.
// A receive bundle may leave b and c out (0).
bool ReadBundleGroup(ConfigTextCursor* rest, bool optionalValues, BundleRecord* out) {
  ConfigTextCursor group;
  char opening = 0;
  // The group must follow a ':'; blanks are skipped before its opening bracket.
  if (!ExpectPunct(rest, ':')) return false;
  rest->SkipBlanks();
  if (!rest->ReadGroup(&opening, &group)) return false;
  int32_t a = 0, b = 0, c = 0;
  if (!group.ReadInt(&a) || !ExpectComma(&group)) return false;
  // With optionalValues a missing b leaves it 0 and reading goes on, so a receive group "(7,)"
  // gives {7, 0, 0}.
  if (!group.ReadInt(&b) && !optionalValues) return false;
  // A copy of the cursor peeks at the next punctuation, so nothing is consumed when it is not a
  // comma; "(7, 1, 2)" gives {7, 1, 2} and "(7, 2)" gives {7, 0, 2}.
  ConfigTextCursor probe = group;
  char punct = 0;
  if (probe.ReadPunct(&punct) && punct == ',') {
    group = probe;
    if (!group.ReadInt(&c) && !optionalValues) return false;
    *out = {a, b, c};
  } else {
    *out = {a, 0, b};
  }
  return true;
}

// The first group: slot, counts, name, address, MAC text, description and,
// when anything follows, mode and master switch.
bool ReadCardSettings(ConfigTextCursor* group, ParamSetEx* out) {
  int32_t slot = 0;
  // Slots are written 1 to 8 and kept zero-based, so slot 3 is stored as 2; GetSlot() + 1 turns it
  // back when logging and writing.
  if (!ReadIntInRange(group, &slot, 1, 8) || !ExpectComma(group)) return false;
  out->slot = slot - 1;
  if (!group->ReadInt(&out->inputs) || !ExpectComma(group)) return false;
  if (!group->ReadInt(&out->outputs) || !ExpectComma(group)) return false;
  const char* name = nullptr;
  int32_t length = 0;
  if (!group->ReadQuoted(&name, &length) || !ExpectComma(group)) return false;
  out->name.assign(name, static_cast<size_t>(length));
  uint32_t address = 0;
  for (int32_t i = 0; i < 4; ++i) {
    int32_t byte = 0;
    if (i > 0 && !ExpectPunct(group, '.')) return false;
    if (!ReadIntInRange(group, &byte, 0, 255)) return false;
    address = (address << 8) | static_cast<uint32_t>(byte);
  }
  out->address = address;
  ConfigTextCursor mac;
  // The MAC text is read up to the next comma and discarded, and the quoted description after it
  // is checked but not stored.
  if (!ExpectComma(group) || !group->ReadUntil(',', false, &mac)) return false;
  if (!group->ReadQuoted(nullptr, nullptr)) return false;
  // These defaults stand when the group ends right after the description: mode 0 and master switch
  // on.
  out->mode = 0;
  out->masterSwitch = 1;
  if (group->AtEnd()) return true;
  bool on = false;
  // If anything follows, both the mode and the on/off switch must be present; a comma followed by
  // only a mode fails the whole statement.
  if (!ExpectComma(group) || !ReadIntInRange(group, &out->mode, 0, kMaxMode) || !ExpectComma(group) ||
      !ReadOnOff(group, &on)) {
    return false;
  }
  out->masterSwitch = on ? 1 : 0;
  return true;
}

// A bundle of the module under its label: "3>2" under a bundle's label is
// the parameter 2 of the bundle's third channel, asked of the module by its
// number. Everything else it answers with nothing.
class ModuleShortcutForUAP : public RCObjectRootEx<RCObjectSingleThreadModel>, public GUIModuleStub {
 public:
  struct Setup {
    IGUIModule* module;
    uint32_t channelBase;  // the bundle's first channel number less one
  };
  bool Init(const Setup& setup) {
    module_ = setup.module;
    channelBase_ = setup.channelBase;
    // Init fails on a null module, so every later call may use module_ without a check.
    return module_ != nullptr;
  }

  int32_t GetModuleId() override { return module_->GetModuleId(); }
  // The channel part is not limited to 1-8: the module decides what it names.
  bool FindParameter(const char* path, Ref<ICustomParamParser>* parser,
                     Ref<IUserAccessibleParameter>* uap) override {
    std::string first, second;
    bool firstQuoted = false, secondQuoted = false;
    if (!ParseTerminalReference(path, &first, &firstQuoted, &second, &secondQuoted) || firstQuoted ||
        secondQuoted) {
      return false;
    }
    const char* p = first.c_str();
    uint32_t n = 0;
    // The first part must be digits only; a quoted part or anything after the digits fails the
    // lookup. Example: with channelBase_ 16, "3>2" becomes "19>2" and is asked of the module.
    if (!ReadNumber(&p, &n) || *p) return false;
    char name[64];
    const int length = std::snprintf(name, sizeof name, "%u>%s", channelBase_ + n, second.c_str());
    // A name that would not fit the 64-byte buffer is refused rather than looked up truncated.
    if (length < 0 || static_cast<size_t>(length) >= sizeof name) return false;
    return module_->FindParameter(name, parser, uap);
  }

  virtual ~ModuleShortcutForUAP() = default;

 private:
  Ref<IGUIModule> module_;
  uint32_t channelBase_ = 0;
};

// Parameter 0 of a set as its typed face of kind Face.
template <class Face>
bool HandOutTyped(IProcessingParameterSet* set, Ref<IUserAccessibleParameter>* out) {
  Ref<IUserAccessibleParameter> uap;
  Ref<Face> face;
  // Fails when the set is null, has no parameter 0, or that parameter lacks the Face interface;
  // out may be null, which makes this a pure check.
  if (!set || !set->GetUap(0, &uap) || !GetUapTypedFace(uap.get(), &face)) return false;
  if (out) *out = face.get();
  return true;
}

// One output channel's values where the write-back has "%j".
template <class Channel>
class CF : public RCObjectRootEx<RCObjectSingleThreadModel>, public ISettingStringFormatter {
 public:
  CF(Channel* channel, const SetupParamDescriptor* table, int32_t count)
      : channel_(channel), table_(table), count_(count) {}
  virtual ~CF() = default;

  bool Format(ISetupTextWriter* writer) override {
    // Writes this channel's values for every descriptor in the table through the writer; a null
    // channel makes the formatting fail.
    return channel_ && channel_->WriteParameterValues(table_, count_, writer);
  }
  HRESULT InternalQueryInterface(const IID&, void**) { return E_NOINTERFACE; }

 private:
  Channel* channel_;
  const SetupParamDescriptor* table_;
  int32_t count_;
};

std::string DottedAddress(uint32_t address) {
  char text[16];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", (address >> 24) & 0xFFu, (address >> 16) & 0xFFu,
                (address >> 8) & 0xFFu, address & 0xFFu);
  return text;
}

}  // namespace

// --- the statement ---------------------------------------------------------------

bool ParseSetupText(ConfigTextCursor* rest, ParamSetEx* out) {
  // out is reset first, so fields this statement leaves unread hold defaults rather than values
  // from an earlier record.
  if (!rest || !out) return false;
  *out = ParamSetEx{};
  ConfigTextCursor group;
  char opening = 0;
  rest->SkipBlanks();
  if (!rest->ReadGroup(&opening, &group) || !ReadCardSettings(&group, out)) return false;
  char punct = 0;
  // One punctuation character of any kind must follow the first group; which character it is goes
  // unchecked.
  if (!rest->ReadPunct(&punct)) return false;
  // A negative count would read no records and bind no channels: it is as
  // wrong as 24.
  if (out->inputs < 0 || out->outputs < 0) return false;
  // Only whole bundles count: integer division drops leftover channels, so a count below one
  // bundle gives no bundle groups.
  out->receiveBundles = out->inputs / kBundleChannels;
  out->transmitBundles = out->outputs / kBundleChannels;
  if (out->receiveBundles > kMaxBundles || out->transmitBundles > kMaxBundles) return false;
  // The statement runs in this order: card group, one record per channel, then receive bundle
  // groups, then transmit groups. Each reader moves rest past what it consumed.
  if (!InOutCommon::ParseIOChannelRecords(rest, CobranetShape.fieldMask, out)) return false;
  for (int32_t i = 0; i < out->receiveBundles; ++i) {
    if (!ReadBundleGroup(rest, true, &out->receive[i])) return false;
  }
  for (int32_t j = 0; j < out->transmitBundles; ++j) {
    if (!ReadBundleGroup(rest, false, &out->transmit[j])) return false;
  }
  return true;
}

// --- the module --------------------------------------------------------------------

GModule::GModule(const char* name, int32_t moduleNumber, const char* typeName)
    : FamilyModule(name, moduleNumber, CobranetShape), typeName_(typeName ? typeName : "") {}

GModule::~GModule() = default;

int32_t GModule::GetTypeName(char* buffer, int32_t size) { return CopyTypeName(typeName_, buffer, size); }

InOutCommon::ChannelNameTable GModule::GetChannelNameTable() {
  const int32_t inputs = GetInputCount();
  const int32_t outputs = GetOutputCount();
  // Names exist only for 0 outputs, one bundle of outputs, or the full channel count. The returned
  // range covers the inputs' names followed by the outputs'. Any other pairing, including no
  // inputs and no outputs, gives an empty range.
  const bool outputsSupported = outputs == 0 || outputs == kBundleChannels || outputs == kMaxChannels;
  if (!outputsSupported) return {nullptr, nullptr};
  if (inputs == kMaxChannels) return {AllChannelNames, AllChannelNames + kMaxChannels + outputs};
  if (inputs == kBundleChannels) return {EightInChannelNames, EightInChannelNames + kBundleChannels + outputs};
  if (inputs == 0 && outputs > 0) return {OutputOnlyChannelNames, OutputOnlyChannelNames + outputs};
  return {nullptr, nullptr};
}

int32_t GModule::GetChannelDescriptors(int32_t direction, const SetupParamDescriptor** table) {
  if (direction == kInputDirection) {
    *table = InputDescriptors;
  } else if (direction == kOutputDirection) {
    *table = OutputDescriptors;
  } else {
    // Directions other than input and output get count 0, and *table is then left untouched.
    return 0;
  }
  return kChannelDescriptorCount;
}

const char* GModule::GetChannelLabel(int32_t channel) {
  if (channel < 0) return "";
  // Labels belong to bundles, so every channel of a bundle shares the label of channel /
  // kBundleChannels; a negative channel gets an empty label.
  return InOutCommon::GModule::GetChannelLabel(channel / kBundleChannels);
}

int32_t GModule::GetBundleCount(int32_t direction) const { return Block(direction).count; }

IProcessingParameterSet* GModule::GetSettingSet(Setting which) const {
  if (which < 0 || which >= kSettingCount) return nullptr;
  return settings_[which].get();
}

IProcessingParameterSet* GModule::GetBundleSet(int32_t direction, int32_t bundle, BundlePart part) const {
  // Only bundle and part are bounded here; Block resolves the direction. An absent bundle still
  // returns its number set, and null for the parts that were never created.
  if (bundle < 0 || bundle >= kMaxBundles || part < 0 || part >= kBundlePartCount) return nullptr;
  return Block(direction).entries[bundle].parts[part].get();
}

IUAP_List* GModule::GetChannelStatus(int32_t direction, int32_t bundle, int32_t channel, int32_t status) const {
  if (bundle < 0 || bundle >= kMaxBundles || channel < 0 || channel >= kBundleChannels || status < 0 ||
      status >= kStatusCount) {
    return nullptr;
  }
  // Null for statuses that were never created: a transmit bundle's receive-valid status and every
  // status of an absent bundle.
  return Block(direction).entries[bundle].status[channel][status].get();
}

// --- initialisation -----------------------------------------------------------------

bool GModule::Initialize(const SetupParam& param) {
  // Steps run in this order: terminal lists, parse, bundle counts, labels, card, parameters, setup
  // action, attach. Any failure returns false with the later steps not run, so the setup action is
  // handed out only after all of them succeed.
  if (!CreateTerminalLists()) return false;
  ParamSetEx record;
  if (!ParseSetupText(param.rest, &record)) return false;
  if (typeName_.empty()) typeName_ = "COBRANET";
  // Counts are stored before ReadChannelLabels is asked for LabelCount(), and
  // CreateBundleParameters names only bundles below them.
  receive_.count = record.receiveBundles;
  transmit_.count = record.transmitBundles;
  ConfigTextCursor emptyBody;
  // A missing body is read as empty text.
  if (!ReadChannelLabels(param.body ? param.body : &emptyBody, LabelCount())) return false;
  if (!BindToCard(record, param.setup) || !KeepCard(param.setup)) return false;
  if (!CreateControlParameters(record)) return false;
  Ref<IAction> action;
  if (!MakeSetupAction(record, &action)) return false;
  if (!AttachToConfiguration(param.setup, param.mapper)) return false;
  if (param.setupAction) *param.setupAction = std::move(action);
  return true;
}

bool GModule::KeepCard(IModuleSetup* setup) {
  // Succeeds only with a non-null card_, which ConnectCardSource and AddWriter later use without
  // checking.
  return setup && setup->GetCardInSlot(GetSlot(), &card_) && card_;
}

bool GModule::NameParameter(IUserAccessibleParameter* uap, const char* part, int32_t label) {
  if (!uap || label < 0 || label >= LabelCount()) return false;
  const char* text = InOutCommon::GModule::GetChannelLabel(label);
  // Each parameter gets two names: "module>part", always active, and "\"label\">part", active when
  // IsInternalName accepts the label text. Example: module CN with part SD gives "CN>SD".
  const std::string control = Name() + ">" + part;
  std::string quoted;
  quoted.append(1, '"').append(text).append("\">").append(part);
  const Name::SourceEntry entries[] = {{control.c_str(), true}, {quoted.c_str(), IsInternalName(text)}};
  Ref<IName2> name;
  return CreateConditionalName(entries, entries + 2, &name) && uap->SetNameAndParser(name.get(), nullptr);
}

bool GModule::NameSet(IProcessingParameterSet* set, const char* part, int32_t label) {
  Ref<IUserAccessibleParameter> uap;
  // Names the set's parameter 0, which is the one that lookups hand out.
  return set && set->GetUap(0, &uap) && NameParameter(uap.get(), part, label);
}

bool GModule::CreateControlParameters(const ParamSetEx& record) {
  // The three card-reported values are standalone UAPs, each named under label 0.
  if (!CreateUapSysDesc(&systemDescription_) || !NameParameter(systemDescription_.get(), "SD", 0) ||
      !CreateUapMacAddress(&macAddress_) || !NameParameter(macAddress_.get(), "MC", 0) ||
      !CreateUapIpAddressV4(0, &reportedAddress_) || !NameParameter(reportedAddress_.get(), "IP", 0)) {
    return false;
  }
  // These four settings are the ones the card receives through writers; each is named under label
  // 0 by its parameter 0.
  if (!CreateProcessingPS_IpAddressV4(record.address, &settings_[kIpAddress]) ||
      !NameSet(settings_[kIpAddress].get(), "IP", 0) ||
      !CreateProcessingPS_String(record.name.c_str(), &settings_[kSystemName]) ||
      !NameSet(settings_[kSystemName].get(), "NM", 0) ||
      !CreateSelectorSet(Name(), record.mode, kMaxMode, &settings_[kMode]) ||
      !NameSet(settings_[kMode].get(), "LT", 0) ||
      !CreateProcessingPS_OnOff(record.masterSwitch != 0, &settings_[kMasterSwitch]) ||
      !NameSet(settings_[kMasterSwitch].get(), "MS", 0)) {
    return false;
  }
  // One label counter runs through receive and then transmit, so the first transmit bundle's label
  // follows the last receive bundle's.
  int32_t label = 0;
  return CreateBundleParameters(kInputDirection, record.receive, kFirstReceiveNumber, &label) &&
         CreateBundleParameters(kOutputDirection, record.transmit, kFirstTransmitNumber, &label);
}

bool GModule::CreateBundleParameters(int32_t direction, const BundleRecord* records, int32_t firstChannel,
                                     int32_t* label) {
  BundleBlock& block = direction == kInputDirection ? receive_ : transmit_;
  const bool receive = direction == kInputDirection;
  char part[32];
  for (int32_t k = 0; k < kMaxBundles; ++k) {
    BundleEntry& entry = block.entries[k];
    // Each of the kMaxBundles entries gets a number set, with 0 in absent ones, because
    // AfterQuantize adds a writer to every one. Only present bundles are named and get the other
    // parts and statuses.
    const bool present = k < block.count;
    // b is the bundle's first channel number: receive bundle 0 has b = 1, so its number is named
    // "1>4".
    const int32_t b = firstChannel + k * kBundleChannels;
    const BundleRecord record = present ? records[k] : BundleRecord{};
    if (!CreateSelectorSet(Name(), record.number, kMaxBundleNumber, &entry.parts[kNumber])) return false;
    if (!present) continue;
    std::snprintf(part, sizeof part, "%d>%d", b, kNumberPart);
    if (!NameSet(entry.parts[kNumber].get(), part, *label)) return false;
    // Receive bundles create the third part but give it no name; transmit bundles also create the
    // second part.
    if (!CreateSelectorSet(Name(), record.third, kMaxBundleValue, &entry.parts[kThird])) return false;
    if (!receive) {
      // They share their names with the first channel's latency and bit
      // depth, and lookup by name reaches these.
      std::snprintf(part, sizeof part, "%d>%d", b, kNumberPart + 1);
      if (!CreateSelectorSet(Name(), record.second, kMaxBundleValue, &entry.parts[kSecond]) ||
          !NameSet(entry.parts[kSecond].get(), part, *label)) {
        return false;
      }
      std::snprintf(part, sizeof part, "%d>%d", b, kNumberPart + 2);
      if (!NameSet(entry.parts[kThird].get(), part, *label)) return false;
    }
    for (int32_t m = 0; m < kBundleChannels; ++m) {
      // Status names are channel>part for each channel: on receive bundle 0, channel m = 2 has
      // receive-valid "3>3" and bit depth "3>6".
      for (int32_t s = receive ? 0 : 1; s < kStatusCount; ++s) {
        std::snprintf(part, sizeof part, "%d>%d", b + m, kStatusParts[s]);
        if (!CreateUapList0To10(&entry.status[m][s]) || !NameParameter(entry.status[m][s].get(), part, *label)) {
          return false;
        }
      }
    }
    // Only present bundles use up a label.
    ++*label;
  }
  return true;
}

bool GModule::RegisterChannelShortcuts(IModuleSetup* setup) {
  if (!setup) return false;
  for (int32_t k = 0; k < LabelCount(); ++k) {
    // Labels k cover receive bundles first and then transmit bundles: with two receive bundles,
    // label 2 is transmit bundle 0, with base kMaxChannels.
    const bool receive = k < receive_.count;
    const int32_t bundle = receive ? k : k - receive_.count;
    const uint32_t base = static_cast<uint32_t>((receive ? 0 : kMaxChannels) + bundle * kBundleChannels);
    Ref<IGUIModule> shortcut;
    // Each shortcut is registered under its bundle's label and forwards lookups to this module
    // with its base added.
    if (!CreateObject<RCObject2<ModuleShortcutForUAP, ModuleShortcutForUAP::Setup>>(
            ModuleShortcutForUAP::Setup{static_cast<IGUIModule*>(this), base}, &shortcut) ||
        !setup->RegisterModuleLabel(InOutCommon::GModule::GetChannelLabel(k), shortcut.get())) {
      return false;
    }
  }
  return true;
}

// --- lookup --------------------------------------------------------------------------

bool GModule::FindParameter(const char* path, Ref<ICustomParamParser>* parser, Ref<IUserAccessibleParameter>* uap) {
  if (!path) return false;
  uint32_t n = 0, m = 0;
  if (ParseChannelPath(path, &n, &m)) {
    // n must run from 1 to twice kMaxChannels and m must be at least 1; a channel beyond the
    // configured input or output count is refused.
    if (n < 1 || m < 1 || n > 2 * kMaxChannels) return false;
    const bool input = n < static_cast<uint32_t>(kFirstOutputNumber);
    // Input numbers become zero-based directly and outputs relative to kFirstOutputNumber; for an
    // input, "3>4" gives index 2.
    const int32_t index = static_cast<int32_t>(input ? n - 1 : n - kFirstOutputNumber);
    if (index >= (input ? GetInputCount() : GetOutputCount())) return false;
    // Parts 1 to 3 go to the base class. Higher parts are bundle parts found by subtracting
    // kNumberPart, so 4, 5 and 6 reach the number, second and third parts of bundle index /
    // kBundleChannels.
    if (m <= 3) return InOutCommon::GModule::FindParameter(path, parser, uap);
    if (m > static_cast<uint32_t>(kNumberPart + kThird)) return false;
    // A part that was never created, such as the second part of a receive bundle, is null, and the
    // lookup fails.
    return HandOutTyped<IUAP_List>(GetBundleSet(input ? kInputDirection : kOutputDirection,
                                                index / kBundleChannels, static_cast<BundlePart>(m - kNumberPart)),
                                   uap);
  }
  // Only a plain word is looked up among the names; anything else that is not a valid channel path
  // records an out-of-range lookup error.
  const int32_t word = IsWord(path) ? FindKeyword(CobranetParameterNames, kParameterNameCount, path) : -1;
  if (word < 0) {
    SetLastLookupError(kLookupOutOfRange);
    return false;
  }
  switch (word) {
    case 0:
      return HandOutTyped<IUAP_Custom>(settings_[kIpAddress].get(), uap);
    case 3:
      return HandOutTyped<IUAP_Custom>(settings_[kSystemName].get(), uap);
    case 4:
      return HandOutTyped<IUAP_List>(settings_[kMode].get(), uap);
    case 5:
      return HandOutTyped<IUAP_OnOff>(settings_[kMasterSwitch].get(), uap);
    default:
      // The MAC address and the description are known words that nothing
      // may drive.
      return false;
  }
}

int32_t GModule::GetLevelMuteNames(uint32_t channel, const char** levelPath, const char** mutePath) {
  // The returned paths point into these static buffers, so each call rewrites the text an earlier
  // call handed out.
  static char level[16];
  static char mute[16];
  const uint32_t inputs = static_cast<uint32_t>(GetInputCount());
  const uint32_t count = inputs + static_cast<uint32_t>(GetOutputCount());
  // Returns 0 for a channel at or past the count, except channel 0, which always goes through;
  // otherwise the return is the total channel count.
  if (channel != 0 && channel >= count) return 0;
  // Channels below the input count are inputs numbered from 1, and the rest are outputs numbered
  // from kFirstOutputNumber: with 4 inputs, channel 2 gives "3>1" and "3>2".
  const uint32_t number = channel < inputs ? channel + 1 : channel - inputs + kFirstOutputNumber;
  std::snprintf(level, sizeof level, "%u>1", number);
  std::snprintf(mute, sizeof mute, "%u>2", number);
  if (levelPath) *levelPath = level;
  if (mutePath) *mutePath = mute;
  return static_cast<int32_t>(count);
}

// --- quantizing ------------------------------------------------------------------------

bool GModule::ConnectCardSource(const char* generator, const char* source, IAction* action) {
  Ref<IQexEventEquipment> equipment;
  Ref<IQexEventGenerator> events;
  Ref<IQexEventSource> event;
  if (!action) return false;
  // Uses the card_ kept by KeepCard. The generator is asked for by name with argument 1, and
  // AfterQuantize passes an empty source name for card-wide values.
  if (!card_->GetEventEquipment(&equipment) || !equipment || !equipment->GetEventGenerator(generator, 1, &events) ||
      !events) {
    // A module on a card that is not the network card loads, and ends here.
    WriteLog("Module '%s': the card in slot %d has no '%s' generator.\n", Name().c_str(), GetSlot() + 1, generator);
    return false;
  }
  if (!events->GetEventSource(source, nullptr, &event) || !event) {
    WriteLog("Module '%s': the card in slot %d has no '%s' source of '%s'.\n", Name().c_str(), GetSlot() + 1, source,
             generator);
    return false;
  }
  return event->Connect(action);
}

bool GModule::AddWriter(IProcessingParameterSet* set, uint32_t code, CommandForm form) {
  Ref<IUAP_OnOff> gate;
  Ref<IParamWriter> writer;
  // Every writer gets the master switch's on/off UAP as its gate, so all card commands of this
  // module depend on that one setting.
  return set && GetUapOnOff(settings_[kMasterSwitch].get(), 0, &gate) &&
         CreateParamWriterForIOCardCmd2(card_.get(), code, form, gate.get(), &writer) &&
         set->AdviseChange(writer.get(), true);
}

bool GModule::ConnectBundleSources(int32_t direction, int32_t bundle) {
  const bool receive = direction == kInputDirection;
  const BundleEntry& entry = Block(direction).entries[bundle];
  char generator[32];
  // Bundle generators count from 1 and status generators from 0: receive bundle 0 uses "RxBundle1"
  // and, for channel 2, "Rx0Status2".
  std::snprintf(generator, sizeof generator, receive ? "RxBundle%d" : "TxBundle%d", bundle + 1);
  Ref<IUAP_List> number;
  Ref<IAction> bridge;
  if (!GetUapList(entry.parts[kNumber].get(), 0, &number) || !CreateActionListUAPBridge(number.get(), &bridge) ||
      !ConnectCardSource(generator, "", bridge.get())) {
    return false;
  }
  static constexpr const char* kSources[kStatusCount] = {"RxValid", "Latency", "BitDepth"};
  for (int32_t m = 0; m < kBundleChannels; ++m) {
    // Transmit channels skip the receive-valid source, matching the statuses created for them.
    std::snprintf(generator, sizeof generator, receive ? "Rx%dStatus%d" : "Tx%dStatus%d", bundle, m);
    for (int32_t s = receive ? 0 : 1; s < kStatusCount; ++s) {
      Ref<IAction> status;
      if (!CreateActionListUAPBridge(entry.status[m][s].get(), &status) ||
          !ConnectCardSource(generator, kSources[s], status.get())) {
        return false;
      }
    }
  }
  return true;
}

bool GModule::AfterQuantize(IQuantizeHelper*) {
  // First card sources are bridged into parameters, then writers are attached that send parameter
  // changes to the card; without the card kept at Initialize nothing is connected.
  if (!card_) return false;
  Ref<IUAP_Custom> name;
  Ref<IUAP_List> mode;
  Ref<IAction> bridges[5];
  if (!GetUapCustom(settings_[kSystemName].get(), 0, &name) || !GetUapList(settings_[kMode].get(), 0, &mode) ||
      !CreateActionCustomUAPBridge(systemDescription_.get(), 0, &bridges[0]) ||
      !CreateActionCustomUAPBridge(macAddress_.get(), 6, &bridges[1]) ||
      !CreateActionCustomUAPBridge(reportedAddress_.get(), 4, &bridges[2]) ||
      !CreateActionCustomUAPBridge(name.get(), 0, &bridges[3]) || !CreateActionListUAPBridge(mode.get(), &bridges[4])) {
    return false;
  }
  static constexpr const char* kGenerators[] = {"SysDesc", "MacAddr", "IpAddr", "SysName", "ModeRateCtrl"};
  // Each bridge is connected to the generator at the same index.
  for (int32_t i = 0; i < 5; ++i) {
    if (!ConnectCardSource(kGenerators[i], "", bridges[i].get())) return false;
  }
  if (!AddWriter(settings_[kIpAddress].get(), kIpAddressCommand, CommandForm::kPlain) ||
      !AddWriter(settings_[kSystemName].get(), kSystemNameCommand, CommandForm::kText) ||
      !AddWriter(settings_[kMode].get(), kModeCommand, CommandForm::kThreeWay)) {
    return false;
  }
  // Writers go on all kMaxBundles number sets, present or not, while sources are connected only
  // for present bundles.
  for (int32_t j = 0; j < kMaxBundles; ++j) {
    if (!AddWriter(transmit_.entries[j].parts[kNumber].get(), kFirstTransmitBundleCommand + j, CommandForm::kPlain)) {
      return false;
    }
    if (j < transmit_.count && !ConnectBundleSources(kOutputDirection, j)) return false;
  }
  Ref<IUAP_OnOff> gate;
  if (!GetUapOnOff(settings_[kMasterSwitch].get(), 0, &gate)) return false;
  // Each present transmit bundle's third part writes a range of commands from TransmitStatusRuns,
  // gated like the others.
  for (int32_t k = 0; k < transmit_.count; ++k) {
    Ref<IParamWriter> writer;
    IProcessingParameterSet* third = transmit_.entries[k].parts[kThird].get();
    if (!third ||
        !CreateParamWriterForIOCardCmdRange(card_.get(), TransmitStatusRuns[k], CommandForm::kThreeWay, gate.get(),
                                            &writer) ||
        !third->AdviseChange(writer.get(), true)) {
      return false;
    }
  }
  for (int32_t l = 0; l < kMaxBundles; ++l) {
    if (!AddWriter(receive_.entries[l].parts[kNumber].get(), kFirstReceiveBundleCommand + l, CommandForm::kPlain)) {
      return false;
    }
    if (l < receive_.count && !ConnectBundleSources(kInputDirection, l)) return false;
  }
  return true;
}

// --- what the rest of the model asks ---------------------------------------------------

bool GModule::UpdateAllParameters() {
  // The base result is returned after re-queueing the address, name and mode sets and every bundle
  // part that exists; null parts of absent bundles are skipped.
  const bool answer = InOutCommon::GModule::UpdateAllParameters();
  for (Setting which : {kIpAddress, kSystemName, kMode}) {
    if (IProcessingParameterSet* set = settings_[which].get()) {
      set->QueueUpdate();
      set->NotifyAllChanged();
    }
  }
  for (const BundleBlock* block : {&receive_, &transmit_}) {
    for (int32_t k = 0; k < kMaxBundles; ++k) {
      for (const Ref<IProcessingParameterSet>& set : block->entries[k].parts) {
        if (!set) continue;
        set->QueueUpdate();
        set->NotifyAllChanged();
      }
    }
  }
  return answer;
}

bool GModule::CreateBulkSetupAction(ConfigTextCursor* text, Ref<IAction>* out) {
  ParamSetEx record;
  // Parses a full statement like the setup text and turns its values into actions on the existing
  // parameters, merged into one action.
  if (!text || !ParseSetupText(text, &record)) return false;
  std::vector<Ref<IAction>> actions;
  auto add = [&](IProcessingParameterSet* set, const std::string& value) {
    Ref<IUserAccessibleParameter> uap;
    Ref<IAction> action;
    // Each value goes through the UAP's own text parser, and any failure fails the whole action.
    if (!set || !set->GetUap(0, &uap) || !uap || !uap->CreateAction(value.c_str(), nullptr, &action)) return false;
    actions.push_back(std::move(action));
    return true;
  };
  if (!add(settings_[kIpAddress].get(), DottedAddress(record.address)) ||
      !add(settings_[kSystemName].get(), QuoteText(record.name.c_str())) ||
      !add(settings_[kMode].get(), std::to_string(record.mode)) ||
      !add(settings_[kMasterSwitch].get(), record.masterSwitch ? "O" : "F")) {
    return false;
  }
  // Bounded by both the module's and the text's bundle counts, so extra bundles in the text are
  // ignored; receive bundles set only the number, transmit bundles the number and third.
  for (int32_t d = 0; d < receive_.count && d < record.receiveBundles; ++d) {
    if (!add(receive_.entries[d].parts[kNumber].get(), std::to_string(record.receive[d].number))) return false;
  }
  for (int32_t e = 0; e < transmit_.count && e < record.transmitBundles; ++e) {
    if (!add(transmit_.entries[e].parts[kNumber].get(), std::to_string(record.transmit[e].number)) ||
        !add(transmit_.entries[e].parts[kThird].get(), std::to_string(record.transmit[e].third))) {
      return false;
    }
  }
  Ref<IAction> channels;
  if (!CreateChannelSetActions(record, &channels)) return false;
  actions.push_back(std::move(channels));
  std::vector<IAction*> range;
  for (const Ref<IAction>& action : actions) range.push_back(action.get());
  return CreateMergedSetupAction(range, out);
}

// --- write-back ----------------------------------------------------------------------------

bool GModule::WriteSetup(ISetupTextWriter* writer) {
  // Writes Name{"label",...}(id)=TYPE followed by the parameter groups; each label is quoted, and
  // the last one closes the brace.
  if (!writer || !writer->PutFormat("%s{", Name())) return false;
  for (int32_t k = 0; k < LabelCount(); ++k) {
    const std::string label = QuoteText(InOutCommon::GModule::GetChannelLabel(k));
    if (!writer->PutFormat(k + 1 < LabelCount() ? "%s," : "%s}", label)) return false;
  }
  char type[49];
  // A non-positive length from GetTypeName fails the write.
  if (GetTypeName(type, sizeof type) <= 0) return false;
  return writer->PutFormat("(%u)=%s", GetModuleId(), type) && WriteParameters(writer);
}

bool GModule::WriteParameters(ISetupTextWriter* writer) {
  uint16_t mode = 0;
  bool on = false;
  uint32_t address = 0;
  char name[kSystemNameSize] = {};
  if (!GetUapListValue(settings_[kMode].get(), 0, &mode, 0) ||
      !GetUapOnOffValue(settings_[kMasterSwitch].get(), 0, &on, 0) ||
      !GetUapCustomValue(settings_[kIpAddress].get(), 0, &address, sizeof address) ||
      !GetUapCustomValue(settings_[kSystemName].get(), 0, name, sizeof name)) {
    return false;
  }
  // The terminator is forced so that a name filling the whole buffer still prints as a string.
  name[kSystemNameSize - 1] = '\0';
  // Written in the order ReadCardSettings reads: 1-based slot, counts, quoted name, dotted
  // address, MAC text, description, mode and switch.
  if (!writer->PutFormat("{%u,%u,%u,%s,%u.%u.%u.%u,12-34-56-78-9A-BC,\"(not available)\",%u,%c}", GetSlot() + 1,
                         GetInputCount(), GetOutputCount(), QuoteText(name), (address >> 24) & 0xFFu,
                         (address >> 16) & 0xFFu, (address >> 8) & 0xFFu, address & 0xFFu, mode, on ? 'O' : 'F')) {
    return false;
  }
  for (int32_t i = 0; i < GetInputCount(); ++i) {
    IProcessingParameterSet* set = LevelMuteSet(i);
    float level = 0;
    bool mute = false;
    // Mute is read only when the level read succeeds; a failed level read writes level 0 and mute
    // F.
    if (GetUapAnalogValue(set, 0, &level, 0)) GetUapOnOffValue(set, 1, &mute, 0);
    if (!writer->PutFormat(":{%f,%c,%u}", level, mute ? 'O' : 'F', 0u)) return false;
  }
  for (int32_t j = 0; j < GetOutputCount(); ++j) {
    // The %j conversion calls this formatter's Format for the output channel's descriptors.
    RCObject2WithoutDeleting<CF<OutputCardParamAndMeter>> values(GetOutputChannel(j), OutputDescriptors,
                                                                  kChannelDescriptorCount);
    if (!writer->PutFormat(":{%j}", static_cast<ISettingStringFormatter*>(&values))) return false;
  }
  for (int32_t i = 0; i < receive_.count; ++i) {
    uint16_t number = 0;
    GetUapListValue(receive_.entries[i].parts[kNumber].get(), 0, &number, 0);
    // ReadBundleGroup reads this two-value ":{n,1}" back as {n, 0, 1}.
    if (!writer->PutFormat(":{%u,1}", number)) return false;
  }
  for (int32_t j = 0; j < transmit_.count; ++j) {
    uint16_t number = 0, third = 0;
    GetUapListValue(transmit_.entries[j].parts[kNumber].get(), 0, &number, 0);
    GetUapListValue(transmit_.entries[j].parts[kThird].get(), 0, &third, 0);
    // Two values again: ":{n,t}" reads back as {n, 0, t}, the two-value form that ReadBundleGroup
    // gives.
    if (!writer->PutFormat(":{%u,%u}", number, third)) return false;
  }
  return true;
}

// --- creation ---------------------------------------------------------------------------------

bool CreateGModule(const char* name, int32_t moduleNumber, const InOutCommon::GModule::SetupParam& param,
                   Ref<IGUIModule>* out) {
  // Passes "COBRANET" as the type name; Initialize falls back to the same text when the name is
  // empty.
  return CreateObject<RCObject2<GModule, InOutCommon::GModule::SetupParam>>(param, out, name, moduleNumber,
                                                                           "COBRANET");
}

}  // namespace Cobranet

bool CreateCobranetModule(const char* name, ConfigTextCursor* body, int32_t moduleNumber, ConfigTextCursor* rest,
                          IModuleSetup* setup, IIOCardModuleMapper* mapper, Ref<IAction>* setupAction,
                          Ref<IGUIModule>* out) {
  return Cobranet::CreateGModule(name, moduleNumber, {rest, body, setup, mapper, setupAction}, out);
}
