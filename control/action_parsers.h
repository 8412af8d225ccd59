#pragma once
// Parsers that turn an action text into an action over the configuration's
// modules, parameters, presets and parameter sets. They are offered to the
// hosts of the model; the calculator itself calls none of them. Each reads
// the text at the cursor and answers true with the action handed out, or
// false with *out untouched; none writes a log line.

#include "control/action.h"

class ConfigTextCursor;
struct IQexConfigSetup;

// One word: the preset of that name.
bool ParsePresetRecall(ConfigTextCursor* text, IQexConfigSetup* config, Ref<IAction>* out);
// One word: the parameter set of that name.
bool ParseParamsetRecall(ConfigTextCursor* text, IQexConfigSetup* config, Ref<IAction>* out);
