// The selector: its parameter text, its selection parameter, the selector
// traits its DSP module gives its outputs, and the side-chain selectors the
// dynamics families make.

#include "modules/processing/selector/selector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/design_test_support.h"
#include "control/action_interfaces.h"
#include "dspbuild/meter_info.h"
#include "dspbuild/module_test_support.h"
#include "dspbuild/proc_obj_builder.h"
#include "dspbuild/setup_text_writer_test_double.h"
#include "params/pps_test_doubles.h"

namespace {

using module_test::As;
using module_test::FeedInputs;
using module_test::OutputAddresses;
using module_test::QuantizeRecorder;
using module_test::SourceAddress;
using module_test::TerminalNames;

// The creation result is ignored, so a refused text yields a null module, which the tests check
// with ASSERT_TRUE.
Ref<IGUIModule> MakeSelector(const char* text, Ref<IAction>* action = nullptr) {
  ConfigTextCursor rest(text, true);
  Ref<IGUIModule> module;
  Selector::CreateModule("Pick", "", 6, &rest, nullptr, action, &module);
  return module;
}

TEST(SelectorText, ChannelsInputsSelectionAndNames) {
  struct Case {
    const char* text;
    bool ok;
    bool stereo;
    int32_t inputs;
    int32_t selection;
    std::vector<std::string> names;
  };
  // Each case gives a text and the record it should produce. Examples: "{S,4}:{2}" is stereo with
  // 4 inputs and index 1; an unquoted name reads as empty; a missing ',' or a missing name is
  // refused; selections 0 and 4 of 3, and input counts 0 and 33, fall outside their ranges;
  // lower-case "mono", "Q", a word selection and a text with no selection group are refused.
  const Case cases[] = {
      {"{STEREO,2}:{1}", true, true, 2, 0, {"", ""}},
      {"{Mono,2}:{1}", true, false, 2, 0, {"", ""}},
      {"{S,4}:{2}", true, true, 4, 1, {"", "", "", ""}},
      {"(M, 3): [3]", true, false, 3, 2, {"", "", ""}},
      {"{Monaural,3}:{1}:{\"Stage\", \"Lectern\", \"Laptop\"}", true, false, 3, 0, {"Stage", "Lectern", "Laptop"}},
      {"{M,3}:{1}:{\"Stage\", Lectern, \"Laptop\"}", true, false, 3, 0, {"Stage", "", "Laptop"}},
      {"{M,3}:{1}:{\"Stage\" \"Lectern\" \"Laptop\"}", false, false, 0, 0, {}},
      {"{M,3}:{1}:{\"Stage\", \"Lectern\"}", false, false, 0, 0, {}},
      {"{M,32}:{32}", true, false, 32, 31, std::vector<std::string>(32)},
      {"{M,2}:{0}", false, false, 0, 0, {}},
      {"{M,3}:{4}", false, false, 0, 0, {}},
      {"{M,0}:{1}", false, false, 0, 0, {}},
      {"{M,33}:{1}", false, false, 0, 0, {}},
      {"{mono,2}:{1}", false, false, 0, 0, {}},
      {"{Q,2}:{1}", false, false, 0, 0, {}},
      {"{M,2}:{first}", false, false, 0, 0, {}},
      {"{M,2}", false, false, 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ConfigTextCursor text(c.text, true);
    Selector::ParamSet parsed{};
    // 99 is outside 1 .. kMaxInputs, so a refused parse can only leave it there by not writing the
    // record at all.
    parsed.inputs = 99;
    ASSERT_EQ(Selector::ParseSetupText(&text, &parsed), c.ok);
    if (!c.ok) {
      EXPECT_EQ(parsed.inputs, 99) << "a refused text leaves the record alone";
      continue;
    }
    EXPECT_EQ(parsed.stereo, c.stereo);
    EXPECT_EQ(parsed.inputs, c.inputs);
    EXPECT_EQ(parsed.selection, c.selection);
    // Only the first c.inputs names are compared; the rest of the fixed array is never filled.
    EXPECT_EQ(std::vector<std::string>(parsed.names, parsed.names + c.inputs), c.names);
  }
}

TEST(SelectorModule, TerminalsParameterAndWriteBack) {
  struct Case {
    const char* text;
    std::vector<std::string> terminals;
    int32_t groupingType;
    std::vector<std::string> written;
  };
  // Terminals number inputs x channels inputs plus one output per channel. The stereo grouping
  // type sets the 32 bit above the input count, giving ((32 + 2) << 16) | 14 for a stereo selector
  // with 2 inputs.
  const Case cases[] = {
      {"{STEREO,2}:{1}", {"A1", "A2", "A3", "A4", "B1", "B2"}, ((32 + 2) << 16) | 14,
       {"text 8 {S", "int 524308 2", "char {", "text 0 1", "char }"}},
      {"{Mono,2}:{2}", {"A1", "A2", "B1"}, (2 << 16) | 14,
       {"text 8 {M", "int 524308 2", "char {", "text 0 2", "char }"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Ref<IAction> action;
    Ref<IGUIModule> module = MakeSelector(c.text, &action);
    ASSERT_TRUE(module);
    EXPECT_TRUE(action);
    Selector::GModule* selector = As<Selector::GModule>(module.get());
    EXPECT_EQ(TerminalNames(module.get()), c.terminals);
    EXPECT_EQ(selector->GetGroupingType(), c.groupingType);
    SetupTextRecorder writer;
    ASSERT_TRUE(selector->WriteParameters(&writer));
    EXPECT_EQ(writer.calls, c.written);

    Ref<IUserAccessibleParameter> uap;
    // "1" is the selector's only parameter path, and its user-accessible parameter is the first
    // entry of set 0; "2" is not found.
    ASSERT_TRUE(module->FindParameter("1", nullptr, &uap));
    EXPECT_EQ(uap.get(), static_cast<IUserAccessibleParameter*>(
                             pps_test::ListAt(selector->GetParamAndMeter()->ParameterSetAt(0), 0).get()));
    EXPECT_FALSE(module->FindParameter("2", nullptr, &uap));
    char type[16];
    // The return value is the length of "SELECTOR".
    EXPECT_EQ(selector->GetTypeName(type, sizeof type), 8);
    EXPECT_STREQ(type, "SELECTOR");
    EXPECT_EQ(selector->GetLevelMute(0, nullptr, nullptr), 0);
    Ref<IMeterInfo> meter;
    EXPECT_FALSE(module->GetMeterInfo(&meter));
  }

  Ref<IGUIModule> module = MakeSelector("{M,3}:{1}");
  // Both texts are accepted on a mono 3-input module because only the selection is applied;
  // "{M,3}:{0}" fails inside the parser.
  for (const char* text : {"{M,3}:{3}", "{S,2}:{1}"}) {
    ConfigTextCursor cursor(text, true);
    Ref<IAction> bulk;
    EXPECT_TRUE(module->CreateBulkSetupAction(&cursor, &bulk)) << text;
    EXPECT_TRUE(bulk);
  }
  ConfigTextCursor bad("{M,3}:{0}", true);
  Ref<IAction> bulk;
  EXPECT_FALSE(module->CreateBulkSetupAction(&bad, &bulk));
}

// What the selection set hands the selector's writer when it is processed:
// the 0-based input index as a 32-bit word.
void Select(Selector::GModule* selector, int32_t index) {
  // The set's listeners include the QModule's writer once Quantize has run, so this reaches
  // WriteTyped as the real set would.
  auto* set = static_cast<ProcessingParameterSet*>(selector->GetParamAndMeter()->ParameterSetAt(0));
  ASSERT_NE(set, nullptr);
  EXPECT_TRUE(set->WriteToListeners(&index, sizeof index, 0));
}

TEST(SelectorModule, AStereoSelectionMovesBothChannels) {
  Ref<IGUIModule> module = MakeSelector("{S,3}:{2}");
  ASSERT_TRUE(module);
  // The six sources are fed to the three stereo inputs.
  module_test::Sources sources = FeedInputs(module.get(), 6);
  QuantizeRecorder helper;
  ASSERT_TRUE(module->Quantize(&helper));
  ASSERT_EQ(helper.modules.size(), 1u);
  IQuantizedModule* q = helper.modules[0].get();
  EXPECT_EQ(q->GetType(), 45);
  auto* dsp = static_cast<Selector::QModule*>(q);

  // The DSP module has not joined yet, so this write is dropped and the selectors stay null.
  Select(As<Selector::GModule>(module.get()), 2);
  EXPECT_EQ(dsp->GetSelector(0), nullptr) << "a write before the join touches nothing";

  Ref<IProcObjBuilder> builder;
  // Asking for the builder performs the join, which points each channel at the first input
  // whatever was written before.
  ASSERT_TRUE(q->CreateProcObjBuilder(&builder));
  // Input 1 left and right are A1 and A2.
  EXPECT_EQ(OutputAddresses(q), (std::vector<int32_t>{SourceAddress(0), SourceAddress(1)}));
  // Index 2 is the third input, whose left and right are terminals 4 and 5.
  Select(As<Selector::GModule>(module.get()), 2);
  EXPECT_EQ(OutputAddresses(q), (std::vector<int32_t>{SourceAddress(4), SourceAddress(5)}));
  // Index 3 equals the input count and matches no input.
  Select(As<Selector::GModule>(module.get()), 3);
  EXPECT_EQ(OutputAddresses(q), (std::vector<int32_t>{-1, -1})) << "past the last input nothing is selected";

  // The figures start at 1, so the expected zeros show that GetResources wrote every figure.
  uint32_t figures[3] = {1, 1, 1};
  ASSERT_TRUE(builder->AddModule(q));
  ASSERT_TRUE(builder->GetResources(&figures[0], &figures[1], &figures[2]));
  EXPECT_EQ(std::vector<uint32_t>(figures, figures + 3), (std::vector<uint32_t>{0, 0, 0}));
}

TEST(SideChainSelector, FollowsItsFirstInputUntilTheFirstWrite) {
  Ref<IParamWriter> writer;
  Ref<IQuantizedModule> module;
  // A mono side-chain selector with 2 inputs owns terminals A1, A2 and B1 itself, and the test
  // joins it by asking for a builder.
  ASSERT_TRUE(Selector::CreateSubSelector("Comp/SCSel", false, 2, &writer, &module));
  ASSERT_TRUE(writer);
  EXPECT_STREQ(module->GetName(), "Comp/SCSel");
  EXPECT_EQ(TerminalNames(module.get()), (std::vector<std::string>{"A1", "A2", "B1"}));
  auto* dsp = static_cast<Selector::QModule*>(module.get());

  module_test::Sources sources = FeedInputs(module.get(), 2);
  Ref<IProcObjBuilder> first, second;
  ASSERT_TRUE(module->CreateProcObjBuilder(&first));
  IOutputGroupSelector* joined = dsp->GetSelector(0);
  ASSERT_NE(joined, nullptr);
  EXPECT_EQ(dsp->GetSelector(1), nullptr) << "mono: one channel";
  // A second request finds selectors_[0] set and does not join again, so the selector pointer
  // stays the same.
  ASSERT_TRUE(module->CreateProcObjBuilder(&second));
  EXPECT_EQ(dsp->GetSelector(0), joined) << "joined once";

  // The set starts at the second input, but the join starts at the first.
  EXPECT_EQ(OutputAddresses(module.get()), (std::vector<int32_t>{SourceAddress(0)}));
  const int32_t second_input = 1;
  // Writing through the returned writer face goes straight to WriteTyped with the 0-based index.
  EXPECT_TRUE(writer->Write(&second_input, sizeof second_input, 0));
  EXPECT_EQ(OutputAddresses(module.get()), (std::vector<int32_t>{SourceAddress(1)}));

  Ref<IParamWriter> noWriter;
  Ref<IQuantizedModule> noModule;
  // Zero inputs fail ParamAndMeter::Init, and the out parameters stay empty.
  EXPECT_FALSE(Selector::CreateSubSelector("Bad", false, 0, &noWriter, &noModule));
  EXPECT_FALSE(noWriter);
  EXPECT_FALSE(noModule);
}

TEST(SideChainSelector, ItsSetStartsAtTheSecondInput) {
  Ref<Selector::ParamAndMeter> params;
  ASSERT_TRUE(Selector::CreateParamAndMeter(true, 4, 1, &params));
  // The set starts at index 1, which the join in the previous test does not follow.
  EXPECT_EQ(pps_test::ListAt(params->ParameterSetAt(0), 0)->GetIndex(0), 1);
  EXPECT_EQ(params->GetGroupingType(), ((32 + 4) << 16) | 14);
}

TEST(SelectorDesign, BothKeywordsCalculateWithoutFigures) {
  const char* cards = "SLOT1=4IN;\nSLOT2=4OUT;";
  const std::string io =
      "Mics(1): IN (1, 4): {0, OFF}, {0, OFF}, {0, OFF}, {0, OFF};\n"
      "Spk(2): OUT (2, 4): {0, OFF, OFF}, {0, OFF, OFF}, {0, OFF, OFF}, {0, OFF, OFF};";
  // The plain design routes the microphones straight to the speakers; the second design adds a
  // stereo SELECTOR and a mono SSELECTOR. Equal resource figures show that the selectors cost no
  // DSP resources.
  design_test::LoadedDesign plain = design_test::LoadDesign(cards, io, "S1: Mics(B1), Spk(A1), Spk(A2);");
  design_test::LoadedDesign picked = design_test::LoadDesign(
      cards, io + "\nPick(3): SELECTOR {S,2}:{1};\nSide(4): SSELECTOR {M,2}:{2}:{\"a\", \"b\"};",
      "L: Mics(B1), Pick(A1);\nR: Mics(B2), Pick(A2);\nOL: Pick(B1), Spk(A1);\nOR: Pick(B2), Spk(A2);\n"
      "M: Mics(B3), Side(A2);\nOM: Side(B1), Spk(A3);");
  ASSERT_TRUE(plain.ok) << plain.log;
  ASSERT_TRUE(picked.ok) << picked.log;
  uint32_t a[3] = {}, b[3] = {};
  ASSERT_TRUE(plain.config->GetResourceUsage(a, nullptr));
  ASSERT_TRUE(picked.config->GetResourceUsage(b, nullptr));
  EXPECT_EQ(std::vector<uint32_t>(a, a + 3), std::vector<uint32_t>(b, b + 3));
  char type[16];
  As<Selector::GModule>(picked.Module("Side"))->GetTypeName(type, sizeof type);
  EXPECT_STREQ(type, "SELECTOR") << "written back as SELECTOR whichever keyword made it";

  // Selection 4 of 3 inputs fails the parse, and the design load logs the refused line exactly
  // once.
  design_test::LoadedDesign refused = design_test::LoadDesign(cards, io + "\nPick(3): SELECTOR {M,3}:{4};");
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(design_test::CountOf(refused.log, " !! Load error  'Pick(3): SELECTOR {M,3}:{4}'"), 1u) << refused.log;
}

}  // namespace
