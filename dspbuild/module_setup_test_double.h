#pragma once
// The configuration face a design module is created with, answering only the
// EQ_OPTIMIZATION choice: enough for families that ask for nothing else.

#include "config/qex_config_interfaces.h"

class FakeModuleSetupBody : public RCObjectRootEx<RCObjectSingleThreadModel>, public IModuleSetup {
 public:
  virtual ~FakeModuleSetupBody() = default;
  bool GetSpeakerEQSetup(Ref<ISpeakerEQParamSet>*) override { return false; }
  bool GetCard(uint32_t, Ref<IIOCard>*) override { return false; }
  bool GetCardInSlot(int32_t, Ref<IIOCard>*) override { return false; }
  bool GetGpioByIndex(uint32_t, Ref<IUnknown>*) override { return false; }
  bool GetGpioInSlot(int32_t, Ref<IUnknown>*) override { return false; }
  int32_t GetUnitId() override { return 160; }
  bool RegisterModuleLabel(const char*, IUnknown*) override { return true; }
  bool IsHighQ() override { return highQ; }
  bool GetGlobalChannelMapper(Ref<IGlobalChannelMapper>*) override { return false; }

  bool highQ = false;
};

// Lives on its user's stack.
using FakeModuleSetup = RCObject2WithoutDeleting<FakeModuleSetupBody>;
