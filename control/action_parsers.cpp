/*
 * Turns action texts into actions over the configuration. ParseParamAction counts the tokens
 * before '=' on a copy of the cursor: one token is a module whose bulk setup gets the rest, and
 * more than one is a parameter reference. ParseResolvedParamAction splits at the first '=' and
 * asks the configuration's resolver. The two recall parsers share one template that differs only
 * in the configuration member used for the lookup. Each parser builds into a local reference and
 * moves it to out only on success.
 */
#include "control/action_parsers.h"

#include <string>

#include "dspbuild/module_interfaces.h"
#include "config/config_text_cursor.h"
#include "config/qex_config_interfaces.h"
#include "params/custom_param_parsers.h"
#include "params/user_accessible_parameter.h"

namespace {

// Strips blanks at both ends; all blanks give an empty string. For example, "  GAIN1 > 3 " becomes
// "GAIN1 > 3".
std::string Trimmed(const char* begin, const char* end) {
  while (begin < end && IsBlank(*begin)) ++begin;
  while (end > begin && IsBlank(end[-1])) --end;
  return std::string(begin, end);
}

// The module a single token names: a word its name, a quoted string its
// label.
bool FindModuleOfToken(ConfigTextCursor token, IQexConfigSetup* config, Ref<IGUIModule>* out) {
  std::string name;
  // The token cursor is a copy, so reading here does not move the caller's cursor. A word is
  // looked up by name; otherwise a quoted string is looked up by label.
  if (ReadWordString(&token, &name)) return config->FindModule(name.c_str(), false, out);
  token.SkipBlanks();
  const char* label = nullptr;
  int32_t length = 0;
  if (token.PeekChar() == '"' && token.ReadQuoted(&label, &length)) {
    return config->FindModule(label, true, out);
  }
  return false;
}

template <class Find>
bool ParseRecall(ConfigTextCursor* text, IQexConfigSetup* config, Ref<IAction>* out, Find find) {
  if (!text || !config) return false;
  WordBuffer name;
  if (!ReadWordBuffer(text, &name)) return false;
  Ref<IAction> found;
  // A lookup that answers true but hands back nothing counts as a failure.
  if (!(config->*find)(name.data(), &found) || !found) return false;
  if (out) *out = std::move(found);
  return true;
}

}  // namespace

bool ParseParamAction(ConfigTextCursor* text, IQexConfigSetup* config, Ref<IAction>* out) {
  if (!text || !config) return false;
  const char* begin = text->cur;
  // The walker is a copy, so text stays at the first token for FindModuleOfToken to read again.
  ConfigTextCursor walker(*text);
  int32_t tokens = 0;
  while (!walker.AtEnd() && walker.PeekChar() != '=') {
    walker.SkipToken();
    ++tokens;
  }
  const char* referenceEnd = walker.cur;
  // The value starts as an empty cursor at the end of the text and stays that way when there is no
  // '='.
  ConfigTextCursor value(walker.end, walker.end, walker.topLevel);
  if (walker.PeekChar() == '=') {
    ++walker.cur;
    // '=' followed by nothing fails before any lookup.
    if (walker.AtEnd()) return false;
    value = walker;
  }

  Ref<IAction> made;
  // A reference such as GAIN1>3 counts as more than one token and takes the parameter path. Zero
  // tokens, as in "= 5", also takes that path, with an empty reference.
  if (tokens == 1) {
    Ref<IGUIModule> module;
    if (!FindModuleOfToken(*text, config, &module) || !module) return false;
    // The word after '=' only repeats what the statement is about.
    WordBuffer skipped;
    ReadWordBuffer(&value, &skipped);
    if (!module->CreateBulkSetupAction(&value, &made) || !made) return false;
  } else {
    // The reference is the text from the start up to where the walker stopped.
    std::string reference = Trimmed(begin, referenceEnd);
    Ref<ICustomParamParser> parser;
    Ref<IUserAccessibleParameter> parameter;
    if (!config->FindParameter(reference.c_str(), &parser, &parameter) || !parameter) return false;
    std::string valueText;
    value.GetTrimmedText(&valueText);
    // The value text is trimmed. It is empty without '=', and the parameter decides what an empty
    // value makes.
    if (!parameter->CreateAction(valueText.c_str(), nullptr, &made) || !made) return false;
  }
  if (out) *out = std::move(made);
  return true;
}

bool ParseResolvedParamAction(ConfigTextCursor* text, IQexConfigSetup* config,
                              Ref<IAction>* out) {
  if (!text || !config) return false;
  const char* equals = text->cur;
  while (equals < text->end && *equals != '=') ++equals;
  std::string reference = Trimmed(text->cur, equals);
  // An empty reference, as in " = 4", fails before the resolver is asked.
  if (reference.empty()) return false;
  // Without '=' the value is empty, just as when '=' is followed only by blanks.
  std::string valueText = equals < text->end ? Trimmed(equals + 1, text->end) : std::string();

  Ref<IUnknown> resolved;
  Ref<IUserAccessibleParameter> parameter;
  if (!config->ResolveParam(reference.c_str(), &resolved, &parameter) || !parameter) return false;
  Ref<IAction> made;
  if (!parameter->CreateAction(valueText.c_str(), nullptr, &made) || !made) return false;
  if (out) *out = std::move(made);
  return true;
}

bool ParsePresetRecall(ConfigTextCursor* text, IQexConfigSetup* config, Ref<IAction>* out) {
  return ParseRecall(text, config, out, &IQexConfigSetup::FindPreset);
}

bool ParseParamsetRecall(ConfigTextCursor* text, IQexConfigSetup* config, Ref<IAction>* out) {
  return ParseRecall(text, config, out, &IQexConfigSetup::FindParamset);
}
