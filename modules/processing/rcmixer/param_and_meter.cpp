#include "modules/processing/rcmixer/param_and_meter.h"

#include "control/message_formatter.h"
#include "params/pps_creators.h"
#include "params/uap_accessors.h"

namespace RCMixer {

namespace {

// The low half of a room-combining mixer's grouping type code.
constexpr int32_t kRCMixerGroupingKind = 27;

constexpr float kGainMax = 12.0f;
constexpr float kGainMin = -60.0f;

}  // namespace

bool ParamAndMeter::AddRoom(float localLevel, bool localMute, float globalLevel, int32_t globalSelect,
                            bool combination) {
  const int32_t n = rooms_;
  // The select is taken as written: a number past the global inputs picks
  // none of them. Only one the set's 16-bit index cannot hold is refused,
  // rather than cut to another input.
  if (n >= kMaxRooms || globalSelect < 0 || globalSelect > UINT16_MAX) return false;
  Ref<IProcessingParameterSet> join, local, globalLevelSet, select;
  if (!CreateProcessingPS_OnOff(combination, &join) ||
      !CreateProcessingPS_Gain(localLevel, localMute, kGainMax, kGainMin, true, &local) ||
      !CreateProcessingPS_Gain(globalLevel, false, kGainMax, kGainMin, true, &globalLevelSet) ||
      !CreateProcessingPS_Selector(static_cast<uint16_t>(globalSelect), 0, static_cast<uint16_t>(globals_), false,
                                   &select)) {
    return false;
  }
  if (!SetParameterSet(CombinationSetIndex(n), join.get()) || !SetParameterSet(LocalSetIndex(n), local.get()) ||
      !SetParameterSet(GlobalLevelSetIndex(n), globalLevelSet.get()) ||
      !SetParameterSet(GlobalSelectSetIndex(n), select.get())) {
    return false;
  }
  // The room's display shows its local level, or that its local input is
  // not selected.
  Ref<IUAP_Analog> level;
  Ref<IUAP_OnOff> selected;
  Ref<IMessageFormatter> companion;
  if (!GetUapAnalog(local.get(), 0, &level) || !GetUapOnOff(local.get(), 1, &selected) ||
      !CreateMessageFormatterRCMixerInput(level.get(), selected.get(), &companion)) {
    return false;
  }
  local->SetCompanion(companion.get());
  ++rooms_;
  return true;
}

int32_t ParamAndMeter::GetGroupingType() { return ((rooms_ + 4 * globals_) << 16) | kRCMixerGroupingKind; }

bool CreateParamAndMeter(int32_t globals, Ref<ParamAndMeter>* out) {
  if (globals < 1 || globals > kMaxGlobals) return false;
  return CreateObject<RCObject2<ParamAndMeter>>(NullStruct{}, out, globals);
}

}  // namespace RCMixer
