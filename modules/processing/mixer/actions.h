#pragma once
// The mixer's own actions: the bulk setup made from a parameter text, and
// the merge candidate its crosspoint writers offer changes to.

#include <cstdint>

#include "control/action.h"
#include "control/bulk_setup_action.h"
#include "dspbuild/module_interfaces.h"
#include "modules/processing/mixer/tables.h"

namespace Mixer {

// Holds the module and the parsed text; as every action in the calculator
// it changes nothing when performed.
class ActionSetWhole : public BulkSetupActionTempl<IGUIModule, ParamSet2> {
 public:
  ActionSetWhole(IGUIModule* module, ParamSet2 record)
      : BulkSetupActionTempl<IGUIModule, ParamSet2>(module, module, std::move(record)) {}
};

bool CreateActionSetWhole(IGUIModule* module, const ParamSet2& record, Ref<IAction>* out);

// A merge key that takes nothing: every change and every other key offered
// to it is refused.
class ActionWhole : public Action, public InterfaceImpl<IMergeAction> {
 public:
  ActionWhole(int32_t inputs, int32_t outputs) : inputs_(inputs), outputs_(outputs) {}

  // The new switch state of one input's crosspoint row.
  bool OfferChange(int32_t input, bool value);

  bool Offer(IMergeAction* other) override;
  bool GetAction(Ref<IAction>* out) override;

  int32_t GetInputs() const { return inputs_; }
  int32_t GetOutputs() const { return outputs_; }

  virtual ~ActionWhole() = default;

 private:
  int32_t inputs_;
  int32_t outputs_;
};

bool CreateActionWhole(int32_t inputs, int32_t outputs, Ref<IMergeAction>* out);

}  // namespace Mixer
