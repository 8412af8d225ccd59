/*
 * Reads a gate's setup text into a ParamSet, and passes module, quantized module and meter
 * creation to the dynamics frame's templates with the gate's own types. The meter converter holds
 * another description and passes its word count and type through. On a one-word read it rewrites
 * the float state word in place as a u32 flag: 1 when closed, 0 when open.
 */
#include "modules/dynamics/gate/gate.h"

#include <cmath>
#include <cstring>

#include "dspbuild/meter_info.h"
#include "modules/dynamics/gate/qmodule.h"
#include "params/custom_param_parsers.h"

namespace Gate {

namespace {

// Below this the state word means the gate is closed.
constexpr float kOpenFrom = 0.99f;

class GateMeterInfoConverter : public RCObjectRootEx<RCObjectSingleThreadModel>, public IMeterInfo {
 public:
  // Fails on null, so the other methods use held_ without a check.
  bool Init(IMeterInfo* held) {
    held_ = held;
    return held_ != nullptr;
  }

  int32_t GetWordCount() override { return held_->GetWordCount(); }
  uint8_t GetType() override { return held_->GetType(); }
  int32_t ReadWords(void* buffer) override {
    const int32_t count = held_->ReadWords(buffer);
    // Any count but one, failures included, passes through with the buffer as the held read left
    // it.
    if (count != 1) return count;
    float state = 0.0f;
    std::memcpy(&state, buffer, 4);
    // NaN gets its own test because it fails every comparison; 0.9899 gives 1, while 0.99 and
    // infinity give 0.
    const uint32_t closed = std::isnan(state) || state < kOpenFrom ? 1 : 0;
    std::memcpy(buffer, &closed, 4);
    return count;
  }

  virtual ~GateMeterInfoConverter() = default;

 private:
  Ref<IMeterInfo> held_;
};

}  // namespace

bool ParseSetupText(ConfigTextCursor& text, ParamSet* out) {
  *out = ParamSet{};
  ConfigTextCursor items;
  if (!ReadModeAndItemGroups(&text, ModeSeparator::kAnyPunct, &out->stereo, &items) ||
      !ReadListItem(&items, kCppInputLRMS, &out->inputSelector)) {
    return false;
  }
  // The text has no detector times, so these constants fill them.
  out->attack = kDetectorAttack;
  out->release = kDetectorRelease;
  for (float* number : {&out->threshold, &out->range, &out->gateAttack, &out->hold, &out->decay}) {
    if (!ReadPunctFloat(&items, number)) return false;
  }
  // The text gives milliseconds.
  out->gateAttack /= 1000.0f;
  // For example, a hold of 50 becomes 0.05.
  out->hold /= 1000.0f;
  out->decay /= 1000.0f;
  return ReadTrailingOnOff(&items, &out->bypass);
}

bool CreateQModule(const char* name, DynamicsParamAndMeter* params, Ref<IQuantizedModule>* out) {
  return CreateDynamicsQModuleOfForm<QM_Mono, QM_Stereo>(name, params, out);
}

bool CreateGateMeterInfoConverter(IMeterInfo* held, Ref<IMeterInfo>* out) {
  return CreateObject<RCObject2<GateMeterInfoConverter, IMeterInfo*>>(held, out);
}

bool CreateModule(const char* name, const char* label, int32_t moduleNumber, ConfigTextCursor* text,
                  IModuleSetup* setup, Ref<IAction>* setupAction, Ref<IGUIModule>* out) {
  return CreateDynamicsModule<Family>(name, label, moduleNumber, text, setup, setupAction, out);
}

}  // namespace Gate
