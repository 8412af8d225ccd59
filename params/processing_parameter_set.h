#pragma once
// A processing parameter set: the user-accessible parameters behind one
// module parameter, each in a numbered slot, with fixed ranges. The DSP
// modules' parameter writers listen to a set and receive its converted value
// whenever one of its parameters changes.

#include <cstdint>

#include "config/enumerator.h"
#include "framework/rc_object.h"
#include "io/param_writer.h"
#include "params/user_accessible_parameter.h"

struct IMessageFormatter;

struct IProcessingParameterSet : IUnknown {
  // The parameter in slot; false for an empty slot or one beyond the end
  // (*out is then null).
  virtual bool GetUap(int32_t slot, Ref<IUserAccessibleParameter>* out) = 0;
  // The parameters of the non-empty slots, in slot order.
  virtual bool EnumUaps(Ref<IEnumXXX<IUserAccessibleParameter>>* out) = 0;
  // add appends the writer (also one already present); otherwise the first
  // equal entry goes. Always true.
  virtual bool AdviseChange(IParamWriter* listener, bool add) = 0;
  // Queues the set for the next parameter-update pass; a queued set stays
  // where it is.
  virtual void QueueUpdate() = 0;
  virtual void SetFeedbackMessageAll(int32_t kind, IMessageFormatter* message) = 0;
  // The display formatter a module offers for the whole set; only the gain
  // and input-trait sets keep it.
  virtual void SetCompanion(IMessageFormatter* message) = 0;
  // Reports every parameter as changed once more.
  virtual void NotifyAllChanged() = 0;

 protected:
  ~IProcessingParameterSet() = default;
};
