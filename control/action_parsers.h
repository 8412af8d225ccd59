#pragma once
// Parsers that turn an action text into an action over the configuration's
// modules, parameters, presets and parameter sets. They are offered to the
// hosts of the model; the calculator itself calls none of them. Each reads
// the text at the cursor and answers true with the action handed out, or
// false with *out untouched; none writes a log line.

#include "control/action.h"

class ConfigTextCursor;
struct IQexConfigSetup;

// "reference = value": the parameter named by the reference makes the action
// from the value text (its action text). With a single token before '=' the
// token names a module instead (a word its name, a quoted string its label):
// the first word after '=' is skipped and the rest is the module's setup
// text for its bulk setup action. Without '=' the value text is empty; '='
// followed by nothing fails.
bool ParseParamAction(ConfigTextCursor* text, IQexConfigSetup* config, Ref<IAction>* out);
// "reference = value", the reference resolved by the configuration's name
// resolver.
bool ParseResolvedParamAction(ConfigTextCursor* text, IQexConfigSetup* config, Ref<IAction>* out);
// One word: the preset of that name.
bool ParsePresetRecall(ConfigTextCursor* text, IQexConfigSetup* config, Ref<IAction>* out);
// One word: the parameter set of that name.
bool ParseParamsetRecall(ConfigTextCursor* text, IQexConfigSetup* config, Ref<IAction>* out);
