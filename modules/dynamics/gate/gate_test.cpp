// The gate family through the faces the configuration and the build use:
// its parameter block, parameters and write-back, the quantize step, the
// words its writers produce, its meter, its procedure variants and its
// block.

#include "modules/dynamics/gate/gate.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "modules/dynamics/frame/dynamics_test_support.h"
#include "modules/dynamics/gate/gate_test_support.h"
#include "modules/dynamics/gate/qmodule.h"

namespace {

using namespace dynamics_test;

// Builds a gate module from a setup text through the shared dynamics helper.
bool Make(const char* text, Ref<IGUIModule>* out) { return dynamics_test::Make(Gate::CreateModule, text, out); }

using Allocated = dynamics_test::Allocated<Gate::QModule>;

// Expected records list stereo, selector, detector attack and release, threshold, range, gate
// attack, hold, decay and bypass. Times are in seconds, so 50 ms reads 0.05. Selectors map L to 0,
// R to 1, M to 2, and S or any case of Sidechain to 3.
TEST(GateText, Parse) {
  struct Case {
    const char* text;
    bool ok;
    Gate::ParamSet expected;  // attack and release are always the detector's
  };
  // ExpectRecord checks the detector times against fixed values, so a is never compared.
  const float a = 0.0f;
  const Case cases[] = {
      {"{MONO}:{S, -40, -70, 1, 50, 100}", true, {0, 3, a, a, -40.0f, -70.0f, 0.001f, 0.05f, 0.1f, 0}},
      {"{STEREO}:{M, -30, -20, 2, 0, 500, ON}", true, {1, 2, a, a, -30.0f, -20.0f, 0.002f, 0.0f, 0.5f, 1}},
      // Any punctuation between the groups and between the numbers.
      {"{M}/{L;-40;-70;1;50;100}", true, {0, 0, a, a, -40.0f, -70.0f, 0.001f, 0.05f, 0.1f, 0}},
      {"{M}:{L,-40,-70,1,50,100}", true, {0, 0, a, a, -40.0f, -70.0f, 0.001f, 0.05f, 0.1f, 0}},
      // The minus sign is the separator: the threshold is +40.
      {"{M}:{L -40,-70,1,50,100}", true, {0, 0, a, a, 40.0f, -70.0f, 0.001f, 0.05f, 0.1f, 0}},
      {"{M}:{Sidechain,0,0,1,1,1,1}", true, {0, 3, a, a, 0.0f, 0.0f, 0.001f, 0.001f, 0.001f, 1}},
      {"{M}:{SIDECHAIN,0,0,1,1,1,OFF}", true, {0, 3, a, a, 0.0f, 0.0f, 0.001f, 0.001f, 0.001f, 0}},
      {"(S):[R,0,0,1,1,1]", true, {1, 1, a, a, 0.0f, 0.0f, 0.001f, 0.001f, 0.001f, 0}},
      // Only a comma opens the trailing switch.
      {"{M}:{L,-40,-70,1,50,100;ON}", true, {0, 0, a, a, -40.0f, -70.0f, 0.001f, 0.05f, 0.1f, 0}},
      {"{M}{L,-40,-70,1,50,100}", false, {}},
      {"{M}:{L,-40,-70,1,50,100,2}", false, {}},
      {"{M}:{L,-40,-70,1,50,100,}", false, {}},
      {"{M}:{L,-40,-70,1,50}", false, {}},
      {"{M}:{X,-40,-70,1,50,100}", false, {}},
      {"{Mono}:{L,-40,-70,1,50,100}", false, {}},
      {"{M}:", false, {}},
      {"", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Gate::ParamSet got;
    if (Parsed(Gate::CreateModule, Gate::ParseSetupText, c.text, c.ok, &got)) {
      gate_test::ExpectRecord(got, c.expected);
    }
  }
}

// After the five numbers, a comma with ON or 1 sets bypass. OFF, a lone semicolon or nothing
// leaves it at 0, and any other word fails.
TEST(GateText, TrailingSwitch) {
  struct Case {
    const char* tail;
    bool ok;
    uint8_t bypass;
  };
  const Case cases[] = {{",ON", true, 1}, {",1", true, 1}, {", OFF", true, 0}, {";", true, 0},
                        {"", true, 0},    {",2", false, 0}, {",MAYBE", false, 0}};
  for (const Case& c : cases) {
    // The closing brace is appended after the tail, so each tail is read inside the group.
    std::string text = "{M}:{S,-40,-70,1,50,100";
    text.append(c.tail).append("}");
    SCOPED_TRACE(text);
    ConfigTextCursor cursor(text.c_str(), true);
    Gate::ParamSet got;
    ASSERT_EQ(Gate::ParseSetupText(cursor, &got), c.ok);
    if (c.ok) {
      EXPECT_EQ(got.bypass, c.bypass);
    }
  }
}

// Mono grouping is 20, and stereo adds 1 << 16, giving 65556. Rows 0 and 5 are the first and last
// of the six level rows, and row 6, past them, reads as dashes.
TEST(GateModule, FormsTerminalsGroupingAndLevelRows) {
  const FormCase forms[] = {
      {"{M}:{L, -40, -70, 1, 50, 100}", {"A1", "A2", "B1"}, 20},
      {"{S}:{L, -40, -70, 1, 50, 100}", {"A1", "A2", "A3", "B1", "B2"}, (1 << 16) + 20},
  };
  ExpectForms(Gate::CreateModule, "GATE", forms);
  Ref<IGUIModule> module;
  ASSERT_TRUE(Make("{M}:{L, -40, -70, 1, 50, 100}", &module));
  const LevelMuteCase rows[] = {{0, 6, "Threshold", "Bypass"}, {5, 6, "InputSelector", nullptr}, {6, 0, "-", "-"}};
  ExpectLevelMuteRows(module.get(), rows);
}

TEST(GateModule, ParametersByName) {
  Ref<IGUIModule> module;
  // A name or a number finds a row, so "3" gives the range. Release and 8 have no setup row and
  // read empty.
  ASSERT_TRUE(Make("{S}:{Side, -40, -70, 1, 50, 100, ON}", &module));
  // The times show in milliseconds; the detector's own times have no name.
  const ParameterCase cases[] = {
      {"InputSelector", "D>1=S;"}, {"Threshold", "D>2=-40.0;"}, {"3", "D>3=-70.0;"}, {"Attack", "D>4=1.0;"},
      {"Hold", "D>5=50.0;"},       {"Decay", "D>6=100.0;"},     {"Bypass", "D>7=O;"}, {"Release", ""},
      {"8", ""},
  };
  ExpectParameterTexts(module.get(), cases);
}

TEST(GateModule, WriteBackReadsBack) {
  Ref<IGUIModule> module;
  // A text with semicolons, a full selector word and a trailing comma switch.
  ASSERT_TRUE(Make("{M}/{Sidechain; -40; -70; 1; 50; 100, ON}", &module));
  std::string again;
  // Write-back uses the colon, the selector letter and times in milliseconds with one decimal,
  // whatever the input looked like.
  ExpectWriteBack(module.get(),
                  {"text 0 {M}:{", "text 8 S", "text 8 -40.0", "text 8 -70.0", "text 8 1.0", "text 8 50.0",
                   "text 8 100.0", "text 0 O", "char }"},
                  &again);
  ConfigTextCursor cursor(again.c_str(), true);
  Gate::ParamSet read;
  // Reading the written text again gives the same record: selector 3, hold 0.05 s and bypass on.
  ASSERT_TRUE(Gate::ParseSetupText(cursor, &read)) << again;
  EXPECT_EQ(read.inputSelector, 3u);
  EXPECT_FLOAT_EQ(read.hold, 0.05f);
  EXPECT_EQ(read.bypass, 1);
}

TEST(GateModule, BulkActionOfAText) {
  Ref<IGUIModule> module;
  ASSERT_TRUE(Make("{M}:{L, -40, -70, 1, 50, 100}", &module));
  // A new text may change the form and the separators, but a trailing 2 is refused.
  const BulkCase cases[] = {
      {"{S}:{S, -30, -20, 2, 0, 500, ON}", true},
      {"{M};{R; -30; -20; 2; 0; 500}", true},
      {"{M}:{L, -30, -20, 2, 0, 500, 2}", false},
  };
  ExpectBulkActions(module.get(), cases);
}

// Quantizing gives one DSP module named D, whose type is 50 for mono or 51 for stereo.
TEST(GateQuantize, OneDspModuleOfTheFormsType) {
  struct Case {
    const char* text;
    int32_t inputs;
    int32_t type;
  };
  const Case cases[] = {{"{M}:{S, -40, -70, 1, 50, 100}", 2, 50}, {"{S}:{S, -40, -70, 1, 50, 100}", 3, 51}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Ref<IGUIModule> module;
    ASSERT_TRUE(Make(c.text, &module));
    module_test::Sources sources = module_test::FeedInputs(module.get(), c.inputs);
    RecordingQuantizeHelper helper;
    ASSERT_TRUE(module->Quantize(&helper));
    // No side-chain selector: the routine picks the detector signal itself.
    ASSERT_EQ(helper.modules.size(), 1u);
    IQuantizedModule* gate = helper.modules[0].get();
    EXPECT_STREQ(gate->GetName(), "D");
    EXPECT_EQ(gate->GetType(), c.type);
    Ref<IOutputTerminal> sideChain;
    // The side chain is the last input, A2 for mono or A3 for stereo, and must connect to the last
    // fed source.
    const char* last = c.inputs == 3 ? "A3" : "A2";
    ASSERT_TRUE(GetInputSource(gate, last, &sideChain));
    EXPECT_EQ(sideChain.get(), sources.outputs[static_cast<size_t>(c.inputs - 1)].get());
  }
}

TEST(GateWriters, DirectWords) {
  for (const char* text : {"{M}:{L, -40, -70, 1, 50, 100}", "{S}:{L, -40, -70, 1, 50, 100}"}) {
    SCOPED_TRACE(text);
    Allocated a(Gate::CreateModule, text);
    // Chunk 1 is the 32-byte parameter area that both forms share.
    ASSERT_EQ(a.layout.table.ChunkSize(1), 32u);
    a.Send<PW_Selector>(3);
    EXPECT_EQ(a.Word(0), 3u);
    a.SendFloat<PW_Attack>(0.0004f);
    EXPECT_EQ(a.Float(4), 0.0004f);
    a.SendFloat<PW_Range>(-55.5f);
    EXPECT_EQ(a.Float(16), -55.5f);
    a.SendFloat<PW_GateAttack>(0.002f);
    EXPECT_EQ(a.Float(20), 0.002f);
    // The hold word is the value's bits plus 2400.
    a.Send<PW_Hold>(0x3D4CCCCD);
    // 0x3D4CCCCD + 2400 (0x960) = 0x3D4CD62D.
    EXPECT_EQ(a.Word(24), 0x3D4CD62Du);
    a.Send<PW_Hold>(0xFFFFFFFF);
    // The unsigned sum wraps: 0xFFFFFFFF + 2400 = 2399.
    EXPECT_EQ(a.Word(24), 2399u);
    // The release has no word: nothing of the area changes.
    std::vector<uint32_t> before;
    // Takes all eight words of the area before the release write, to compare afterwards.
    for (int32_t k = 0; k < 32; k += 4) before.push_back(a.Word(k));
    a.SendFloat<PW_Release>(0.5f);
    for (int32_t k = 0; k < 32; k += 4) EXPECT_EQ(a.Word(k), before[static_cast<size_t>(k / 4)]) << k;
  }
}

TEST(GateWriters, DecayAndItsCoefficient) {
  struct Case {
    float decay;
    uint32_t coefficient;  // bits
  };
  // The coefficient is 1 - max(decay / 0.75, step): 0.375 gives 1 - 0.5 = 0.5, 0.75 gives 0 and
  // 1.5 gives -1. For 0.0001 the quotient, about 0.000133, is below 1/3840, about 0.00026, so the
  // step wins just as it does for 0.
  const Case cases[] = {
      {0.375f, std::bit_cast<uint32_t>(0.5f)},
      {0.75f, std::bit_cast<uint32_t>(0.0f)},
      {1.5f, std::bit_cast<uint32_t>(-1.0f)},
      // A decay shorter than the smallest step takes the step, 1/3840.
      {0.0f, std::bit_cast<uint32_t>(1.0f - std::bit_cast<float>(0x39888889u))},
      {0.0001f, std::bit_cast<uint32_t>(1.0f - std::bit_cast<float>(0x39888889u))},
  };
  Allocated a(Gate::CreateModule, "{M}:{L, -40, -70, 1, 50, 100}");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.decay);
    a.SendFloat<PW_Decay>(c.decay);
    // The decay keeps its own word at 28, beside the coefficient at 8.
    EXPECT_EQ(a.Float(28), c.decay);
    EXPECT_EQ(a.Word(8), c.coefficient);
  }
}

TEST(GateWriters, BypassZeroesTheThreshold) {
  Allocated a(Gate::CreateModule, "{M}:{L, -40, -70, 1, 50, 100}");
  a.SendFloat<PW_GateThreshold>(-40.0f);
  EXPECT_EQ(a.Float(12), -40.0f);
  a.Send<PW_GateBypass>(1);
  // Bypass writes 0.0f, whose bits are all 0, over the threshold word.
  EXPECT_EQ(a.Word(12), 0u);
  // A change while bypassed is kept for later.
  a.SendFloat<PW_GateThreshold>(-25.0f);
  EXPECT_EQ(a.Word(12), 0u);
  a.Send<PW_GateBypass>(0);
  // Clearing bypass writes the threshold that was kept back while bypassed.
  EXPECT_EQ(a.Float(12), -25.0f);
}

TEST(GateWriters, EachSetReachesItsWord) {
  // Sets 0 to 8 follow the parameter table's rows in order.
  Allocated a(Gate::CreateModule, "{M}:{S, -40, -70, 1, 50, 100}");
  a.WriteSet(0, 3u);
  // Set 1 is the detector attack, whose bits 0x3851B718 ExpectRecord also checks.
  a.WriteSet(1, Gate::kDetectorAttack);
  // Set 2, the release, writes nothing, so word 8 ends up with the coefficient from set 7: 0.375
  // gives 0.5.
  a.WriteSet(2, 0.08f);
  a.WriteSet(3, -40.0f);
  a.WriteSet(4, -70.0f);
  a.WriteSet(5, 0.001f);
  a.WriteSet(6, 0.05f);
  a.WriteSet(7, 0.375f);
  const uint32_t words[8] = {3,
                             0x3851B718u,
                             std::bit_cast<uint32_t>(0.5f),
                             std::bit_cast<uint32_t>(-40.0f),
                             std::bit_cast<uint32_t>(-70.0f),
                             std::bit_cast<uint32_t>(0.001f),
                             std::bit_cast<uint32_t>(0.05f) + 2400u,
                             std::bit_cast<uint32_t>(0.375f)};
  for (int32_t k = 0; k < 8; ++k) EXPECT_EQ(a.Word(4 * k), words[k]) << 4 * k;
  // Set 8 turns bypass on, which zeroes the threshold word.
  a.WriteSet(8, 1u);
  EXPECT_EQ(a.Word(12), 0u);
}

// A meter description that reads the words it is given.
class FixedMeter : public RCObjectRootEx<RCObjectSingleThreadModel>, public IMeterInfo {
 public:
  int32_t GetWordCount() override { return static_cast<int32_t>(words.size()); }
  uint8_t GetType() override { return 3; }
  // Copies every word it was given and reports their count, so a test can feed one word or two.
  int32_t ReadWords(void* buffer) override {
    std::memcpy(buffer, words.data(), 4 * words.size());
    return static_cast<int32_t>(words.size());
  }
  virtual ~FixedMeter() = default;
  std::vector<float> words;
};

TEST(GateMeter, StateWordReadsClosedOrOpen) {
  struct Case {
    float word;
    uint32_t read;
  };
  // 0.99 is the first open value; 0.9899 and NaN read as closed, and infinity reads as open.
  const Case cases[] = {
      {0.5f, 1},  {0.0f, 1}, {std::numeric_limits<float>::quiet_NaN(), 1}, {0.9899f, 1},
      {0.99f, 0}, {1.0f, 0}, {std::numeric_limits<float>::infinity(), 0},
  };
  RCObject2WithoutDeleting<FixedMeter> held;
  Ref<IMeterInfo> meter;
  ASSERT_TRUE(Gate::CreateGateMeterInfoConverter(&held, &meter));
  // The type passes through from the held description.
  EXPECT_EQ(meter->GetType(), 3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    held.words = {c.word};
    EXPECT_EQ(meter->GetWordCount(), 1);
    uint32_t word = 0;
    EXPECT_EQ(meter->ReadWords(&word), 1);
    EXPECT_EQ(word, c.read);
  }
  // More than one word is passed on as read.
  held.words = {0.5f, 0.5f};
  float words[2] = {};
  EXPECT_EQ(meter->ReadWords(words), 2);
  EXPECT_EQ(words[0], 0.5f);
  // Drops the converter, and with it its reference to held, before held leaves scope.
  meter = nullptr;
  Ref<IMeterInfo> none;
  // A null held description makes creation fail.
  EXPECT_FALSE(Gate::CreateGateMeterInfoConverter(nullptr, &none));
}

TEST(GateMeter, TheModuleHandsOutTheConverter) {
  Allocated a(Gate::CreateModule, "{S}:{L, -40, -70, 1, 50, 100}");
  // One stereo place gives one meter of type 3, four bytes wide.
  ASSERT_EQ(a.layout.table.Meters().size(), 1u);
  EXPECT_EQ(a.layout.table.Meters()[0].type, 3);
  // 12 bytes ahead of the slots, plus one 12-byte stereo input slot, plus the stereo block's meter
  // offset of 8 into the output slot.
  EXPECT_EQ(a.layout.table.Meters()[0].offset, 12 + 12 + 8);
  EXPECT_EQ(a.layout.table.Meters()[0].size, 4);
  Ref<IMeterInfo> meter;
  EXPECT_TRUE(a.module->GetMeterInfo(&meter));
  EXPECT_TRUE(meter);
}

// Each row gives the count, routine, time and work from the variant table. 60156 is 0xEAFC, so
// three mono modules take the capacity-4 row, and five stereo modules take the capacity-8 row,
// 0xD5E0 = 54752.
TEST(GateBuilder, EveryVariantRow) {
  const char* mono = "{M}:{L,0,0,1,1,1}";
  const char* stereo = "{S}:{L,0,0,1,1,1}";
  const VariantRow rows[] = {
      {mono, 1, 60704, 492, 136},     {mono, 2, 60208, 708, 248},     {mono, 3, 60156, 1020, 472},
      {mono, 8, 60096, 1812, 920},    {mono, 16, 60260, 3588, 1816},  {stereo, 1, 58836, 804, 160},
      {stereo, 2, 56368, 1572, 296},  {stereo, 4, 55560, 3252, 568},  {stereo, 5, 54752, 4980, 1112},
      {stereo, 16, 57168, 12516, 2200},
  };
  for (const VariantRow& row : rows) {
    Block b;
    ExpectVariantRow(Gate::CreateModule, "Gate", row, &b);
  }
}

TEST(GateBuilder, RefusesASeventeenthAndAnotherForm) {
  // Sixteen mono modules use the largest variant, with time 3588 and work 1816; a seventeenth is
  // refused.
  ExpectSixteenAtMost(Gate::CreateModule, "{M}:{L,0,0,1,1,1}", "{S}:{L,0,0,1,1,1}", 3588, 1816);
}

TEST(GateBlock, ThreeMonoLeaveTheFourthPlaceAsTheTableWas) {
  Block b;
  // Three modules take the capacity-4 variant, so there are four places: table 12 + 4 × 8 input +
  // 4 × 8 output = 76 bytes, area 4 × 32 = 128, and work 4 × 16 = 64.
  ASSERT_NO_FATAL_FAILURE(b.Expect(Gate::CreateModule, "{M}:{L,0,0,1,1,1}", 3, 76, 128, 64,
                                   "Gate(mono) work memory address 0002A000h\n"));
  EXPECT_EQ(b.target.table.Word(0, 0), 60156u);
  // Word 8 of the table holds the work memory address that the log reports.
  EXPECT_EQ(b.target.table.Word(0, 8), 0x2A000u);
  // Place 3: input, output and meter words and its area untouched.
  for (int32_t offset : {12 + 24, 12 + 28, 12 + 32 + 24, 12 + 32 + 28}) {
    EXPECT_EQ(b.target.table.Word(0, offset), 0xC5C5C5C5u) << offset;
  }
  // Bytes 96 to 127 of the area are the fourth place's 32 bytes, starting at 3 × 32.
  for (int32_t k = 96; k < 128; k += 4) EXPECT_EQ(b.target.table.Word(1, k), 0xC5C5C5C5u) << k;
  // There are three meters of type 3, the first at 12 + 32 + 4 in the first output slot, then one
  // every 8 bytes.
  ExpectMeters(b.target.table, 3, 3, 12 + 32 + 4, 8);
}

TEST(GateBlock, StereoSlots) {
  Block b;
  // Two stereo modules take the capacity-2 variant: table 12 + 2 × 12 + 2 × 12 = 60, area 2 × 32 =
  // 64, and work 2 × 24 = 48.
  ASSERT_NO_FATAL_FAILURE(b.Expect(Gate::CreateModule, "{S}:{L,0,0,1,1,1}", 2, 60, 64, 48,
                                   "Gate(stereo) work memory address 0002A000h\n"));
  ASSERT_EQ(b.target.table.Meters().size(), 2u);
  // The second meter lies past both 12-byte input slots and the first output slot, then at offset
  // 8.
  EXPECT_EQ(b.target.table.Meters()[1].offset, 12 + 24 + 12 + 8);
}

TEST(GateBlock, Failures) {
  const FailureCase cases[] = {
      {"{M}:{L,0,0,1,1,1}", RefuseTable, "Can't allocate ProcTable\n"},
      {"{M}:{L,0,0,1,1,1}", RefuseWork, "Can't allocate work memory for GATE.\n"},
      {"{S}:{L,0,0,1,1,1}", RefuseWork, "Can't allocate work memory for GATE.\n"},
  };
  // Refusing the table or the work memory each produces its own log line.
  ExpectAllocationFailures(Gate::CreateModule, cases, "work memory address");
}

}  // namespace
