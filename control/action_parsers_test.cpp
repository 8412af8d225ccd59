/*
 * Tests the action text parsers against a stub configuration that logs every lookup it gets. The
 * stub holds a module double, which makes tagged action 42 and records its setup text, and two
 * real parameters, an analog level and an on/off mute, registered under several references. Kind
 * names a made action by its concrete type and value, so each table row states the expected action
 * in one field.
 */
#include "control/action_parsers.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "dspbuild/module_interfaces.h"
#include "config/config_text_cursor.h"
#include "config/qex_config_stub.h"
#include "control/action_test_doubles.h"
#include "params/custom_param_parsers.h"
#include "params/param_actions.h"

namespace {

// A module that makes a tagged action from its setup text and remembers the
// text.
class SetupModule : public RCObjectRootEx<RCObjectSingleThreadModel>, public IGUIModule {
 public:
  virtual ~SetupModule() = default;

  const char* GetName() override { return "GAIN1"; }
  bool FindTerminal(const char*, Ref<IUnknown>*) override { return false; }
  bool EnumInputTerminals(Ref<IEnumInputTerminal>*) override { return false; }
  bool EnumOutputTerminals(Ref<IEnumOutputTerminal>*) override { return false; }
  int32_t GetModuleId() override { return 1; }
  const char* GetLabel() override { return "Main Gain"; }
  bool Quantize(IQuantizeHelper*) override { return false; }
  bool FindParameter(const char*, Ref<ICustomParamParser>*, Ref<IUserAccessibleParameter>*) override {
    return false;
  }
  bool GetMeterInfo(Ref<IMeterInfo>*) override { return false; }
  // Keeps the text it was handed and counts its calls; it always answers with tagged action 42.
  bool CreateBulkSetupAction(ConfigTextCursor* text, Ref<IAction>* out) override {
    text->GetTrimmedText(&setupText);
    ++setups;
    Ref<action_test::TaggedAction> action = action_test::MakeTagged(42);
    *out = static_cast<IAction*>(action.get());
    return true;
  }
  bool UpdateAllParameters() override { return false; }
  bool WriteSetup(ISetupTextWriter*) override { return false; }
  bool CreateGroupingInfos(int32_t, int32_t, const ConfigTextCursor&,
                           Ref<IEnumGroupingInfos>*) override {
    return false;
  }
  bool CreateCustomEntry(const ConfigTextCursor&, Ref<IMirelCustomEntry>*) override {
    return false;
  }

  std::string setupText;
  int setups = 0;
};

class ParamConfig : public RCObjectRootEx<RCObjectSingleThreadModel>, public QexConfigSetupStub {
 public:
  virtual ~ParamConfig() = default;

  bool FindModule(const char* name, bool byLabel, Ref<IGUIModule>* out) override {
    lookups.push_back(std::string(byLabel ? "label:" : "name:") + name);
    // Matches only its one module, by label or by name as asked, after logging the lookup with a
    // "label:" or "name:" prefix.
    if (std::string(name) != (byLabel ? module->GetLabel() : module->GetName())) return false;
    *out = module.get();
    return true;
  }
  bool FindParameter(const char* reference, Ref<ICustomParamParser>* parser,
                     Ref<IUserAccessibleParameter>* uap) override {
    lookups.push_back(std::string("param:") + reference);
    auto found = parameters.find(reference);
    if (found == parameters.end()) return false;
    *parser = CustomParamParserTable[kCppTime];
    *uap = found->second;
    return true;
  }
  bool ResolveParam(const char* reference, Ref<IUnknown>*,
                    Ref<IUserAccessibleParameter>* uap) override {
    lookups.push_back(std::string("resolve:") + reference);
    auto found = resolvable.find(reference);
    if (found == resolvable.end()) return false;
    *uap = found->second;
    return true;
  }

  Ref<SetupModule> module;
  // parameters answers FindParameter and resolvable answers ResolveParam, so each parser path
  // reaches its own map.
  std::map<std::string, Ref<IUserAccessibleParameter>> parameters, resolvable;
  std::vector<std::string> lookups;
};

// The first matching cast wins. std::to_string prints six decimals, so -12.5 reads "abs
// -12.500000".
std::string Kind(IAction* action) {
  auto* a = static_cast<Action*>(action);
  if (auto* x = dynamic_cast<ActionAbs*>(a)) return "abs " + std::to_string(x->GetValue());
  if (auto* x = dynamic_cast<ActionDelta*>(a)) return "delta " + std::to_string(x->GetDelta());
  if (dynamic_cast<ActionToggle*>(a)) return "toggle";
  if (dynamic_cast<ActionAnalog*>(a)) return "analog";
  if (auto* x = dynamic_cast<action_test::TaggedAction*>(a)) return "setup " + std::to_string(x->tag());
  return "?";
}

class ParamActionTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Ref<IGUIModule> module;
    ASSERT_TRUE(CreateObject<RCObject2<SetupModule>>(NullStruct{}, &module));
    config_.module = static_cast<SetupModule*>(module.get());
    Ref<IUAP_Analog> level;
    Ref<IUAP_OnOff> mute;
    ASSERT_TRUE(CreateUapAnalogLinear(0.0f, -60.0f, 12.0f, 0.1f, 0, &level));
    ASSERT_TRUE(CreateUapOnOff(false, &mute));
    config_.parameters["GAIN1>3"] = level.get();
    // The spaced reference is registered on its own, because the parser hands FindParameter the
    // trimmed text as it stands.
    config_.parameters["GAIN1 > 3"] = level.get();
    config_.parameters["GAIN1>4"] = mute.get();
    config_.resolvable["Stage.Level"] = level.get();
    config_.resolvable["Stage.Mute"] = mute.get();
  }

  RCObject2WithoutDeleting<ParamConfig> config_;
};

TEST_F(ParamActionTextTest, ParameterReferenceOrModule) {
  struct Case {
    const char* text;
    const char* made;       // null: fails
    const char* lookup;     // the configuration lookup it made ("" none)
    const char* setupText;  // what the module's bulk setup was handed
  };
  // "(GAIN1)" fails with no lookup at all, while "= 5" has no token before '=' and so looks up an
  // empty parameter reference. In the first row the word GAIN after '=' is skipped, and the module
  // gets "3 {-6}".
  const Case cases[] = {
      {"GAIN1 = GAIN 3 {-6}", "setup 42", "name:GAIN1", "3 {-6}"},
      {"\"Main Gain\"=GAIN {-6}", "setup 42", "label:Main Gain", "{-6}"},
      {"GAIN1", "setup 42", "name:GAIN1", ""},
      {"GAIN1 =", nullptr, "", nullptr},
      {"GAIN1 =   ", nullptr, "", nullptr},
      {"GAIN2 = GAIN 3", nullptr, "name:GAIN2", nullptr},
      {"(GAIN1) = GAIN 3", nullptr, "", nullptr},
      {"GAIN1>3 = -12.5", "abs -12.500000", "param:GAIN1>3", nullptr},
      {"GAIN1 > 3 =  3 (DELTA) ", "delta 3.000000", "param:GAIN1 > 3", nullptr},
      {"GAIN1>4", "toggle", "param:GAIN1>4", nullptr},
      {"GAIN1>4 = MAYBE", nullptr, "param:GAIN1>4", nullptr},
      {"GAIN1>9 = 1", nullptr, "param:GAIN1>9", nullptr},
      {"= 5", nullptr, "param:", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    config_.lookups.clear();
    // The marker shows whether a row reached the module's bulk setup at all.
    config_.module->setupText = "(none)";
    ConfigTextCursor text(c.text, true);
    Ref<IAction> action;
    ASSERT_EQ(ParseParamAction(&text, &config_, &action), c.made != nullptr);
    // Only the first lookup a row made is compared.
    EXPECT_EQ(config_.lookups.empty() ? "" : config_.lookups.front(), std::string(c.lookup));
    if (!c.made) {
      EXPECT_FALSE(action);
      continue;
    }
    EXPECT_EQ(Kind(action.get()), c.made);
    if (c.setupText) {
      EXPECT_EQ(config_.module->setupText, c.setupText);
    }
  }
}

TEST_F(ParamActionTextTest, ResolvedReferences) {
  struct Case {
    const char* text;
    const char* made;
  };
  // "Stage.Mute = " gives the same toggle as no '=', because the value is empty either way.
  // "Stage.Level" with no value gives an analog action rather than an absolute one.
  const Case cases[] = {
      {"Stage.Level = -3", "abs -3.000000"}, {" Stage.Level=2 (D)", "delta 2.000000"},
      {"Stage.Mute", "toggle"},              {"Stage.Mute = ", "toggle"},
      {"Stage.Level", "analog"},             {" = 4", nullptr},
      {"", nullptr},                         {"Nowhere = 1", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ConfigTextCursor text(c.text, true);
    Ref<IAction> action;
    ASSERT_EQ(ParseResolvedParamAction(&text, &config_, &action), c.made != nullptr);
    if (c.made) {
      EXPECT_EQ(Kind(action.get()), c.made);
    }
  }
}

}  // namespace
