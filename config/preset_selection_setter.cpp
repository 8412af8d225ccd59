/*
 * A macro selection setter that, when selected, exchanges its fixed preset number into a shared
 * preset reminder and answers the number remembered before.
 */
#include "config/preset_selection_setter.h"

namespace {

class PresetSelectionSetter2 : public RCObjectRootEx<RCObjectSingleThreadModel>,
                               public IMacroSelectionSetter {
 public:
  PresetSelectionSetter2(IPresetReminder* target, int32_t number)
      : target_(target), number_(number) {}

  // The setup value is ignored. A null target fails Init, so the factory hands no setter out and
  // later Select calls never meet a null target.
  bool Init(int32_t) { return target_ != nullptr; }

  int32_t Select() override { return target_->Exchange(number_); }
  // The calculator's presets never report themselves as the selected one.
  bool IsSelected() override { return false; }

  virtual ~PresetSelectionSetter2() = default;

 private:
  Ref<IPresetReminder> target_;
  int32_t number_;
};

}  // namespace

bool CreatePresetSelectionSetter2(IPresetReminder* target, int32_t number, int32_t setup,
                                  Ref<IMacroSelectionSetter>* out) {
  return CreateObject<RCObject2<PresetSelectionSetter2>>(setup, out, target, number);
}
