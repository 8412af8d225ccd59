#pragma once
// The selection setter of a preset macro: running the macro makes number the
// remembered preset. The default preset carries one with -1, so recalling it
// leaves no numbered preset active.

#include <cstdint>

#include "config/preset_reminder.h"
#include "control/macro_selection_setter.h"

// Fails without a target.
bool CreatePresetSelectionSetter2(IPresetReminder* target, int32_t number, int32_t setup,
                                  Ref<IMacroSelectionSetter>* out);
