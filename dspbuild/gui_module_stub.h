#pragma once
// A design module that answers every question with "nothing": the base for
// objects that stand in for a module in a few of IGUIModule's operations
// (label shortcuts, test doubles).

#include "dspbuild/module_interfaces.h"

class GUIModuleStub : public IGUIModule {
 public:
  const char* GetName() override { return ""; }
  bool FindTerminal(const char*, Ref<IUnknown>*) override { return false; }
  bool EnumInputTerminals(Ref<IEnumInputTerminal>*) override { return false; }
  bool EnumOutputTerminals(Ref<IEnumOutputTerminal>*) override { return false; }
  int32_t GetModuleId() override { return -1; }
  const char* GetLabel() override { return ""; }
  bool Quantize(IQuantizeHelper*) override { return false; }
  bool FindParameter(const char*, Ref<ICustomParamParser>*, Ref<IUserAccessibleParameter>*) override {
    return false;
  }
  bool GetMeterInfo(Ref<IMeterInfo>*) override { return false; }
  bool CreateBulkSetupAction(ConfigTextCursor*, Ref<IAction>*) override { return false; }
  bool UpdateAllParameters() override { return false; }
  bool WriteSetup(ISetupTextWriter*) override { return false; }
  bool CreateGroupingInfos(int32_t, int32_t, const ConfigTextCursor&, Ref<IEnumGroupingInfos>*) override {
    return false;
  }
  bool CreateCustomEntry(const ConfigTextCursor&, Ref<IMirelCustomEntry>*) override { return false; }
};
