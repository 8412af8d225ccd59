/*
 * Checks GUIModule's shared behaviour through TestModule, a family with two inputs, one output and
 * no parameters. Make builds each module with CreateObject and runs Initialize with a
 * FakeModuleSetup, whose highQ flag and setup text the module takes in. Impl then reaches the
 * TestModule members that the interface hides. The tests cover terminal creation and lookup,
 * display names and name objects, the free wiring helpers, level and mute lookup, pooled custom
 * entries, CopyFirstKeyword and the default WriteSetup. That default output is built from the
 * module's own fields, then the family's type name and parameters.
 */
#include "dspbuild/gui_module.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dspbuild/module_setup_test_double.h"
#include "dspbuild/setup_text_writer_test_double.h"
#include "config/name.h"
#include "config/qex_config_interfaces.h"
#include "framework/step_test_support.h"
#include "params/user_accessible_parameter.h"

namespace {

// A family double: two inputs, one output, no parameters.
class TestModule : public GUIModule {
 public:
  using GUIModule::GUIModule;
  // Keeps the text left under the cursor so the tests can see what Initialize handed on; the
  // terminals made here are the ones the tests find as A1, A2 and B1.
  bool Setup(ConfigTextCursor& text, IModuleSetup*, Ref<IAction>*) override {
    setupText = std::string(text.cur, text.end);
    return CreateInputTerminals(2) && CreateOutputTerminals(1);
  }
  // Writes an empty brace pair, which WriteSetupDefault expects as the last two recorded calls.
  bool WriteParameters(ISetupTextWriter* writer) override { return writer->PutChar('{') && writer->PutChar('}'); }
  // Only the part before the newline is copied, so the type name written is GAIN.
  int32_t GetTypeName(char* buffer, int32_t size) override { return CopyFirstKeyword("GAIN\nGain", buffer, size); }
  bool CreateParameters() override { return true; }
  bool EnumGroupingMembers(Ref<IEnumXXX<IUserAccessibleParameter>>*) override { return false; }
  int32_t GetGroupingType() override { return 0; }
  // Only channel 0 has names; any higher channel returns 0 here, before GetLevelMute can reach
  // FindParameter, which findCalls lets LevelMuteAndCustomEntry check.
  int32_t GetLevelMuteNames(uint32_t channel, const char** level, const char** mute) override {
    if (channel > 0) return 0;
    *level = "1";
    *mute = "2";
    return 1;
  }
  bool Quantize(IQuantizeHelper*) override { return false; }
  bool FindParameter(const char*, Ref<ICustomParamParser>*, Ref<IUserAccessibleParameter>*) override {
    ++findCalls;
    return false;
  }
  bool CreateBulkSetupAction(ConfigTextCursor*, Ref<IAction>*) override { return false; }
  bool UpdateAllParameters() override { return false; }

  std::string setupText;
  int findCalls = 0;
};

// The number becomes the module id and text the setup cursor; RequireStep stops the test if
// Initialize fails, so every module returned is set up.
Ref<IGUIModule> Make(const char* name, const char* label, int32_t number, bool highQ = false,
                     const char* text = "") {
  FakeModuleSetup setup;
  setup.highQ = highQ;
  Ref<IGUIModule> module;
  CreateObject<RCObject2<TestModule>>(NullStruct{}, &module, name, label, number);
  GUIModule::SetupParam param{ConfigTextCursor(text, true), &setup, nullptr};
  RequireStep(static_cast<TestModule*>(module.get())->Initialize(param));
  return module;
}

// The cast holds because Make only ever creates TestModule objects.
TestModule* Impl(const Ref<IGUIModule>& m) { return static_cast<TestModule*>(m.get()); }

TEST(GUIModule, InitializeMakesTerminalsAndTakesHighQ) {
  Ref<IGUIModule> m = Make("g1", "", 4, true, "LEVEL=0");
  EXPECT_TRUE(Impl(m)->IsHighQ());
  EXPECT_EQ(Impl(m)->setupText, "LEVEL=0");
  EXPECT_EQ(m->GetModuleId(), 4);
  Ref<IInputTerminal> a2;
  ASSERT_TRUE(Impl(m)->GetInputTerminalAt(1, &a2));
  EXPECT_STREQ(a2->GetName(), "A2");
  Ref<IModuleBase> owner;
  ASSERT_TRUE(a2->GetModule(&owner));
  EXPECT_EQ(owner.get(), static_cast<IModuleBase*>(m.get()));
  Ref<IOutputTerminal> b;
  EXPECT_TRUE(FindOutputTerminalOf(m.get(), "B1", &b));
  EXPECT_FALSE(FindInputTerminalOf(m.get(), "B1", &a2)) << "an output name is no input";
  EXPECT_FALSE(Impl(m)->GetOutputTerminalAt(1, &b));
  // An id of -1 is reported unchanged.
  EXPECT_FALSE(Make("g2", "", -1)->GetModuleId() != -1);
  EXPECT_FALSE(Impl(Make("g3", "", -1, false))->IsHighQ());
}

TEST(GUIModule, DisplayNames) {
  struct Case {
    const char* label;
    int32_t size;
    const char* text;
  };
  // An empty label falls back to the module name; the size counts the terminator, so size 1 leaves
  // an empty string and size 3 keeps "Fr", and the result is the number of characters copied.
  const Case cases[] = {{"Front", 16, "Front"}, {"", 16, "mod"}, {"Front", 1, ""}, {"Front", 3, "Fr"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.label) + " " + std::to_string(c.size));
    Ref<IGUIModule> m = Make("mod", c.label, -1);
    char buffer[16];
    EXPECT_EQ(Impl(m)->GetDisplayName(buffer, c.size), static_cast<int32_t>(std::strlen(c.text)));
    EXPECT_STREQ(buffer, c.text);
  }
}

TEST(GUIModule, NameObjectFlagsAndChildNames) {
  struct Case {
    const char* label;
    uint8_t labelFlag;
  };
  // A label starting with '#' sets flag 1, the same mark IsInternalName tests for; name 1 is the
  // label in quotes.
  for (const Case& c : {Case{"Front", 0}, Case{"#internal", 1}}) {
    SCOPED_TRACE(c.label);
    Ref<IGUIModule> m = Make("mod", c.label, -1);
    Ref<IName2> name, again, child;
    ASSERT_TRUE(Impl(m)->GetNameObject(&name));
    ASSERT_TRUE(Impl(m)->GetNameObject(&again));
    EXPECT_EQ(name.get(), again.get()) << "made once, then kept";
    EXPECT_EQ(name->GetFlag(0), 1);
    EXPECT_EQ(name->GetFlag(1), c.labelFlag);
    char text[32];
    ASSERT_GT(name->GetName(1, text, sizeof text), 0);
    EXPECT_EQ(std::string(text), std::string("\"") + c.label + "\"");
    // The child name is the module name with the suffix appended.
    ASSERT_TRUE(Impl(m)->CreateChildName("/SCSel", &child));
    ASSERT_GT(child->GetName(0, text, sizeof text), 0);
    EXPECT_STREQ(text, "mod/SCSel");
  }
}

TEST(GUIModule, FindTerminalPrefersInputsAndAdoptTakesAll) {
  Ref<IGUIModule> m = Make("mod", "", -1);
  // Adds an output under an input's name to show that lookup by name checks the inputs first.
  ASSERT_TRUE(Impl(m)->AddNewOutputTerminal("A1"));
  Ref<IUnknown> found;
  ASSERT_TRUE(m->FindTerminal("A1", &found));
  EXPECT_EQ(static_cast<ITerminal*>(found.get())->IsOutput(), 0);
  // The name finds the input; asked for an output, that input fails.
  Ref<IOutputTerminal> output;
  EXPECT_FALSE(Impl(m)->FindOutputTerminal("A1", &output));
  EXPECT_FALSE(FindOutputTerminalOf(m.get(), "A1", &output));
  EXPECT_TRUE(Impl(m)->FindOutputTerminal("B1", &output));
  Ref<IInputTerminal> input;
  EXPECT_TRUE(Impl(m)->FindInputTerminal("A1", &input));
  EXPECT_FALSE(Impl(m)->FindInputTerminal("B1", &input));

  Ref<IGUIModule> from = Make("from", "", -1);
  Ref<IGUIModule> to = Make("to", "", -1);
  // 3 is from's two inputs plus its one output; the adopted inputs follow to's own two, so index 3
  // is the second adopted input, now owned by to.
  EXPECT_EQ(Impl(to)->AdoptTerminals(from.get()), 3);
  Ref<IInputTerminal> adopted;
  ASSERT_TRUE(Impl(to)->GetInputTerminalAt(3, &adopted));
  Ref<IModuleBase> owner;
  ASSERT_TRUE(adopted->GetModule(&owner));
  EXPECT_EQ(owner.get(), static_cast<IModuleBase*>(to.get()));
  // A count of zero is accepted.
  EXPECT_TRUE(Impl(to)->CreateInputTerminals(0));
}

TEST(GUIModule, WiringHelpers) {
  Ref<IGUIModule> a = Make("a", "", -1);
  Ref<IGUIModule> b = Make("b", "", -1);
  EXPECT_TRUE(ConnectTerminals(a.get(), "B1", b.get(), "A1"));
  Ref<IOutputTerminal> source;
  ASSERT_TRUE(GetInputSource(b.get(), "A1", &source));
  EXPECT_STREQ(source->GetName(), "B1");
  Ref<IOutputTerminal> none;
  // A known input with no source succeeds and yields null; only an unknown name fails.
  EXPECT_TRUE(GetInputSource(b.get(), "A2", &none));
  EXPECT_FALSE(none);
  EXPECT_FALSE(GetInputSource(b.get(), "A9", &none));
  Ref<IOutputTerminal> former;
  // The output that fed the input is handed back and the input is left unfed.
  ASSERT_TRUE(DisconnectInput(b.get(), "A1", &former));
  EXPECT_EQ(former.get(), source.get());
  ASSERT_TRUE(GetInputSource(b.get(), "A1", &none));
  EXPECT_FALSE(none);
  EXPECT_TRUE(ConnectToInput(nullptr, b.get(), "A1")) << "no source: nothing to join";
  EXPECT_TRUE(IsInternalName("#x"));
  EXPECT_FALSE(IsInternalName("x#"));
}

TEST(GUIModule, LevelMuteAndCustomEntry) {
  Ref<IGUIModule> m = Make("mod", "Desk", -1);
  Ref<IUserAccessibleParameter> level, mute;
  EXPECT_EQ(Impl(m)->GetLevelMute(3, &level, &mute), 0);
  EXPECT_EQ(Impl(m)->findCalls, 0) << "a channel out of range touches nothing";
  // Channel 0 has names, but FindParameter answers false, so no parameter is found and the count
  // stays 0.
  EXPECT_EQ(Impl(m)->GetLevelMute(0, &level, &mute), 0) << "the family finds no such parameter";
  Ref<IMirelCustomEntry> entry;
  ASSERT_TRUE(m->CreateCustomEntry(ConfigTextCursor("", true), &entry));
  char label[8];
  // The entry's label is the module's label, 4 characters.
  EXPECT_EQ(entry->GetLabel(label, sizeof label), 4);
  EXPECT_STREQ(label, "Desk");

  // Entries are recycled through their pool: a released entry's block is
  // the next one handed out.
  const void* block = entry.get();
  entry = nullptr;
  ASSERT_TRUE(m->CreateCustomEntry(ConfigTextCursor("", true), &entry));
  EXPECT_EQ(static_cast<const void*>(entry.get()), block);
}

TEST(GUIModule, CopyFirstKeyword) {
  struct Case {
    const char* alias;
    int32_t size;
    int32_t result;
    const char* text;
  };
  // The size includes the terminator: "GAIN" fits in 5 but not in 4, which yields -1 and leaves
  // the buffer unchecked; an empty alias gives 0.
  const Case cases[] = {{"GAIN\nGain", 10, 4, "GAIN"}, {"GAIN", 5, 4, "GAIN"}, {"GAIN", 4, -1, ""}, {"", 1, 0, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alias);
    char buffer[16] = {};
    EXPECT_EQ(GUIModule::CopyFirstKeyword(c.alias, buffer, c.size), c.result);
    if (c.result >= 0) {
      EXPECT_STREQ(buffer, c.text);
    }
  }
}

TEST(GUIModule, WriteSetupDefault) {
  Ref<IGUIModule> m = Make("Main", "Hall", 7);
  SetupTextRecorder writer;
  EXPECT_TRUE(m->WriteSetup(&writer));
  // The order is name, label tag, module id, type name, then the family's parameters.
  EXPECT_EQ(writer.calls, (std::vector<std::string>{"text 2 Main", "tag $ Hall", "int 65 7", "text 0 GAIN",
                                                     "char {", "char }"}));
}

}  // namespace
