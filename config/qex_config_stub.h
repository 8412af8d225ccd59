/*
 * Defines every operation of the setup face inline with a fixed answer. Lookups and requests
 * answer false, strings are null or empty, lengths are zero, and out parameters and caller buffers
 * are left as they were. The exceptions are the text-pointer outputs, which are pointed at an
 * empty literal, and GetUnitId, which answers a fixed nonzero number. A double overrides only the
 * calls its test exercises.
 */
#pragma once
// A configuration that answers every question with "nothing": the base for
// test doubles that need only a few of the setup face's operations.

#include "config/qex_config_interfaces.h"

class QexConfigSetupStub : public IQexConfigSetup {
 public:
  int32_t GetUnitId() override { return 160; }
  bool IsMainUnit() override { return false; }
  bool HasPendingUpdates() override { return false; }
  bool EnableParamUpdates(int32_t, bool) override { return false; }
  bool RenderParamUpdates(IRenderingScheme*) override { return false; }
  bool CreateMeterInfo(int32_t, const int32_t*, Ref<IMeterInfoBuilder>*) override { return false; }
  // The comma expression points *text at an empty literal and then returns 0. text itself must be
  // a valid pointer.
  int32_t GetPresetName(const char** text) override { return *text = "", 0; }
  bool StubQuery() override { return false; }
  bool StubRequest(int32_t, int32_t, int32_t, int32_t, int32_t) override { return false; }
  int32_t GetCreatorText(const char** text) override { return *text = "", 0; }
  const char* GetGuid() override { return nullptr; }
  bool GetProcessor(uint32_t, Ref<IProcessor>*) override { return false; }
  // The array is not written, so after this false answer it still holds whatever the caller put
  // there.
  bool GetCardLayout(CardLayoutEntry*) override { return false; }
  bool NotifyMirelPuis() override { return false; }
  bool GetSnapshotCtrl(Ref<ISnapshotCtrl>*) override { return false; }
  bool FindModuleById(uint32_t, Ref<IGUIModule>*) override { return false; }
  bool FindModule(const char*, bool, Ref<IGUIModule>*) override { return false; }
  bool FindParameter(const char*, Ref<ICustomParamParser>*, Ref<IUserAccessibleParameter>*) override {
    return false;
  }
  bool ResolveParam(const char*, Ref<IUnknown>*, Ref<IUserAccessibleParameter>*) override {
    return false;
  }
  bool FindPreset(const char*, Ref<IAction>*) override { return false; }
  bool FindParamset(const char*, Ref<IAction>*) override { return false; }
  bool FindLinkTable(int32_t, Ref<ILinkTable>*) override { return false; }
  bool EnumLinkTables(Ref<IEnumXXX<ILinkTable>>*) override { return false; }
  bool GetCard(uint32_t, Ref<IIOCard>*) override { return false; }
  bool GetCardInSlot(int32_t, Ref<IIOCard>*) override { return false; }
  bool GetGpioPort(const char*, Ref<IUnknown>*) override { return false; }
  bool GetGpioByIndex(uint32_t, Ref<IUnknown>*) override { return false; }
  bool GetGpioInSlot(int32_t, Ref<IUnknown>*) override { return false; }
  bool GetMirelPuiByIndex(uint32_t, Ref<IUnknown>*) override { return false; }
  bool FindMirelPui(uint32_t, const char*, Ref<IUnknown>*) override { return false; }
  bool GetWrendalPuiByIndex(int32_t, Ref<IUnknown>*) override { return false; }
  bool FindWrendalPui(uint16_t, Ref<IUnknown>*) override { return false; }
  bool SetGlobalLevelMeter(IUnknown*) override { return false; }
  bool SetExtraObject(IUnknown*) override { return false; }
  // No bytes are copied, so the buffer is untouched, and the length answered is 0.
  int32_t GetUnitName(char*, int32_t) override { return 0; }
  bool SetExtraObject2(IUnknown*) override { return false; }
  bool AddGroup(IUnknown*) override { return false; }
  // Neither array is written, even when it is non-null.
  bool GetResourceUsage(uint32_t*, uint32_t*) override { return false; }
};
