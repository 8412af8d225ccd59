/*
 * Turns action text read at a configuration cursor into device actions: GPIO output writes, link
 * table switches and control unit locks. Each parser reads words, numbers and punctuation in a
 * fixed order. It then resolves the named hardware through the configuration setup, such as a GPIO
 * port, a pin writer, a control unit or its lock target. Only after every lookup succeeds does it
 * build the counted action, so a failed step returns false before *out is written. The keyword
 * tables give the index of the group a spelling belongs to, and the parsers compare that index
 * with the named constants.
 */
#include "control/device_actions.h"

#include <cstdint>
#include <string>

#include "config/config_text_cursor.h"
#include "config/keyword_readers.h"
#include "config/qex_config_interfaces.h"
#include "io/io_card.h"
#include "params/custom_param_parsers.h"

namespace {

// Each entry lists the accepted spellings of one state, separated by newlines; ReadKeyword yields
// the entry's index, so ON is 0, OFF 1 and TOGGLE 2.
constexpr const char* kPinStateKeywords[] = {
    "O\nON\nOn\n1",
    "F\nOFF\nOff\n0",
    "T\nTOGGLE\nToggle\n2",
};
constexpr int32_t kPinOn = 0;
constexpr int32_t kPinToggle = 2;

// Index 0 enables and index 1 disables; ParseLinkTable passes code == 0 as the enable flag.
constexpr const char* kLinkTableKeywords[] = {
    "O\nOn\nON\n1\nEnable\nENABLE",
    "F\nOff\nOFF\n0\nDisable\nDISABLE",
};

constexpr const char* kPuiFamilyKeywords[] = {
    "WRENDAL\nWrendal\nwrendal",
    "MIREL\nMirel\nmirel",
};
constexpr int32_t kWrendal = 0;

// Shared by both GPO parsers; withUnit adds a comma and a card word after the first word. Each
// separator between reference, pin and state is one punctuation character of any kind, so
// "G1:3:ON", "G1.3.OFF" and "2/8/Toggle" all parse, while a blank alone does not.
bool ParseGPO(ConfigTextCursor* text, IQexConfigSetup* config, bool withUnit, Ref<IAction>* out) {
  if (!text || !config) return false;
  std::string reference;
  if (!ReadWordString(text, &reference)) return false;
  if (withUnit) {
    // The unit word and the card word, joined the way GetGpioPort reads a
    // reference of another unit.
    std::string card;
    if (!ExpectComma(text) || !ReadWordString(text, &card)) return false;
    reference += ',';
    reference += card;
  }
  Ref<IUnknown> port;
  if (!config->GetGpioPort(reference.c_str(), &port) || !port) return false;
  // A port is the GPIO card's IIOCardGPIO face.
  IIOCard* card = static_cast<IIOCardGPIO*>(port.get());

  std::string pin;
  Ref<IParamWriter> writer;
  if (!text->ReadPunct(nullptr) || !ReadWordString(text, &pin)) return false;
  if (!card->GetPinWriter(0, pin.c_str(), &writer) || !writer) return false;

  // TOGGLE sets toggle and leaves on false; OFF leaves both false.
  int32_t state = -1;
  if (!text->ReadPunct(nullptr)) return false;
  if (!ReadKeyword(text, &state, kPinStateKeywords, 3)) return false;
  return CreateObject<RCObject2Ex<ActionGPO>>(NullStruct{}, out, writer.get(), state == kPinToggle,
                                              state == kPinOn);
}

template <class LinkTableAction>
bool ParseLinkTable(ConfigTextCursor* text, IQexConfigSetup* config, Ref<IAction>* out) {
  if (!text) return false;
  // If the text opens with a bracket, the whole group is read into inner and parsed from there,
  // and nothing after the group is read; so "(3):Disable" fails because the group holds only the
  // number.
  ConfigTextCursor inner;
  ConfigTextCursor* cursor = text;
  text->SkipBlanks();
  char opening = text->PeekChar();
  if (opening == '(' || opening == '[' || opening == '{') {
    if (!text->ReadGroup(nullptr, &inner)) return false;
    cursor = &inner;
  }
  int32_t number = 0;
  if (!cursor->ReadInt(&number)) return false;
  // The separator is optional here because its result is ignored, so "3 Enable" parses like
  // "3:Enable".
  cursor->ReadPunct(nullptr);
  int32_t code = -1;
  if (!ReadKeyword(cursor, &code, kLinkTableKeywords, 2)) return false;
  // Saturated reads keep the step down from the first table inside int32.
  int32_t index = number == INT32_MIN ? INT32_MIN : number - 1;
  return CreateObject<RCObject2Ex<LinkTableAction>>(NullStruct{}, out, config, index, code == 0);
}

}  // namespace

bool CreateActionLinkTable(int32_t tableIndex, bool enable, IQexConfigSetup* config,
                           Ref<IAction>* out) {
  return CreateObject<RCObject2Ex<ActionLinkTable>>(NullStruct{}, out, config, tableIndex, enable);
}

bool ParseGPOAction(ConfigTextCursor* text, IQexConfigSetup* config, Ref<IAction>* out) {
  return ParseGPO(text, config, false, out);
}

bool ParseGPOActionWithUnit(ConfigTextCursor* text, IQexConfigSetup* config, Ref<IAction>* out) {
  return ParseGPO(text, config, true, out);
}

bool ParseLoadAction(ConfigTextCursor*, IQexConfigSetup*, Ref<IAction>*) {
  // A load action has no text form: whatever the text, nothing is made.
  return false;
}

bool ParseLinkTableAction(ConfigTextCursor* text, IQexConfigSetup* config, Ref<IAction>* out) {
  return ParseLinkTable<ActionLinkTable>(text, config, out);
}

bool ParseLinkTable1Action(ConfigTextCursor* text, IQexConfigSetup* config, Ref<IAction>* out) {
  return ParseLinkTable<ActionLinkTable1>(text, config, out);
}

bool ParseLinkTable2Action(ConfigTextCursor* text, IQexConfigSetup* config, Ref<IAction>* out) {
  return ParseLinkTable<ActionLinkTable2>(text, config, out);
}

bool ParseLockPuiAction(ConfigTextCursor* text, IQexConfigSetup* config, Ref<IAction>* out) {
  if (!text || !config) return false;
  int32_t family = -1;
  if (!ReadKeyword(text, &family, kPuiFamilyKeywords, 2) || !ExpectComma(text)) return false;
  int32_t first = -1;
  // A missing first number is kept as -1, which the Wrendal branch rejects and the Mirel branch
  // never reads.
  if (!text->ReadInt(&first)) first = -1;
  int32_t second = 0;
  if (!ExpectComma(text) || !text->ReadInt(&second) || !ExpectComma(text)) return false;

  WordBuffer word;
  if (!ReadWordBuffer(text, &word)) return false;
  Ref<ICustomParamParser> typed;
  // The lock state word goes through the shared on/off parser rather than a local keyword table,
  // so its spellings and values are that parser's.
  if (!CustomParamParserTable[kCppSelectOnOff]->GetTypedParser(kCppKindOnOff, &typed)) return false;
  int32_t lockValue = 0;
  if (!static_cast<ICPPOnOff*>(typed.get())->Parse(word.data(), -1, &lockValue)) return false;

  Ref<IUnknown> unit;
  if (family == kWrendal) {
    if (first == -1) return false;
    // The first number fills the high byte: 1 and 2 give 0x0102, that is 258.
    uint16_t key = static_cast<uint16_t>((static_cast<uint32_t>(first) << 8) |
                                         static_cast<uint32_t>(second));
    if (!config->FindWrendalPui(key, &unit)) return false;
  } else {
    if (!config->FindMirelPui(static_cast<uint32_t>(second), nullptr, &unit)) return false;
  }
  if (!unit) return false;

  IPuiUnit* asUnit = nullptr;
  // QueryInterface hands back a counted pointer; Attach takes over that count instead of adding
  // one, so the unit is released exactly once when puiUnit leaves scope.
  if (FAILED(unit->QueryInterface(IID_IPuiUnit, reinterpret_cast<void**>(&asUnit))) || !asUnit) {
    return false;
  }
  Ref<IPuiUnit> puiUnit;
  puiUnit.Attach(asUnit);
  Ref<IUnknown> target;
  if (!puiUnit->GetLockTarget(&target) || !target) return false;

  if (family == kWrendal) {
    return CreateObject<RCObject2Ex<ActionLockPui_Wrendal>>(NullStruct{}, out, lockValue,
                                                            target.get());
  }
  return CreateObject<RCObject2Ex<ActionLockPui_Mirel>>(NullStruct{}, out, lockValue, target.get());
}
