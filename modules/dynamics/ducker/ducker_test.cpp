// The ducker family through the faces the configuration and the build use:
// its parameter block, parameters and write-back, the quantize step with
// its side-chain selector, the words its writers produce, its procedure
// variants and its block.

#include "modules/dynamics/ducker/ducker.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "modules/dynamics/ducker/qmodule.h"
#include "modules/dynamics/frame/dynamics_test_support.h"
#include "modules/dynamics/gate/gate_test_support.h"
#include "modules/dynamics/gate/tables.h"
#include "modules/processing/selector/selector.h"

namespace {

using namespace dynamics_test;

// Builds a DUCKER module from setup text through the shared support helper; the quantize test
// below sees the module named "D".
bool Make(const char* text, Ref<IGUIModule>* out) { return dynamics_test::Make(Ducker::CreateModule, text, out); }

using Allocated = dynamics_test::Allocated<Ducker::QModule>;

TEST(DuckerText, Parse) {
  struct Case {
    const char* text;
    bool ok;
    Ducker::ParamSet expected;  // the selector is always 3; attack and release the detector's
  };
  const float a = 0.0f;
  // Times are given in milliseconds and checked in seconds (5, 100, 500 become 0.005, 0.1, 0.5),
  // and every selector word, even S or Mix, parses to 3. The failing rows cover a ';' between
  // numbers, a group separator other than ':', an unknown selector word, a missing decay, a bypass
  // of 2, an empty item, a lowercase mode word and empty text.
  const Case cases[] = {
      {"{MONO}:{S, -40, -20, 5, 100, 500}", true, {0, 3, a, a, -40.0f, -20.0f, 0.005f, 0.1f, 0.5f, 0}},
      {"{STEREO}:{L, -30, -10, 1, 0, 200, ON}", true, {1, 3, a, a, -30.0f, -10.0f, 0.001f, 0.0f, 0.2f, 1}},
      {"{M}:{L,-40,-20,5,100,500}", true, {0, 3, a, a, -40.0f, -20.0f, 0.005f, 0.1f, 0.5f, 0}},
      // The separator after the selector word may be left out...
      {"{M}:{L 0,-20,5,100,500}", true, {0, 3, a, a, 0.0f, -20.0f, 0.005f, 0.1f, 0.5f, 0}},
      // ...so a minus sign there is taken as the separator.
      {"{M}:{L -40,-20,5,100,500}", true, {0, 3, a, a, 40.0f, -20.0f, 0.005f, 0.1f, 0.5f, 0}},
      {"{M}:{R;-40,-20,5,100,500}", true, {0, 3, a, a, -40.0f, -20.0f, 0.005f, 0.1f, 0.5f, 0}},
      {"{M}:{Mix,-40,-20,5,100,500,1}", true, {0, 3, a, a, -40.0f, -20.0f, 0.005f, 0.1f, 0.5f, 1}},
      {"{M}:{L,-40,-20,5,100,500;ON}", true, {0, 3, a, a, -40.0f, -20.0f, 0.005f, 0.1f, 0.5f, 0}},
      {"{M}:{L,-40;-20,5,100,500}", false, {}},
      {"{M},{L,-40,-20,5,100,500}", false, {}},
      {"{M}/{L,-40,-20,5,100,500}", false, {}},
      {"{M}:{X,-40,-20,5,100,500}", false, {}},
      {"{M}:{L,-40,-20,5,100}", false, {}},
      {"{M}:{L,-40,-20,5,100,500,2}", false, {}},
      {"{M}:{L,,-40,-20,5,100,500}", false, {}},
      {"{stereo}:{L,-40,-20,5,100,500}", false, {}},
      {"", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Ducker::ParamSet got;
    // Only rows that Parsed reports as parsed reach the field-by-field comparison, so the empty
    // expected records of failing rows are never compared.
    if (Parsed(Ducker::CreateModule, Ducker::ParseSetupText, c.text, c.ok, &got)) {
      gate_test::ExpectRecord(got, c.expected);
    }
  }
}

TEST(DuckerModule, FormsTerminalsGroupingAndLevelRows) {
  // The stereo form adds 1 << 16 to the family's grouping kind 21 and has one more input and one
  // more output.
  const FormCase forms[] = {
      {"{M}:{S, -40, -20, 5, 100, 500}", {"A1", "A2", "B1"}, 21},
      {"{S}:{S, -40, -20, 5, 100, 500}", {"A1", "A2", "A3", "B1", "B2"}, (1 << 16) + 21},
  };
  ExpectForms(Ducker::CreateModule, "DUCKER", forms);
  Ref<IGUIModule> module;
  ASSERT_TRUE(Make("{M}:{S, -40, -20, 5, 100, 500}", &module));
  // Row 0 gives LevelMuteRows[0] ("2" with "7"), row 4 gives the last table row ("6" alone), and
  // row 5, past the five rows, gives "-" for both paths.
  const LevelMuteCase rows[] = {{0, 5, "2", "7"}, {4, 5, "6", nullptr}, {5, 0, "-", "-"}};
  ExpectLevelMuteRows(module.get(), rows);
}

TEST(DuckerModule, ParametersAndWriteBack) {
  Ref<IGUIModule> module;
  ASSERT_TRUE(Make("{S}:{L, -40, -20, 5, 100, 500, ON}", &module));
  // Release is filled from the detector constant, not from the text, so it yields an empty string.
  const ParameterCase cases[] = {
      {"InputSelector", "D>1=S;"}, {"2", "D>2=-40.0;"}, {"Range", "D>3=-20.0;"}, {"Attack", "D>4=5.0;"},
      {"Hold", "D>5=100.0;"},      {"6", "D>6=500.0;"}, {"7", "D>7=O;"},         {"Release", ""},
  };
  ExpectParameterTexts(module.get(), cases);
  std::string again;
  // Write-back gives the mode group, the selector word and five numbers, with bypass written as
  // "O"; reparsing must return decay 0.5 s and bypass 1.
  ExpectWriteBack(module.get(),
                  {"text 0 {S}:{", "text 8 S", "text 8 -40.0", "text 8 -20.0", "text 8 5.0", "text 8 100.0",
                   "text 8 500.0", "text 0 O", "char }"},
                  &again);
  ConfigTextCursor cursor(again.c_str(), true);
  Ducker::ParamSet read;
  ASSERT_TRUE(Ducker::ParseSetupText(cursor, &read)) << again;
  EXPECT_FLOAT_EQ(read.decay, 0.5f);
  EXPECT_EQ(read.bypass, 1);
}

TEST(DuckerQuantize, MonoPutsTheSideChainSelectorInFront) {
  Ref<IGUIModule> module;
  ASSERT_TRUE(Make("{M}:{S, -40, -20, 5, 100, 500}", &module));
  // The mono form's A1 and A2 sources go to the selector rather than to the ducker.
  module_test::Sources sources = module_test::FeedInputs(module.get(), 2);
  RecordingQuantizeHelper helper;
  ASSERT_TRUE(module->Quantize(&helper));
  ASSERT_EQ(helper.modules.size(), 2u);
  IQuantizedModule* selector = helper.modules[0].get();
  IQuantizedModule* ducker = helper.modules[1].get();
  EXPECT_STREQ(selector->GetName(), "D/SCSel");
  EXPECT_EQ(ducker->GetType(), 52);
  EXPECT_TRUE(SourceIs(selector, "A1", sources.outputs[0].get()));
  EXPECT_TRUE(SourceIs(selector, "A2", sources.outputs[1].get()));
  Ref<IOutputTerminal> selected;
  ASSERT_TRUE(FindOutputTerminalOf(selector, "B1", &selected));
  EXPECT_TRUE(SourceIs(ducker, "A2", selected.get()));

  // Stereo: the side chain goes to "A3" directly.
  Ref<IGUIModule> stereo;
  ASSERT_TRUE(Make("{S}:{S, -40, -20, 5, 100, 500}", &stereo));
  module_test::Sources stereoSources = module_test::FeedInputs(stereo.get(), 3);
  RecordingQuantizeHelper stereoHelper;
  ASSERT_TRUE(stereo->Quantize(&stereoHelper));
  ASSERT_EQ(stereoHelper.modules.size(), 1u);
  EXPECT_EQ(stereoHelper.modules[0]->GetType(), 53);
  EXPECT_TRUE(SourceIs(stereoHelper.modules[0].get(), "A3", stereoSources.outputs[2].get()));
}

TEST(DuckerQuantize, AnUnfedSideChainStaysUnconnected) {
  Ref<IGUIModule> module;
  ASSERT_TRUE(Make("{M}:{S, -40, -20, 5, 100, 500}", &module));
  // With only A1 fed, the selector is still made, its A2 stays null, and its B1 still feeds the
  // ducker.
  module_test::Sources sources = module_test::FeedInputs(module.get(), 1);
  RecordingQuantizeHelper helper;
  ASSERT_TRUE(module->Quantize(&helper));
  ASSERT_EQ(helper.modules.size(), 2u);
  EXPECT_TRUE(SourceIs(helper.modules[0].get(), "A1", sources.outputs[0].get()));
  EXPECT_TRUE(SourceIs(helper.modules[0].get(), "A2", nullptr));
  Ref<IOutputTerminal> selected;
  ASSERT_TRUE(FindOutputTerminalOf(helper.modules[0].get(), "B1", &selected));
  EXPECT_TRUE(SourceIs(helper.modules[1].get(), "A2", selected.get()));
}

TEST(DuckerWriters, MonoSelectorFollowsTheInputSelector) {
  Allocated a(Ducker::CreateModule, "{M}:{L, -40, -20, 5, 100, 500}");
  RecordingWriter selector;
  a.Dsp()->Params()->SetSideChainWriter(&selector);
  // The first write of the sets: the parsed selector is the side chain.
  a.WriteSet(0, 3u);
  ASSERT_EQ(selector.words, (std::vector<uint32_t>{1}));
  for (uint32_t index : {0u, 1u, 2u, 3u}) a.Send<PW_Selector>(index);
  EXPECT_EQ(selector.words, (std::vector<uint32_t>{1, 0, 0, 0, 1}));
  a.Dsp()->Params()->SetSideChainWriter(nullptr);
}

TEST(DuckerWriters, EightDirectWordsAndNoSelectorInTheStereoArea) {
  for (const char* text : {"{M}:{L, -40, -20, 5, 100, 500}", "{S}:{L, -40, -20, 5, 100, 500}"}) {
    SCOPED_TRACE(text);
    Allocated a(Ducker::CreateModule, text);
    ASSERT_EQ(a.layout.table.ChunkSize(1), 32u);
    const float values[7] = {Gate::kDetectorAttack, 0.08f, -40.0f, -20.0f, 0.005f, 0.1f, 0.5f};
    // Sets 1 to 7 land at offsets 0, 4, … 24 and set 8 (bypass) at 28; word 0 is compared with the
    // literal in words[0].
    for (int32_t set = 1; set < 8; ++set) a.WriteSet(set, values[set - 1]);
    a.WriteSet(8, 0u);
    const uint32_t words[8] = {0x3851B718u,
                               std::bit_cast<uint32_t>(0.08f),
                               std::bit_cast<uint32_t>(-40.0f),
                               std::bit_cast<uint32_t>(-20.0f),
                               std::bit_cast<uint32_t>(0.005f),
                               std::bit_cast<uint32_t>(0.1f),
                               std::bit_cast<uint32_t>(0.5f),
                               0};
    for (int32_t k = 0; k < 8; ++k) EXPECT_EQ(a.Word(4 * k), words[k]) << 4 * k;
    // The selector touches no word of the area.
    a.Send<PW_Selector>(0);
    for (int32_t k = 0; k < 8; ++k) EXPECT_EQ(a.Word(4 * k), words[k]) << 4 * k;
    // Bypass is a word of its own: the threshold stays.
    a.Send<PW_DuckerBypass>(1);
    EXPECT_EQ(a.Word(28), 1u);
    EXPECT_EQ(a.Float(8), -40.0f);
    a.Send<PW_Hold>(0x3D4CCCCD);
    EXPECT_EQ(a.Word(20), 0x3D4CCCCDu);
  }
}

TEST(DuckerBuilder, EveryVariantRow) {
  const char* mono = "{M}:{L,0,0,1,1,1}";
  const char* stereo = "{S}:{L,0,0,1,1,1}";
  // Each requested member count takes the next variant capacity up: mono 3 takes the capacity-4
  // row (0xCF1C = 53020, time 1672, work 472), and stereo 9 takes the capacity-16 row (0xC6C8 =
  // 50888).
  const VariantRow rows[] = {
      {mono, 1, 54332, 638, 136},    {mono, 2, 53468, 924, 248},    {mono, 3, 53020, 1672, 472},
      {mono, 7, 52580, 3190, 920},   {mono, 16, 53880, 6490, 1816}, {stereo, 1, 52164, 968, 152},
      {stereo, 2, 50432, 1364, 280}, {stereo, 4, 49152, 2090, 536}, {stereo, 8, 47872, 3762, 1048},
      {stereo, 9, 50888, 6908, 2072},
  };
  for (const VariantRow& row : rows) {
    Block b;
    ExpectVariantRow(Ducker::CreateModule, "Ducker", row, &b);
  }
  ExpectSixteenAtMost(Ducker::CreateModule, mono, stereo, 6490, 1816);
}

TEST(DuckerBlock, ThreeMonoFillTheFourthPlaceWithSilence) {
  Block b;
  ASSERT_NO_FATAL_FAILURE(
      b.Expect(Ducker::CreateModule, "{M}:{L,0,0,1,1,1}", 3, 76, 128, 64, "Ducker work address 0002A000\n"));
  EXPECT_EQ(b.target.table.Word(0, 0), 53020u);
  // The fourth place's input slot starts at 12 + 3 × 8 = 36, and both of its words hold the null
  // signal address.
  EXPECT_EQ(b.target.table.Word(0, 12 + 24), NullSignalAddress);
  EXPECT_EQ(b.target.table.Word(0, 12 + 28), NullSignalAddress);
  // The fourth place's area is bytes 96 to 127 of the child table, and it is all zero.
  for (int32_t k = 96; k < 128; k += 4) EXPECT_EQ(b.target.table.Word(1, k), 0u) << k;
  // Place 3's output slot, at 12 + 32 + 3 × 8 = 68, is not written by the empty-place filler.
  EXPECT_EQ(b.target.table.Word(0, 12 + 32 + 24), 0xC5C5C5C5u);
  // Three meters, the first at output slot 0 plus meter offset 4, the others the 8-byte output
  // slot apart.
  ExpectMeters(b.target.table, 3, 0, 12 + 32 + 4, 8);
}

TEST(DuckerBlock, StereoSlotsAndMeter) {
  Block b;
  // A capacity-1 stereo block has 12 + 12 + 12 = 36 bytes, one 32-byte area and 16 work bytes; its
  // single meter sits 8 bytes into the output slot.
  ASSERT_NO_FATAL_FAILURE(
      b.Expect(Ducker::CreateModule, "{S}:{L,0,0,1,1,1}", 1, 36, 32, 16, "Ducker work address 0002A000\n"));
  ExpectMeters(b.target.table, 1, 0, 12 + 12 + 8, 0);
}

TEST(DuckerBlock, MeterReachesTheDesignModuleUnchanged) {
  Allocated a(Ducker::CreateModule, "{M}:{L, -40, -20, 5, 100, 500}");
  Ref<IMeterInfo> meter;
  ASSERT_TRUE(a.module->GetMeterInfo(&meter));
  EXPECT_EQ(meter->GetType(), 0);
}

TEST(DuckerBlock, Failures) {
  const FailureCase cases[] = {
      {"{M}:{L,0,0,1,1,1}", RefuseTable, "Can't allocate ProcTable\n"},
      {"{M}:{L,0,0,1,1,1}", RefuseWork, "Can't allocate work memory for DUCKER.\n"},
  };
  // A refused table logs the fixed ProcTable line; refused work memory logs the layout's failure
  // name, DUCKER.
  ExpectAllocationFailures(Ducker::CreateModule, cases);
}

}  // namespace
