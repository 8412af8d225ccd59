#include "control/action_parsers.h"

#include "config/config_text_cursor.h"
#include "config/qex_config_interfaces.h"

namespace {

template <class Find>
bool ParseRecall(ConfigTextCursor* text, IQexConfigSetup* config, Ref<IAction>* out, Find find) {
  if (!text || !config) return false;
  WordBuffer name;
  if (!ReadWordBuffer(text, &name)) return false;
  Ref<IAction> found;
  if (!(config->*find)(name.data(), &found) || !found) return false;
  if (out) *out = std::move(found);
  return true;
}

}  // namespace

bool ParsePresetRecall(ConfigTextCursor* text, IQexConfigSetup* config, Ref<IAction>* out) {
  return ParseRecall(text, config, out, &IQexConfigSetup::FindPreset);
}

bool ParseParamsetRecall(ConfigTextCursor* text, IQexConfigSetup* config, Ref<IAction>* out) {
  return ParseRecall(text, config, out, &IQexConfigSetup::FindParamset);
}
