// The loopback module: a module without parameters that splits into two
// unjoined halves when quantized, the output half reading the producer's
// signal word.

#include "io/loopback/loopback.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/design_test_support.h"
#include "config/qex_config_interfaces.h"
#include "control/action_interfaces.h"
#include "dspbuild/meter_info.h"
#include "dspbuild/module_test_support.h"
#include "dspbuild/proc_obj_builder.h"
#include "dspbuild/setup_text_writer_test_double.h"
#include "dspbuild/terminal_test_doubles.h"
#include "dspbuild/terminal_walk.h"
#include "framework/step_test_support.h"

namespace {

using module_test::As;
using terminal_doubles::Address;
using terminal_doubles::Make;
using terminal_doubles::Word;

using module_test::QuantizeRecorder;

// Creates module Fb with number 4 and no IModuleSetup; RequireStep stops the step, reporting the
// text, when creation fails or yields no module.
Ref<IGUIModule> MakeLoopback(const char* text, Ref<IAction>* action = nullptr) {
  ConfigTextCursor rest(text, true);
  Ref<IGUIModule> module;
  RequireStep(Loopback::CreateGModule("Fb", "", 4, &rest, nullptr, action, &module) && module, text);
  return module;
}

std::vector<std::string> Names(IModuleBase* module) { return module_test::TerminalNames(module); }

// Collects the inputs in enumeration order; the split test expects that order to match the order
// in which the consumers were connected.
std::vector<IInputTerminal*> Connected(IOutputTerminal* output) {
  std::vector<IInputTerminal*> inputs;
  Ref<IEnumInputTerminal> connected;
  if (output->EnumConnectedInputs(&connected) && connected) {
    ForEachTerminal(connected.get(), [&](IInputTerminal* t) { return inputs.push_back(t), true; });
  }
  return inputs;
}

Ref<IInputTerminal> InputOf(IModuleBase* module, const char* name) {
  Ref<IInputTerminal> t;
  RequireStep(FindInputTerminalOf(module, name, &t) && t, name);
  return t;
}

Ref<IOutputTerminal> OutputOf(IModuleBase* module, const char* name) {
  Ref<IOutputTerminal> t;
  RequireStep(FindOutputTerminalOf(module, name, &t) && t, name);
  return t;
}

// The halves' terminals answer no QueryInterface, so they are not found by
// name: each half has exactly one.
Ref<IInputTerminal> OnlyInput(IModuleBase* module) {
  // Takes the first terminal after Reset; if enumeration fails the returned reference stays null.
  Ref<IEnumInputTerminal> inputs;
  Ref<IInputTerminal> t;
  if (module->EnumInputTerminals(&inputs) && inputs && inputs->Reset() == S_OK) inputs->Next(1, &t, nullptr);
  return t;
}

Ref<IOutputTerminal> OnlyOutput(IModuleBase* module) {
  Ref<IEnumOutputTerminal> outputs;
  Ref<IOutputTerminal> t;
  if (module->EnumOutputTerminals(&outputs) && outputs && outputs->Reset() == S_OK) outputs->Next(1, &t, nullptr);
  return t;
}

IOutputTerminal* SourceOf(IInputTerminal* input) {
  Ref<IOutputTerminal> source;
  input->GetSource(&source);
  return source.get();  // the source's owner keeps it
}

TEST(LoopbackModule, AnyParameterTextGivesTheSameModule) {
  // Covers empty, punctuation-only, unclosed-brace and quoted texts: none is parsed, so each gives
  // the same two terminals and a setup action.
  for (const char* text : {"", "(1, 2): {ON}", "{unclosed", "; : ]", "LOOPBACK \"quoted\""}) {
    SCOPED_TRACE(text);
    Ref<IAction> action;
    Ref<IGUIModule> module = MakeLoopback(text, &action);
    ASSERT_TRUE(module);
    EXPECT_TRUE(action) << "a setup action, holding no values";
    EXPECT_EQ(Names(module.get()), (std::vector<std::string>{"A1", "B1"}));

    auto* loop = As<Loopback::GModule>(module.get());
    char type[16];
    // 8 is the length of "LOOPBACK" without its terminator; the 16-byte buffer holds it whole.
    EXPECT_EQ(loop->GetTypeName(type, sizeof type), 8);
    EXPECT_STREQ(type, "LOOPBACK");
    for (const char* path : {"1", "A1", "Gain", ""}) {
      Ref<IUserAccessibleParameter> uap;
      EXPECT_FALSE(module->FindParameter(path, nullptr, &uap)) << path;
    }
    EXPECT_EQ(loop->GetLevelMuteNames(0, nullptr, nullptr), 0);
    EXPECT_EQ(loop->GetLevelMute(0, nullptr, nullptr), 0);
    EXPECT_EQ(loop->GetGroupingType(), 0);
    Ref<IEnumXXX<IUserAccessibleParameter>> members;
    EXPECT_FALSE(loop->EnumGroupingMembers(&members));
    Ref<IMeterInfo> meter;
    EXPECT_FALSE(module->GetMeterInfo(&meter));
    ConfigTextCursor bulk("{}", true);
    Ref<IAction> bulkAction;
    // Even an empty bulk text is refused, because the module's CreateBulkSetupAction always
    // returns false.
    EXPECT_FALSE(module->CreateBulkSetupAction(&bulk, &bulkAction));
    EXPECT_TRUE(module->UpdateAllParameters());
    SetupTextRecorder writer;
    // Writing succeeds while recording no calls, as there are no parameters to write.
    EXPECT_TRUE(loop->WriteParameters(&writer));
    EXPECT_TRUE(writer.calls.empty());
  }
}

// A producer output with a table address feeding the loopback's A1, and
// three consumers fed by its B1.
struct Feedback {
  // Members initialise before the constructor body, so the loopback exists when the body wires it.
  Ref<IGUIModule> loop = MakeLoopback("");
  Ref<IOutputTerminal> producer;
  Ref<IInputTerminal> consumers[3];
  // Table address 0x40 given to the producer; the output half's B1 must report this same value.
  Ref<Address> address = Make<Address>(0x40);

  // With connectInput false the loopback's A1 stays unconnected, exercising the null-source path
  // of the output half.
  explicit Feedback(bool connectInput) {
    RequireStep(CreateOutputTerminal("B3", 2, &producer) && producer);
    producer->SetAddress(address.get());
    if (connectInput) {
      EXPECT_TRUE(producer->Connect(InputOf(loop.get(), "A1").get()));
    }
    Ref<IOutputTerminal> b1 = OutputOf(loop.get(), "B1");
    const char* names[3] = {"A1", "A2", "A3"};
    for (int i = 0; i < 3; ++i) {
      // Consumers are named A1 to A3 with indices 0 to 2, and all hang on the loopback's B1 before
      // quantizing.
      RequireStep(CreateInputTerminal(names[i], i, &consumers[i]) && consumers[i]);
      EXPECT_TRUE(b1->Connect(consumers[i].get()));
    }
  }
};

TEST(LoopbackModule, QuantizeSplitsIntoAnInputAndAnOutputHalf) {
  Feedback design(true);
  QuantizeRecorder helper;
  ASSERT_TRUE(design.loop->Quantize(&helper));
  ASSERT_EQ(helper.modules.size(), 2u);
  // QuantizeRecorder keeps the halves in the order they were added, so index 0 is the input half.
  IQuantizedModule* inputHalf = helper.modules[0].get();
  IQuantizedModule* outputHalf = helper.modules[1].get();
  EXPECT_STREQ(inputHalf->GetName(), "Fb%INPUT") << "the input half is registered first";
  EXPECT_STREQ(outputHalf->GetName(), "Fb%OUTPUT");
  // 58 and 59 are kInputHalfType and kOutputHalfType.
  EXPECT_EQ(inputHalf->GetType(), 58);
  EXPECT_EQ(outputHalf->GetType(), 59);
  EXPECT_EQ(Names(inputHalf), (std::vector<std::string>{"A1"}));
  EXPECT_EQ(Names(outputHalf), (std::vector<std::string>{"B1"}));

  // The producer feeds the input half, not the module.
  Ref<IInputTerminal> halfInput = OnlyInput(inputHalf);
  EXPECT_EQ(SourceOf(halfInput.get()), design.producer.get());
  EXPECT_EQ(Connected(design.producer.get()), (std::vector<IInputTerminal*>{halfInput.get()}));
  // After quantizing, the module's own A1 has lost its producer to the input half.
  EXPECT_EQ(SourceOf(InputOf(design.loop.get(), "A1").get()), nullptr);

  // Every consumer moved to the output half's B1, none stayed on the module's.
  Ref<IOutputTerminal> halfOutput = OnlyOutput(outputHalf);
  // The module's B1 is left without consumers, so no graph path runs from the producer through the
  // loopback.
  EXPECT_TRUE(Connected(OutputOf(design.loop.get(), "B1").get()).empty());
  EXPECT_EQ(Connected(halfOutput.get()), (std::vector<IInputTerminal*>{design.consumers[0].get(),
                                                                     design.consumers[1].get(),
                                                                     design.consumers[2].get()}));
  for (const Ref<IInputTerminal>& consumer : design.consumers) {
    EXPECT_EQ(SourceOf(consumer.get()), halfOutput.get());
  }

  // The consumers read the producer's word.
  int32_t address = 0;
  // The half's B1 reports the producer's table address 0x40 directly.
  ASSERT_TRUE(halfOutput->GetAddress(&address));
  EXPECT_EQ(address, 0x40);
  Ref<Word> word = Make<Word>();
  ASSERT_TRUE(design.consumers[1]->SetAddressWriter(word.get()));
  // Solving addresses writes consumer 1's word: bank 0 holds 0x40 offset by Word::kBankBase[0], so
  // the consumer reads the word the producer writes.
  ASSERT_TRUE(SolveTerminalAddresses());
  EXPECT_EQ(word->bank[0], 0x40 + Word::kBankBase[0]);
}

// An unconnected A1 still quantizes into two halves, and the input half's terminal has no source.
TEST(LoopbackModule, AnUnconnectedInputQuantizesAndItsConsumersReadTheNullSignal) {
  Feedback design(false);
  QuantizeRecorder helper;
  ASSERT_TRUE(design.loop->Quantize(&helper));
  ASSERT_EQ(helper.modules.size(), 2u);
  EXPECT_EQ(SourceOf(OnlyInput(helper.modules[0].get()).get()), nullptr);
  Ref<IOutputTerminal> halfOutput = OnlyOutput(helper.modules[1].get());
  int32_t address = 0;
  // The output half has no producer address to report, so GetAddress fails and solving gives
  // consumer 0 the null signal address.
  EXPECT_FALSE(halfOutput->GetAddress(&address));
  Ref<Word> word = Make<Word>();
  ASSERT_TRUE(design.consumers[0]->SetAddressWriter(word.get()));
  ASSERT_TRUE(SolveTerminalAddresses());
  EXPECT_EQ(word->bank[0], NullSignalAddress);
}

// Each half refuses memory binding, parameter writers, meter info and band counts, and its dummy
// builder reports zero for all three figures.
TEST(LoopbackModule, HalvesHaveNoCodeAndAddNothing) {
  Feedback design(true);
  QuantizeRecorder helper;
  ASSERT_TRUE(design.loop->Quantize(&helper));
  for (const Ref<IQuantizedModule>& half : helper.modules) {
    SCOPED_TRACE(half->GetName());
    EXPECT_FALSE(half->BindTerminalMemory(nullptr, nullptr, nullptr));
    EXPECT_FALSE(half->SetParamWriter(nullptr, nullptr));
    EXPECT_FALSE(half->SetMeterInfo(nullptr));
    EXPECT_FALSE(half->SetLevelMeterInfo(nullptr));
    int32_t bands = 0;
    EXPECT_FALSE(half->GetBandCount(&bands));
    Ref<IProcObjBuilder> builder;
    ASSERT_TRUE(half->CreateProcObjBuilder(&builder));
    ASSERT_TRUE(builder->AddModule(half.get()));
    // Starting at 1 shows that GetResources really wrote the zeros rather than leaving the array
    // untouched.
    uint32_t figures[3] = {1, 1, 1};
    ASSERT_TRUE(builder->GetResources(&figures[0], &figures[1], &figures[2]));
    EXPECT_EQ(std::vector<uint32_t>(figures, figures + 3), (std::vector<uint32_t>{0, 0, 0}));
  }
}

// Loads the same IN and OUT cards twice: once routing Mics straight to three Spk inputs, once
// through loopback Fb, plus an unconnected loopback Idle with arbitrary parameter text.
TEST(LoopbackDesign, CalculatesBetweenIOModules) {
  const char* cards = "SLOT1=4IN;\nSLOT2=4OUT;";
  const std::string io =
      "Mics(1): IN (1, 4): {0, OFF}, {0, OFF}, {0, OFF}, {0, OFF};\n"
      "Spk(2): OUT (2, 4): {0, OFF, OFF}, {0, OFF, OFF}, {0, OFF, OFF}, {0, OFF, OFF};";
  const char* direct = "S1: Mics(B1), Spk(A1), Spk(A2), Spk(A3);";
  design_test::LoadedDesign plain = design_test::LoadDesign(cards, io, direct);
  design_test::LoadedDesign looped = design_test::LoadDesign(
      cards, io + "\nFb(3): LOOPBACK;\nIdle(4): LOOPBACK (anything);",
      "S1: Mics(B1), Fb(A1);\nS2: Fb(B1), Spk(A1), Spk(A2), Spk(A3);");
  ASSERT_TRUE(plain.ok) << plain.log;
  ASSERT_TRUE(looped.ok) << looped.log;
  uint32_t a[3] = {}, b[3] = {};
  ASSERT_TRUE(plain.config->GetResourceUsage(a, nullptr));
  ASSERT_TRUE(looped.config->GetResourceUsage(b, nullptr));
  // Equal resource usage shows that neither loopback, connected or idle, costs anything once
  // quantized.
  EXPECT_EQ(std::vector<uint32_t>(a, a + 3), std::vector<uint32_t>(b, b + 3)) << "the halves add nothing";
}

}  // namespace
