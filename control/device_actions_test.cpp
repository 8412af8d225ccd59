/*
 * Checks the device action parsers against fakes of the configuration, a GPIO card, its pin
 * writers and control units. Each case feeds text through a ConfigTextCursor. It then either
 * inspects the made action through its concrete class or confirms that a failed parse left the
 * output empty. The fakes answer from maps that each test fills and record what they were asked,
 * such as the GPIO reference. Reference counting is observed through a freed flag and the
 * configuration's own count.
 */
#include "control/device_actions.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "config/config_text_cursor.h"
#include "config/qex_config_stub.h"
#include "control/action_parsers.h"
#include "control/action_test_doubles.h"
#include "io/io_card.h"

namespace {

// Every write succeeds, which lets the GPO cases expect Perform to answer true.
class FakePinWriter : public RCObjectRootEx<RCObjectSingleThreadModel>, public IParamWriter {
 public:
  virtual ~FakePinWriter() = default;
  bool Write(const void*, uint32_t, int32_t) override { return true; }
  bool GetMergeKeyOnOff(bool, Ref<IUnknown>*) override { return false; }
  bool GetMergeKeyAnalog(float, Ref<IUnknown>*) override { return false; }
  bool GetMergeKeyList(uint16_t, Ref<IUnknown>*) override { return false; }
};

// A GPIO card whose pins "1" .. "8" have writers.
class FakeGpioCard : public RCObjectRootEx<RCObjectSingleThreadModel>, public IIOCardGPIO {
 public:
  // Pin names are the decimal strings "1" to "8", so "9" finds no writer.
  FakeGpioCard() {
    for (int pin = 1; pin <= 8; ++pin) {
      CreateObject<RCObject2<FakePinWriter>>(NullStruct{}, &pins_[std::to_string(pin)]);
    }
  }
  virtual ~FakeGpioCard() = default;

  bool SetName(IName2*) override { return true; }
  bool AttachHost(ICardHost*) override { return true; }
  int32_t GetKind() override { return kGpioCardKind; }
  bool QueryCardInterface(int32_t, Ref<IUnknown>*) override { return false; }
  bool GetEventEquipment(Ref<IQexEventEquipment>*) override { return false; }
  IOCardId GetCardId() override { return 0; }
  int32_t SendCommand(uint32_t, uint32_t) override { return 0; }
  // The first argument is ignored; lookup is by pin name only.
  bool GetPinWriter(int32_t, const char* pin, Ref<IParamWriter>* out) override {
    auto found = pins_.find(pin);
    if (found == pins_.end()) return false;
    *out = found->second;
    return true;
  }
  int32_t QueryHost() override { return 0; }
  int32_t SendTextCommand(uint32_t, const char*) override { return 0; }

  // Called only with existing names, since operator[] would add an empty entry for any other.
  IParamWriter* Pin(const char* pin) { return pins_[pin].get(); }

 private:
  std::map<std::string, Ref<IParamWriter>> pins_;
};

class FakePuiUnit : public RCObjectRootEx<RCObjectSingleThreadModel>, public IPuiUnit {
 public:
  FakePuiUnit(IUnknown* target, bool answersQuery) : target_(target), answersQuery_(answersQuery) {}
  virtual ~FakePuiUnit() = default;

  // Answers only IID_IPuiUnit, and only when answersQuery is set, so a unit built with false makes
  // the parser's query fail. The AddRef supplies the count the parser takes over with Attach.
  HRESULT InternalQueryInterface(const IID& iid, void** out) {
    if (!answersQuery_ || !(iid == IID_IPuiUnit)) return E_NOINTERFACE;
    AddRef();
    *out = static_cast<IPuiUnit*>(this);
    return S_OK;
  }
  // A unit without a target refuses, which the lock parser treats as a failed parse.
  bool GetLockTarget(Ref<IUnknown>* out) override {
    if (!target_) return false;
    *out = target_;
    return true;
  }

 private:
  Ref<IUnknown> target_;
  bool answersQuery_;
};

// The unit goes into the configuration maps as a plain IUnknown, the form in which the parser
// receives it.
Ref<IUnknown> MakeUnit(IUnknown* target, bool answersQuery = true) {
  Ref<IPuiUnit> unit;
  CreateObject<RCObject2<FakePuiUnit>>(NullStruct{}, &unit, target, answersQuery);
  return Ref<IUnknown>(unit.get());
}

class FakeConfig : public RCObjectRootEx<RCObjectSingleThreadModel>, public QexConfigSetupStub {
 public:
  virtual ~FakeConfig() = default;

  // Records the reference before any check, so even a failed lookup shows what was asked; the GPO
  // cases compare it with their expected reference.
  bool GetGpioPort(const char* reference, Ref<IUnknown>* out) override {
    lastGpioReference = reference;
    if (!gpio) return false;
    *out = static_cast<IIOCardGPIO*>(gpio.get());
    return true;
  }
  bool FindWrendalPui(uint16_t key, Ref<IUnknown>* out) override {
    auto found = wrendal.find(key);
    if (found == wrendal.end()) return false;
    *out = found->second;
    return true;
  }
  // The lock parser looks Mirel units up by number alone, so the name must arrive null.
  bool FindMirelPui(uint32_t number, const char* name, Ref<IUnknown>* out) override {
    EXPECT_EQ(name, nullptr);
    auto found = mirel.find(number);
    if (found == mirel.end()) return false;
    *out = found->second;
    return true;
  }
  bool FindPreset(const char* name, Ref<IAction>* out) override {
    auto found = presets.find(name);
    if (found == presets.end()) return false;
    *out = found->second;
    return true;
  }
  bool FindParamset(const char* name, Ref<IAction>* out) override {
    auto found = paramsets.find(name);
    if (found == paramsets.end()) return false;
    *out = found->second;
    return true;
  }

  Ref<FakeGpioCard> gpio;
  std::string lastGpioReference;
  std::map<uint16_t, Ref<IUnknown>> wrendal;
  std::map<uint32_t, Ref<IUnknown>> mirel;
  std::map<std::string, Ref<IAction>> presets, paramsets;
};

class DeviceActionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Ref<IIOCardGPIO> card;
    ASSERT_TRUE(CreateObject<RCObject2<FakeGpioCard>>(NullStruct{}, &card));
    config_.gpio = static_cast<FakeGpioCard*>(card.get());
  }

  // The fixture's configuration is not deleted through its count, which lets the link table test
  // check that made actions leave that count at zero.
  RCObject2WithoutDeleting<FakeConfig> config_;
};

TEST_F(DeviceActionTest, GpoActionTakesTheCardPinAndState) {
  struct Case {
    const char* text;
    bool withUnit;
    const char* reference;  // what the card lookup was asked for
    const char* pin;        // null: the parse fails
    bool toggle, on;
  };
  const Case cases[] = {
      {"G1:3:ON", false, "G1", "3", false, true},
      {"G1.3.OFF", false, "G1", "3", false, false},
      {"2/8/Toggle", false, "2", "8", true, false},
      {"2:1:T", false, "2", "1", true, false},
      {"2:1:1", false, "2", "1", false, true},
      {"161,2:5:0", true, "161,2", "5", false, false},
      {"G1:9:ON", false, "G1", nullptr, false, false},     // no such pin
      {"G1:3:MAYBE", false, "G1", nullptr, false, false},  // no such state
      {"G1 3:ON", false, "G1", nullptr, false, false},     // punctuation required
      {"161:2:5:ON", true, "", nullptr, false, false},     // the unit needs ','
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Cleared per case so that a parse failing before the lookup, like "161:2:5:ON" missing its
    // comma, shows an empty reference.
    config_.lastGpioReference.clear();
    ConfigTextCursor text(c.text, true);
    Ref<IAction> action;
    bool made = c.withUnit ? ParseGPOActionWithUnit(&text, &config_, &action)
                           : ParseGPOAction(&text, &config_, &action);
    EXPECT_EQ(config_.lastGpioReference, c.reference);
    ASSERT_EQ(made, c.pin != nullptr);
    if (!made) {
      EXPECT_FALSE(action);
      continue;
    }
    auto* gpo = static_cast<ActionGPO*>(action.get());
    EXPECT_EQ(gpo->GetPinWriter(), config_.gpio->Pin(c.pin));
    EXPECT_EQ(gpo->IsToggle(), c.toggle);
    EXPECT_EQ(gpo->IsOn(), c.on);
    EXPECT_TRUE(action->Perform(nullptr, 0));
  }
}

TEST_F(DeviceActionTest, GpoActionFailsWithoutACard) {
  config_.gpio.Reset();
  ConfigTextCursor text("G1:3:ON", true);
  Ref<IAction> action;
  EXPECT_FALSE(ParseGPOAction(&text, &config_, &action));
  EXPECT_FALSE(action);
}

TEST_F(DeviceActionTest, LoadActionsCannotBeWritten) {
  for (const char* source : {"", "LOAD", "1:ON", "\"x\""}) {
    ConfigTextCursor text(source, true);
    Ref<IAction> action;
    EXPECT_FALSE(ParseLoadAction(&text, &config_, &action)) << source;
  }
}

TEST_F(DeviceActionTest, LinkTableActionCountsTablesFromOne) {
  struct Case {
    const char* text;
    bool parses;
    int32_t index;
    bool enable;
  };
  // Covers all three bracket kinds, optional and varied punctuation, a negative number, trailing
  // text after a group, and failures from an unknown keyword, a non-number, an unclosed group, a
  // missing keyword and a keyword left outside the group.
  const Case cases[] = {
      {"3 Enable", true, 2, true},     {"(3:Disable)", true, 2, false},
      {"3:DISABLE", true, 2, false},   {"[1,ON] and more", true, 0, true},
      {"{2 0}", true, 1, false},       {"1:E", true, 0, true},
      {"-2/O", true, -3, true},        {"3:Maybe", false, 0, false},
      {"x:ON", false, 0, false},       {"(3:ON", false, 0, false},
      {"3", false, 0, false},          {"(3):Disable", false, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ConfigTextCursor text(c.text, true);
    Ref<IAction> action;
    ASSERT_EQ(ParseLinkTableAction(&text, &config_, &action), c.parses);
    if (!c.parses) continue;
    auto* table = static_cast<ActionLinkTable*>(action.get());
    EXPECT_EQ(table->GetTableIndex(), c.index);
    EXPECT_EQ(table->IsEnable(), c.enable);
    EXPECT_EQ(table->GetConfig(), &config_);
  }
}

TEST_F(DeviceActionTest, LinkTableParsersMakeTheirOwnClass) {
  ConfigTextCursor one("4:OFF", true), two("4:OFF", true);
  Ref<IAction> first, second, made;
  ASSERT_TRUE(ParseLinkTable1Action(&one, &config_, &first));
  ASSERT_TRUE(ParseLinkTable2Action(&two, &config_, &second));
  EXPECT_NE(dynamic_cast<ActionLinkTable1*>(static_cast<Action*>(first.get())), nullptr);
  EXPECT_NE(dynamic_cast<ActionLinkTable2*>(static_cast<Action*>(second.get())), nullptr);

  // The direct maker stores the index as given, with no step down from a count starting at 1.
  ASSERT_TRUE(CreateActionLinkTable(5, true, &config_, &made));
  EXPECT_EQ(static_cast<ActionLinkTable*>(made.get())->GetTableIndex(), 5);
  EXPECT_EQ(config_.RefCount(), 0) << "the configuration is not counted";
}

TEST_F(DeviceActionTest, LockActionFindsItsUnitByFamily) {
  bool gone = false;
  // gone turns true once the target action is freed, which the end of the test uses to see who
  // still holds it.
  Ref<action_test::TaggedAction> target = action_test::MakeTagged(0, &gone);
  IUnknown* targetFace = static_cast<IAction*>(target.get());
  // 0x0102 is the key "WRENDAL,1,2,..." packs: 1 << 8 | 2.
  config_.wrendal[0x0102] = MakeUnit(targetFace);
  config_.mirel[3] = MakeUnit(targetFace);
  config_.mirel[4] = MakeUnit(nullptr);             // refuses its lock target
  config_.mirel[5] = MakeUnit(targetFace, false);   // is no control unit

  struct Case {
    const char* text;
    bool parses;
    bool wrendal;
    int32_t lockValue;
  };
  // ON, OFF and T give lock values 0, 1 and 2. The failing cases are a missing Wrendal first
  // number, an unknown Wrendal key, a bad state, a unit that refuses its target, an object that is
  // no unit, an absent Mirel number, too few fields and an unknown family.
  const Case cases[] = {
      {"WRENDAL,1,2,ON", true, true, 0},  {"Wrendal , 1 , 2 , OFF", true, true, 1},
      {"WRENDAL,,2,ON", false, true, 0},  {"WRENDAL,1,3,ON", false, true, 0},
      {"MIREL,,3,OFF", true, false, 1},   {"MIREL,9,3,T", true, false, 2},
      {"MIREL,,3,Maybe", false, false, 0}, {"MIREL,,4,ON", false, false, 0},
      {"MIREL,,5,ON", false, false, 0},   {"MIREL,,6,ON", false, false, 0},
      {"MIREL,3,ON", false, false, 0},    {"OTHER,,3,ON", false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ConfigTextCursor text(c.text, true);
    Ref<IAction> action;
    ASSERT_EQ(ParseLockPuiAction(&text, &config_, &action), c.parses);
    if (!c.parses) {
      EXPECT_FALSE(action);
      continue;
    }
    Action* made = static_cast<Action*>(action.get());
    if (c.wrendal) {
      EXPECT_NE(dynamic_cast<ActionLockPui_Wrendal*>(made), nullptr);
    } else {
      EXPECT_NE(dynamic_cast<ActionLockPui_Mirel*>(made), nullptr);
    }
    auto* lock = static_cast<ActionLockPui*>(made);
    EXPECT_EQ(lock->GetLockValue(), c.lockValue);
    EXPECT_EQ(lock->GetLockTarget(), targetFace);
  }

  // The action lets its target go on final release.
  ConfigTextCursor text("MIREL,,3,ON", true);
  Ref<IAction> action;
  ASSERT_TRUE(ParseLockPuiAction(&text, &config_, &action));
  // Clearing the maps and the test's own reference leaves the action as the target's last holder,
  // so only releasing the action can free the target.
  config_.wrendal.clear();
  config_.mirel.clear();
  target.Reset();
  EXPECT_FALSE(gone);
  action.Reset();
  EXPECT_TRUE(gone);
}

TEST_F(DeviceActionTest, RecallTextsHandOutThePresetOrParameterSet) {
  Ref<action_test::TaggedAction> evening = action_test::MakeTagged(1);
  Ref<action_test::TaggedAction> hall = action_test::MakeTagged(2);
  config_.presets["Evening"] = evening.get();
  config_.paramsets["Hall"] = hall.get();

  struct Case {
    const char* text;
    bool paramset;
    int tag;  // 0: fails
  };
  // Presets and parameter sets sit in separate maps, so a name from one is not found through the
  // other. Leading blanks are skipped, a word ends at a blank, and quoted or empty text finds
  // nothing.
  const Case cases[] = {
      {"Evening", false, 1}, {"  Evening rest", false, 1}, {"Hall", false, 0},
      {"Hall", true, 2},     {"Evening", true, 0},         {"\"Hall\"", true, 0},
      {"", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ConfigTextCursor text(c.text, true);
    Ref<IAction> action;
    bool found = c.paramset ? ParseParamsetRecall(&text, &config_, &action)
                            : ParsePresetRecall(&text, &config_, &action);
    ASSERT_EQ(found, c.tag != 0);
    if (found) {
      EXPECT_EQ(action_test::TagOf(action.get()), c.tag);
    }
  }
}

}  // namespace
