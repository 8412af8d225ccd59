/*
 * Connects a processing-parameter set to an analog user parameter. LinkFrequency makes a bridge
 * and advises its writer face to the set; from then on each value the set writes is read as a
 * float and passed to the target's SetValue.
 */
#include "modules/dynamics/automicmixer/frequency_link.h"

#include "io/param_writer.h"

namespace AutoMicMixerS {

bool BypassPPS2UAP_Class::Init(const Setup& setup) { return GetUapTypedFace(setup.target, &target_); }

bool BypassPPS2UAP_Class::WriteTyped(PW_Freq*, const void* value, uint32_t size, int32_t) {
  float frequency = 0.0f;
  if (!ReadParamWord(value, size, &frequency)) return false;
  target_->SetValue(frequency, nullptr, 0, false);
  return true;
}

bool CreateBypassPPS2UAP(IUserAccessibleParameter* target, Ref<IBypassPPS2UAP>* out) {
  return CreateObject<RCObject2Ex<BypassPPS2UAP_Class, BypassPPS2UAP_Class::Setup>>(
      BypassPPS2UAP_Class::Setup{target}, out);
}

bool LinkFrequency(IProcessingParameterSet* set, IUserAccessibleParameter* target, Ref<IParamWriter>* writer) {
  Ref<IBypassPPS2UAP> bridge;
  if (!set || !CreateBypassPPS2UAP(target, &bridge)) return false;
  // IBypassPPS2UAP has no operations, so the face comes from the concrete class. writer is filled
  // only after AdviseChange succeeds.
  IParamWriter* face = static_cast<BypassPPS2UAP_Class*>(bridge.get())->Face();
  if (!set->AdviseChange(face, true)) return false;
  *writer = face;
  return true;
}

}  // namespace AutoMicMixerS
