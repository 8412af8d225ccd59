/*
 * Factory functions for the mixer's two actions. ActionWhole's merge methods, OfferChange, Offer
 * and GetAction, each return false whatever they are given.
 */
#include "modules/processing/mixer/actions.h"

namespace Mixer {

bool CreateActionSetWhole(IGUIModule* module, const ParamSet2& record, Ref<IAction>* out) {
  return CreateObject<RCObject2Ex<ActionSetWhole>>(NullStruct{}, out, module, record);
}

bool ActionWhole::OfferChange(int32_t, bool) { return false; }

bool ActionWhole::Offer(IMergeAction*) { return false; }

bool ActionWhole::GetAction(Ref<IAction>*) { return false; }

bool CreateActionWhole(int32_t inputs, int32_t outputs, Ref<IMergeAction>* out) {
  return CreateObject<RCObject2Ex<ActionWhole>>(NullStruct{}, out, inputs, outputs);
}

}  // namespace Mixer
