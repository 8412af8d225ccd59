// The router: its shapes and selections, its selection parameters, and the
// selector traits its DSP module gives its outputs when the build asks it
// for a builder.

#include "modules/processing/router/router.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "config/design_test_support.h"
#include "config/last_lookup_error.h"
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

// The module is always called "Matrix" with number 3, and a refused text yields a null reference
// because the factory's result is ignored.
Ref<IGUIModule> MakeRouter(const char* text, Ref<IAction>* action = nullptr) {
  ConfigTextCursor rest(text, true);
  Ref<IGUIModule> module;
  Router::CreateModule("Matrix", "", 3, &rest, nullptr, action, &module);
  return module;
}

TEST(RouterText, ShapesAndSelections) {
  struct Case {
    const char* text;
    bool ok;
    std::vector<int32_t> selection;
  };
  // Builds a 4-by-32 text whose selections cycle 0,1,2,3,4, which exercises every value from none
  // up to the last input.
  std::string thirtyTwo = "{4, 32}:{";
  for (int j = 0; j < 32; ++j) {
    thirtyTwo += static_cast<char>('0' + j % 5);
    thirtyTwo += j < 31 ? ',' : '}';
  }
  std::vector<int32_t> thirtyTwoSelections;
  for (int j = 0; j < 32; ++j) thirtyTwoSelections.push_back(j % 5);
  // The refused cases cover shapes missing from the table, selections of 5 and -1 outside 0 .. 4,
  // too few selections, missing punctuation inside a group or between groups, and an empty text.
  const Case cases[] = {
      {"{4,4}:{1,1,0,4}", true, {1, 1, 0, 4}},
      {"(32, 4): [32; 0; 17; 1] trailing", true, {32, 0, 17, 1}},
      {thirtyTwo.c_str(), true, thirtyTwoSelections},
      {"{2,2}:{1,1}", false, {}},
      {"{4,12}:{1,1,1,1,1,1,1,1,1,1,1,1}", false, {}},
      {"{64,64}:{1}", false, {}},
      {"{4,4}:{1,1,0,5}", false, {}},
      {"{4,4}:{1,1,-1,4}", false, {}},
      {"{4,4}:{1,1,0}", false, {}},
      {"{4,4}:{1 1 0 4}", false, {}},
      {"{4 4}:{1,1,0,4}", false, {}},
      {"{4,4}{1,1,0,4}", false, {}},
      {"", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ConfigTextCursor text(c.text, true);
    Router::ParamSet parsed{};
    // The value 99 is a marker: a refused parse must leave it in place.
    parsed.inputs = 99;
    ASSERT_EQ(Router::ParseSetupText(&text, &parsed), c.ok);
    if (!c.ok) {
      EXPECT_EQ(parsed.inputs, 99) << "a refused text leaves the record alone";
      continue;
    }
    EXPECT_EQ(std::vector<int32_t>(parsed.selection, parsed.selection + parsed.outputs), c.selection);
  }
  for (const Router::Shape& shape : Router::AllowedShapes) {
    char head[32];
    std::snprintf(head, sizeof head, "{%d,%d}:{", shape.inputs, shape.outputs);
    std::string text = head;
    // Every allowed shape, filled with selection 1 on each output, must parse.
    for (int j = 0; j < shape.outputs; ++j) text += j + 1 < shape.outputs ? "1," : "1}";
    ConfigTextCursor cursor(text.c_str(), true);
    Router::ParamSet parsed{};
    EXPECT_TRUE(Router::ParseSetupText(&cursor, &parsed)) << text;
  }
}

TEST(RouterModule, SelectionParametersByOutputNumber) {
  Ref<IAction> action;
  Ref<IGUIModule> module = MakeRouter("{4,8}:{1,1,0,4,2,2,3,3}", &action);
  ASSERT_TRUE(module);
  EXPECT_TRUE(action);
  Router::ParamAndMeter* params = As<Router::GModule>(module.get())->GetParamAndMeter();
  // Inputs are named A1 .. A4 and outputs B1 .. B8, in that order.
  EXPECT_EQ(module_test::TerminalNames(module.get()),
            (std::vector<std::string>{"A1", "A2", "A3", "A4", "B1", "B2", "B3", "B4", "B5", "B6", "B7", "B8"}));
  std::vector<int32_t> values;
  for (int32_t j = 0; j < 8; ++j) values.push_back(pps_test::ListAt(params->ParameterSetAt(j), 0)->GetIndex(0));
  EXPECT_EQ(values, (std::vector<int32_t>{1, 1, 0, 4, 2, 2, 3, 3}));

  Ref<IUserAccessibleParameter> uap;
  ASSERT_TRUE(module->FindParameter("2", nullptr, &uap));
  EXPECT_EQ(uap.get(), static_cast<IUserAccessibleParameter*>(pps_test::ListAt(params->ParameterSetAt(1), 0).get()));
  // Zero and 9 are out of range for 8 outputs, while the empty, non-numeric and overflowing paths
  // fail to parse; all of them report kLookupOutOfRange.
  for (const char* path : {"0", "9", "", "x", "99999999999999999999"}) {
    SCOPED_TRACE(path);
    SetLastLookupError(0);
    EXPECT_FALSE(module->FindParameter(path, nullptr, &uap));
    EXPECT_EQ(GetLastLookupError(), kLookupOutOfRange);
  }

  // 4 << 8 | 8 is 1032, shifted by 16 gives 67633152, and adding kind 15 gives 67633167.
  EXPECT_EQ(As<Router::GModule>(module.get())->GetGroupingType(), (((4 << 8) | 8) << 16) + 15);
  char type[16];
  EXPECT_EQ(As<Router::GModule>(module.get())->GetTypeName(type, sizeof type), 6);
  EXPECT_STREQ(type, "ROUTER");
  EXPECT_EQ(As<Router::GModule>(module.get())->GetLevelMute(0, nullptr, nullptr), 0);
  Ref<IMeterInfo> meter;
  EXPECT_FALSE(module->GetMeterInfo(&meter));

  struct Bulk {
    const char* text;
    bool ok;
  };
  // Only a text that repeats the 4-by-8 shape with selections in 0 .. 4 yields an action; the
  // wrong shapes and selection 5 yield none.
  const Bulk bulks[] = {{"{4,8}:{0,0,0,0,0,0,0,4}", true},
                        {"{4,4}:{1,1,1,1}", false},
                        {"{8,8}:{1,1,1,1,1,1,1,1}", false},
                        {"{4,8}:{0,0,0,0,0,0,0,5}", false}};
  for (const Bulk& b : bulks) {
    SCOPED_TRACE(b.text);
    ConfigTextCursor text(b.text, true);
    Ref<IAction> bulk;
    EXPECT_EQ(module->CreateBulkSetupAction(&text, &bulk), b.ok);
    EXPECT_EQ(static_cast<bool>(bulk), b.ok);
  }

  SetupTextRecorder writer;
  ASSERT_TRUE(As<Router::GModule>(module.get())->WriteParameters(&writer));
  // The eight selections 1,1,0,4,2,2,3,3 appear as text in order, with the last one written with 4
  // instead of 8.
  EXPECT_EQ(writer.calls, (std::vector<std::string>{"char {", "int 8 4", "int 20 8", "char {", "text 8 1", "text 8 1",
                                                    "text 8 0", "text 8 4", "text 8 2", "text 8 2", "text 8 3",
                                                    "text 4 3"}));
}

// What an output's selection set hands the router's writer when it is
// processed: the selection as a 32-bit word.
void Select(Router::GModule* router, int32_t output, int32_t selection) {
  // Writing to the set's listeners is the path a processed selection takes to the QModule writer
  // advised on that set.
  auto* set = static_cast<ProcessingParameterSet*>(router->GetParamAndMeter()->ParameterSetAt(output));
  ASSERT_NE(set, nullptr);
  EXPECT_TRUE(set->WriteToListeners(&selection, sizeof selection, 0));
}

TEST(RouterModule, OutputsStandForTheSelectedInputsSource) {
  Ref<IGUIModule> module = MakeRouter("{4,4}:{1,1,0,4}");
  ASSERT_TRUE(module);
  // Sources are fed into all four inputs so that, after the join, each output reports the address
  // of the source it stands for.
  module_test::Sources sources = FeedInputs(module.get(), 4);
  QuantizeRecorder helper;
  ASSERT_TRUE(module->Quantize(&helper));
  ASSERT_EQ(helper.modules.size(), 1u);
  IQuantizedModule* q = helper.modules[0].get();
  EXPECT_EQ(q->GetType(), 46);
  EXPECT_STREQ(q->GetName(), "Matrix");
  auto* router = As<Router::GModule>(module.get());
  auto* dsp = static_cast<Router::QModule*>(q);

  // A write before the join changes nothing.
  Select(router, 0, 3);
  // Without a selector the pre-join write is dropped, which is why output 1 below still reads
  // input 1.
  EXPECT_EQ(dsp->GetSelector(0), nullptr);

  Ref<IProcObjBuilder> first, second;
  ASSERT_TRUE(q->CreateProcObjBuilder(&first));
  IOutputGroupSelector* joined = dsp->GetSelector(3);
  ASSERT_NE(joined, nullptr);
  ASSERT_TRUE(q->CreateProcObjBuilder(&second));
  EXPECT_NE(first.get(), second.get()) << "a new dummy builder each time";
  // The second builder request returns a new builder but keeps the selectors created by the first.
  EXPECT_EQ(dsp->GetSelector(3), joined) << "the outputs are joined once";

  const int32_t in1 = SourceAddress(0);
  // The join starts every output at input 1 whatever the text selected, here {1,1,0,4}.
  EXPECT_EQ(OutputAddresses(q), (std::vector<int32_t>{in1, in1, in1, in1})) << "every output starts at input 1";
  Select(router, 2, 0);
  Select(router, 3, 4);
  Select(router, 1, 2);
  // Selection 2 gives source 1, selection 0 gives no source (-1), selection 4 gives source 3, and
  // output 1 was never rewritten after the join.
  EXPECT_EQ(OutputAddresses(q), (std::vector<int32_t>{in1, SourceAddress(1), -1, SourceAddress(3)}));

  // The figures start at 1, so the zeros prove that GetResources wrote them.
  uint32_t figures[3] = {1, 1, 1};
  ASSERT_TRUE(first->AddModule(q));
  ASSERT_TRUE(first->GetResources(&figures[0], &figures[1], &figures[2]));
  EXPECT_EQ(std::vector<uint32_t>(figures, figures + 3), (std::vector<uint32_t>{0, 0, 0}));
  // There is no terminal memory or parameter writer to bind for this module.
  EXPECT_FALSE(q->BindTerminalMemory(nullptr, nullptr, nullptr));
  EXPECT_FALSE(q->SetParamWriter(nullptr, nullptr));
}

TEST(RouterDesign, CalculatesBetweenOtherModulesWithoutFigures) {
  const char* cards = "SLOT1=4IN;\nSLOT2=4OUT;";
  const std::string io =
      "Mics(1): IN (1, 4): {0, OFF}, {0, OFF}, {0, OFF}, {0, OFF};\n"
      "Spk(2): OUT (2, 4): {0, OFF, OFF}, {0, OFF, OFF}, {0, OFF, OFF}, {0, OFF, OFF};";
  // The plain design wires microphone B1 straight to speakers A1 and A2. The routed design reaches
  // the same speakers through router outputs 1 and 2, which both select input 1, so equal resource
  // use shows the router costs nothing.
  design_test::LoadedDesign plain = design_test::LoadDesign(cards, io, "S1: Mics(B1), Spk(A1), Spk(A2);");
  design_test::LoadedDesign routed = design_test::LoadDesign(
      cards, io + "\nMatrix(3): ROUTER {4,4}:{1,1,0,4};",
      "S1: Mics(B1), Matrix(A1);\nS2: Mics(B4), Matrix(A4);\nO1: Matrix(B1), Spk(A1);\nO2: Matrix(B2), Spk(A2);");
  ASSERT_TRUE(plain.ok) << plain.log;
  ASSERT_TRUE(routed.ok) << routed.log;
  uint32_t a[3] = {}, b[3] = {};
  ASSERT_TRUE(plain.config->GetResourceUsage(a, nullptr));
  ASSERT_TRUE(routed.config->GetResourceUsage(b, nullptr));
  EXPECT_EQ(std::vector<uint32_t>(a, a + 3), std::vector<uint32_t>(b, b + 3));

  // Selection 5 exceeds the 4 inputs, so the load fails and the log quotes the refused statement
  // exactly once.
  design_test::LoadedDesign refused = design_test::LoadDesign(cards, io + "\nMatrix(3): ROUTER {4,4}:{1,1,0,5};");
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(design_test::CountOf(refused.log, " !! Load error  'Matrix(3): ROUTER {4,4}:{1,1,0,5}'"), 1u)
      << refused.log;
}

}  // namespace
