/*
 * Hands out one static default preset; its reference count can drop to zero without destroying it.
 */
#include "params/default_preset.h"

#include "framework/rc_object.h"

namespace {

class PresetDefault : public RCObjectRootEx<RCObjectSingleThreadModel>, public IPreset {
 public:
  virtual ~PresetDefault() = default;
};

constinit RCObject2WithoutDeleting<PresetDefault> g_presetDefault;

}  // namespace

bool GetDefaultPreset(Ref<IPreset>* out) {
  // A null out is tolerated.
  if (out) *out = &g_presetDefault;
  return true;
}
