#include "dspbuild/param_writer_base.h"

#include "params/processing_parameter_set.h"

ParamWriterBase2::~ParamWriterBase2() {
  if (set_) set_->AdviseChange(GetWriterFace(), false);
}

bool ParamWriterBase2::GetMergeKeyOnOff(bool, Ref<IUnknown>*) { return false; }
bool ParamWriterBase2::GetMergeKeyAnalog(float, Ref<IUnknown>*) { return false; }
bool ParamWriterBase2::GetMergeKeyList(uint16_t, Ref<IUnknown>*) { return false; }

bool ParamWriterBase2::Advise(IProcessingParameterSet* set) {
  if (!set) return false;
  // A writer listens to one set, once: another registration would go on
  // calling it after the writer is gone.
  if (set_.get() == set) return true;
  if (!set->AdviseChange(GetWriterFace(), true)) return false;
  if (set_) set_->AdviseChange(GetWriterFace(), false);
  set_ = set;
  return true;
}
