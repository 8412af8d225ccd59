// The AGC family through the faces the configuration and the build use: its
// parameter block, parameters and write-back, the quantize step with its
// pre-filters, the words its writers produce, its procedure variants and its
// block.

#include "modules/dynamics/agc/agc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/step_test_support.h"
#include "modules/dynamics/agc/qmodule.h"
#include "modules/dynamics/frame/dynamics_test_support.h"
#include "modules/processing/filters/tables.h"

namespace {

using namespace dynamics_test;
using Allocated = dynamics_test::Allocated<Agc::QModule>;

// Builds a design module named "G" from a setup text through the factory creator.
bool Make(const char* text, Ref<IGUIModule>* out) { return dynamics_test::Make(Agc::CreateModule, text, out, "G"); }

TEST(AgcText, Parse) {
  struct Case {
    const char* text;
    bool ok;
    Agc::ParamSet expected;
  };
  // Parsing sets these regardless of the text, so every accepted case expects the same two values.
  constexpr float kA = Agc::kLvlDetAttack;
  constexpr float kR = Agc::kLvlDetRelease;
  // Expected fields run stereo, trigger, detector attack and release, compressor and gate
  // thresholds, gate attack and decay in seconds, then the two bypasses. L, R and M give triggers
  // 0, 1 and 2, and "LEFT" and "Mix" are accepted too.
  const Case cases[] = {
      {"{STEREO}:{M, -20, -50, 10, 50, OFF, ON}", true, {1, 2, kA, kR, -20.0f, -50.0f, 0.01f, 0.05f, 0, 1}},
      {"{M}:{L, -20, -50, 10, 50}", true, {0, 0, kA, kR, -20.0f, -50.0f, 0.01f, 0.05f, 0, 0}},
      {"{M}:{R, -20, -50, 10, 50, ON, OFF}", true, {0, 1, kA, kR, -20.0f, -50.0f, 0.01f, 0.05f, 1, 0}},
      {"(Stereo):[LEFT/ -1/ -2/ 1/ 5]", true, {1, 0, kA, kR, -1.0f, -2.0f, 0.001f, 0.005f, 0, 0}},
      {"{S}:{Mix, 0, 0, 1, 5, 1, 1}", true, {1, 2, kA, kR, 0.0f, 0.0f, 0.001f, 0.005f, 1, 1}},
      {"{M}:{L, -20, -50, 10, 50 junk}", true, {0, 0, kA, kR, -20.0f, -50.0f, 0.01f, 0.05f, 0, 0}},
      // One bypass item alone is refused.
      {"{M}:{L, -20, -50, 10, 50, ON}", false, {}},
      {"{M}:{L, -20, -50, 10, 50, ON,}", false, {}},
      {"{M}:{L, -20, -50, 10, 50, ON; OFF}", false, {}},
      {"{M}:{L, -20, -50, 10, 50, MAYBE, ON}", false, {}},
      // The trigger has no side-chain choice.
      {"{M}:{S, -20, -50, 10, 50}", false, {}},
      {"{M}:{X, -20, -50, 10, 50}", false, {}},
      {"{M}:{L, -20, -50, 10}", false, {}},
      {"{M}:{L -20 -50 10 50}", false, {}},
      {"{M},{L, -20, -50, 10, 50}", false, {}},
      {"{Mono}:{L, -20, -50, 10, 50}", false, {}},
      {"{M}:", false, {}},
      {"", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Agc::ParamSet got;
    // Accepted and refused texts both go through Parsed; the fields are compared only when it
    // returns true.
    if (!Parsed(Agc::CreateModule, Agc::ParseSetupText, c.text, c.ok, &got)) continue;
    EXPECT_EQ(got.stereo, c.expected.stereo);
    EXPECT_EQ(got.trigger, c.expected.trigger);
    // Exact comparisons, since these are copied constants rather than computed values.
    EXPECT_EQ(got.lvlDetAttack, 0.00005f);
    EXPECT_EQ(got.lvlDetRelease, 0.08f);
    EXPECT_FLOAT_EQ(got.compThreshold, c.expected.compThreshold);
    EXPECT_FLOAT_EQ(got.gateThreshold, c.expected.gateThreshold);
    // 10 ms in the text arrives here as 0.01 after the division by 1000.
    EXPECT_FLOAT_EQ(got.gateAttack, c.expected.gateAttack);
    EXPECT_FLOAT_EQ(got.gateDecay, c.expected.gateDecay);
    EXPECT_EQ(got.compBypass, c.expected.compBypass);
    EXPECT_EQ(got.gateBypass, c.expected.gateBypass);
  }
}

TEST(AgcModule, FormsTerminalsAndGrouping) {
  // The stereo grouping is the mono kind 22 plus 1 << 16, that is 65558. The stereo form doubles
  // both the signal inputs and their detectors.
  const FormCase cases[] = {
      {"{M}:{L, -20, -50, 10, 50}", {"A1", "A2", "B1"}, 22},
      {"{S}:{L, -20, -50, 10, 50}", {"A1", "A2", "A3", "A4", "B1", "B2"}, (1 << 16) + 22},
  };
  ExpectForms(Agc::CreateModule, "AGC", cases);
}

TEST(AgcModule, ParametersByName) {
  Ref<IGUIModule> module;
  ASSERT_TRUE(Make("{S}:{R, -20, -50, 10, 50, ON, OFF}", &module));
  // A parameter is found by name or by its number counted from 1. The bypass reads back as O or F,
  // and a name the module lacks, such as Ratio, gives empty text.
  const ParameterCase cases[] = {
      {"Trigger", "G>1=R;"},      {"1", "G>1=R;"},         {"CompThreshold", "G>2=-20.0;"},
      {"3", "G>3=-50.0;"},        {"GateAttack", "G>4=10.0;"}, {"GateDecay", "G>5=50.0;"},
      {"CompBypass", "G>6=O;"},   {"7", "G>7=F;"},         {"Ratio", ""},
  };
  ExpectParameterTexts(module.get(), cases);
}

TEST(AgcModule, LevelMuteNames) {
  Ref<IGUIModule> module;
  ASSERT_TRUE(Make("{M}:{L, -20, -50, 10, 50}", &module));
  // Row 0 pairs the compressor threshold with its bypass, row 1 has the trigger and no mute, and
  // row 2 lies past the end.
  const LevelMuteCase cases[] = {{0, 2, "CompThreshold", "CompBypass"}, {1, 2, "Trigger", nullptr}, {2, 0, "-", "-"}};
  ExpectLevelMuteRows(module.get(), cases);
  const char* first = "x";
  // Past the last row nothing is reported, and the out-pointer keeps the value it had.
  EXPECT_EQ(AsGUIModule(module.get())->GetLevelMuteNames(2, &first, nullptr), 0);
  EXPECT_STREQ(first, "x");
}

// Write-back gives the short mode word, both bypasses even when the text had none, and no detector
// times. Parsing that output again must give the same ParamSet.
TEST(AgcModule, WriteBackLeavesTheDetectorTimesOut) {
  struct Case {
    const char* text;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {"{M}:{L, -20, -50, 10, 50}",
       {"text 16 {M}", "char {", "text 8 L", "text 8 -20.0", "text 8 -50.0", "text 8 10.0", "text 8 50.0", "text 8 F",
        "text 0 F", "char }"}},
      {"{STEREO}:{M, -20, -50, 10, 50, OFF, ON}",
       {"text 16 {S}", "char {", "text 8 M", "text 8 -20.0", "text 8 -50.0", "text 8 10.0", "text 8 50.0", "text 8 F",
        "text 0 O", "char }"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Ref<IGUIModule> module;
    ASSERT_TRUE(Make(c.text, &module));
    std::string again;
    ExpectWriteBack(module.get(), c.calls, &again);
    ConfigTextCursor original(c.text, true);
    ConfigTextCursor cursor(again.c_str(), true);
    Agc::ParamSet first, second;
    ASSERT_TRUE(Agc::ParseSetupText(original, &first));
    ASSERT_TRUE(Agc::ParseSetupText(cursor, &second)) << again;
    // Compares the bytes from the start of ParamSet through the first byte of gateBypass.
    EXPECT_EQ(std::memcmp(&first, &second, offsetof(Agc::ParamSet, gateBypass) + 1), 0) << again;
  }
}

TEST(AgcModule, BulkActionOfATextOfEitherForm) {
  Ref<IGUIModule> module;
  ASSERT_TRUE(Make("{M}:{L, -20, -50, 10, 50}", &module));
  // A text of either form is applied, but a single bypass item is refused.
  const BulkCase cases[] = {
      {"{S}:{R, -30, -60, 20, 80, ON, ON}", true},
      {"{M}:{M, -30, -60, 20, 80}", true},
      {"{M}:{M, -30, -60, 20, 80, ON}", false},
  };
  ExpectBulkActions(module.get(), cases);
  EXPECT_EQ(AsGUIModule(module.get())->GetGroupingType(), 22);
}

// Null when the module has no output of that name.
IOutputTerminal* OutputOf(IModuleBase* module, const char* name) {
  Ref<IOutputTerminal> output;
  return FindOutputTerminalOf(module, name, &output) ? output.get() : nullptr;
}

// Feeds the listed signal inputs of module from sources of their own.
std::vector<Ref<IOutputTerminal>> Feed(IModuleBase* module, const std::vector<std::string>& inputs) {
  std::vector<Ref<IOutputTerminal>> sources;
  for (const std::string& input : inputs) {
    Ref<IOutputTerminal> source;
    RequireStep(CreateOutputTerminal("S", static_cast<int32_t>(sources.size()), &source) && source);
    EXPECT_TRUE(ConnectToInput(source.get(), module, input.c_str()));
    sources.push_back(source);
  }
  return sources;
}

TEST(AgcQuantize, APreFilterPerFedSignalInput) {
  struct PreFilter {
    const char* name;
    const char* signal;
    const char* detector;
  };
  struct Case {
    const char* text;
    std::vector<std::string> fed;
    std::vector<PreFilter> filters;
    std::vector<std::string> unfedDetectors;
  };
  // A stereo module with only one signal input fed gets only that side's filter, and the other
  // detector stays unfed.
  const Case cases[] = {
      {"{M}:{L, -20, -50, 10, 50}", {"A1"}, {{"G/AGCPreFilter", "A1", "A2"}}, {}},
      {"{M}:{L, -20, -50, 10, 50}", {}, {}, {"A2"}},
      {"{S}:{L, -20, -50, 10, 50}",
       {"A1", "A2"},
       {{"G/AGCPreFilterL", "A1", "A3"}, {"G/AGCPreFilterR", "A2", "A4"}},
       {}},
      {"{S}:{L, -20, -50, 10, 50}", {"A2"}, {{"G/AGCPreFilterR", "A2", "A4"}}, {"A3"}},
      {"{S}:{L, -20, -50, 10, 50}", {"A1"}, {{"G/AGCPreFilterL", "A1", "A3"}}, {"A4"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " fed " + std::to_string(c.fed.size()));
    Ref<IGUIModule> module;
    ASSERT_TRUE(Make(c.text, &module));
    std::vector<Ref<IOutputTerminal>> sources = Feed(module.get(), c.fed);
    RecordingQuantizeHelper helper;
    ASSERT_TRUE(module->Quantize(&helper));
    // The pre-filters first, so that they run before the AGC.
    ASSERT_EQ(helper.modules.size(), c.filters.size() + 1);
    IQuantizedModule* agc = helper.modules.back().get();
    EXPECT_STREQ(agc->GetName(), "G");
    for (size_t i = 0; i < c.filters.size(); ++i) {
      const PreFilter& expected = c.filters[i];
      SCOPED_TRACE(expected.name);
      IQuantizedModule* filter = helper.modules[i].get();
      EXPECT_STREQ(filter->GetName(), expected.name);
      int32_t bands = 0;
      EXPECT_TRUE(filter->GetBandCount(&bands));
      EXPECT_EQ(bands, 2);
      EXPECT_EQ(filter->GetType(), Filters::QModuleTypeForBands(2));
      // The source feeds both the signal input and the pre-filter.
      IOutputTerminal* source = nullptr;
      for (size_t k = 0; k < c.fed.size(); ++k) {
        if (c.fed[k] == expected.signal) source = sources[k].get();
      }
      ASSERT_NE(source, nullptr);
      // The filter is added beside the signal input, not in its place.
      EXPECT_TRUE(SourceIs(agc, expected.signal, source));
      EXPECT_TRUE(SourceIs(filter, "A1", source));
      EXPECT_TRUE(SourceIs(agc, expected.detector, OutputOf(filter, "B1")));
    }
    for (const std::string& detector : c.unfedDetectors) {
      EXPECT_TRUE(SourceIs(agc, detector.c_str(), nullptr)) << detector;
    }
  }
}

TEST(AgcQuantize, ADesignFeedingADetectorFails) {
  Ref<IGUIModule> module;
  ASSERT_TRUE(Make("{M}:{L, -20, -50, 10, 50}", &module));
  // Feeding the detector A2 as well as A1 leaves the pre-filter no free input to drive, and
  // quantize fails.
  std::vector<Ref<IOutputTerminal>> sources = Feed(module.get(), {"A1", "A2"});
  RecordingQuantizeHelper helper;
  EXPECT_FALSE(module->Quantize(&helper));
  // A detector without a pre-filter to drive it is the design's to feed.
  Ref<IGUIModule> unfiltered;
  ASSERT_TRUE(Make("{M}:{L, -20, -50, 10, 50}", &unfiltered));
  // With A1 unfed no pre-filter is made, so quantize succeeds with the AGC alone.
  std::vector<Ref<IOutputTerminal>> detector = Feed(unfiltered.get(), {"A2"});
  RecordingQuantizeHelper alone;
  ASSERT_TRUE(unfiltered->Quantize(&alone));
  EXPECT_EQ(alone.modules.size(), 1u);
}

TEST(AgcWriters, TriggerOnlyInTheStereoArea) {
  Allocated mono(Agc::CreateModule, "{M}:{L, -20, -50, 10, 50}");
  // A mono member's area is 8 bytes: threshold and bypass, with no trigger word.
  ASSERT_EQ(mono.layout.table.ChunkSize(1), 8u);
  mono.Send<PW_Trigger>(2u);
  // The mono trigger writer stores nothing, so both words stay as the table began.
  EXPECT_EQ(mono.Word(0), 0xC5C5C5C5u);
  EXPECT_EQ(mono.Word(4), 0xC5C5C5C5u);
  EXPECT_FALSE(mono.layout.table.Overran());

  Allocated stereo(Agc::CreateModule, "{S}:{L, -20, -50, 10, 50}");
  // The stereo area adds the trigger at byte 8, stored exactly as sent for each of 0, 1 and 2.
  ASSERT_EQ(stereo.layout.table.ChunkSize(1), 12u);
  for (uint32_t index : {2u, 1u, 0u}) {
    SCOPED_TRACE(index);
    stereo.Send<PW_Trigger>(index);
    EXPECT_EQ(stereo.Word(8), index);
  }
}

TEST(AgcWriters, BypassLeavesTheThreshold) {
  for (const char* text : {"{M}:{L, -20, -50, 10, 50}", "{S}:{L, -20, -50, 10, 50}"}) {
    SCOPED_TRACE(text);
    Allocated a(Agc::CreateModule, text);
    a.SendFloat<PW_CompThreshold>(-12.5f);
    EXPECT_EQ(a.Float(0), -12.5f);
    struct Case {
      uint32_t sent;
      uint32_t word;
    };
    // Any nonzero bypass, 7 included, is stored as 1, and the threshold word at 0 is never
    // disturbed.
    for (const Case& c : {Case{1, 1}, Case{0, 0}, Case{7, 1}}) {
      SCOPED_TRACE(c.sent);
      a.Send<PW_CompBypass>(c.sent);
      EXPECT_EQ(a.Word(4), c.word);
      EXPECT_EQ(a.Float(0), -12.5f);
    }
    // A short value is refused.
    const uint16_t half = 1;
    // Two bytes is not a full word, so the write is refused.
    EXPECT_FALSE(a.Dsp()->Face<PW_CompBypass>()->Write(&half, 2, 0));
  }
}

TEST(AgcWriters, NothingIsWrittenBeforeTheAreaExists) {
  Ref<IGUIModule> module;
  ASSERT_TRUE(Make("{S}:{L, -20, -50, 10, 50}", &module));
  RecordingQuantizeHelper helper;
  ASSERT_TRUE(module->Quantize(&helper));
  auto* q = static_cast<Agc::QModule*>(helper.modules.back().get());
  const float threshold = -6.0f;
  const uint32_t on = 1;
  // Before allocation there is no area writer, yet each write still reports success.
  EXPECT_TRUE(q->Face<PW_CompThreshold>()->Write(&threshold, 4, 0));
  EXPECT_TRUE(q->Face<PW_CompBypass>()->Write(&on, 4, 0));
  EXPECT_TRUE(q->Face<PW_Trigger>()->Write(&on, 4, 0));
  EXPECT_FALSE(q->HasAreaWriter());
}

TEST(AgcBuilder, EveryVariantRowAndItsBlock) {
  struct Case {
    VariantRow row;
    uint32_t blockSize;
    int32_t outputOffset;
    uint32_t areaSize;  // one member's
  };
  const char* mono = "{M}:{L,0,0,1,5}";
  const char* stereo = "{S}:{L,0,0,1,5}";
  // Each row gives the text, the member count and the routine. blockSize, the output offset and
  // one member's area size are what the built block must show.
  const Case cases[] = {
      {{mono, 1, 27400, 1034, 100}, 28, 20, 8},      {{mono, 2, 25676, 1408, 176}, 44, 28, 8},
      {{mono, 3, 24748, 2068, 328}, 76, 44, 8},      {{mono, 5, 23840, 3630, 632}, 140, 76, 8},
      {{mono, 16, 26436, 7040, 1240}, 268, 140, 8},  {{stereo, 1, 23140, 1452, 136}, 40, 28, 12},
      {{stereo, 2, 19588, 1826, 248}, 68, 44, 12},   {{stereo, 4, 18148, 2772, 472}, 124, 76, 12},
      {{stereo, 7, 15904, 4818, 920}, 236, 140, 12}, {{stereo, 9, 20868, 8316, 1816}, 460, 268, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.row.text) + " x" + std::to_string(c.row.members));
    Block b;
    ASSERT_NO_FATAL_FAILURE(ExpectVariantRow(Agc::CreateModule, "A.G.C.", c.row, &b));
    const optimizer_doubles::FakeTable& table = b.target.table;
    EXPECT_EQ(table.ChunkSize(0), c.blockSize);
    // After the first 12 bytes, each mono place takes 16 bytes and each stereo place 28, so
    // capacity rounds up from the member count. Mono 3 gives (76 - 12) / 16 = 4, mono 5 gives 8,
    // and stereo 9 gives (460 - 12) / 28 = 16.
    const uint32_t capacity = (c.blockSize - 12) / (c.areaSize == 8 ? 16 : 28);
    EXPECT_EQ(table.ChunkSize(1), capacity * c.areaSize);
    // The meter word follows the outputs of each member's slot.
    const int32_t outputSlot = c.areaSize == 8 ? 8 : 12;
    // For mono capacity 4, the output slots start at 44 and take 8 bytes each, so the first meter
    // word is at 44 + 8 - 4 = 48.
    ExpectMeters(table, static_cast<size_t>(c.row.members), 2, c.outputOffset + outputSlot - 4, outputSlot, 4);
    // Work memory starts at 0x2A000, and each place takes 28 bytes mono or 32 stereo; mono
    // capacity 4 ends at 0x2A000 + 112.
    EXPECT_EQ(b.target.work->next, 0x2A000u + capacity * (c.areaSize == 8 ? 28 : 32));
    EXPECT_FALSE(table.Overran());
  }
}

TEST(AgcBuilder, RefusesASeventeenthAndAnotherForm) {
  // Sixteen members is the largest mono block, with the routine and figures of the sixteen-member
  // row. A seventeenth is refused, as is a member of the other form.
  ExpectSixteenAtMost(Agc::CreateModule, "{M}:{L,0,0,1,5}", "{S}:{L,0,0,1,5}", 7040, 1240);
}

TEST(AgcBlock, ThreeMonoInABlockOfFour) {
  Block b;
  ASSERT_TRUE(b.Allocate(Agc::CreateModule, "{M}:{L,0,0,1,5}", 3));
  // Capacity 4 gives 12 + 4 × 8 input bytes + 4 × 8 output bytes = 76.
  EXPECT_EQ(b.target.table.ChunkSize(0), 76u);
  EXPECT_EQ(b.target.table.Word(0, 0), 24748u);
  // The area chunk's offset is 4, and the work address sits at byte 8.
  EXPECT_EQ(b.target.table.ChildOffset(1), 4);
  EXPECT_EQ(b.target.table.Word(0, 8), 0x2A000u);
  // The fourth place: input slot, output slot and area as the table was.
  for (int32_t offset : {12 + 24, 12 + 28, 44 + 24, 44 + 28}) {
    EXPECT_EQ(b.target.table.Word(0, offset), 0xC5C5C5C5u) << offset;
  }
  // The fourth place's 8 area bytes, at 24 and 28, are untouched as well.
  EXPECT_EQ(b.target.table.Word(1, 24), 0xC5C5C5C5u);
  EXPECT_EQ(b.target.table.Word(1, 28), 0xC5C5C5C5u);
  // Success leaves no trace.
  EXPECT_FALSE(b.Logged("work memory")) << b.log.Text();
}

TEST(AgcBlock, MeterReachesTheDesignModule) {
  Allocated a(Agc::CreateModule, "{S}:{L, -20, -50, 10, 50}");
  Ref<IMeterInfo> meter;
  EXPECT_TRUE(a.module->GetMeterInfo(&meter));
  EXPECT_TRUE(meter);
}

TEST(AgcBlock, Failures) {
  // A refused table and refused work memory each fail allocation with their own log line, for each
  // form listed.
  const FailureCase cases[] = {
      {"{M}:{L,0,0,1,5}", RefuseTable, "Can't allocate ProcTable\n"},
      {"{M}:{L,0,0,1,5}", RefuseWork, "Can't allocate work memory for AGC.\n"},
      {"{S}:{L,0,0,1,5}", RefuseWork, "Can't allocate work memory for AGC.\n"},
  };
  ExpectAllocationFailures(Agc::CreateModule, cases);
}

}  // namespace
