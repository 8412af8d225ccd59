// The GPO module: its parameter text, its binding to the GPIO card of its
// slot, its pin parameters and writers, and its part in the build.

#include "io/gpo/gpo.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "config/design_test_support.h"
#include "config/last_lookup_error.h"
#include "control/action_interfaces.h"
#include "dspbuild/meter_info.h"
#include "dspbuild/proc_obj_builder.h"
#include "dspbuild/module_test_support.h"
#include "dspbuild/setup_text_writer_test_double.h"
#include "io/card_test_doubles.h"
#include "io/io_card.h"
#include "params/pps_test_doubles.h"

namespace {

using module_test::As;
using design_test::CountOf;
using design_test::LoadDesign;
using design_test::LoadedDesign;
using Commands = std::vector<std::pair<uint32_t, uint32_t>>;

// Two GPIO slot entries; the tests find them as slots 8 and 9 for text slot numbers 1 and 2.
constexpr const char* kCards = "GPSLOT1=GPIO;\nGPSLOT2=GPIO;";

// Reads the first on/off parameter of each pin's set, or -1 when a pin has none.
std::vector<int32_t> PinStates(GPO::GModule* module) {
  std::vector<int32_t> states;
  for (int32_t pin = 0; pin < kGpioPinCount; ++pin) {
    Ref<IUAP_OnOff> uap = pps_test::OnOffAt(module->GetParamAndMeter()->ParameterSetAt(pin), 0);
    states.push_back(uap ? uap->GetValue(0) : -1);
  }
  return states;
}

TEST(GPOText, SlotNumberAndEightPinWords) {
  struct Case {
    const char* text;
    bool ok;
    int32_t pinCardIndex;
    std::vector<int32_t> pins;
  };
  const std::vector<int32_t> alternating = {1, 0, 1, 0, 1, 0, 1, 0};
  // These forms are accepted: commas, blanks or semicolons between words, any bracket kind, text
  // after the pin group, and a ninth word. A slot outside 1..8, a missing bracket or colon, a
  // wrong mark before the pins, seven words, or an unknown word is refused.
  const Case cases[] = {
      {"(2): {ON, OFF, O, F, 1, 0, On, Off}", true, 1, alternating},
      {"(2): {ON OFF O F 1 0 On Off}", true, 1, alternating},
      {"[1]: (OFF; OFF; OFF; OFF; OFF; OFF; OFF; ON) ignored", true, 0, {0, 0, 0, 0, 0, 0, 0, 1}},
      {"{8, spare}: [1, 1, 1, 1, 1, 1, 1, 1, 0]", true, 7, {1, 1, 1, 1, 1, 1, 1, 1}},
      {"(0): {ON, OFF, ON, OFF, ON, OFF, ON, OFF}", false, 0, {}},
      {"(9): {ON, OFF, ON, OFF, ON, OFF, ON, OFF}", false, 0, {}},
      {"2: {ON, OFF, ON, OFF, ON, OFF, ON, OFF}", false, 0, {}},
      {"(2) {ON, OFF, ON, OFF, ON, OFF, ON, OFF}", false, 0, {}},
      {"(2), {ON, OFF, ON, OFF, ON, OFF, ON, OFF}", false, 0, {}},
      {"(2): {ON, OFF, ON, OFF, ON, OFF, ON}", false, 0, {}},
      {"(2): {ON, OFF, ON, HALF, ON, OFF, ON, OFF}", false, 0, {}},
      {"(2): ON, OFF, ON, OFF, ON, OFF, ON, OFF", false, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ConfigTextCursor text(c.text, true);
    // Seeded with values no parse produces, so a failed parse can be shown to write nothing.
    GPO::ParamSet parsed{-5, {9, 9, 9, 9, 9, 9, 9, 9}};
    ASSERT_EQ(GPO::ParseGPOText(&text, &parsed), c.ok);
    if (!c.ok) {
      EXPECT_EQ(parsed.pinCardIndex, -5) << "a failed text leaves the record alone";
      continue;
    }
    EXPECT_EQ(parsed.pinCardIndex, c.pinCardIndex);
    // Pins are compared as ints so that a mismatch prints readable numbers rather than characters.
    EXPECT_EQ(std::vector<int32_t>(parsed.pins, parsed.pins + kGpioPinCount), c.pins);
  }
}

TEST(GPODesign, BindsToTheGpioCardOfItsSlot) {
  struct Case {
    const char* name;
    const char* cards;
    const char* modules;
    bool ok;
    const char* logged;
  };
  // Text slot 3 finds no card because only two GPIO slots exist, and the log shows slot 11. The
  // malformed text fails without the card message.
  const Case cases[] = {
      {"second GPIO slot", kCards, "Pins(5): GPO (2): {ON, OFF, O, F, 1, 0, On, Off};", true, ""},
      {"slot number 3", kCards, "Pins(5): GPO (3): {ON, OFF, O, F, 1, 0, On, Off};", false,
       "Corresponding IO card doesn't exist(slot no. 11)\n"},
      {"no card in the first slot", "GPSLOT2=GPIO;", "Pins(5): GPO (1): {ON, OFF, O, F, 1, 0, On, Off};", false,
       "Corresponding IO card doesn't exist(slot no. 9)\n"},
      {"a malformed text", kCards, "Pins(5): GPO (2): {ON, OFF};", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoadedDesign r = LoadDesign(c.cards, c.modules);
    EXPECT_EQ(r.ok, c.ok) << r.log;
    // An empty expected message skips the log check.
    if (*c.logged) {
      EXPECT_EQ(CountOf(r.log, c.logged), 1u) << r.log;
    }
    // Every failure, whether in parsing or binding, shows up once as a load error for the module
    // line.
    EXPECT_EQ(CountOf(r.log, " !! Load error  'Pins(5): GPO"), c.ok ? 0u : 1u) << r.log;
  }

  // The braces after the module name carry the label.
  LoadedDesign r = LoadDesign(kCards, "Pins{\"Relays\"}(5): GPO (2): {ON, OFF, O, F, 1, 0, On, Off};");
  ASSERT_TRUE(r.ok) << r.log;
  GPO::GModule* pins = As<GPO::GModule>(r.Module("Pins"));
  EXPECT_EQ(pins->GetSlot(), 9);
  EXPECT_STREQ(pins->GetLabel(), "Relays");
  // The states "ON, OFF, O, F, 1, 0, On, Off" read back as alternating 1 and 0.
  EXPECT_EQ(PinStates(pins), (std::vector<int32_t>{1, 0, 1, 0, 1, 0, 1, 0}));
}

TEST(GPODesign, TwoModulesOnOneSlotAreMadeAndTheLaterIsAttached) {
  // Both modules name text slot 1, so both get slot 8.
  LoadedDesign r = LoadDesign(kCards,
                              "First(5): GPO (1): {ON, ON, ON, ON, ON, ON, ON, ON};\n"
                              "Second(6): GPO (1): {OFF, OFF, OFF, OFF, OFF, OFF, OFF, OFF};");
  ASSERT_TRUE(r.ok) << r.log;
  EXPECT_EQ(As<GPO::GModule>(r.Module("First"))->GetSlot(), 8);
  EXPECT_EQ(As<GPO::GModule>(r.Module("Second"))->GetSlot(), 8);
  // A GPIO reference by module name finds the module the slot holds.
  Ref<IUnknown> port;
  EXPECT_TRUE(r.config->GetGpioPort("Second", &port));
  // Only the module attached last is found by name, although the first is still made and loaded.
  EXPECT_FALSE(r.config->GetGpioPort("First", &port));
}

TEST(GPODesign, PinParametersByNumber) {
  LoadedDesign r = LoadDesign(kCards, "Pins(5): GPO (2): {ON, OFF, O, F, 1, 0, On, Off};");
  ASSERT_TRUE(r.ok) << r.log;
  IGUIModule* pins = r.Module("Pins");
  GPO::ParamAndMeter* params = As<GPO::GModule>(pins)->GetParamAndMeter();
  for (int32_t pin = 0; pin < kGpioPinCount; ++pin) {
    SCOPED_TRACE(pin);
    Ref<IUserAccessibleParameter> uap;
    // Parameters are named by pin number from 1, so pin index p is found as p + 1.
    ASSERT_TRUE(pins->FindParameter(std::to_string(pin + 1).c_str(), nullptr, &uap));
    EXPECT_EQ(uap.get(), static_cast<IUserAccessibleParameter*>(
                             pps_test::OnOffAt(params->ParameterSetAt(pin), 0).get()));
  }
  Ref<IUserAccessibleParameter> byReference;
  // The same lookup works through the design as module name, '>', pin number.
  ASSERT_TRUE(r.config->FindParameter("Pins>4", nullptr, &byReference));
  Ref<IUserAccessibleParameter> none;
  SetLastLookupError(0);
  // A name past the last pin fails with an out-of-range lookup error, and "0" fails too.
  EXPECT_FALSE(pins->FindParameter("9", nullptr, &none));
  EXPECT_EQ(GetLastLookupError(), kLookupOutOfRange);
  EXPECT_FALSE(pins->FindParameter("0", nullptr, &none));

  // Grouping type 28 comes from ParamAndMeter, and its grouping lists all eight pin parameters.
  EXPECT_EQ(As<GPO::GModule>(pins)->GetGroupingType(), 28);
  Ref<IEnumXXX<IUserAccessibleParameter>> members;
  ASSERT_TRUE(As<GPO::GModule>(pins)->EnumGroupingMembers(&members));
  uint32_t count = 0;
  Ref<IUserAccessibleParameter> member;
  while (members->Next(1, &member, nullptr) == S_OK) ++count;
  EXPECT_EQ(count, 8u);
  // There are no level or mute names and no meter; the module carries only pin states.
  EXPECT_EQ(As<GPO::GModule>(pins)->GetLevelMute(0, nullptr, nullptr), 0);
  Ref<IMeterInfo> meter;
  EXPECT_FALSE(pins->GetMeterInfo(&meter));
  EXPECT_TRUE(pins->UpdateAllParameters());
}

TEST(GPODesign, PinChangesReachTheCard) {
  LoadedDesign r = LoadDesign(kCards, "Pins(5): GPO (2): {ON, OFF, O, F, 1, 0, On, Off};");
  ASSERT_TRUE(r.ok) << r.log;
  Ref<IUnknown> port;
  // Text slot 2 is slot 9.
  ASSERT_TRUE(r.config->GetGpioInSlot(9, &port));
  IIOCardGPIO* card = static_cast<IIOCardGPIO*>(port.get());
  Ref<ICardHost> made;
  ASSERT_TRUE(CreateObject<RCObject2Ex<card_doubles::CommandRecordingHost>>(NullStruct{}, &made));
  auto* host = static_cast<card_doubles::CommandRecordingHost*>(made.get());
  // The recording host captures every command the card sends.
  ASSERT_TRUE(card->AttachHost(host));

  // What parameter "3"'s set hands its writers when it is processed: the
  // state as a 32-bit word. The build attached the writers.
  auto* set = static_cast<ProcessingParameterSet*>(
      As<GPO::GModule>(r.Module("Pins"))->GetParamAndMeter()->ParameterSetAt(2));
  // 0x100 stands for any nonzero value other than 1.
  const int32_t on = 1, off = 0, other = 0x100;
  EXPECT_TRUE(set->WriteToListeners(&on, sizeof on, 0));
  EXPECT_TRUE(set->WriteToListeners(&off, sizeof off, 0));
  // With the host's answer set to 0, the write is still expected to succeed.
  host->answer = 0;
  EXPECT_TRUE(set->WriteToListeners(&other, sizeof other, 0)) << "the card's answer is not the writer's";
  // Pin index 2 drives command 12, and each nonzero word arrives as 1.
  EXPECT_EQ(host->commands, (Commands{{12, 1}, {12, 0}, {12, 1}}));
}

TEST(GPODesign, SetupActionAndWriteBack) {
  LoadedDesign r = LoadDesign(kCards, "Pins(5): GPO (2): {ON, OFF, O, F, 1, 0, On, Off};");
  ASSERT_TRUE(r.ok) << r.log;
  IGUIModule* pins = r.Module("Pins");

  Ref<IAction> action;
  ConfigTextCursor bad("(2): {ON}", true);
  // A text with too few pins makes no action and leaves the reference empty.
  EXPECT_FALSE(pins->CreateBulkSetupAction(&bad, &action));
  EXPECT_FALSE(action);
  ConfigTextCursor good("(2): {OFF, OFF, OFF, OFF, OFF, OFF, OFF, ON}", true);
  ASSERT_TRUE(pins->CreateBulkSetupAction(&good, &action));
  ASSERT_TRUE(action);

  SetupTextRecorder writer;
  ASSERT_TRUE(As<GPO::GModule>(pins)->WriteParameters(&writer));
  // Eleven calls: '{', the slot, eight pin values and '}'.
  ASSERT_EQ(writer.calls.size(), 11u);
  EXPECT_EQ(writer.calls.front(), "char {");
  EXPECT_EQ(writer.calls[1], "int 22 2") << "the slot number as the text gives it";
  EXPECT_EQ(writer.calls[2].rfind("text 8 ", 0), 0u) << writer.calls[2];
  // The table marks every pin but the last with a following separator.
  EXPECT_EQ(writer.calls[9].rfind("text 0 ", 0), 0u) << "no separator after pin 8: " << writer.calls[9];
  EXPECT_EQ(writer.calls.back(), "char }");
  char type[8];
  // The answer is the length of the copied name "GPO", which is 3.
  EXPECT_EQ(As<GPO::GModule>(pins)->GetTypeName(type, sizeof type), 3);
  EXPECT_STREQ(type, "GPO");

  // Refusing at call 0, 1, 5 or 10 covers the opening brace, the slot, a pin value and the closing
  // brace; each run must stop right after the refusal.
  for (int32_t failAt : {0, 1, 5, 10}) {
    SetupTextRecorder refusing;
    refusing.failAt = failAt;
    EXPECT_FALSE(As<GPO::GModule>(pins)->WriteParameters(&refusing)) << failAt;
    EXPECT_EQ(refusing.calls.size(), static_cast<size_t>(failAt + 1)) << "the first refusal ends it";
  }
}

TEST(GPODesign, AddsNothingToTheFigures) {
  // One audio card gives the design nonzero figures to compare against.
  const char* cards = "SLOT1=4IN4OUT;\nGPSLOT1=GPIO;";
  const std::string io =
      "Stage(1): 4IN4OUT (1): {Line, 0, 0, OFF, OFF}, {Line, 0, 0, OFF, OFF}, {Line, 0, 0, OFF, OFF}, "
      "{Line, 0, 0, OFF, OFF}: {0, OFF, OFF}, {0, OFF, OFF}, {0, OFF, OFF}, {0, OFF, OFF};";
  LoadedDesign without = LoadDesign(cards, io);
  LoadedDesign with = LoadDesign(cards, io + "\nA(2): GPO (1): {ON, OFF, ON, OFF, ON, OFF, ON, OFF};\n"
                                            "B(3): GPO (1): {OFF, OFF, OFF, OFF, OFF, OFF, OFF, OFF};");
  ASSERT_TRUE(without.ok) << without.log;
  ASSERT_TRUE(with.ok) << with.log;
  uint32_t a[3] = {}, b[3] = {};
  ASSERT_TRUE(without.config->GetResourceUsage(a, nullptr));
  ASSERT_TRUE(with.config->GetResourceUsage(b, nullptr));
  EXPECT_GT(a[0], 0u);
  // Two GPO modules leave all three figures unchanged.
  EXPECT_EQ(std::vector<uint32_t>(a, a + 3), std::vector<uint32_t>(b, b + 3));

  Ref<IQuantizedModule> module;
  ASSERT_TRUE(CreateObject<RCObject2Ex<GPO::QModule>>(NullStruct{}, &module, "Pins"));
  EXPECT_EQ(module->GetType(), 60);
  Ref<IProcObjBuilder> builder;
  ASSERT_TRUE(module->CreateProcObjBuilder(&builder));
  ASSERT_TRUE(builder->AddModule(module.get()));
  // Seeded with 1, so a builder that writes nothing could not pass as zero.
  uint32_t figures[3] = {1, 1, 1};
  ASSERT_TRUE(builder->GetResources(&figures[0], &figures[1], &figures[2]));
  EXPECT_EQ(std::vector<uint32_t>(figures, figures + 3), (std::vector<uint32_t>{0, 0, 0}));
}

}  // namespace
