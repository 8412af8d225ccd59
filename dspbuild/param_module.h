#pragma once
// A design module whose parameters all live in one ParamAndMeter object of
// the family's class PM: groups see that object's parameters and grouping
// type, and a parameter update runs over its sets. The family makes the
// object in its set-up and keeps it in params_.

#include <cstdint>

#include "dspbuild/gui_module.h"
#include "dspbuild/param_and_meter.h"

template <class PM>
class ParamModule : public GUIModule {
 public:
  using GUIModule::GUIModule;

  bool EnumGroupingMembers(Ref<IEnumXXX<IUserAccessibleParameter>>* out) override {
    return params_ && params_->EnumGroupingMembers(out);
  }
  int32_t GetGroupingType() override { return params_ ? params_->GetGroupingType() : 0; }
  bool UpdateAllParameters() override { return params_ && params_->UpdateAllParameters(); }

  // Null until the set-up made it.
  PM* GetParamAndMeter() const { return params_.get(); }

 protected:
  Ref<PM> params_;
};
