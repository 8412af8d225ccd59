/*
 * Builds a design from its text. The entry points pack the text, a calculate-only flag and the
 * progress sink into a SetupParam and create a QexConfiguration with the serial settings and the
 * caller's error record. The configuration's Load creates the update lists and the channel mapper,
 * resets the error state and calls LoadSections, turning any exception into an error. LoadSections
 * splits the text into named sections, runs the eight section loaders in a fixed order, stores the
 * default preset and calls Build. Build quantizes every module, has the optimizer record the
 * resource figures and, unless only calculating, makes one processor per collection the optimizer
 * offers.
 */
#include <exception>

#include "dspbuild/module_interfaces.h"
#include "dspbuild/optimizer.h"
#include "config/build_entry.h"
#include "config/preset_selection_setter.h"
#include "config/qex_configuration.h"
#include "config/section_splitter.h"
#include "config/trace_log.h"
#include "control/action_interfaces.h"
#include "io/global_channel_mapper.h"

namespace {

using SectionLoader = bool (QexConfiguration::*)(SectionMap&);

// The fixed order of the section steps, whatever the order of the sections in
// the text.
constexpr SectionLoader kSectionLoaderTable[] = {
    &QexConfiguration::LoadMisc,    &QexConfiguration::LoadSpeakerEQ, &QexConfiguration::LoadArrayEQ,
    &QexConfiguration::LoadCards,   &QexConfiguration::LoadCreator,   &QexConfiguration::LoadModules,
    &QexConfiguration::LoadGroups,  &QexConfiguration::LoadConnections,
};

// The default preset macro is created and then stored in m_presets under this name; callers look
// the preset up by the same text.
constexpr char kDefaultPresetName[] = "%%DEFAULT_PRESET%%";

template <class List, class I>
bool CreateList(bool enabled, Ref<ILinkListBuildCtrl>* buildCtrl, Ref<ILinkList<I>>* list) {
  return CreateUpdateList<List>(enabled, buildCtrl, list);
}

// A null text becomes an empty string, so the splitter always gets a string. A design without a
// header then fails the split.
bool BuildDesignCommon(bool calculateOnly, int32_t presetDspCount, int32_t unitId, const char* text,
                       const SerialPortSettings* serial, LoadErrorRecord* record,
                       IProgressNotify2* sink, Ref<IQexConfigSetup>* out) {
  QexConfiguration::SetupParam setup;
  setup.calculateOnly = calculateOnly;
  setup.sink = sink;
  setup.text = text ? text : "";
  return CreateQexConfiguration(out, presetDspCount, unitId, serial, record, setup);
}

}  // namespace

// Only calculates: Build stops after the optimizer. The serial settings are fixed at 38400 baud, 8
// data bits and parity code 0.
bool BuildDesign(int32_t presetDspCount, int32_t unitId, const char* text, LoadErrorRecord* record,
                 IProgressNotify2* sink, Ref<IQexConfigSetup>* out) {
  const SerialPortSettings serial{38400, 8, 0};
  return BuildDesignCommon(true, presetDspCount, unitId, text, &serial, record, sink, out);
}

// Builds fully, with processors and the caller's serial settings.
bool BuildDesignFull(int32_t presetDspCount, int32_t unitId, const char* text,
                     const SerialPortSettings* serial, LoadErrorRecord* record,
                     IProgressNotify2* sink, Ref<IQexConfigSetup>* out) {
  return BuildDesignCommon(false, presetDspCount, unitId, text, serial, record, sink, out);
}

bool CreateQexConfiguration(Ref<IQexConfigSetup>* out, int32_t presetDspCount, int32_t unitId,
                            const SerialPortSettings* serial, LoadErrorRecord* record,
                            const QexConfiguration::SetupParam& setup) {
  // Used when serial is null, so the configuration is always constructed with a settings value.
  const SerialPortSettings defaults;
  return CreateObject<RCObject2Ex<QexConfiguration, QexConfiguration::SetupParam>>(
      setup, out, presetDspCount, unitId, serial ? *serial : defaults, record);
}

bool QexConfiguration::Load(const char* text, bool calculateOnly) {
  // Every update entry created while the design loads registers in these
  // lists; holding the build controls keeps them current until we return.
  Ref<ILinkListBuildCtrl> ctrl[7];
  // If any list or the channel mapper cannot be created, the load ends here, before Clear and
  // without any SetError.
  if (!CreateList<PPSUpdateList>(true, &ctrl[0], &m_ppsUpdateList) ||
      !CreateList<QMUpdateList>(true, &ctrl[1], &m_qmUpdateList) ||
      !CreateList<UAPFeedbackList>(true, &ctrl[2], &m_uapFeedbackList) ||
      !CreateList<UAPParamUpdateListCreator>(false, &ctrl[3], &m_uapParamUpdateListCreator) ||
      !CreateList<UAPParamUpdateListSerial>(false, &ctrl[4], &m_uapParamUpdateListSerial) ||
      !CreateList<EGFeedbackList>(true, &ctrl[5], &m_egFeedbackList) ||
      !CreateList<ChangePUI_UpdateList>(false, &ctrl[6], &m_changePuiUpdateList))
    return false;
  if (!CreateGlobalChannelMapper(&m_globalChannelMapper)) return false;

  // Clears what an earlier load left. The error section starts at kSectionBuild, so a fault raised
  // before a section loader sets its own section is recorded against the build.
  Clear();
  m_errorSet = false;
  m_errorSection = kSectionBuild;
  m_errorModuleId = 0;

  bool ok = false;
  // An exception from any loader or from the build becomes kErrorException. Only a
  // std::exception's message can be logged.
  try {
    ok = LoadSections(text, calculateOnly);
  } catch (const std::exception& e) {
    WriteLog("Exception while loading: %s\n", e.what());
    SetError(kErrorException);
    ok = false;
  } catch (...) {
    SetError(kErrorException);
    ok = false;
  }
  // Parameter updates are turned on only for a design that loaded, using the CREATOR section's
  // serialCommand flag.
  if (ok) EnableParamUpdates(1, m_creator.serialCommand);

  // The channel mapper is released whether or not the load succeeded.
  m_globalChannelMapper.Reset();
  // The caller's record lives on its stack: nothing writes to it after the
  // load that handed it in.
  m_record = nullptr;
  return ok;
}

bool QexConfiguration::LoadSections(const char* text, bool calculateOnly) {
  bool ok = true;
  // The range leaves room for the thirteen fixed steps plus m_dspCount more. The fixed steps are
  // two around the split, one per section loader and three from Build.
  ProgressSetRange(m_dspCount + 13);
  ProgressStep();

  SectionMap sections;
  // A failed split marks the load as failed, but the loaders still run on whatever sections were
  // found, so each can log its own faults.
  if (!SplitSections(ConfigTextCursor(text, true), sections)) ok = false;
  ProgressStep();
  if (!ok) SetError(kErrorFailed);

  Ref<IMacroSelectionSetter> selection;
  // The reminders, selection setter and default preset macro are made before the section loaders,
  // so they exist while the sections load.
  if (!CreatePresetReminder(0, &m_presetReminder) || !CreateParamsetReminder(0, &m_paramsetReminder) ||
      !CreatePresetSelectionSetter2(m_presetReminder.get(), -1, 0, &selection) ||
      !CreateActionMacro(kDefaultPresetName, selection.get(), &m_defaultPresetMacro))
    ok = false;

  // Resets the module id, so a fault in a loader that names no module records 0.
  m_errorModuleId = 0;
  // No loader is skipped after a failure. Each one only clears ok, so later sections are still
  // loaded and logged.
  for (SectionLoader loader : kSectionLoaderTable) {
    if (!(this->*loader)(sections)) ok = false;
    ProgressStep();
  }

  // The default preset's action is taken only when everything so far succeeded, and a missing
  // macro or action fails the load.
  if (ok) {
    Ref<IAction> action;
    if (!m_defaultPresetMacro || !m_defaultPresetMacro->GetAction(&action) || !action)
      ok = false;
    else
      m_presets[kDefaultPresetName] = action;
  }
  // Build runs only after a clean load, and any fault on the way ends with kErrorFailed.
  if (ok && !Build(calculateOnly)) ok = false;
  if (!ok) SetError(kErrorFailed);
  return ok;
}

// Each header's body runs from just after its bracket group to the next header, or to the end of
// the text. A repeated name overwrites the earlier entry, so the later section wins. The result is
// false only when no header is found at all. Progress follows the byte position.
bool QexConfiguration::SplitSections(ConfigTextCursor text, SectionMap& sections) {
  const char* start = text.cur;
  ProgressSetRange(static_cast<int32_t>(text.end - text.cur));
  std::string name;
  bool result = FindSectionHeader(text, name);
  while (result) {
    ProgressSetPosition(static_cast<int32_t>(text.cur - start));
    // Steps over the header's bracket group, so the body starts after the closing bracket.
    text.SkipGroup();
    const char* bodyStart = text.cur;
    std::string next;
    bool more = FindSectionHeader(text, next);
    const char* bodyEnd = more ? text.cur : text.end;
    sections[name] = ConfigTextCursor(bodyStart, bodyEnd, true);
    if (!more) break;
    name = next;
  }
  ProgressFinish();
  return result;
}

// Faults from here on are recorded against the build, with the module id reset before each stage.
bool QexConfiguration::Build(bool calculateOnly) {
  m_errorSection = kSectionBuild;
  m_errorModuleId = 0;
  if (!QuantizeModules()) return false;
  ProgressStep();
  m_errorModuleId = 0;
  Ref<IOptimizer> optimizer;
  if (!RunOptimizer(m_dspCount, &optimizer)) return false;
  ProgressStep();
  if (calculateOnly) return true;

  m_errorModuleId = 0;
  // The count has no upper bound: the loop ends at the first index for which the optimizer returns
  // no collection, so collections 0 up to that index each get a processor.
  for (uint32_t dsp = 0;; ++dsp) {
    Ref<IProcedureObjCollection> collection;
    if (!optimizer->GetCollection(dsp, &collection)) break;
    Ref<IProcessor> processor;
    // One failed processor fails the whole build. Processors already pushed stay in m_processors.
    if (!CreateProcessor(collection.get(), &processor)) {
      WriteLog("Cannot build procedure table.\n");
      return false;
    }
    m_processors.push_back(processor);
    ProgressStep();
  }
  return true;
}

// Every module is quantized even after one fails, so each fault is reported in the same load.
bool QexConfiguration::QuantizeModules() {
  bool ok = true;
  for (auto& [name, module] : m_modulesByName) {
    // The configuration itself serves as the quantize helper for every module.
    if (!module->Quantize(static_cast<IQuantizeHelper*>(this))) ok = false;
  }
  return ok;
}

// m_quantizedList keeps a reference to each module for as long as the optimizer is given their raw
// pointers.
bool QexConfiguration::RunOptimizer(int32_t dspCount, Ref<IOptimizer>* out) {
  m_quantizedList.clear();
  std::vector<IQuantizedModule*> modules;
  for (auto& [name, module] : m_quantizedModules) {
    m_quantizedList.push_back(module);
    modules.push_back(module.get());
  }
  Ref<IOptimizer> optimizer;
  // A failed Create returns without an error record here; only a failed Optimize sets
  // kErrorFailed.
  if (!Optimizer::Create(dspCount, &modules, &optimizer)) return false;
  ResourceFigures used, available;
  if (!optimizer->Optimize(&used, &available, nullptr)) {
    SetError(kErrorFailed);
    return false;
  }
  // Index 0 holds time, 1 delay and 2 work, for both the used and the available figures.
  m_used[0] = used.time;
  m_used[1] = used.delay;
  m_used[2] = used.work;
  m_available[0] = available.time;
  m_available[1] = available.delay;
  m_available[2] = available.work;
  // The figures count as valid only after Optimize succeeded.
  m_validResult = true;
  ProgressStep();
  *out = optimizer;
  return true;
}
