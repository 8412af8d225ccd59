#pragma once
// Actions that drive the device rather than a parameter: a GPIO output pin,
// a link table switch and the lock of a remote control unit, with the
// parsers that make them from an action text. They are offered to the hosts
// of the model; the calculator itself makes none of them.

#include <cstdint>

#include "control/action.h"
#include "io/param_writer.h"

class ConfigTextCursor;
struct IQexConfigSetup;

// {0B7D2E4C-8A61-4F3D-A5C9-1E6B7F20D8A4}
inline constexpr IID IID_IPuiUnit = {
    0x0B7D2E4C, 0x8A61, 0x4F3D, {0xA5, 0xC9, 0x1E, 0x6B, 0x7F, 0x20, 0xD8, 0xA4}};

// What a Mirel or Wrendal control unit found in the configuration answers to
// a query for IID_IPuiUnit: the object a lock action locks.
struct IPuiUnit : IUnknown {
  virtual bool GetLockTarget(Ref<IUnknown>* out) = 0;
};

class ActionGPO : public Action {
 public:
  ActionGPO(IParamWriter* pin, bool toggle, bool on) : pin_(pin), toggle_(toggle), on_(on) {}

  IParamWriter* GetPinWriter() const { return pin_.get(); }
  bool IsToggle() const { return toggle_ != 0; }
  bool IsOn() const { return on_ != 0; }

 private:
  Ref<IParamWriter> pin_;
  uint8_t toggle_;
  uint8_t on_;
};

class ActionLoad : public Action {};

class ActionLinkTable : public Action {
 public:
  ActionLinkTable(IQexConfigSetup* config, int32_t tableIndex, bool enable)
      : config_(config), tableIndex_(tableIndex), enable_(enable) {}

  IQexConfigSetup* GetConfig() const { return config_; }
  int32_t GetTableIndex() const { return tableIndex_; }
  bool IsEnable() const { return enable_ != 0; }

 private:
  IQexConfigSetup* config_;  // not counted: the configuration owns its actions
  int32_t tableIndex_;
  uint8_t enable_;
};

class ActionLinkTable1 : public ActionLinkTable {
 public:
  using ActionLinkTable::ActionLinkTable;
};

class ActionLinkTable2 : public ActionLinkTable {
 public:
  using ActionLinkTable::ActionLinkTable;
};

class ActionLockPui : public Action {
 public:
  ActionLockPui(int32_t lockValue, IUnknown* lockTarget)
      : lockValue_(lockValue), lockTarget_(lockTarget) {}

  int32_t GetLockValue() const { return lockValue_; }
  IUnknown* GetLockTarget() const { return lockTarget_.get(); }

  void FinalRelease(IAction*) override { lockTarget_.Reset(); }

 private:
  int32_t lockValue_;
  Ref<IUnknown> lockTarget_;
};

class ActionLockPui_Mirel : public ActionLockPui {
 public:
  using ActionLockPui::ActionLockPui;
};

class ActionLockPui_Wrendal : public ActionLockPui {
 public:
  using ActionLockPui::ActionLockPui;
};

// tableIndex counts from 0.
bool CreateActionLinkTable(int32_t tableIndex, bool enable, IQexConfigSetup* config,
                           Ref<IAction>* out);

// The parsers read the action text at the cursor; true with the action
// handed out, false with *out untouched. They write no log lines.

// "card:pin:state", card a GPIO reference, pin 1..8, state ON, OFF or
// TOGGLE in any listed form; the punctuation characters are free.
bool ParseGPOAction(ConfigTextCursor* text, IQexConfigSetup* config, Ref<IAction>* out);
// "unit,card:pin:state".
bool ParseGPOActionWithUnit(ConfigTextCursor* text, IQexConfigSetup* config, Ref<IAction>* out);
// No load action can be written: always false.
bool ParseLoadAction(ConfigTextCursor* text, IQexConfigSetup* config, Ref<IAction>* out);
// "n:Enable" or "n:Disable" (n counting from 1), optionally the whole text in
// brackets; the punctuation is optional and free.
bool ParseLinkTableAction(ConfigTextCursor* text, IQexConfigSetup* config, Ref<IAction>* out);
bool ParseLinkTable1Action(ConfigTextCursor* text, IQexConfigSetup* config, Ref<IAction>* out);
bool ParseLinkTable2Action(ConfigTextCursor* text, IQexConfigSetup* config, Ref<IAction>* out);
// "WRENDAL,a,b,state" (unit key a << 8 | b) or "MIREL,,n,state" (unit n; a
// first number is read and ignored).
bool ParseLockPuiAction(ConfigTextCursor* text, IQexConfigSetup* config, Ref<IAction>* out);
