/*
 * Builds the parameter sets of the equaliser blocks: one filter band, the quantity and angle of an
 * array equaliser, and the preset choice of a speaker equaliser. Each Init creates its
 * user-accessible parameters, places them in numbered slots with SetUap and then creates the
 * display formatters for them. The Create functions pack their arguments into a setup value and
 * pass it, with any constructor arguments, to MakeSet. Both OnChanged overrides drop pending
 * changes before reaching the base class, and the filter also marks each committed slot. The
 * speaker set takes its layout's group from the preset registry, finds a preset by id and then by
 * name, and builds a list choice over the group's names.
 */
#include "params/pps_eq_sets.h"

#include <cstdint>
#include <utility>

#include "config/keyword_match.h"
#include "control/message_formatter.h"
#include "control/message_list.h"
#include "params/pps_creators.h"

namespace {

// Passed as the fallback text to every text-list formatter in this file.
constexpr const char kNoName[] = "<nil>";
// Raw-float format with one decimal, so Q 1.4 shows as "1.4" and slope -12 shows as "-12.0".
constexpr const char kOneDecimal[] = "%.1f";

// Forwards the setup, the out pointer and any extra arguments to CreateObject over RCObject2Ex<T,
// S>. The extra arguments match T's constructor: ArrayEQ receives the three filter parameters and
// _Layout receives its group.
template <class T, class S, class... Args>
bool MakeSet(const S& setup, Ref<IProcessingParameterSet>* out, Args&&... args) {
  return CreateObject<RCObject2Ex<T, S>>(setup, out, std::forward<Args>(args)...);
}

}  // namespace

// --- filter band --------------------------------------------------------------

bool ProcessingPS_Filter::Init(const SetupParam& setup) {
  // The bypass comes first: the other analog parameters follow it.
  if (!CreateUapOnOff(setup.bypass, &bypass_)) return false;
  // The four analog parameters take this switch as their companion, so it must exist before them.
  // While bypass is on, the frequency reads as step 0.
  IUAP_OnOff* bypass = bypass_.get();
  // Log range of 20..20000 Hz at resolution 1. Values below the range clamp, so 10 is held as 20.
  if (!CreateUapAnalogXLog(setup.freq, 20.0f, 20000.0f, 1.0f, 0, bypass, &freq_)) return false;
  if (!CreateUapAnalogXLinear(setup.q, 0.1f, 10.0f, 0.1f, 0, bypass, &q_)) return false;
  // The gain range is symmetric about zero, set by gainRange. With 15, a set of 40 is held as 15
  // and 2.34 as 2.3.
  if (!CreateUapAnalogXLinear(setup.gain, -setup.gainRange, setup.gainRange, 0.1f, 0, bypass,
                              &gain_)) {
    return false;
  }
  // A resolution of 6 over -12..-6 leaves only two steps. A set of -10 is held as -12, and -8 as
  // -6.
  if (!CreateUapAnalogXLinear(setup.slope, -12.0f, -6.0f, 6.0f, 0, bypass, &slope_)) return false;
  // A type index above 6 clamps, so SetIndex(7) reads back 6.
  if (!CreateUapList(setup.type, 0, 6, 0, &type_)) return false;
  // The slot numbers follow the Slot enum, so IsChanged, GetValueMessage and slot lookup by index
  // all refer to the same parameter.
  SetUap(kSlotFreq, freq_.get());
  SetUap(kSlotQ, q_.get());
  SetUap(kSlotGain, gain_.get());
  SetUap(kSlotSlope, slope_.get());
  SetUap(kSlotType, type_.get());
  SetUap(kSlotBypass, bypass_.get());
  // Builds one formatter per slot into messages_, indexed by slot. The chain stops at the first
  // failure, which fails Init and leaves the later formatters unmade. With the test's values these
  // read "1000.0Hz", "1.4", "+3.0dB", "-12.0", and the type name for the index.
  return CreateMessageFormatterFreq(freq_.get(), &messages_[kSlotFreq]) &&
         CreateMessageFormatterRawFloat(q_.get(), kOneDecimal, &messages_[kSlotQ]) &&
         CreateMessageFormatterGain(gain_.get(), nullptr, &messages_[kSlotGain]) &&
         CreateMessageFormatterRawFloat(slope_.get(), kOneDecimal, &messages_[kSlotSlope]) &&
         CreateMessageFormatterTextList(type_.get(), GetFilterTypeNames(), kNoName,
                                        &messages_[kSlotType]) &&
         CreateMessageFormatterOnOff(bypass_.get(), "Bypass-ON", "Bypass-OFF",
                                     &messages_[kSlotBypass]);
}

// A pending change returns false without marking the slot or reaching the base class. A committed
// change marks its slot only when the cookie is in range, and nothing here clears a mark.
// Out-of-range cookies still go to the base.
bool ProcessingPS_Filter::OnChanged(int32_t cookie, int32_t flags) {
  if (flags & kUapChangePending) return false;
  if (cookie >= 0 && cookie < kSlotCount) changed_[cookie] = true;
  return ProcessingParameterSet::OnChanged(cookie, flags);
}

// Any slot outside 0..kSlotCount-1 gives nullptr.
IMessageFormatter* ProcessingPS_Filter::GetValueMessage(int32_t slot) const {
  return slot >= 0 && slot < kSlotCount ? messages_[slot].get() : nullptr;
}

// --- array EQ -----------------------------------------------------------------

bool ProcessingPS_ArrayEQ::Init(const SetupParam& setup) {
  // SetIndex clamps to 2..8, so 9 reads back as 8 and 1 as 2.
  if (!CreateUapList(setup.quantity, 2, 8, 0, &quantity_)) return false;
  // Linear steps of 5 from 20, so 22 is held as 20, 57 as 55 and 120 as 100.
  if (!CreateUapAnalogLinear(setup.angle, 20.0f, 100.0f, 5.0f, 0, &angle_)) return false;
  // Slots 0 and 1 are the slot numbers GetMessage answers for.
  SetUap(0, quantity_.get());
  SetUap(1, angle_.get());
  // Each slot gets a value formatter and a fixed title formatter. The quantity value shows as a
  // plain integer.
  return CreateMessageFormatterRawInteger(quantity_.get(), &quantityValue_) &&
         CreateMessageFormatterText("Qty", &quantityTitle_) &&
         CreateMessageFormatterRawFloat(angle_.get(), kOneDecimal, &angleValue_) &&
         CreateMessageFormatterText("Angle", &angleTitle_);
}

// Pending changes are neither forwarded nor recorded, so the set is not queued for them.
bool ProcessingPS_ArrayEQ::OnChanged(int32_t cookie, int32_t flags) {
  if (flags & kUapChangePending) return false;
  return ProcessingParameterSet::OnChanged(cookie, flags);
}

// Kind 0 gives the title, and any other kind gives the value. Other slots give nullptr.
IMessageFormatter* ProcessingPS_ArrayEQ::GetMessage(int32_t slot, int32_t kind) const {
  if (slot == 0) return kind == 0 ? quantityTitle_.get() : quantityValue_.get();
  if (slot == 1) return kind == 0 ? angleTitle_.get() : angleValue_.get();
  return nullptr;
}

// --- speaker EQ ---------------------------------------------------------------

namespace ProcessingPS_SpeakerEQ {

// A null text or group fails before any lookup. An empty text also ends in failure, because
// neither lookup finds it.
bool _Base::SelectFromText(const char* text, ISpeakerEQParamGroup_Base* group) {
  if (!text || !group) return false;
  // By number first, by name second.
  int32_t index = -1;
  int32_t id = 0;
  // An id match wins over a name. With id 3 "Three" at index 2 and a nameless-id preset "3" at
  // index 1, the text "3" selects index 2. If no preset carries id 3, FindById gives a negative
  // index and the name lookup then finds "3".
  if (ParseDigits(text, -1, &id)) index = group->FindById(id);
  if (index < 0) index = group->FindByName(text);
  if (index < 0) return false;
  Ref<IMessageList> names;
  // The index found is a position in this name list, which also feeds the value formatter.
  if (!group->GetNameList(&names) || !names) return false;
  return SelectPreset(index, names.get());
}

// Expects non-null names. The list spans 0..Count-1 in uint16_t. An empty list gives last -1,
// which is clamped to a 0..0 range. An index or last above UINT16_MAX fails rather than being
// truncated.
bool _Base::SelectPreset(int32_t index, IMessageList* names) {
  const int32_t last = names->Count() - 1;
  if (index > UINT16_MAX || last > UINT16_MAX) return false;
  if (!CreateUapList(static_cast<uint16_t>(index), 0, static_cast<uint16_t>(last < 0 ? 0 : last),
                     kUapCreateListMayGrow | kUapCreateNotifyEveryWrite, &choice_)) {
    return false;
  }
  SetUap(0, choice_.get());
  // The value message shows the name at the choice's current index. Moving the choice to index 1
  // shows "3".
  return CreateMessageFormatterTextList(choice_.get(), names, kNoName, &valueMessage_);
}

// The title formatter is made on the first call, and 0x2 is forced then, so the first call always
// sends the title. The second argument is ignored.
bool _Base::SendMessages(int32_t flags, int32_t) {
  if (!titleMessage_) {
    GetTitleFormatterSpeakerEQType(&titleMessage_);
    flags |= 0x2;
  }
  // With no parameter in slot 0 there is nothing to send, and the call still reports success.
  IUserAccessibleParameter* choice = SlotAt(0);
  if (!choice) return true;
  // Feedback kind 0 carries the title and kind 1 the value. Both go to the same choice parameter.
  if (flags & 0x2) choice->SetFeedbackMessage(0, titleMessage_.get());
  if ((flags & 0x4) && valueMessage_) choice->SetFeedbackMessage(1, valueMessage_.get());
  return true;
}

}  // namespace ProcessingPS_SpeakerEQ

// --- creators -----------------------------------------------------------------

bool CreateProcessingPS_Filter(float gainRange, float freq, float q, float gain, float slope,
                               uint16_t type, bool bypass, Ref<IProcessingParameterSet>* out) {
  // The aggregate's order must match SetupParam: gainRange, freq, q, gain, slope, type, bypass.
  return MakeSet<ProcessingPS_Filter>(
      ProcessingPS_Filter::SetupParam{gainRange, freq, q, gain, slope, type, bypass}, out);
}

// The three filter parameters go to the constructor and are only held. Init sees only the quantity
// and the angle.
bool CreateProcessingPS_ArrayEQ(uint16_t quantity, float angle, IUAP_Analog* freq,
                                IUAP_Analog* gain, IUAP_Analog* q,
                                Ref<IProcessingParameterSet>* out) {
  return MakeSet<ProcessingPS_ArrayEQ>(ProcessingPS_ArrayEQ::SetupParam{quantity, angle}, out, freq,
                                       gain, q);
}

namespace {

// Fails when the registry has no group for T. The builder is cast to the group interface, and
// presetText becomes the setup handed to _Layout::Init.
template <class T>
bool MakeSpeakerEQ(const char* presetText, ISpeakerEQParamSet* presets,
                   Ref<IProcessingParameterSet>* out) {
  Ref<ISpeakerEQParamGroupBuilder<T>> group;
  if (!presets->GetGroup(&group) || !group) return false;
  return MakeSet<ProcessingPS_SpeakerEQ::_Layout<T>>(
      presetText, out, static_cast<ISpeakerEQParamGroup<T>*>(group.get()));
}

}  // namespace

// Kinds 0..3 select the four layouts, and any other kind fails. A preset in another layout's group
// is not found, so "Lobby" fails for kind 1.
bool CreateProcessingPS_SpeakerEQ(int32_t kind, const char* presetText, ISpeakerEQParamSet* presets,
                                  Ref<IProcessingParameterSet>* out) {
  if (!presets) return false;
  switch (kind) {
    case 0:
      return MakeSpeakerEQ<SINGLE_PARAM>(presetText, presets, out);
    case 1:
      return MakeSpeakerEQ<TWOWAY_PARAM>(presetText, presets, out);
    case 2:
      return MakeSpeakerEQ<BASSARRAY2X_PARAM>(presetText, presets, out);
    case 3:
      return MakeSpeakerEQ<BASSARRAY4X_PARAM>(presetText, presets, out);
    default:
      return false;
  }
}
