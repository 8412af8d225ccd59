/*
 * Implements the speaker EQ parameter object and its proxies. CreateParamAndMeter makes the object
 * and puts the preset choice in as set 0. DSP modules of two-way and bass-array layouts listen to
 * proxies; the first advise binds the matching writer to set 0 once. Each block the choice hands
 * out then goes to DistributeTwoWay or DistributeBassArray, which cut it and Deliver each part to
 * its proxy's listener. Proxies live inside the object and use its reference count.
 */
#include "modules/processing/speakereq/param_and_meter.h"

#include "modules/processing/speakereq/speakereq.h"
#include "modules/processing/speakereq/tables.h"
#include "params/pps_creators.h"

namespace SpeakerEQ {

namespace {

// Answered only by the family's own lists, so that an object of another
// family is never taken for one.
constexpr IID IID_SpeakerEQParamAndMeter = {0x6C2F81A4, 0x3B9E, 0x4D17, {0xA5, 0x40, 0x9E, 0x2D, 0x7B, 0x13, 0xC6, 0x58}};

// The low 16 bits of the grouping type; the layout goes above them.
constexpr int32_t kSpeakerEQGroupingKind = 16;

}  // namespace

// --- proxy --------------------------------------------------------------------

HRESULT PPSProxy::QueryInterface(const IID& iid, void** out) {
  // Only IUnknown is answered; the reference taken lands on the owner's count.
  if (!out) return E_POINTER;
  if (!(iid == IID_IUnknown)) return E_NOINTERFACE;
  *out = static_cast<IUnknown*>(this);
  AddRef();
  return S_OK;
}

// A proxy is a member of its ParamAndMeter, so its references keep the whole owner alive, and it
// is never deleted on its own.
uint32_t PPSProxy::AddRef() { return static_cast<IGroupingInfo*>(owner_)->AddRef(); }

uint32_t PPSProxy::Release() { return static_cast<IGroupingInfo*>(owner_)->Release(); }

bool PPSProxy::AdviseChange(IParamWriter* listener, bool add) {
  // If binding fails, the listener is not kept and the module's advise fails with it.
  if (!owner_->BindWriterProxy(binding_)) return false;
  // Adding replaces any earlier listener, since a proxy keeps one; removing a listener other than
  // the kept one changes nothing and still answers true.
  if (add) {
    listener_ = listener;
  } else if (listener_.get() == listener) {
    listener_ = nullptr;
  }
  return true;
}

bool PPSProxy::Deliver(const uint8_t* part, uint32_t size) {
  // Held for the call: the listener may leave while it writes.
  const Ref<IParamWriter> listener = listener_;
  return listener && listener->Write(part, size, 0);
}

// --- ParamAndMeter --------------------------------------------------------------

ParamAndMeter::ParamAndMeter(int32_t layout, ISpeakerEQParamSet* registry) : layout_(layout), registry_(registry) {}

// A layout outside 0 to kLayoutCount-1 or a null registry makes creation fail.
bool ParamAndMeter::Init(const NullStruct&) { return layout_ >= 0 && layout_ < kLayoutCount && registry_; }

ParamAndMeter* ParamAndMeter::From(IUnknown* object) {
  void* found = nullptr;
  // Only a ParamAndMeter answers this private IID, so From gives null for any other object.
  if (!object || object->QueryInterface(IID_SpeakerEQParamAndMeter, &found) != S_OK) return nullptr;
  return static_cast<ParamAndMeter*>(found);
}

HRESULT ParamAndMeter::InternalQueryInterface(const IID& iid, void** out) {
  if (!(iid == IID_SpeakerEQParamAndMeter)) return E_NOINTERFACE;
  // The family's private identity: no reference is handed out with it.
  *out = this;
  return S_OK;
}

// Worked example: TwoWay (1) gives 65552.
int32_t ParamAndMeter::GetGroupingType() { return (layout_ << 16) + kSpeakerEQGroupingKind; }

bool ParamAndMeter::FindPreset(const char* text, int32_t* index) {
  Ref<ISpeakerEQParamGroup_Base> group;
  // Fails on null text, on a layout without a group, or on a name not in the group; index is left
  // untouched then.
  if (!text || !GetPresetGroup(registry_.get(), layout_, &group)) return false;
  const int32_t found = group->FindByName(text);
  if (found < 0) return false;
  *index = found;
  return true;
}

bool ParamAndMeter::BindWriterProxy(PPSProxy::Binding binding) {
  ParamWriterBase2* writer = nullptr;
  if (binding == PPSProxy::kTwoWay) {
    // A set owner marks the writer as bound: the three two-way proxies bind one writer, and the
    // second and third advise nothing more.
    if (twoWayWriter_.owner) return true;
    twoWayWriter_.owner = this;
    writer = &twoWayWriter_;
  } else {
    if (bassArrayWriter_.owner) return true;
    bassArrayWriter_.owner = this;
    writer = &bassArrayWriter_;
  }
  if (writer->Advise(ParameterSetAt(0))) return true;
  // Not bound: the next listener tries again.
  if (binding == PPSProxy::kTwoWay) twoWayWriter_.owner = nullptr;
  else bassArrayWriter_.owner = nullptr;
  return false;
}

bool ParamAndMeter::DistributeTwoWay(const uint8_t* block, uint32_t size) {
  // Checked against the whole two-way block, so a short block reaches no listener.
  if (!block || size < Layouts[kTwoWay].blockBytes) return false;
  // All three parts go out whatever one of them answers.
  const bool peq = twoWayPEQ_.Deliver(block, kFilterPartBytes);
  const bool band1 = crossover1_.Deliver(block + kFilterPartBytes, kCrossoverPartBytes);
  const bool band2 = crossover2_.Deliver(block + kFilterPartBytes + kCrossoverPartBytes, kCrossoverPartBytes);
  return peq && band1 && band2;
}

bool ParamAndMeter::DistributeBassArray(const uint8_t* block, uint32_t size) {
  // Two outputs pick the 2x delay size; any other count, including 0 before QM_Delay::Init sets
  // it, picks the 4x size.
  const uint32_t delayBytes = Layouts[bassArrayWriter_.outputs == 2 ? kBassArray2x : kBassArray4x].delayBytes;
  if (!block || size < kFilterPartBytes + delayBytes) return false;
  const bool peq = bassArrayPEQ_.Deliver(block, kFilterPartBytes);
  const bool delay = bassArrayDelay_.Deliver(block + kFilterPartBytes, delayBytes);
  return peq && delay;
}

// --- creators -------------------------------------------------------------------

namespace {

template <class T>
bool GroupOf(ISpeakerEQParamSet* registry, Ref<ISpeakerEQParamGroup_Base>* out) {
  Ref<ISpeakerEQParamGroupBuilder<T>> group;
  // A false answer or a null group both count as a missing group.
  if (!registry->GetGroup(&group) || !group) return false;
  *out = group.get();
  return true;
}

}  // namespace

// Each layout maps to the preset struct type of its group; an unknown layout has none.
bool GetPresetGroup(ISpeakerEQParamSet* registry, int32_t layout, Ref<ISpeakerEQParamGroup_Base>* out) {
  if (!registry) return false;
  switch (layout) {
    case kSingle:
      return GroupOf<SINGLE_PARAM>(registry, out);
    case kTwoWay:
      return GroupOf<TWOWAY_PARAM>(registry, out);
    case kBassArray2x:
      return GroupOf<BASSARRAY2X_PARAM>(registry, out);
    case kBassArray4x:
      return GroupOf<BASSARRAY4X_PARAM>(registry, out);
    default:
      return false;
  }
}

bool CreateParamAndMeter(int32_t layout, const char* presetText, ISpeakerEQParamSet* registry,
                         Ref<IGroupingInfo>* out) {
  Ref<IGroupingInfo> made;
  // Init runs inside CreateObject, so a bad layout or null registry stops here.
  if (!CreateObject<RCObject2<ParamAndMeter>>(NullStruct{}, &made, layout, registry)) return false;
  Ref<IProcessingParameterSet> choice;
  if (!CreateProcessingPS_SpeakerEQ(layout, presetText, registry, &choice) ||
      !ParamAndMeter::From(made.get())->SetParameterSet(0, choice.get())) {
    return false;
  }
  *out = std::move(made);
  return true;
}

}  // namespace SpeakerEQ
