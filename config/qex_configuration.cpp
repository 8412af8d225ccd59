/*
 * Implements the configuration object of a loaded design. Init loads the design text, and the
 * object keeps modules, I/O cards, GPIO ports, presets, parameter sets, link tables and remote
 * units in keyed maps, answering lookups through the configuration, setup and small faces. A
 * progress sink is held only while loading. SetError keeps the first load error, tagged with the
 * section and module id current at that moment. Slot-based lookups compare keys against the low
 * byte of this unit's id, index-based ones walk all entries in key order, and FinalRelease empties
 * everything through Clear.
 */
#include "config/qex_configuration.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dspbuild/meter_info.h"
#include "dspbuild/module_interfaces.h"
#include "dspbuild/optimizer.h"
#include "dspbuild/param_reference.h"
#include "config/format_param_update.h"
#include "config/message_buffer.h"
#include "control/action_interfaces.h"
#include "control/group_collection.h"
#include "control/grouping_set.h"
#include "io/io_card.h"
#include "control/message_formatter.h"
#include "params/analog_conv.h"
#include "params/eq_setup_interfaces.h"
#include "params/processing_parameter_set.h"
#include "params/uap_accessors.h"
#include "params/user_accessible_parameter.h"
#include "modules/processing/siggen/siggen.h"

namespace {

// AssignGlobalChannels numbers only the first eight slots, while GetCardLayout reports all ten,
// matching its ten-entry array.
constexpr uint32_t kAudioSlotCount = 8;
constexpr uint32_t kSlotCount = 10;
// The origin code of a control value made by a group invocation.
constexpr int32_t kGroupInvokeOrigin = 3;

// A card id carries the unit in bits 24–31 and the slot in bits 16–23. For example, 0x02030000
// gives unit 2 and slot 3.
uint32_t CardUnit(uint32_t id) { return id >> 24; }
uint32_t CardSlot(uint32_t id) { return (id >> 16) & 0xFFu; }

// GPIO keys are the unit in the high byte and the slot in the low byte.
uint16_t GpioKey(int32_t unit, int32_t slot) {
  return MakeCardSlotKey(static_cast<uint32_t>(unit), static_cast<uint32_t>(slot));
}

// Reaches the index-th entry in map order by stepping from begin, so the cost grows with index. A
// null value counts as a miss, and out is untouched on any miss.
template <class Map, class Out>
bool HandOutAt(Map& map, uint32_t index, Out* out) {
  if (index >= map.size()) return false;
  auto it = map.begin();
  std::advance(it, index);
  if (!it->second) return false;
  *out = it->second.get();
  return true;
}

}  // namespace

QexConfiguration::QexConfiguration(int32_t presetDspCount, int32_t unitId,
                                   const SerialPortSettings& serial, LoadErrorRecord* record)
    : m_unitId(unitId), m_dspCount(presetDspCount), m_record(record) {
  m_creator.serial = serial;
  // Parks the cursor of GetMirelPuiByIndex at the end of the still-empty map, so it never holds a
  // singular iterator.
  m_mirelPosition = m_mirelByNumber.end();
}

QexConfiguration::~QexConfiguration() {
  // The three lists that EnableParamUpdates switches are turned off first. m_extraObject2 is
  // released here because Clear leaves it alone.
  if (m_uapParamUpdateListCreator) m_uapParamUpdateListCreator->SetEnabled(false);
  if (m_uapParamUpdateListSerial) m_uapParamUpdateListSerial->SetEnabled(false);
  if (m_changePuiUpdateList) m_changePuiUpdateList->SetEnabled(false);
  m_extraObject2.Reset();
}

bool QexConfiguration::Init(const SetupParam& setup) {
  m_sink = setup.sink;
  bool ok = Load(setup.text, setup.calculateOnly);
  // The sink is dropped only after a successful load, which turns later progress calls into
  // no-ops. A failed load keeps it.
  if (ok) m_sink.Reset();
  return ok;
}

void QexConfiguration::FinalRelease(IQexConfigSetup*) { Clear(); }

void QexConfiguration::Clear() {
  // Only the lists' entries are cleared, while the list objects stay. The destructor still reaches
  // the three parameter update lists afterwards.
  for (auto* list : {m_ppsUpdateList.get(), m_qmUpdateList.get(), m_uapFeedbackList.get(),
                     m_egFeedbackList.get()}) {
    if (list) list->Clear();
  }
  for (auto* list : {m_uapParamUpdateListCreator.get(), m_uapParamUpdateListSerial.get(),
                     m_changePuiUpdateList.get()}) {
    if (list) list->Clear();
  }
  m_groupPreparation.Reset();
  m_groupCollection.Reset();
  m_nameResolver.Reset();
  m_audioCards.clear();
  m_gpio.clear();
  m_modulesByName.clear();
  m_modulesByNumber.clear();
  m_modulesByLabel.clear();
  m_quantizedModules.clear();
  m_mirelByName.clear();
  m_mirelByNumber.clear();
  m_mirelIndex = -1;
  // Clearing m_mirelByNumber invalidates the old iterator. Resetting both cursor fields makes the
  // next GetMirelPuiByIndex restart from begin.
  m_mirelPosition = m_mirelByNumber.end();
  m_wrendal.clear();
  m_quantizedList.clear();
  m_processors.clear();
  m_presets.clear();
  m_paramsets.clear();
  m_linkTables.clear();
  m_groupRegistry.Reset();
  m_extraObject.Reset();
}

void QexConfiguration::SetError(int32_t code) {
  // Only the first error is recorded, and later calls change nothing. With no record, the error is
  // only flagged.
  if (m_errorSet) return;
  m_errorSet = true;
  if (!m_record) return;
  m_record->reserved = 0;
  m_record->section = m_errorSection;
  m_record->code = code;
  m_record->moduleId = m_errorModuleId;
}

void QexConfiguration::ProgressStep() {
  // Every progress call is a no-op once Init has dropped the sink.
  if (m_sink) m_sink->Step();
}
void QexConfiguration::ProgressSetRange(int32_t range) {
  if (m_sink) m_sink->SetRange(range);
}
void QexConfiguration::ProgressSetPosition(int32_t position) {
  if (m_sink) m_sink->SetPosition(position);
}
void QexConfiguration::ProgressFinish() {
  if (m_sink) m_sink->Finish();
}

// --- IQexConfiguration -------------------------------------------------------

bool QexConfiguration::HasPendingUpdates() {
  // Only these four lists count as pending. The three parameter update lists toggled by
  // EnableParamUpdates are not consulted.
  for (auto* list : {m_ppsUpdateList.get(), m_uapFeedbackList.get(), m_qmUpdateList.get(),
                     m_egFeedbackList.get()}) {
    if (list && list->HasEntries()) return true;
  }
  return false;
}

bool QexConfiguration::EnableParamUpdates(int32_t kind, bool enable) {
  // The kinds match those of RenderParamUpdates. Kind 0 switches the creator list and the change
  // list together, and unknown kinds answer false.
  switch (kind) {
    case 0:
      if (m_uapParamUpdateListCreator) m_uapParamUpdateListCreator->SetEnabled(enable);
      if (m_changePuiUpdateList) m_changePuiUpdateList->SetEnabled(enable);
      return true;
    case 1:
      if (m_uapParamUpdateListSerial) m_uapParamUpdateListSerial->SetEnabled(enable);
      return true;
    default:
      return false;
  }
}

bool QexConfiguration::RenderParamUpdates(IRenderingScheme* scheme) {
  int32_t kind = scheme->GetKind();
  Call_IUpdateListEntry2_FormatParamUpdate call(kind, scheme);
  bool handled = false;
  switch (kind) {
    case 0:
      // Both lists are dispatched even when the first one handled the call, so each formats its
      // updates. The result is true if either did.
      if (m_uapParamUpdateListCreator && m_uapParamUpdateListCreator->Dispatch(&call)) handled = true;
      if (m_changePuiUpdateList && m_changePuiUpdateList->Dispatch(&call)) handled = true;
      return handled;
    case 1:
      return m_uapParamUpdateListSerial && m_uapParamUpdateListSerial->Dispatch(&call);
    default:
      return false;
  }
}

bool QexConfiguration::CreateMeterInfo(int32_t count, const int32_t* moduleIds,
                                       Ref<IMeterInfoBuilder>* out) {
  // The builder receives the proxy rather than the host meter, so it works even before
  // SetGlobalLevelMeter. The proxy answers false until a target exists.
  return CreateMeterInfoBuilder(this, &m_levelMeterProxy, count, moduleIds, out);
}

int32_t QexConfiguration::GetPresetName(const char** text) {
  *text = m_presetName.c_str();
  return static_cast<int32_t>(m_presetName.size());
}

int32_t QexConfiguration::GetParamsetName(const char** text) {
  *text = m_paramsetName.c_str();
  return static_cast<int32_t>(m_paramsetName.size());
}

int32_t QexConfiguration::GetCreatorText(const char** text) {
  *text = m_creator.creatorText.c_str();
  return static_cast<int32_t>(m_creator.creatorText.size());
}

const char* QexConfiguration::GetGuid() {
  // An empty GUID string is reported as no GUID.
  return m_creator.guid.empty() ? nullptr : m_creator.guid.c_str();
}

bool QexConfiguration::GetProcessor(uint32_t index, Ref<IProcessor>* out) {
  if (index >= m_processors.size()) return false;
  *out = m_processors[index];
  return true;
}

bool QexConfiguration::GetCardLayout(CardLayoutEntry out[10]) {
  for (uint32_t slot = 0; slot < kSlotCount; ++slot) {
    CardLayoutEntry& entry = out[slot];
    // An empty slot reports no channels rather than whatever the caller's
    // array held.
    entry = {0, 0, 0};
    IIOCard* card = GetCardOfSlot(static_cast<int32_t>(slot));
    if (!card) continue;
    // The card type is the id's low byte. Only cards offering the audio face report channel
    // counts; other cards keep 0 inputs and outputs.
    entry.cardType = static_cast<int32_t>(card->GetCardId() & 0xFFu);
    Ref<IUnknown> face;
    if (card->QueryCardInterface(kAudioCardKind, &face) && face) {
      auto* audio = static_cast<IIOCardAudio*>(face.get());
      entry.inputCount = audio->GetChannelCount(kInputDirection);
      entry.outputCount = audio->GetChannelCount(kOutputDirection);
    }
  }
  return true;
}

bool QexConfiguration::NotifyMirelPuis() {
  // The remote-control units of that family are never filled in by the
  // calculator; walking the empty map is all that is left of the call.
  return true;
}

bool QexConfiguration::GetSnapshotCtrl(Ref<ISnapshotCtrl>* out) {
  *out = static_cast<ISnapshotCtrl*>(this);
  return true;
}

// --- IQexConfigSetup ---------------------------------------------------------

bool QexConfiguration::FindModuleById(uint32_t number, Ref<IGUIModule>* out) {
  auto it = m_modulesByNumber.find(number);
  if (it == m_modulesByNumber.end()) return false;
  *out = it->second;
  return true;
}

bool QexConfiguration::FindModule(const char* name, bool byLabel, Ref<IGUIModule>* out) {
  // byLabel picks the label map. A null value, left by a label registered twice, counts as not
  // found.
  auto& map = byLabel ? m_modulesByLabel : m_modulesByName;
  auto it = map.find(name);
  if (it == map.end() || !it->second) return false;
  // A hit records the module id, so an error raised afterwards is tagged with this module.
  m_errorModuleId = it->second->GetModuleId();
  *out = it->second;
  return true;
}

bool QexConfiguration::FindParameter(const char* reference, Ref<ICustomParamParser>* parser,
                                     Ref<IUserAccessibleParameter>* uap) {
  std::string module, param;
  bool moduleQuoted = false, paramQuoted = false;
  if (!ParseParamReference(reference, &module, &moduleQuoted, &param, &paramQuoted)) return false;
  Ref<IGUIModule> found;
  // A quoted module part selects the label map rather than the name map.
  if (!FindModule(module.c_str(), moduleQuoted, &found)) return false;
  return found->FindParameter(param.c_str(), parser, uap);
}

bool QexConfiguration::ResolveParam(const char*, Ref<IUnknown>*, Ref<IUserAccessibleParameter>*) {
  // Nothing in the calculator sets a name resolver.
  return false;
}

bool QexConfiguration::FindPreset(const char* name, Ref<IAction>* out) {
  auto it = m_presets.find(name);
  if (it == m_presets.end()) return false;
  *out = it->second;
  return true;
}

bool QexConfiguration::FindParamset(const char* name, Ref<IAction>* out) {
  auto it = m_paramsets.find(name);
  if (it == m_paramsets.end()) return false;
  *out = it->second;
  return true;
}

bool QexConfiguration::FindLinkTable(int32_t key, Ref<ILinkTable>* out) {
  auto it = m_linkTables.find(key);
  if (it == m_linkTables.end()) return false;
  *out = it->second;
  return true;
}

bool QexConfiguration::EnumLinkTables(Ref<IEnumXXX<ILinkTable>>* out) {
  std::vector<Ref<ILinkTable>> tables;
  tables.reserve(m_linkTables.size());
  // Tables are gathered in key order, so the enumerator yields them sorted by key.
  for (auto& [key, table] : m_linkTables) tables.push_back(table);
  return CreateEnumerator<ILinkTable>(tables.begin(), tables.end(), out);
}

bool QexConfiguration::GetCard(uint32_t index, Ref<IIOCard>* out) {
  // The index runs over every unit's cards in id order, unlike GetCardInSlot, which looks only at
  // this unit.
  if (index >= m_audioCards.size()) return false;
  auto it = m_audioCards.begin();
  std::advance(it, index);
  *out = it->second.card;
  return true;
}

bool QexConfiguration::GetCardInSlot(int32_t slot, Ref<IIOCard>* out) {
  IIOCard* card = GetCardOfSlot(slot);
  if (!card) return false;
  *out = card;
  return true;
}

bool QexConfiguration::GetGpioPort(const char* reference, Ref<IUnknown>* out) {
  ConfigTextCursor cursor(reference, true);
  std::string first, second;
  if (!ReadWordString(&cursor, &first)) return false;
  int32_t unit = m_unitId;
  std::string slotName = first;
  char punct = 0;
  // A reference is either a slot alone for this unit, or a unit, a punctuation mark and a slot.
  // The unit part is read with atoi.
  if (cursor.ReadPunct(&punct)) {
    if (!ReadWordString(&cursor, &second)) return false;
    unit = std::atoi(first.c_str());
    slotName = second;
  }
  // Only two GPIO slots exist; anything else would alias another unit's key.
  if (unit < 0 || unit > 255) return false;

  int32_t index = -1;
  // A leading digit means a 1-based slot number. Otherwise the word names a module attached to one
  // of this unit's GPIO slots, and its slot is converted back to an index.
  if (slotName[0] >= '0' && slotName[0] <= '9') {
    index = std::atoi(slotName.c_str()) - 1;
  } else {
    int32_t slot = 0;
    if (FindGpioEntryOfModule(slotName.c_str(), &slot)) index = slot - static_cast<int32_t>(kFirstGpioSlot);
  }
  if (index < 0 || index > 1) return false;

  // Index 0 or 1 maps to kFirstGpioSlot or the slot after it. For example, "2" gives index 1.
  int32_t slot = index + static_cast<int32_t>(kFirstGpioSlot);
  uint16_t key = GpioKey(unit, slot);
  auto it = m_gpio.find(key);
  if (it != m_gpio.end() && it->second.port) {
    *out = it->second.port;
    return true;
  }
  // The first request creates the GPIO card and files its port, and later requests get the filed
  // port.
  Ref<IIOCard> card;
  if (!CreateIOCard(static_cast<uint32_t>(unit), static_cast<uint32_t>(slot), kGpioCardKind, "GPIO", &card))
    return false;
  Ref<IUnknown> port;
  if (!card->QueryCardInterface(kGpioCardKind, &port) || !port) return false;
  m_gpio[key] = GpioEntry{port, nullptr};
  *out = port;
  return true;
}

bool QexConfiguration::FindGpioEntryOfModule(const char* name, int32_t* slot) {
  for (auto& [key, entry] : m_gpio) {
    // Only this unit's entries that have a module are compared. The key's low byte is the slot.
    if ((key >> 8) != (static_cast<uint32_t>(m_unitId) & 0xFFu) || !entry.module) continue;
    // Modules are filed here through their IUnknown; the I/O modules that
    // bind to GPIO slots hand their IGUIModule face.
    auto* module = static_cast<IGUIModule*>(entry.module.get());
    if (std::strcmp(module->GetName(), name) == 0) {
      *slot = key & 0xFF;
      return true;
    }
  }
  return false;
}

bool QexConfiguration::GetGpioByIndex(uint32_t index, Ref<IUnknown>* out) {
  // The index counts entries of every unit in key order, and an entry without a port is a miss.
  if (index >= m_gpio.size()) return false;
  auto it = m_gpio.begin();
  std::advance(it, index);
  if (!it->second.port) return false;
  *out = it->second.port;
  return true;
}

bool QexConfiguration::GetGpioInSlot(int32_t slot, Ref<IUnknown>* out) {
  for (auto& [key, entry] : m_gpio) {
    if ((key >> 8) == (static_cast<uint32_t>(m_unitId) & 0xFFu) && (key & 0xFF) == (slot & 0xFF)) {
      if (!entry.port) return false;
      *out = entry.port;
      return true;
    }
  }
  return false;
}

bool QexConfiguration::GetMirelPuiByIndex(uint32_t index, Ref<IUnknown>* out) {
  // Asking for an index below the cursor, or asking before any call, restarts from begin. Rising
  // indices continue from the last position, so 0, 1, 2 each take one step.
  if (m_mirelIndex == -1 || static_cast<uint32_t>(m_mirelIndex) > index) {
    m_mirelPosition = m_mirelByNumber.begin();
    m_mirelIndex = 0;
  }
  while (static_cast<uint32_t>(m_mirelIndex) < index && m_mirelPosition != m_mirelByNumber.end()) {
    ++m_mirelPosition;
    ++m_mirelIndex;
  }
  if (m_mirelPosition == m_mirelByNumber.end()) return false;
  *out = m_mirelPosition->second;
  return true;
}

bool QexConfiguration::FindMirelPui(uint32_t number, const char* name, Ref<IUnknown>* out) {
  // A name takes precedence, and number is ignored whenever a name is given.
  if (name) {
    auto it = m_mirelByName.find(name);
    if (it == m_mirelByName.end()) return false;
    *out = it->second;
    return true;
  }
  auto it = m_mirelByNumber.find(number);
  if (it == m_mirelByNumber.end()) return false;
  *out = it->second;
  return true;
}

bool QexConfiguration::GetWrendalPuiByIndex(int32_t index, Ref<IUnknown>* out) {
  // Negative indices are rejected before the conversion to unsigned.
  if (index < 0) return false;
  return HandOutAt(m_wrendal, static_cast<uint32_t>(index), out);
}

bool QexConfiguration::FindWrendalPui(uint16_t key, Ref<IUnknown>* out) {
  auto it = m_wrendal.find(key);
  if (it == m_wrendal.end()) return false;
  *out = it->second;
  return true;
}

bool QexConfiguration::SetGlobalLevelMeter(IUnknown* meter) {
  // The host hands in its meter's IGlobalLevelMeter face.
  m_levelMeterProxy.target = static_cast<IGlobalLevelMeter*>(meter);
  return true;
}

bool QexConfiguration::ProxyGlobalLevelMeter::SetLevel(uint8_t channel, int32_t level) {
  return target && target->SetLevel(channel, level);
}
bool QexConfiguration::ProxyGlobalLevelMeter::SetLevels(uint8_t channel, int32_t left, int32_t right) {
  return target && target->SetLevels(channel, left, right);
}
bool QexConfiguration::ProxyGlobalLevelMeter::WriteHeaderBlock(uint8_t reserved, int32_t index,
                                                               void* destination) {
  return target && target->WriteHeaderBlock(reserved, index, destination);
}

bool QexConfiguration::SetExtraObject(IUnknown* object) {
  m_extraObject = object;
  return true;
}

int32_t QexConfiguration::GetUnitName(char* buffer, int32_t size) {
  if (size <= 0) return 0;
  // Name "Main1" with size 4 copies "Main" and answers 4.
  int32_t n = std::min(size, static_cast<int32_t>(m_creator.unitName.size()));
  std::memcpy(buffer, m_creator.unitName.data(), static_cast<size_t>(n));
  return n;
}

bool QexConfiguration::SetExtraObject2(IUnknown* object) {
  m_extraObject2 = object;
  return true;
}

bool QexConfiguration::AddGroup(IUnknown*) {
  // The calculator never fills the group registry, so there is nowhere to
  // file a group.
  return false;
}

bool QexConfiguration::GetResourceUsage(uint32_t used[3], uint32_t available[3]) {
  // Nothing is written until a valid result exists, and each array is filled only when it is
  // given.
  if (!m_validResult) return false;
  if (used) std::copy(m_used, m_used + 3, used);
  if (available) std::copy(m_available, m_available + 3, available);
  return true;
}

// --- the small faces ----------------------------------------------------------

bool QexConfiguration::AddQuantizedModule(IQuantizedModule* module) {
  // Modules are keyed by name, and a later module with the same name replaces the earlier one.
  m_quantizedModules[module->GetName()] = module;
  return true;
}

bool QexConfiguration::SetPresetName(const char* name) {
  // A null name is stored as an empty one.
  m_presetName = name ? name : "";
  return true;
}

bool QexConfiguration::SetParamsetName(const char* name) {
  m_paramsetName = name ? name : "";
  return true;
}

bool QexConfiguration::AdjustForDaylightSaving(CalendarTime* time) {
  return ::AdjustForDaylightSaving(m_creator.periods, time);
}

bool QexConfiguration::AttachModuleToSlot(int32_t slot, IUnknown* module) {
  // Slots below kFirstGpioSlot attach only to a card this unit already has. A GPIO slot gets an
  // entry on demand, with no port yet.
  if (slot < static_cast<int32_t>(kFirstGpioSlot)) {
    for (auto& [id, entry] : m_audioCards) {
      if (CardUnit(id) == (static_cast<uint32_t>(m_unitId) & 0xFFu) &&
          CardSlot(id) == static_cast<uint32_t>(slot)) {
        entry.module = module;
        return true;
      }
    }
    return false;
  }
  m_gpio[GpioKey(m_unitId, slot)].module = module;
  return true;
}

bool QexConfiguration::GetSpeakerEQSetup(Ref<ISpeakerEQParamSet>* out) {
  if (!m_speakerEQ) return false;
  *out = m_speakerEQ;
  return true;
}

bool QexConfiguration::RegisterModuleLabel(const char* label, IUnknown* module) {
  auto [it, inserted] = m_modulesByLabel.try_emplace(label);
  // A label used twice names neither module.
  it->second = inserted ? static_cast<IGUIModule*>(module) : nullptr;
  return true;
}

bool QexConfiguration::GetGlobalChannelMapper(Ref<IGlobalChannelMapper>* out) {
  if (!m_globalChannelMapper) return false;
  *out = m_globalChannelMapper;
  return true;
}

void QexConfiguration::SetGroupCollection(IGroupCollection* collection) { m_groupCollection = collection; }

bool QexConfiguration::InvokeGroup(uint32_t group, int32_t item, const char* value) {
  if (!m_groupCollection) return false;
  char word[16];
  // "GROUP" plus at most ten digits plus NUL fits in 16 bytes.
  std::snprintf(word, sizeof(word), "GROUP%u", static_cast<unsigned>(group));
  Ref<IUserAccessibleParameter> uap;
  Ref<IAction> action;
  Ref<IPUIValue> control;
  // The group's item turns value into an action, which is performed with a control value carrying
  // the group-invoke origin.
  if (!m_groupCollection->GetGroupItem(word, 0, item, &uap) || !uap->CreateAction(value, nullptr, &action) ||
      !action || !CreatePUIValue(1, 0, nullptr, kGroupInvokeOrigin, &control)) {
    return false;
  }
  return action->Perform(control.get(), 0);
}

// --- helpers ------------------------------------------------------------------

IIOCard* QexConfiguration::GetCardOfSlot(int32_t slot) {
  // Matches the low byte of this unit's id and the slot, and answers the first such card.
  for (auto& [id, entry] : m_audioCards) {
    if (CardUnit(id) == (static_cast<uint32_t>(m_unitId) & 0xFFu) &&
        CardSlot(id) == static_cast<uint32_t>(slot))
      return entry.card.get();
  }
  return nullptr;
}

IUnknown* QexConfiguration::GetModuleInSlot(int32_t slot) {
  // Answers what AttachModuleToSlot stored for this unit's card in that slot.
  for (auto& [id, entry] : m_audioCards) {
    if (CardUnit(id) == (static_cast<uint32_t>(m_unitId) & 0xFFu) &&
        CardSlot(id) == static_cast<uint32_t>(slot))
      return entry.module.get();
  }
  return nullptr;
}

void QexConfiguration::AssignGlobalChannels() {
  int32_t inputs = 0, outputs = 0;
  for (uint32_t slot = 0; slot < kAudioSlotCount; ++slot) {
    IIOCard* card = GetCardOfSlot(static_cast<int32_t>(slot));
    if (!card) continue;
    Ref<IUnknown> face;
    if (!card->QueryCardInterface(kAudioCardKind, &face) || !face) continue;
    auto* audio = static_cast<IIOCardAudio*>(face.get());
    // Each card starts where the running totals stand, and what SetFirstGlobalChannel answers is
    // added. If slot 0 answers 8, the next card's inputs start at 8.
    inputs += audio->SetFirstGlobalChannel(kInputDirection, inputs);
    outputs += audio->SetFirstGlobalChannel(kOutputDirection, outputs);
  }
}

namespace {

template <class Setter>
bool SetModuleParam(IGUIModule* module, const char* name, LoadErrorRecord* record, Setter set) {
  Ref<IUserAccessibleParameter> uap;
  if (module && module->FindParameter(name, nullptr, &uap) && uap && set(uap.get())) return true;
  // On failure only the record's code is written, directly, without the first-error flag that
  // SetError keeps.
  if (record) record->code = QexConfiguration::kErrorFailed;
  return false;
}

}  // namespace

bool QexConfiguration::SetModuleParamOnOff(IGUIModule* module, const char* name, bool value) {
  return SetModuleParam(module, name, m_record,
                        [&](IUserAccessibleParameter* uap) { return SetUapOnOff(uap, value, 0, false); });
}

bool QexConfiguration::SetModuleParamAnalog(IGUIModule* module, const char* name, float value) {
  return SetModuleParam(module, name, m_record,
                        [&](IUserAccessibleParameter* uap) { return SetUapAnalog(uap, value, 0, false); });
}

bool QexConfiguration::RecallDefaultPreset() {
  Ref<IAction> preset;
  // The default preset is looked up under its reserved name and performed with a control value of
  // origin 0.
  if (!FindPreset("%%DEFAULT_PRESET%%", &preset)) return false;
  Ref<IPUIValue> value;
  if (!CreatePUIValue(1, 0, nullptr, 0, &value)) return false;
  return preset->Perform(value.get(), 0);
}

// Releases process-wide caches held by other parts. It does not depend on any configuration
// object.
void ReleaseSharedCaches() {
  ClearAnalogConvCaches();
  ResetNullMessageFormatter();
  ReleaseProcessingPSNameLists();
  SignalGenerator::ReleaseTypeNameList();
}
