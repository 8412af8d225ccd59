/*
 * Turns a parameter's action text into an action bound to a parameter. Each kind's function first
 * resolves the bound parameter, the asked one or a target of the same kind, then reads the text
 * with the asked parameter's own parser: analog texts give a number and an optional bracketed
 * mode, on/off texts a parser code, list texts an index, and the custom kinds a packed hex word, a
 * dotted address or a quoted string. A null or empty text makes the analog and list actions that
 * follow the control and the on/off toggle; the custom kinds refuse it.
 */
#include "params/param_actions.h"

#include <cstring>
#include <string>

#include "config/config_text_cursor.h"
#include "config/keyword_match.h"

namespace {

// "ABSOSULTE" is the form designs have always been matched against (its
// prefixes "A", "ABS" among them); "ABSOLUTE" is accepted beside it.
constexpr const char* kAnalogModeKeywords[] = {
    "ABSOSULTE\nABSOLUTE",
    "DELTA",
};
// Position of "DELTA" in kAnalogModeKeywords, compared with FindKeyword's result; position 0,
// either spelling of absolute, keeps the action absolute.
constexpr int32_t kModeDelta = 1;

// The face of self's kind on target, or self without a target.
template <class I>
bool ResolveTarget(I* self, IUserAccessibleParameter* target, Ref<I>* out) {
  if (!self) return false;
  // No target: the asked parameter binds the action to itself.
  if (!target) {
    *out = self;
    return true;
  }
  // A target of another kind has no face of this kind, so the action is refused.
  return GetUapTypedFace(target, out);
}

}  // namespace

// These pass the target, and for ActionDelta the delta, to CreateBoundAction.
bool CreateActionAnalog(IUAP_Analog* target, Ref<IAction>* out) {
  return CreateBoundAction<ActionAnalog>(target, out);
}

bool CreateActionAnalogWithoutAction(IUAP_Analog* target, Ref<IAction>* out) {
  return CreateBoundAction<ActionAnalog_WithoutAction>(target, out);
}

bool CreateActionDelta(IUAP_Analog* target, float delta, Ref<IAction>* out) {
  return CreateBoundAction<ActionDelta>(target, out, delta);
}

bool CreateActionToggle(IUAP_OnOff* target, Ref<IAction>* out) {
  return CreateBoundAction<ActionToggle>(target, out);
}

bool CreateActionList(IUAP_List* target, Ref<IAction>* out) {
  return CreateBoundAction<ActionList>(target, out);
}

bool CreateAnalogParamAction(IUAP_Analog* self, const char* text,
                             IUserAccessibleParameter* target, Ref<IAction>* out) {
  Ref<IUAP_Analog> bound;
  if (!ResolveTarget(self, target, &bound)) return false;
  // The sentinel is compared by address before any dereference, since it points at nothing
  // readable.
  if (text == kActionTextWithoutAction) return CreateActionAnalogWithoutAction(bound.get(), out);
  if (!text || !*text) return CreateActionAnalog(bound.get(), out);

  // The number is cut out as the cursor sees one (digits, sign, fraction);
  // what is left of the text before it, blanks included, goes along, and the
  // parameter's parser reads the piece (a time parameter reads milliseconds).
  ConfigTextCursor cursor(text, true);
  // The float read is dropped; only where the cursor stops counts. For "   7" the value text is "
  // 7"; for "5dB" the cursor reads no number, the value text is empty, and the tests expect it to
  // read as 0.
  float ignored = 0.0f;
  cursor.ReadFloat(&ignored);
  std::string valueText(text, cursor.cur);
  float value = 0.0f;
  // Self's parser reads it, not the target's, so a time parameter asked with "20" gives 0.02 for
  // whatever analog target it binds.
  if (!self->ParseValue(valueText.c_str(), &value)) return false;

  bool delta = false;
  ConfigTextCursor mode;
  WordBuffer word;
  // A group after the number names the mode; without one, or with an empty group such as "5 ()",
  // the action is absolute.
  if (cursor.ReadGroup(nullptr, &mode) && ReadWordBuffer(&mode, &word)) {
    int32_t code = FindKeyword(kAnalogModeKeywords, 2, word.data());
    // An unknown word, "REL" or lower-case "delta", refuses the text rather than falling back to
    // absolute.
    if (code < 0) return false;
    delta = code == kModeDelta;
  }
  return delta ? CreateActionDelta(bound.get(), value, out)
               : CreateActionAbs(bound.get(), value, out);
}

bool CreateOnOffParamAction(IUAP_OnOff* self, const char* text, IUserAccessibleParameter* target,
                            Ref<IAction>* out) {
  Ref<IUAP_OnOff> bound;
  if (!ResolveTarget(self, target, &bound)) return false;
  // 2 is the toggle code, kept when the text is null or empty.
  int32_t code = 2;
  // Parser codes map 0 to on, 1 to off, 2 to toggle; any other code refuses.
  if (text && *text && !self->ParseValue(text, &code)) return false;
  switch (code) {
    case 0:
      return CreateActionSet(bound.get(), true, out);
    case 1:
      return CreateActionSet(bound.get(), false, out);
    case 2:
      return CreateActionToggle(bound.get(), out);
    default:
      return false;
  }
}

bool CreateListParamAction(IUAP_List* self, const char* text, IUserAccessibleParameter* target,
                           Ref<IAction>* out) {
  Ref<IUAP_List> bound;
  if (!ResolveTarget(self, target, &bound)) return false;
  if (!text || !*text) return CreateActionList(bound.get(), out);
  uint16_t index = 0;
  // Read by self's parser; "-1" or an unknown keyword fails here.
  if (!self->ParseValue(text, &index)) return false;
  return CreateActionListSet(bound.get(), index, out);
}

bool CreatePackedOnOffParamAction(IUAP_Custom* self, const char* text,
                                  IUserAccessibleParameter* target, Ref<IAction>* out) {
  Ref<IUAP_Custom> bound;
  if (!ResolveTarget(self, target, &bound) || !text) return false;
  // Exactly eight digits, most significant first: "0A0B0C0D" shifts in four bits per digit to give
  // 0x0A0B0C0D; a leading blank or any non-hex digit fails.
  constexpr std::size_t kDigits = 8;
  if (std::strlen(text) != kDigits) return false;
  uint32_t word = 0;
  for (std::size_t i = 0; i < kDigits; ++i) {
    uint8_t digit = 0;
    if (!HexDigitValue(text[i], &digit)) return false;
    word = (word << 4) | digit;
  }
  return CreateActionUlongForCustomUAP(word, bound.get(), out);
}

bool CreateIpAddressParamAction(IUAP_Custom* self, const char* text,
                                IUserAccessibleParameter* target, Ref<IAction>* out) {
  Ref<IUAP_Custom> bound;
  if (!ResolveTarget(self, target, &bound) || !text) return false;
  ConfigTextCursor cursor(text, true);
  uint32_t address = 0;
  for (int octet = 0; octet < 4; ++octet) {
    if (octet > 0 && !ExpectPunct(&cursor, '.')) return false;
    int32_t value = 0;
    if (!ReadIntInRange(&cursor, &value, 0, 255)) return false;
    address = (address << 8) | static_cast<uint32_t>(value);
  }
  return CreateActionUlongForCustomUAP(address, bound.get(), out);
}

bool CreateStringParamAction(IUAP_Custom* self, const char* text,
                             IUserAccessibleParameter* target, Ref<IAction>* out) {
  Ref<IUAP_Custom> bound;
  if (!ResolveTarget(self, target, &bound) || !text) return false;
  ConfigTextCursor cursor(text, true);
  const char* quoted = nullptr;
  int32_t length = 0;
  // A quoted string must open the text after blanks; what follows its closing quote is not read,
  // and a bare or unclosed string fails.
  if (!cursor.ReadQuoted(&quoted, &length)) return false;
  return CreateActionStringForCustomUAP(quoted, bound.get(), out);
}
