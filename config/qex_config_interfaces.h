#pragma once
// The faces of a design's configuration object: the general read interface,
// the setup interface every other part of the model finds things through, and
// the small faces modules, cards and groups receive.

#include <cstdint>

#include "config/enumerator.h"
#include "framework/rc_object.h"

struct CalendarTime;
struct IRenderingScheme;
struct IMeterInfoBuilder;
struct IProcessor;
struct IGUIModule;
struct IQuantizedModule;
struct ICustomParamParser;
struct IUserAccessibleParameter;
struct IAction;
struct ILinkTable;
struct IIOCard;
struct IGlobalChannelMapper;
struct ISpeakerEQParamSet;

// A marker face without operations of its own.
struct ISnapshotCtrl : IUnknown {};

struct CardLayoutEntry {
  int32_t cardType;
  int32_t inputCount;
  int32_t outputCount;
};

struct IQexConfiguration : IUnknown {
  virtual int32_t GetUnitId() = 0;
  virtual bool IsMainUnit() = 0;
  virtual bool HasPendingUpdates() = 0;
  virtual bool EnableParamUpdates(int32_t kind, bool enable) = 0;
  virtual bool RenderParamUpdates(IRenderingScheme* scheme) = 0;
  virtual bool CreateMeterInfo(int32_t count, const int32_t* moduleIds, Ref<IMeterInfoBuilder>* out) = 0;
  // Points text at the stored name; returns its length.
  virtual int32_t GetPresetName(const char** text) = 0;
  virtual bool StubQuery() = 0;
  virtual bool StubRequest(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e) = 0;
  virtual int32_t GetCreatorText(const char** text) = 0;
  // Null when the design gave no GUID.
  virtual const char* GetGuid() = 0;
  virtual bool GetProcessor(uint32_t index, Ref<IProcessor>* out) = 0;
  virtual bool GetCardLayout(CardLayoutEntry out[10]) = 0;
  virtual bool NotifyMirelPuis() = 0;
  virtual bool GetSnapshotCtrl(Ref<ISnapshotCtrl>* out) = 0;
};

struct IQexConfigSetup : IQexConfiguration {
  virtual bool FindModuleById(uint32_t number, Ref<IGUIModule>* out) = 0;
  virtual bool FindModule(const char* name, bool byLabel, Ref<IGUIModule>* out) = 0;
  virtual bool FindParameter(const char* reference, Ref<ICustomParamParser>* parser,
                             Ref<IUserAccessibleParameter>* uap) = 0;
  // Through the configuration's name resolver; resolved receives what the
  // resolver hands out besides the parameter.
  virtual bool ResolveParam(const char* reference, Ref<IUnknown>* resolved,
                            Ref<IUserAccessibleParameter>* uap) = 0;
  virtual bool FindPreset(const char* name, Ref<IAction>* out) = 0;
  virtual bool FindParamset(const char* name, Ref<IAction>* out) = 0;
  virtual bool FindLinkTable(int32_t key, Ref<ILinkTable>* out) = 0;
  virtual bool EnumLinkTables(Ref<IEnumXXX<ILinkTable>>* out) = 0;
  virtual bool GetCard(uint32_t index, Ref<IIOCard>* out) = 0;
  virtual bool GetCardInSlot(int32_t slot, Ref<IIOCard>* out) = 0;
  virtual bool GetGpioPort(const char* reference, Ref<IUnknown>* out) = 0;
  virtual bool GetGpioByIndex(uint32_t index, Ref<IUnknown>* out) = 0;
  virtual bool GetGpioInSlot(int32_t slot, Ref<IUnknown>* out) = 0;
  virtual bool GetMirelPuiByIndex(uint32_t index, Ref<IUnknown>* out) = 0;
  virtual bool FindMirelPui(uint32_t number, const char* name, Ref<IUnknown>* out) = 0;
  virtual bool GetWrendalPuiByIndex(int32_t index, Ref<IUnknown>* out) = 0;
  virtual bool FindWrendalPui(uint16_t key, Ref<IUnknown>* out) = 0;
  virtual bool SetGlobalLevelMeter(IUnknown* meter) = 0;
  virtual bool SetExtraObject(IUnknown* object) = 0;
  // Copies at most size bytes of the unit name, without a terminator.
  virtual int32_t GetUnitName(char* buffer, int32_t size) = 0;
  virtual bool SetExtraObject2(IUnknown* object) = 0;
  virtual bool AddGroup(IUnknown* group) = 0;
  // Figures in the order processing time (ns), delay memory (bytes), work
  // memory (bytes): the design's totals and the capacity of its processor.
  // Either array may be null.
  virtual bool GetResourceUsage(uint32_t used[3], uint32_t available[3]) = 0;
};

struct IQuantizeHelper : IUnknown {
  virtual bool AddQuantizedModule(IQuantizedModule* module) = 0;
};

struct IPresetNameNotifier : IUnknown {
  virtual bool SetPresetName(const char* name) = 0;
};

struct IParamsetNameNotifier : IUnknown {
  virtual bool SetParamsetName(const char* name) = 0;
};

struct IDaylightSavingInfo : IUnknown {
  virtual bool AdjustForDaylightSaving(CalendarTime* time) = 0;
};

struct IIOCardModuleMapper : IUnknown {
  virtual bool AttachModuleToSlot(int32_t slot, IUnknown* module) = 0;
};

// What a module's constructor receives from the configuration.
struct IModuleSetup : IUnknown {
  virtual bool GetSpeakerEQSetup(Ref<ISpeakerEQParamSet>* out) = 0;
  virtual bool GetCard(uint32_t index, Ref<IIOCard>* out) = 0;
  virtual bool GetCardInSlot(int32_t slot, Ref<IIOCard>* out) = 0;
  virtual bool GetGpioByIndex(uint32_t index, Ref<IUnknown>* out) = 0;
  virtual bool GetGpioInSlot(int32_t slot, Ref<IUnknown>* out) = 0;
  virtual int32_t GetUnitId() = 0;
  virtual bool RegisterModuleLabel(const char* label, IUnknown* module) = 0;
  virtual bool IsHighQ() = 0;
  // Only while the design loads.
  virtual bool GetGlobalChannelMapper(Ref<IGlobalChannelMapper>* out) = 0;
};

struct IGroupInvoke : IUnknown {
  virtual bool InvokeGroup(uint32_t group, int32_t item, const char* value) = 0;
};

// The design-wide level meter a host may set; the configuration forwards to
// it through a proxy that is not counted.
struct IGlobalLevelMeter : IUnknown {
  virtual bool SetLevel(uint8_t channel, int32_t level) = 0;
  virtual bool SetLevels(uint8_t channel, int32_t left, int32_t right) = 0;
  // Writes the 64-byte header block index of a meter-information table.
  virtual bool WriteHeaderBlock(uint8_t reserved, int32_t index, void* destination) = 0;
};
