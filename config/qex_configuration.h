/*
 * Declares the object that holds one loaded design and answers for it through the interfaces it
 * implements. It keeps the design's modules indexed by name, number and label, its audio and GPIO
 * cards, presets, paramsets, link tables, update lists and the build's resource counts. Loading
 * splits the design text into a SectionMap, which maps a section name to a cursor over that
 * section's text, and each Load method reads its own entry from that map. While loading,
 * SetSection and SetModuleId set the context that SetError writes, together with a code, into the
 * caller's record. Queries such as GetResourceUsage depend on a successful build having happened
 * first.
 */
#pragma once
// The configuration of one design: it owns the design modules, the I/O cards,
// the groups, the presets, the update lists and the build result for the whole
// run, and every other part of the model finds what it needs through one of
// its faces.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "config/build_entry.h"
#include "config/config_text_cursor.h"
#include "config/creator_section.h"
#include "config/preset_reminder.h"
#include "config/qex_config_interfaces.h"
#include "framework/update_lists.h"
#include "io/global_channel_mapper.h"
#include "io/io_card.h"
#include "params/eq_setup_interfaces.h"
#include "dspbuild/module_interfaces.h"
#include "dspbuild/optimizer.h"
#include "control/action_interfaces.h"

struct IActionMacroSetup;
struct IGroupCollection;
struct IGroupPreparation;
struct IOptimizer;
struct IArrayEQParamSet;
struct IConnection;

using SectionMap = std::map<std::string, ConfigTextCursor>;

// Reference counting uses the single-threaded model, and the IQexConfigSetup face ends the
// object's life through FinalRelease. Because several interface bases share this one object, a
// conversion to a specific face (see SetupFace) is needed wherever a single IUnknown identity
// matters.
class QexConfiguration
    : public RCObjectRootEx<RCObjectSingleThreadModel>,
      public InterfaceImplWithFinalRelease2<RCObjectSingleThreadModel, IQexConfigSetup, IQuantizeHelper>,
      public InterfaceImpl7<IPresetNameNotifier, IParamsetNameNotifier, IDaylightSavingInfo,
                            IIOCardModuleMapper, IModuleSetup, IGroupInvoke, ISnapshotCtrl> {
 public:
  // The input of Init. calculateOnly and text match the parameters of Load, and sink receives
  // progress. A null sink is allowed, because the progress helpers tolerate a missing one.
  struct SetupParam {
    bool calculateOnly = true;
    IProgressNotify2* sink = nullptr;
    const char* text = "";
  };

  // Section codes of the error record.
  enum Section : int32_t {
    kSectionBuild = 0,
    kSectionCards = 1,
    kSectionModule = 2,
    kSectionConnection = 3,
    kSectionGroup = 6,
    // A CREATOR statement that is rejected is recorded as this section with kErrorRejected, which
    // the test checks as section 10, code 2.
    kSectionCreator = 10,
    kSectionMisc = 14,
    kSectionSpeakerEQ = 15,
    kSectionArrayEQ = 16,
  };
  // Error codes of the error record.
  enum Error : int32_t {
    kErrorRejected = 2,
    kErrorException = 3,
    kErrorMissing = 4,
    // SetModuleParamOnOff and SetModuleParamAnalog write this code when they fail, including when
    // they are given a null module.
    kErrorFailed = 9,
  };

  // unitId is what GetUnitId returns. record may be null, in which case nothing is written back.
  // The test builds bare instances this way, without loading anything.
  QexConfiguration(int32_t presetDspCount, int32_t unitId, const SerialPortSettings& serial,
                   LoadErrorRecord* record);
  ~QexConfiguration() override;

  bool Init(const SetupParam& setup);
  // What the GROUP step prepared and the macro it put the group actions in.
  IGroupPreparation* GetGroupPreparation() { return m_groupPreparation.get(); }
  IActionMacroSetup* GetDefaultPresetMacro() { return m_defaultPresetMacro.get(); }
  // The collection a host built from the preparation; group invocations
  // look their items up in it.
  void SetGroupCollection(IGroupCollection* collection);
  void FinalRelease(IQexConfigSetup* face) override;

  // IQexConfiguration
  int32_t GetUnitId() override { return m_unitId; }
  // Reads mainUnit from the CREATOR settings. It stays false unless that section sets MAIN=yes.
  bool IsMainUnit() override { return m_creator.mainUnit; }
  bool HasPendingUpdates() override;
  // The test shows kind 0 accepted and kind 2 refused.
  bool EnableParamUpdates(int32_t kind, bool enable) override;
  // Answers false when the scheme reports kind 2. It also answers false when no update is queued,
  // so false does not always mean an error.
  bool RenderParamUpdates(IRenderingScheme* scheme) override;
  bool CreateMeterInfo(int32_t count, const int32_t* moduleIds, Ref<IMeterInfoBuilder>* out) override;
  // Returns the length of the name last given to SetPresetName and points text at it. For example,
  // "MAIN" gives 4.
  int32_t GetPresetName(const char** text) override;
  bool StubQuery() override { return false; }
  bool StubRequest(int32_t, int32_t, int32_t, int32_t, int32_t) override { return false; }
  int32_t GetCreatorText(const char** text) override;
  // Null until CREATOR gives a GUID. "GUID = {1234-AB} ;" yields "{1234-AB}", without the
  // surrounding spaces.
  const char* GetGuid() override;
  bool GetProcessor(uint32_t index, Ref<IProcessor>* out) override;
  // Fills all 10 entries, where entry n describes SLOTn+1. Empty slots get zeros rather than
  // keeping what the array held. A card whose counts no module has set reports an inputCount of
  // -1.
  bool GetCardLayout(CardLayoutEntry out[10]) override;
  bool NotifyMirelPuis() override;
  bool GetSnapshotCtrl(Ref<ISnapshotCtrl>* out) override;

  // IQexConfigSetup
  bool FindModuleById(uint32_t number, Ref<IGUIModule>* out) override;
  // With byLabel set, a label carried by two modules matches neither of them. Names are
  // unaffected, so each module is still found by its name.
  bool FindModule(const char* name, bool byLabel, Ref<IGUIModule>* out) override;
  bool FindParameter(const char* reference, Ref<ICustomParamParser>* parser,
                     Ref<IUserAccessibleParameter>* uap) override;
  bool ResolveParam(const char* reference, Ref<IUnknown>* resolved,
                    Ref<IUserAccessibleParameter>* uap) override;
  bool FindPreset(const char* name, Ref<IAction>* out) override;
  bool FindParamset(const char* name, Ref<IAction>* out) override;
  bool FindLinkTable(int32_t key, Ref<ILinkTable>* out) override;
  bool EnumLinkTables(Ref<IEnumXXX<ILinkTable>>* out) override;
  // index counts audio cards in ascending card-id order, so SLOT1's card comes before SLOT3's
  // whatever the statement order. GPIO cards are not counted.
  bool GetCard(uint32_t index, Ref<IIOCard>* out) override;
  bool GetCardInSlot(int32_t slot, Ref<IIOCard>* out) override;
  // A reference is either a slot of this unit or "unit,slot", with spaces allowed after the comma.
  // A port of another unit is created on the first request, and the same object is returned
  // afterwards. Empty text, a comma with nothing after it, a non-number, slot 0 and unit 300 are
  // refused.
  bool GetGpioPort(const char* reference, Ref<IUnknown>* out) override;
  bool GetGpioByIndex(uint32_t index, Ref<IUnknown>* out) override;
  // Fails for an entry that AttachModuleToSlot created without a port.
  bool GetGpioInSlot(int32_t slot, Ref<IUnknown>* out) override;
  bool GetMirelPuiByIndex(uint32_t index, Ref<IUnknown>* out) override;
  bool FindMirelPui(uint32_t number, const char* name, Ref<IUnknown>* out) override;
  bool GetWrendalPuiByIndex(int32_t index, Ref<IUnknown>* out) override;
  bool FindWrendalPui(uint16_t key, Ref<IUnknown>* out) override;
  bool SetGlobalLevelMeter(IUnknown* meter) override;
  bool SetExtraObject(IUnknown* object) override;
  // Copies at most size characters of the CREATOR name and returns how many it copied. Read the
  // result by that count, since "Hall A" with size 4 gives "Hall". A negative size copies nothing,
  // returns 0 and leaves the buffer as it was.
  int32_t GetUnitName(char* buffer, int32_t size) override;
  bool SetExtraObject2(IUnknown* object) override;
  bool AddGroup(IUnknown* group) override;
  // Answers false until m_validResult is set, and leaves both arrays untouched in that case.
  bool GetResourceUsage(uint32_t used[3], uint32_t available[3]) override;

  // IQuantizeHelper
  bool AddQuantizedModule(IQuantizedModule* module) override;
  // IPresetNameNotifier, IParamsetNameNotifier
  bool SetPresetName(const char* name) override;
  bool SetParamsetName(const char* name) override;
  // IDaylightSavingInfo
  bool AdjustForDaylightSaving(CalendarTime* time) override;
  // IIOCardModuleMapper
  bool AttachModuleToSlot(int32_t slot, IUnknown* module) override;
  // IModuleSetup (GetCard, GetCardInSlot, GetGpioByIndex, GetGpioInSlot and
  // GetUnitId serve both faces)
  bool GetSpeakerEQSetup(Ref<ISpeakerEQParamSet>* out) override;
  bool RegisterModuleLabel(const char* label, IUnknown* module) override;
  bool IsHighQ() override { return m_highQ; }
  bool GetGlobalChannelMapper(Ref<IGlobalChannelMapper>* out) override;
  // IGroupInvoke
  bool InvokeGroup(uint32_t group, int32_t item, const char* value) override;

  // Points into the embedded proxy, so it is valid only while the configuration lives.
  IGlobalLevelMeter* GetLevelMeterProxy() { return &m_levelMeterProxy; }

  // Helpers no face exposes.
  int32_t GetParamsetName(const char** text);
  // Drops the held references. A module attached as the configuration itself forms a reference
  // cycle that only this call breaks.
  void Clear();
  void AssignGlobalChannels();
  IUnknown* GetModuleInSlot(int32_t slot);
  IIOCard* GetCardOfSlot(int32_t slot);
  bool RecallDefaultPreset();
  // Set a module's parameter found by name (source 0, committed); a failure
  // writes error 9 straight into the load's record.
  bool SetModuleParamOnOff(IGUIModule* module, const char* name, bool value);
  bool SetModuleParamAnalog(IGUIModule* module, const char* name, float value);

  // The loader's error context: only the first error of a load lands in the
  // caller's record.
  void SetError(int32_t code);
  void SetSection(int32_t section) { m_errorSection = section; }
  void SetModuleId(int32_t id) { m_errorModuleId = id; }

  // Loading (the design_loader and section files).
  bool Load(const char* text, bool calculateOnly);
  bool LoadSections(const char* text, bool calculateOnly);
  // Fills sections, keyed by section name, with cursors over each section's text. The Load methods
  // that follow read only their own entry.
  bool SplitSections(ConfigTextCursor text, SectionMap& sections);
  bool LoadMisc(SectionMap& sections);
  bool LoadSpeakerEQ(SectionMap& sections);
  bool LoadArrayEQ(SectionMap& sections);
  bool LoadCards(SectionMap& sections);
  bool LoadCreator(SectionMap& sections);
  bool LoadModules(SectionMap& sections);
  bool LoadGroups(SectionMap& sections);
  bool LoadConnections(SectionMap& sections);
  bool ParseMiscStatement(ConfigTextCursor statement);
  int32_t ParseCardStatement(ConfigTextCursor statement, Ref<IIOCard>* card);
  bool ParseModuleStatement(ConfigTextCursor statement, int32_t* number, Ref<IAction>* action,
                            Ref<IGUIModule>* module);
  bool ParseConnectionStatement(ConfigTextCursor statement, Ref<IConnection>* connection);
  bool FindModuleTerminal(const std::string& module, const char* terminal, Ref<IUnknown>* out);
  bool Build(bool calculateOnly);
  bool QuantizeModules();
  bool RunOptimizer(int32_t dspCount, Ref<IOptimizer>* out);

  int32_t GetDspCount() const { return m_dspCount; }
  const SerialPortSettings& GetSerialSettings() const { return m_creator.serial; }
  const CreatorSettings& GetCreatorSettings() const { return m_creator; }

 private:
  // Forwards level-meter calls to the meter the host set; embedded and not
  // counted. Without a meter every call answers false.
  class ProxyGlobalLevelMeter final : public IGlobalLevelMeter {
   public:
    HRESULT QueryInterface(const IID&, void**) override { return E_FAIL; }
    uint32_t AddRef() override { return 0; }
    uint32_t Release() override { return 0; }
    bool SetLevel(uint8_t channel, int32_t level) override;
    bool SetLevels(uint8_t channel, int32_t left, int32_t right) override;
    bool WriteHeaderBlock(uint8_t reserved, int32_t index, void* destination) override;
    // The host's meter, held with a counted reference. Each forwarding call checks it before use.
    Ref<IGlobalLevelMeter> target;
  };

  // The audio card of a slot and the module attached to it by AttachModuleToSlot.
  struct AudioEntry {
    Ref<IIOCard> card;
    Ref<IUnknown> module;
  };
  // port may be empty when only a module has been attached, which makes GetGpioInSlot fail for
  // that entry.
  struct GpioEntry {
    Ref<IUnknown> port;
    Ref<IUnknown> module;
  };

  // Progress notifications tolerate a missing sink.
  void ProgressStep();
  void ProgressSetRange(int32_t range);
  void ProgressSetPosition(int32_t position);
  void ProgressFinish();

  bool FindGpioEntryOfModule(const char* name, int32_t* slot);
  // Converts to one specific base, so that callers holding an IQexConfigSetup see a single
  // interface identity.
  IQexConfigSetup* SetupFace() { return this; }

  Ref<IGlobalChannelMapper> m_globalChannelMapper;
  Ref<IUnknown> m_extraObject;
  // A std::map, so iterating it yields cards in ascending key order, which GetCard's index
  // follows.
  std::map<uint32_t, AudioEntry> m_audioCards;
  std::map<uint16_t, GpioEntry> m_gpio;
  std::map<std::string, Ref<IGUIModule>> m_modulesByName;
  std::map<uint32_t, Ref<IGUIModule>> m_modulesByNumber;
  // Holds a label only if no second module carries it.
  std::map<std::string, Ref<IGUIModule>> m_modulesByLabel;
  std::map<std::string, Ref<IQuantizedModule>> m_quantizedModules;
  Ref<IGroupPreparation> m_groupPreparation;
  Ref<IGroupCollection> m_groupCollection;
  Ref<IUnknown> m_nameResolver;
  Ref<IUnknown> m_groupRegistry;
  std::map<std::string, Ref<IUnknown>> m_mirelByName;
  std::map<uint32_t, Ref<IUnknown>> m_mirelByNumber;
  int32_t m_mirelIndex = -1;
  std::map<uint32_t, Ref<IUnknown>>::iterator m_mirelPosition;
  std::map<uint16_t, Ref<IUnknown>> m_wrendal;
  std::map<std::string, Ref<IAction>> m_presets;
  std::map<std::string, Ref<IAction>> m_paramsets;
  Ref<IActionMacroSetup> m_defaultPresetMacro;
  std::string m_presetName;
  std::string m_paramsetName;
  std::map<int32_t, Ref<ILinkTable>> m_linkTables;
  Ref<ISpeakerEQParamSet> m_speakerEQ;
  Ref<IArrayEQParamSet> m_arrayEQ;
  Ref<IPresetReminder> m_presetReminder;
  Ref<IParamsetReminder> m_paramsetReminder;
  Ref<ILinkList<IUpdateListEntry>> m_ppsUpdateList;
  Ref<ILinkList<IUpdateListEntry>> m_qmUpdateList;
  Ref<ILinkList<IUpdateListEntry>> m_uapFeedbackList;
  Ref<ILinkList<IUpdateListEntry2>> m_uapParamUpdateListCreator;
  Ref<ILinkList<IUpdateListEntry2>> m_uapParamUpdateListSerial;
  Ref<ILinkList<IUpdateListEntry>> m_egFeedbackList;
  Ref<ILinkList<IUpdateListEntry2>> m_changePuiUpdateList;
  Ref<IUnknown> m_extraObject2;
  ProxyGlobalLevelMeter m_levelMeterProxy;
  CreatorSettings m_creator;
  std::vector<Ref<IQuantizedModule>> m_quantizedList;
  std::vector<Ref<IProcessor>> m_processors;
  int32_t m_unitId;
  int32_t m_dspCount;
  bool m_highQ = false;
  // Set by a successful build. It gates GetResourceUsage.
  bool m_validResult = false;
  // The three used and available counts that GetResourceUsage copies out.
  uint32_t m_used[3] = {0, 0, 0};
  uint32_t m_available[3] = {0, 0, 0};
  bool m_errorSet = false;
  int32_t m_errorSection = 0;
  int32_t m_errorModuleId = 0;
  // May be null. Only the first error of a load reaches it.
  LoadErrorRecord* m_record;
  Ref<IProgressNotify2> m_sink;
};

bool CreateQexConfiguration(Ref<IQexConfigSetup>* out, int32_t presetDspCount, int32_t unitId,
                            const SerialPortSettings* serial, LoadErrorRecord* record,
                            const QexConfiguration::SetupParam& setup);

// Releases the program-wide caches of the parameter model and the modules;
// the parameter sets' name lists and the signal generator's type names join
// it as those parts are built.
void ReleaseSharedCaches();
