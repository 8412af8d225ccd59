// The compressor family through the faces the configuration and the build
// use: its parameter block, parameters and write-back, the quantize step
// with its side-chain selector, the words its writers produce, its
// procedure variants and its block.

#include "modules/dynamics/compressor/compressor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "modules/dynamics/compressor/qmodule.h"
#include "modules/dynamics/frame/dynamics_test_support.h"

namespace {

using namespace dynamics_test;
using Allocated = dynamics_test::Allocated<Compressor::QModule>;

// The module is always named "C", which is why the parameter texts below read "C>n=...".
bool Make(const char* text, Ref<IGUIModule>* out) {
  return dynamics_test::Make(Compressor::CreateModule, text, out, "C");
}

TEST(CompressorText, Parse) {
  struct Case {
    const char* text;
    bool ok;
    Compressor::ParamSet expected;
  };
  // Each expected set gives stereo, selector, threshold, ratio, attack and release in seconds,
  // then bypass. The selector indices seen here are L 0, R 1, Mix 2 and S or Sidechain 3. Exact
  // mode spellings matter: "M", "MONO" and "Monaural" are accepted, "Mono" and lowercase forms are
  // refused. Trailing text after the last number is accepted, but a trailing comma or an unknown
  // bypass word is refused.
  const Case cases[] = {
      {"{STEREO}:{S, -20, 4, 10, 200}", true, {1, 3, -20.0f, 4.0f, 0.01f, 0.2f, 0}},
      {"{MONO}:{L, -10, 2, 5, 100, ON}", true, {0, 0, -10.0f, 2.0f, 0.005f, 0.1f, 1}},
      {"{M}:{L/ -10/ 2/ 5/ 100}", true, {0, 0, -10.0f, 2.0f, 0.005f, 0.1f, 0}},
      {"{M}:{L, -10, 2, 5, 100}", true, {0, 0, -10.0f, 2.0f, 0.005f, 0.1f, 0}},
      // The minus sign is the separator: the threshold is +10.
      {"{M}:{L -10, 2, 5, 100}", true, {0, 0, 10.0f, 2.0f, 0.005f, 0.1f, 0}},
      {"(Stereo):[Sidechain, -1, 1, 1, 1]", true, {1, 3, -1.0f, 1.0f, 0.001f, 0.001f, 0}},
      {"{S}:{SIDECHAIN, 0, 1, 1, 1}", true, {1, 3, 0.0f, 1.0f, 0.001f, 0.001f, 0}},
      {"{Monaural}:{Input, 0, 1, 1, 1}", true, {0, 0, 0.0f, 1.0f, 0.001f, 0.001f, 0}},
      {"{M}:{LEFT, 0, 1, 1, 1, OFF}", true, {0, 0, 0.0f, 1.0f, 0.001f, 0.001f, 0}},
      {"{M}:{R, 0, 1, 1, 1 junk}", true, {0, 1, 0.0f, 1.0f, 0.001f, 0.001f, 0}},
      {"{M}:{Mix, 0, 1, 1, 1}", true, {0, 2, 0.0f, 1.0f, 0.001f, 0.001f, 0}},
      {"{Mono}:{L, 0, 1, 1, 1}", false, {}},
      {"{mono}:{L, 0, 1, 1, 1}", false, {}},
      {"{stereo}:{L, 0, 1, 1, 1}", false, {}},
      {"{M},{L, 0, 1, 1, 1}", false, {}},
      {"{M}{L, 0, 1, 1, 1}", false, {}},
      {"{M}:", false, {}},
      {"{M}:{X, 0, 1, 1, 1}", false, {}},
      {"{M}:{L, 0, 1, 1}", false, {}},
      {"{M}:{L, 0, 1, x, 1}", false, {}},
      {"{M}:{L, 0, 1, 1, 1, MAYBE}", false, {}},
      {"{M}:{L, 0, 1, 1, 1,}", false, {}},
      {"", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Compressor::ParamSet got;
    // Fields are compared only when Parsed returns true.
    if (!Parsed(Compressor::CreateModule, Compressor::ParseSetupText, c.text, c.ok, &got)) continue;
    EXPECT_EQ(got.stereo, c.expected.stereo);
    EXPECT_EQ(got.inputSelector, c.expected.inputSelector);
    EXPECT_FLOAT_EQ(got.threshold, c.expected.threshold);
    EXPECT_FLOAT_EQ(got.ratio, c.expected.ratio);
    EXPECT_FLOAT_EQ(got.attack, c.expected.attack);
    EXPECT_FLOAT_EQ(got.release, c.expected.release);
    EXPECT_EQ(got.bypass, c.expected.bypass);
  }
}

TEST(CompressorModule, FormsTerminalsAndGrouping) {
  // The stereo grouping type sets bit 16 above the family's 18, which gives 65554.
  const FormCase cases[] = {
      {"{M}:{L, -10, 2, 5, 100}", {"A1", "A2", "B1"}, 18},
      {"{S}:{L, -10, 2, 5, 100}", {"A1", "A2", "A3", "B1", "B2"}, (1 << 16) + 18},
  };
  ExpectForms(Compressor::CreateModule, "COMPRESSOR", cases);
}

TEST(CompressorModule, ParametersByName) {
  Ref<IGUIModule> module;
  ASSERT_TRUE(Make("{S}:{Side, -20, 4, 10, 200, ON}", &module));
  // A parameter is found by its name or by its 1-based position. Attack reads back as 10.0, the
  // value as written in the text. Bypass ON shows as "O", and the unknown name "Knee" gives empty
  // text.
  const ParameterCase cases[] = {
      {"InputSelector", "C>1=S;"}, {"1", "C>1=S;"},      {"Threshold", "C>2=-20.0;"},
      {"Ratio", "C>3=4.0;"},       {"Attack", "C>4=10.0;"}, {"5", "C>5=200.0;"},
      {"Bypass", "C>6=O;"},        {"Knee", ""},
  };
  ExpectParameterTexts(module.get(), cases);
}

TEST(CompressorModule, LevelMuteNames) {
  Ref<IGUIModule> module;
  ASSERT_TRUE(Make("{M}:{L, -10, 2, 5, 100}", &module));
  const LevelMuteCase cases[] = {{1, 5, "2", "6"}, {4, 5, "5", nullptr}, {5, 0, "-", "-"}};
  ExpectLevelMuteRows(module.get(), cases);
}

TEST(CompressorModule, WriteBackReadsBack) {
  struct Case {
    const char* text;
    std::vector<std::string> calls;
  };
  // Write-back emits the mode in braces, then each value, then the bypass as F or O even when the
  // text omitted it. "Sidechain" comes back as the short selector word "S".
  const Case cases[] = {
      {"{M}:{Sidechain, -10, 2, 5, 100}",
       {"text 16 {M}", "char {", "text 8 S", "text 8 -10.0", "text 8 2.0", "text 8 5.0", "text 8 100.0", "text 0 F",
        "char }"}},
      {"{STEREO}:{R, -20, 4, 10, 200, ON}",
       {"text 16 {S}", "char {", "text 8 R", "text 8 -20.0", "text 8 4.0", "text 8 10.0", "text 8 200.0", "text 0 O",
        "char }"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Ref<IGUIModule> module;
    ASSERT_TRUE(Make(c.text, &module));
    std::string again;
    ExpectWriteBack(module.get(), c.calls, &again);
    ConfigTextCursor cursor(again.c_str(), true);
    Compressor::ParamSet first, second;
    ConfigTextCursor original(c.text, true);
    ASSERT_TRUE(Compressor::ParseSetupText(original, &first));
    ASSERT_TRUE(Compressor::ParseSetupText(cursor, &second)) << again;
    // Every byte from the start of ParamSet through bypass must match between the original parse
    // and the re-parse of the written-back text.
    EXPECT_EQ(std::memcmp(&first, &second, offsetof(Compressor::ParamSet, bypass) + 1), 0) << again;
  }
  Ref<IGUIModule> module;
  ASSERT_TRUE(Make("{M}:{L, -10, 2, 5, 100}", &module));
  // With failAt k, the recorder fails its call at position k. WriteParameters must stop there and
  // report false, so the recorder sees exactly k + 1 calls, the failing one included.
  for (int32_t failAt : {0, 1, 4, 8}) {
    SCOPED_TRACE(failAt);
    SetupTextRecorder writer;
    writer.failAt = failAt;
    EXPECT_FALSE(AsGUIModule(module.get())->WriteParameters(&writer));
    EXPECT_EQ(writer.calls.size(), static_cast<size_t>(failAt + 1));
  }
}

TEST(CompressorModule, BulkActionOfATextOfEitherForm) {
  Ref<IGUIModule> module;
  ASSERT_TRUE(Make("{M}:{L, -10, 2, 5, 100}", &module));
  // A complete text of either form is taken, while a text cut short or with the numeric bypass 7
  // is refused.
  const BulkCase cases[] = {
      {"{S}:{S, -30, 8, 20, 500, ON}", true},
      {"{M}:{R, -30, 8, 20, 500}", true},
      {"{M}:{L, -10}", false},
      {"{M}:{L, -10, 2, 5, 100, 7}", false},
  };
  ExpectBulkActions(module.get(), cases);
  // The module keeps its form and its values.
  EXPECT_EQ(AsGUIModule(module.get())->GetGroupingType(), 18);
  EXPECT_EQ(ParameterText(module.get(), "2"), "C>2=-10.0;");
}

// Mono quantizing yields two modules in this order. The first is the selector "C/SCSel" of type
// 45, fed by both inputs. The second is the type 47 compressor, whose A1 is the main input and
// whose A2 is the selector's B1.
TEST(CompressorQuantize, MonoPutsTheSideChainSelectorInFront) {
  Ref<IGUIModule> module;
  ASSERT_TRUE(Make("{M}:{L, -10, 2, 5, 100}", &module));
  module_test::Sources sources = module_test::FeedInputs(module.get(), 2);
  RecordingQuantizeHelper helper;
  ASSERT_TRUE(module->Quantize(&helper));
  ASSERT_EQ(helper.modules.size(), 2u);
  IQuantizedModule* selector = helper.modules[0].get();
  IQuantizedModule* compressor = helper.modules[1].get();
  EXPECT_STREQ(selector->GetName(), "C/SCSel");
  EXPECT_EQ(selector->GetType(), 45);
  EXPECT_STREQ(compressor->GetName(), "C");
  EXPECT_EQ(compressor->GetType(), 47);
  EXPECT_TRUE(SourceIs(selector, "A1", sources.outputs[0].get()));
  EXPECT_TRUE(SourceIs(selector, "A2", sources.outputs[1].get()));
  EXPECT_TRUE(SourceIs(compressor, "A1", sources.outputs[0].get()));
  Ref<IOutputTerminal> selected;
  ASSERT_TRUE(FindOutputTerminalOf(selector, "B1", &selected));
  EXPECT_TRUE(SourceIs(compressor, "A2", selected.get()));
  EXPECT_EQ(module_test::TerminalNames(compressor), (std::vector<std::string>{"A1", "A2", "B1"}));
}

TEST(CompressorQuantize, UnconnectedInputsStayUnconnected) {
  Ref<IGUIModule> module;
  // No inputs are fed, so both of the selector's sources stay null.
  ASSERT_TRUE(Make("{M}:{S, -10, 2, 5, 100}", &module));
  RecordingQuantizeHelper helper;
  ASSERT_TRUE(module->Quantize(&helper));
  ASSERT_EQ(helper.modules.size(), 2u);
  EXPECT_TRUE(SourceIs(helper.modules[0].get(), "A1", nullptr));
  EXPECT_TRUE(SourceIs(helper.modules[0].get(), "A2", nullptr));
}

TEST(CompressorQuantize, StereoTakesItsSideChainDirectly) {
  Ref<IGUIModule> module;
  // Stereo quantizing yields the type 48 compressor alone, with the third source wired straight to
  // A3.
  ASSERT_TRUE(Make("{S}:{S, -10, 2, 5, 100}", &module));
  module_test::Sources sources = module_test::FeedInputs(module.get(), 3);
  RecordingQuantizeHelper helper;
  ASSERT_TRUE(module->Quantize(&helper));
  ASSERT_EQ(helper.modules.size(), 1u);
  IQuantizedModule* compressor = helper.modules[0].get();
  EXPECT_EQ(compressor->GetType(), 48);
  EXPECT_TRUE(SourceIs(compressor, "A3", sources.outputs[2].get()));
}

TEST(CompressorWriters, MonoSelectorRoutesOnlySideChain) {
  Allocated a(Compressor::CreateModule, "{M}:{L, -10, 2, 5, 100}");
  RecordingWriter selector;
  a.Dsp()->Params()->SetSideChainWriter(&selector);
  // Indices 0 to 3 become words 0, 0, 0 and 1: only index 3 (S) routes the side chain.
  for (uint32_t index : {0u, 1u, 2u, 3u}) a.Send<PW_Selector>(index);
  EXPECT_EQ(selector.words, (std::vector<uint32_t>{0, 0, 0, 1}));
  EXPECT_EQ(selector.flags, (std::vector<int32_t>{0, 0, 0, 0}));
  // Nothing of the mono area is the selector's.
  EXPECT_EQ(a.layout.table.ChunkSize(1), 20u);
  a.Dsp()->Params()->SetSideChainWriter(nullptr);
}

TEST(CompressorWriters, StereoSelectorIsAnAreaWord) {
  // In the stereo form the selector index is stored unchanged as the word at offset 20 of chunk 1.
  Allocated a(Compressor::CreateModule, "{S}:{L, -10, 2, 5, 100}");
  a.Send<PW_Selector>(3);
  EXPECT_EQ(a.layout.table.Word(1, 20), 3u);
  a.Send<PW_Selector>(1);
  EXPECT_EQ(a.layout.table.Word(1, 20), 1u);
}

TEST(CompressorWriters, BypassOverridesThresholdAndRatio) {
  // Threshold sits at float offset 4 and ratio at offset 16. Bypass replaces them with
  // 2147483648.0 and 1.0, values sent meanwhile are kept, and turning bypass off writes the latest
  // ones.
  for (const char* text : {"{M}:{L, -10, 2, 5, 100}", "{S}:{L, -10, 2, 5, 100}"}) {
    SCOPED_TRACE(text);
    Allocated a(Compressor::CreateModule, text);
    a.SendFloat<PW_CompThreshold>(-12.5f);
    a.SendFloat<PW_Ratio>(3.0f);
    EXPECT_EQ(a.Float(4), -12.5f);
    EXPECT_EQ(a.Float(16), 3.0f);
    a.Send<PW_CompBypass>(1);
    EXPECT_EQ(a.Float(4), 2147483648.0f);
    EXPECT_EQ(a.Float(16), 1.0f);
    // Changes while bypassed are kept for later.
    a.SendFloat<PW_CompThreshold>(-30.0f);
    a.SendFloat<PW_Ratio>(6.0f);
    EXPECT_EQ(a.Float(4), 2147483648.0f);
    EXPECT_EQ(a.Float(16), 1.0f);
    a.Send<PW_CompBypass>(0);
    EXPECT_EQ(a.Float(4), -30.0f);
    EXPECT_EQ(a.Float(16), 6.0f);
  }
}

TEST(CompressorWriters, AttackAndDerivedRelease) {
  struct Case {
    float release;
    float derived;
  };
  // The derived word is 1 - (1 - release) / 0.75: 0.25 gives 0, 1.0 gives 1.0, 0.625 gives 0.5,
  // and 0.005 gives about -0.327.
  const Case cases[] = {{0.25f, 0.0f}, {1.0f, 1.0f}, {0.625f, 0.5f}, {0.005f, 1.0f - 0.995f / 0.75f}};
  Allocated a(Compressor::CreateModule, "{M}:{L, -10, 2, 5, 100}");
  // Attack is stored at offset 8 with no derived word.
  a.SendFloat<PW_Attack>(0.01f);
  EXPECT_EQ(a.Float(8), 0.01f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.release);
    a.SendFloat<PW_Release>(c.release);
    EXPECT_EQ(a.Float(12), c.release);
    EXPECT_FLOAT_EQ(a.Float(0), c.derived);
  }
}

TEST(CompressorWriters, NothingIsWrittenBeforeTheAreaExists) {
  Ref<IGUIModule> module;
  ASSERT_TRUE(Make("{S}:{L, -10, 2, 5, 100}", &module));
  RecordingQuantizeHelper helper;
  ASSERT_TRUE(module->Quantize(&helper));
  auto* q = static_cast<Compressor::QModule*>(helper.modules.back().get());
  const float threshold = -6.0f;
  const uint32_t on = 1;
  // Before allocation, threshold and bypass writes still return true and the values are kept, even
  // though no area writer exists yet.
  EXPECT_TRUE(q->Face<PW_CompThreshold>()->Write(&threshold, 4, 0));
  EXPECT_TRUE(q->Face<PW_CompBypass>()->Write(&on, 4, 0));
  EXPECT_FALSE(q->HasAreaWriter());
  // A short value is refused.
  EXPECT_FALSE(q->Face<PW_Ratio>()->Write(&on, 2, 0));
  AllocatedAlone layout;
  layout.Allocate(q);
  // The kept values reach the words with the next write.
  const uint32_t off = 0;
  // After allocation, the bypass-off write rewrites the threshold word from the kept -6.0.
  EXPECT_TRUE(q->Face<PW_CompBypass>()->Write(&off, 4, 0));
  uint32_t word = layout.table.Word(1, 4);
  float value;
  // The word's bits are copied into a float so that the stored value can be compared exactly.
  std::memcpy(&value, &word, 4);
  EXPECT_EQ(value, -6.0f);
}

TEST(CompressorBuilder, EveryVariantRow) {
  // Each row gives a form's text, a module count, the routine word and two figures as VariantRow
  // takes them. For example, one mono module gives 0xB940 and 1034, and two give 0xB480 and 1298,
  // the same DSP figures the run test reports.
  const VariantRow rows[] = {
      {"{M}:{L,0,1,1,1}", 1, 0xB940, 1034, 108},  {"{M}:{L,0,1,1,1}", 2, 0xB480, 1298, 192},
      {"{M}:{L,0,1,1,1}", 3, 0xB280, 2244, 360},  {"{M}:{L,0,1,1,1}", 5, 0xB080, 3784, 696},
      {"{M}:{L,0,1,1,1}", 16, 0xB73C, 7392, 1368}, {"{S}:{L,0,1,1,1}", 1, 0xAD8C, 1364, 136},
      {"{S}:{L,0,1,1,1}", 2, 0xA274, 1936, 248},  {"{S}:{L,0,1,1,1}", 4, 0x9CB4, 2882, 472},
      {"{S}:{L,0,1,1,1}", 6, 0x96E0, 4994, 920},  {"{S}:{L,0,1,1,1}", 9, 0xA640, 8448, 1816},
  };
  for (const VariantRow& row : rows) {
    Block b;
    ExpectVariantRow(Compressor::CreateModule, "Compressor", row, &b);
  }
}

TEST(CompressorBuilder, RefusesASeventeenthAndAnotherForm) {
  // 7392 and 1368 are the sixteen-mono row's figures, which a seventeenth module or a stereo
  // module must not change.
  ExpectSixteenAtMost(Compressor::CreateModule, "{M}:{L,0,1,1,1}", "{S}:{L,0,1,1,1}", 7392, 1368);
}

TEST(CompressorBlock, ThreeMonoInABlockOfFour) {
  Block b;
  ASSERT_NO_FATAL_FAILURE(
      b.Expect(Compressor::CreateModule, "{M}:{L,0,1,1,1}", 3, 76, 80, 0, "Compressor(M) work memory 0002A000\n"));
  EXPECT_EQ(b.target.table.Word(0, 0), 0xB280u);
  // The source words at 36 and 40 hold NullSignalAddress, and words 60 to 76 of the parameter
  // chunk stay zero.
  EXPECT_EQ(b.target.table.Word(0, 36), NullSignalAddress);
  EXPECT_EQ(b.target.table.Word(0, 40), NullSignalAddress);
  for (int32_t k = 60; k < 80; k += 4) EXPECT_EQ(b.target.table.Word(1, k), 0u);
  ExpectMeters(b.target.table, 3, 0, 12 + 32 + 4, 8, 4);
}

TEST(CompressorBlock, StereoSlotsAndMeter) {
  Block b;
  ASSERT_NO_FATAL_FAILURE(
      b.Expect(Compressor::CreateModule, "{S}:{L,0,1,1,1}", 1, 36, 24, 0, "Compressor(S) work memory 0002A000\n"));
  // Only the stereo meter layout is given here, with one module.
  ExpectMeters(b.target.table, 1, 0, 12 + 12 + 8, 0);
}

TEST(CompressorBlock, MeterReachesTheDesignModule) {
  Allocated a(Compressor::CreateModule, "{M}:{L, -10, 2, 5, 100}");
  Ref<IMeterInfo> meter;
  // The meter is reached through the design module itself.
  EXPECT_TRUE(a.module->GetMeterInfo(&meter));
  EXPECT_TRUE(meter);
}

TEST(CompressorBlock, Failures) {
  // A refused table and refused work memory each log their own message.
  const FailureCase cases[] = {
      {"{M}:{L,0,1,1,1}", RefuseTable, "Can't allocate ProcTable\n"},
      {"{M}:{L,0,1,1,1}", RefuseWork, "Can't allocate work memory for COMPRESSOR.\n"},
  };
  ExpectAllocationFailures(Compressor::CreateModule, cases);
}

}  // namespace
