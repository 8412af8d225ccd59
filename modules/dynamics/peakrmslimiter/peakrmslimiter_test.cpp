// The peak/RMS limiter: its parameter block, the design module and its
// quantize step with the internal detector inputs, the limiter words, the
// grouping into procedure objects, the blocks and the meter converter.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "dspbuild/module_root.h"
#include "framework/step_test_support.h"
#include "modules/dynamics/frame/dynamics_test_support.h"
#include "modules/dynamics/peakrmslimiter/gmodule.h"
#include "modules/dynamics/peakrmslimiter/peakrmslimiter.h"
#include "modules/dynamics/peakrmslimiter/qmodule.h"

namespace {

using namespace PeakRmsLimiter;
using namespace dynamics_test;
using optimizer_doubles::FakeTable;
using optimizer_doubles::SourceOf;

// Mono mode with detector choice S and the soft clipper ON; the times are in milliseconds in the
// text.
constexpr const char* kMono = "{M}:{S, -6, 4, 1, 100, OFF, -10, 1000, 2000, ON}";
// Stereo mode with detector choice L, otherwise the same values as kMono.
constexpr const char* kStereo = "{S}:{L, -6, 4, 1, 100, OFF, -10, 1000, 2000, ON}";
// 2^31 as a float: the full-scale factor the threshold words are built from, and the value that
// bypass writes into offsets 28 to 36.
constexpr float kFullScale = 2147483648.0f;

// Builds a design module of this family from setup text, under the given name.
bool Make(const char* name, const char* text, Ref<IGUIModule>* out) {
  return dynamics_test::Make(PeakRmsLimiter::CreateModule, text, out, name);
}

// An unchecked cast, valid only for modules made by this family's CreateModule.
GModule* AsLimiter(IGUIModule* module) { return static_cast<GModule*>(module); }

// Every module the quantize step registered, in order.
std::vector<Ref<IQuantizedModule>> QuantizeAll(IGUIModule* module) {
  RecordingQuantizeHelper helper;
  // RequireStep stops the test if the quantize step fails, so any returned list comes from a step
  // that succeeded.
  RequireStep(module->Quantize(&helper));
  return helper.modules;
}

// The limiter DSP module of a design module (registered last).
Ref<IQuantizedModule> Limiter(IGUIModule* module) {
  std::vector<Ref<IQuantizedModule>> all = QuantizeAll(module);
  // Mono registers its selector before the limiter, so taking the last entry works in both modes.
  return all.empty() ? nullptr : all.back();
}

template <class Tag, class T>
bool Send(IQuantizedModule* module, T value) {
  // Every parameter word is 4 bytes, so only 4-byte values may be sent.
  static_assert(sizeof(T) == 4);
  // The cast through QModule picks the ParamWriterRoot base for Tag, so the write lands in that
  // tag's WriteTyped overload.
  return static_cast<ParamWriterRoot<Tag>*>(static_cast<QModule*>(module))->Write(&value, sizeof value, 0);
}

float AsFloat(uint32_t word) {
  float value = 0.0f;
  std::memcpy(&value, &word, sizeof value);
  return value;
}

uint32_t Bits(float value) {
  // Gives the exact bit pattern of a float, for comparisons where FLOAT_EQ would allow rounding.
  uint32_t word = 0;
  std::memcpy(&word, &value, sizeof word);
  return word;
}

std::vector<uint32_t> AreaWords(const FakeTable& table, int32_t size) {
  std::vector<uint32_t> words;
  // Reads chunk 1 at every fourth byte below size, so 48 bytes give 12 words.
  for (int32_t at = 0; at < size; at += 4) words.push_back(table.Word(1, at));
  return words;
}

std::vector<std::string> InputNames(IModuleBase* module) {
  // Fails the test when the module cannot enumerate its inputs. Names come back as
  // <module>.<terminal>.
  Ref<IEnumInputTerminal> inputs;
  RequireStep(module->EnumInputTerminals(&inputs) && inputs);
  return optimizer_doubles::Names(inputs.get());
}

TEST(LimiterText, ModeGroupAndTenValues) {
  struct Case {
    const char* text;
    bool ok;
    uint32_t stereo;
    int32_t selector;
    uint8_t softClipper;
  };
  // Accepted rows read S and Sidechain as 3, M as 2, R as 1 and L as 0. A left-out or empty tenth
  // value means the clipper is off, and other brackets around the groups are allowed. Refused rows
  // have nine or eleven values, an empty or unknown word, a clipper value of 7, the mode Mono, or
  // a missing or wrong separator.
  const Case cases[] = {
      {kMono, true, 0, 3, 1},
      {kStereo, true, 1, 0, 1},
      {"{MONO}:{M, -6, 4, 1, 100, OFF, -10, 1000, 2000}", true, 0, 2, 0},
      {"(Stereo):[R, -6, 4, 1, 100, ON, -10, 1000, 2000, ]", true, 1, 1, 0},
      {"{M}:{Sidechain, -6, 4, 1, 100, OFF, -10, 1000, 2000, OFF}", true, 0, 3, 0},
      {"{M}:{S, -6, 4, 1, 100, OFF, -10, 1000}", false, 0, 0, 0},
      {"{M}:{S, -6, 4, 1, 100, OFF, -10, 1000, 2000, ON, 5}", false, 0, 0, 0},
      {"{M}:{S, -6, 4, 1, 100, , -10, 1000, 2000, ON}", false, 0, 0, 0},
      {"{M}:{X, -6, 4, 1, 100, OFF, -10, 1000, 2000, ON}", false, 0, 0, 0},
      {"{M}:{S, -6, 4, 1, 100, MAYBE, -10, 1000, 2000, ON}", false, 0, 0, 0},
      {"{M}:{S, -6, 4, 1, 100, OFF, -10, 1000, 2000, 7}", false, 0, 0, 0},
      {"{Mono}:{S, -6, 4, 1, 100, OFF, -10, 1000, 2000}", false, 0, 0, 0},
      {"{M},{S, -6, 4, 1, 100, OFF, -10, 1000, 2000}", false, 0, 0, 0},
      {"{M}{S, -6, 4, 1, 100, OFF, -10, 1000, 2000}", false, 0, 0, 0},
      {"{M}:", false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ParamSet record;
    // Parsed checks acceptance against ok; the field checks below run only for accepted texts.
    if (!Parsed(PeakRmsLimiter::CreateModule, PeakRmsLimiter::ParseSetupText, c.text, c.ok, &record)) continue;
    EXPECT_EQ(record.stereo, c.stereo);
    EXPECT_EQ(record.inputSelector, c.selector);
    EXPECT_EQ(record.softClipper, c.softClipper);
    EXPECT_FLOAT_EQ(record.pkThreshold, -6.0f);
    EXPECT_FLOAT_EQ(record.ratio, 4.0f);
    // Times are stored in seconds: 1 ms becomes 0.001, 100 ms becomes 0.1 and 2000 ms becomes 2.0.
    EXPECT_FLOAT_EQ(record.pkAttack, 0.001f) << "milliseconds in the text";
    EXPECT_FLOAT_EQ(record.pkRelease, 0.1f);
    EXPECT_FLOAT_EQ(record.rmsThreshold, -10.0f);
    EXPECT_FLOAT_EQ(record.rmsAttack, 1.0f);
    EXPECT_FLOAT_EQ(record.rmsRelease, 2.0f);
  }
}

TEST(LimiterModule, TerminalsGroupingAndNames) {
  struct Case {
    const char* text;
    std::vector<std::string> inputs;
    std::vector<std::string> outputs;
    int32_t grouping;
  };
  // Stereo grouping 0x10012 is 0x10000 + 18: mono reports the kind 18 alone, and stereo adds 1 in
  // the high half.
  const Case cases[] = {
      {kMono, {"Limit.A1", "Limit.A2"}, {"Limit.B1"}, 18},
      {kStereo, {"Limit.A1", "Limit.A2", "Limit.A3"}, {"Limit.B1", "Limit.B2"}, 0x10012},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Ref<IGUIModule> module;
    ASSERT_TRUE(Make("Limit", c.text, &module));
    EXPECT_EQ(InputNames(module.get()), c.inputs);
    Ref<IEnumOutputTerminal> outputs;
    ASSERT_TRUE(module->EnumOutputTerminals(&outputs));
    EXPECT_EQ(optimizer_doubles::Names(outputs.get()), c.outputs);
    EXPECT_EQ(AsLimiter(module.get())->GetGroupingType(), c.grouping);
    char name[16] = {};
    // Returns the name's length, which is 5 for PkRMS.
    EXPECT_EQ(AsLimiter(module.get())->GetTypeName(name, sizeof name), 5);
    EXPECT_STREQ(name, "PkRMS");
    // Parameter texts are found by keyword or by number; the release comes back in milliseconds,
    // as written.
    EXPECT_EQ(ParameterText(module.get(), "RmsRelease"), "Limit>9=2000.0;");
    EXPECT_EQ(ParameterText(module.get(), "10"), "Limit>10=O;");
    Ref<IMeterInfo> meter;
    // The meter comes from the allocated block, so none exists before allocation.
    EXPECT_FALSE(module->GetMeterInfo(&meter)) << "no block allocated yet";
  }
}

TEST(LimiterModule, LevelMuteRows) {
  Ref<IGUIModule> module;
  ASSERT_TRUE(Make("Limit", kMono, &module));
  const LevelMuteCase cases[] = {
      {0, 8, "1", nullptr}, {3, 8, "5", nullptr}, {4, 8, nullptr, "6"},
      {7, 8, "9", nullptr}, {8, 0, "-", "-"},
  };
  ExpectLevelMuteRows(module.get(), cases);
}

// The written parameters, with the mode text and ':' joined back on, must parse to the same mode,
// release and clipper.
TEST(LimiterModule, WriteBackReadsBack) {
  const char* texts[] = {kMono, kStereo};
  for (const char* original : texts) {
    SCOPED_TRACE(original);
    Ref<IGUIModule> module;
    ASSERT_TRUE(Make("Limit", original, &module));
    SetupTextRecorder writer;
    ASSERT_TRUE(AsLimiter(module.get())->WriteParameters(&writer));
    // At least the mode text and the opening brace come before the values.
    ASSERT_GE(writer.calls.size(), 2u);
    EXPECT_EQ(writer.calls[0], original == kMono ? "text 16 {M}" : "text 16 {S}");
    EXPECT_EQ(writer.calls[1], "char {");
    EXPECT_EQ(writer.calls.back(), "char }");
    // Strips the 8-character prefix "text 16 ", so "text 16 {M}" becomes "{M}", then appends the
    // ':' the parser expects before the value group.
    std::string text = writer.calls[0].substr(8) + ":";
    // The recorded calls from the brace onward are rendered back into the value group's text.
    text += RenderSetupText(std::vector<std::string>(writer.calls.begin() + 1, writer.calls.end()));
    ConfigTextCursor back(text.c_str(), true);
    ParamSet record;
    ASSERT_TRUE(PeakRmsLimiter::ParseSetupText(back, &record)) << text;
    EXPECT_EQ(record.stereo, original == kMono ? 0u : 1u);
    EXPECT_FLOAT_EQ(record.rmsRelease, 2.0f);
    EXPECT_EQ(record.softClipper, 1);
  }
}

// A source with one output per input of the limiter.
struct Sources {
  // One source module whose outputs Src.B1 to Src.B3 can each feed one limiter input.
  optimizer_doubles::Design design{{{"Src", 2, {}, 0, 3}}, {}};
  IOutputTerminal* Out(int i) { return design.Output("Src.B" + std::to_string(i)); }
};

TEST(LimiterQuantize, MonoGetsItsSelectorInFrontOfBothDetectorInputs) {
  struct Case {
    const char* name;
    bool sideChainConnected;
  };
  const Case cases[] = {{"side chain connected", true}, {"side chain open", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sources sources;
    Ref<IGUIModule> module;
    ASSERT_TRUE(Make("Limit", kMono, &module));
    ASSERT_TRUE(ConnectToInput(sources.Out(1), module.get(), "A1"));
    if (c.sideChainConnected) {
      ASSERT_TRUE(ConnectToInput(sources.Out(2), module.get(), "A2"));
    }
    std::vector<Ref<IQuantizedModule>> made = QuantizeAll(module.get());
    // Mono makes two DSP modules: first the selector named <name>/SCSel, then the limiter of type
    // 63.
    ASSERT_EQ(made.size(), 2u);
    IQuantizedModule* selector = made[0].get();
    IQuantizedModule* limiter = made[1].get();
    EXPECT_STREQ(selector->GetName(), "Limit/SCSel");
    EXPECT_EQ(limiter->GetType(), 63);
    EXPECT_EQ(InputNames(limiter), (std::vector<std::string>{"Limit.A1", "Limit.A2", "Limit.#filtered"}))
        << "the internal input follows the adopted ones";
    Ref<IInputTerminal> input;
    ASSERT_TRUE(FindInputTerminalOf(limiter, "A1", &input));
    EXPECT_EQ(SourceOf(input.get()), "Src.B1");
    ASSERT_TRUE(FindInputTerminalOf(limiter, "A2", &input));
    // The selector sits in front of both A2 and #filtered, so both read its B1.
    EXPECT_EQ(SourceOf(input.get()), "Limit/SCSel.B1");
    ASSERT_TRUE(FindInputTerminalOf(limiter, "#filtered", &input));
    EXPECT_EQ(SourceOf(input.get()), "Limit/SCSel.B1");
    ASSERT_TRUE(FindInputTerminalOf(selector, "A1", &input));
    EXPECT_EQ(SourceOf(input.get()), "Src.B1");
    ASSERT_TRUE(FindInputTerminalOf(selector, "A2", &input));
    // The selector's A2 takes over A2's source, which is empty when nothing was connected.
    EXPECT_EQ(SourceOf(input.get()), c.sideChainConnected ? "Src.B2" : "");
    // The side-chain writer is set whether or not A2 is connected.
    EXPECT_TRUE(AsLimiter(module.get())->GetParamAndMeter()->SideChainWriter());
  }
}

TEST(LimiterQuantize, StereoDetectorInputsShareTheirTwinsSources) {
  Sources sources;
  Ref<IGUIModule> module;
  ASSERT_TRUE(Make("Limit", kStereo, &module));
  ASSERT_TRUE(ConnectToInput(sources.Out(1), module.get(), "A1"));
  ASSERT_TRUE(ConnectToInput(sources.Out(3), module.get(), "A3"));
  std::vector<Ref<IQuantizedModule>> made = QuantizeAll(module.get());
  ASSERT_EQ(made.size(), 1u) << "no selector in stereo";
  IQuantizedModule* limiter = made[0].get();
  EXPECT_EQ(limiter->GetType(), 64);
  EXPECT_EQ(InputNames(limiter), (std::vector<std::string>{"Limit.A1", "Limit.A2", "Limit.A3", "Limit.#filt_L",
                                                           "Limit.#filt_R", "Limit.#filt_sidechain"}));
  // A2 was left open, so its twin #filt_R has no source, while A1 keeps its own.
  const std::pair<const char*, const char*> expected[] = {
      {"#filt_L", "Src.B1"}, {"#filt_R", ""}, {"#filt_sidechain", "Src.B3"}, {"A1", "Src.B1"}};
  for (const auto& [name, source] : expected) {
    SCOPED_TRACE(name);
    Ref<IInputTerminal> input;
    ASSERT_TRUE(FindInputTerminalOf(limiter, name, &input));
    EXPECT_EQ(SourceOf(input.get()), source);
  }
}

TEST(LimiterWords, InputSelectorPerForm) {
  // Outlives the module that holds it.
  RecordingWriter sideChain;
  Ref<IGUIModule> mono;
  ASSERT_TRUE(Make("Limit", kMono, &mono));
  Ref<IQuantizedModule> monoLimiter = Limiter(mono.get());
  AsLimiter(mono.get())->GetParamAndMeter()->SetSideChainWriter(&sideChain);
  AllocatedAlone monoBlock;
  monoBlock.Allocate(monoLimiter.get());
  // Mono sends each choice to the side-chain writer as 1 for the side chain and 0 for every other
  // choice.
  for (int32_t choice : {3, 2, 0, 1}) ASSERT_TRUE(Send<PW_Selector>(monoLimiter.get(), choice));
  EXPECT_EQ(sideChain.words, (std::vector<uint32_t>{1, 0, 0, 0})) << "S, M, L, R";
  const std::vector<uint32_t> monoArea = AreaWords(monoBlock.table, 48);
  // Index 11 is offset 44, which still holds the 1 set at allocation after four selector writes.
  EXPECT_EQ(monoArea[11], 1u) << "no selector word in the mono area";

  Ref<IGUIModule> stereo;
  ASSERT_TRUE(Make("Limit", kStereo, &stereo));
  Ref<IQuantizedModule> stereoLimiter = Limiter(stereo.get());
  AllocatedAlone stereoBlock;
  stereoBlock.Allocate(stereoLimiter.get());
  for (int32_t choice : {3, 2}) {
    ASSERT_TRUE(Send<PW_Selector>(stereoLimiter.get(), choice));
    // Stereo writes the choice itself into its area word.
    EXPECT_EQ(stereoBlock.table.Word(1, kInputSelectorWord), static_cast<uint32_t>(choice));
  }
}

TEST(LimiterWords, ThresholdsBypassAndSoftClipper) {
  Ref<IGUIModule> module;
  ASSERT_TRUE(Make("Limit", kMono, &module));
  Ref<IQuantizedModule> limiter = Limiter(module.get());
  ASSERT_TRUE(Send<PW_PkThreshold>(limiter.get(), -3.0f)) << "before the block: kept";
  AllocatedAlone alone;
  alone.Allocate(limiter.get());
  EXPECT_EQ(alone.table.Word(1, kSoftClipperWord), 1u) << "on from allocation";

  ASSERT_TRUE(Send<PW_RmsThreshold>(limiter.get(), -10.0f));
  // The RMS word is dB / 20, so -10 gives -0.5.
  EXPECT_FLOAT_EQ(AsFloat(alone.table.Word(1, kRmsThresholdWord)), -0.5f);
  ASSERT_TRUE(Send<PW_PkThreshold>(limiter.get(), -6.0f));
  // The peak word is dB / 20 - 0.05, so -6 gives -0.35 and -12 later gives -0.65.
  const float x = -0.35f;
  // y is the peak threshold at full scale, and z is 10^0.05 times y. w lies as far above z as y
  // lies below it, and the slope word is 0.5 / (w - y).
  const float y = std::pow(10.0f, x) * kFullScale;
  const float z = std::pow(10.0f, 0.05f) * y;
  const float w = 2.0f * z - y;
  const struct {
    int32_t offset;
    float value;
  } live[] = {{0, x}, {12, -0.5f}, {24, x}, {28, y}, {32, w}, {36, z}, {40, 0.5f / (w - y)}};
  for (const auto& word : live) {
    SCOPED_TRACE(word.offset);
    EXPECT_FLOAT_EQ(AsFloat(alone.table.Word(1, word.offset)), word.value);
  }

  ASSERT_TRUE(Send<PW_CompBypass>(limiter.get(), uint32_t{1}));
  // Bypass zeroes the level and slope words and sets the three scaled words to full scale.
  for (int32_t offset : {0, 12, 24, 40}) EXPECT_EQ(alone.table.Word(1, offset), Bits(0.0f)) << offset;
  for (int32_t offset : {28, 32, 36}) EXPECT_EQ(alone.table.Word(1, offset), Bits(kFullScale)) << offset;

  // A snapshot of the bypassed area, used to show that the next writes leave it untouched.
  const std::vector<uint32_t> bypassed = AreaWords(alone.table, 48);
  ASSERT_TRUE(Send<PW_PkThreshold>(limiter.get(), -12.0f));
  ASSERT_TRUE(Send<PW_Ratio>(limiter.get(), 8.0f));
  EXPECT_EQ(AreaWords(alone.table, 48), bypassed) << "a threshold while bypassed and a ratio write nothing";

  ASSERT_TRUE(Send<PW_CompBypass>(limiter.get(), uint32_t{0}));
  // Unbypassing rebuilds the words from the latest peak threshold and the kept RMS one.
  const ThresholdWords latest = ComputeThresholdWords(-12.0f, -10.0f, false);
  EXPECT_FLOAT_EQ(AsFloat(alone.table.Word(1, 0)), -0.65f) << "the latest peak threshold";
  EXPECT_FLOAT_EQ(AsFloat(alone.table.Word(1, 12)), -0.5f);
  EXPECT_EQ(alone.table.Word(1, 28), Bits(latest.y));
  EXPECT_EQ(alone.table.Word(1, 40), Bits(latest.slope));

  const struct {
    bool (*send)(IQuantizedModule*, float);
    int32_t offset;
  } times[] = {{Send<PW_PkAttack, float>, 4},
               {Send<PW_PkRelease, float>, 8},
               {Send<PW_RmsAttack, float>, 16},
               {Send<PW_RmsRelease, float>, 20}};
  for (const auto& t : times) {
    SCOPED_TRACE(t.offset);
    ASSERT_TRUE(t.send(limiter.get(), 0.25f));
    EXPECT_FLOAT_EQ(AsFloat(alone.table.Word(1, t.offset)), 0.25f);
  }
  // PW_Enable drives the soft-clipper word: 0 is off and 1 is on.
  ASSERT_TRUE(Send<PW_Enable>(limiter.get(), uint32_t{0}));
  EXPECT_EQ(alone.table.Word(1, kSoftClipperWord), 0u);
  ASSERT_TRUE(Send<PW_Enable>(limiter.get(), uint32_t{1}));
  EXPECT_EQ(alone.table.Word(1, kSoftClipperWord), 1u);
}

TEST(LimiterWords, RmsThresholdBeforeAnyRmsValueIsDefined) {
  Ref<IGUIModule> module;
  ASSERT_TRUE(Make("Limit", kMono, &module));
  Ref<IQuantizedModule> limiter = Limiter(module.get());
  AllocatedAlone alone;
  alone.Allocate(limiter.get());
  ASSERT_TRUE(Send<PW_PkThreshold>(limiter.get(), -6.0f));
  // Only the peak threshold has reached this DSP module, and the RMS word reads 0.0.
  EXPECT_EQ(alone.table.Word(1, kRmsThresholdWord), Bits(0.0f));
}

TEST(LimiterGrouping, EveryVariantRow) {
  struct Case {
    VariantRow row;
    size_t blockSize;
  };
  // Each row gives the mode, member count, routine word, time and work figures. Three and four
  // mono members get the same row and 124-byte block, as do five and eight stereo members.
  const Case cases[] = {
      {{kMono, 1, 0x9304, 3815, 196}, 40},     {{kMono, 2, 0x8B24, 5519, 368}, 68},
      {{kMono, 3, 0x8264, 8519, 712}, 124},    {{kMono, 4, 0x8264, 8519, 712}, 124},
      {{kMono, 8, 0x798C, 14135, 1400}, 236},  {{kStereo, 1, 0x73D0, 5039, 252}, 56},
      {{kStereo, 2, 0x739C, 6359, 480}, 100},  {{kStereo, 4, 0x7360, 9815, 936}, 188},
      {{kStereo, 5, 0x7328, 17160, 1848}, 364}, {{kStereo, 8, 0x7328, 17160, 1848}, 364},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.row.text) + " x" + std::to_string(c.row.members));
    // ExpectVariantRow builds the row's number of designs into block b; b's table and log are
    // checked below.
    Block b;
    std::vector<Ref<IGUIModule>> designs;
    ASSERT_NO_FATAL_FAILURE(ExpectVariantRow(PeakRmsLimiter::CreateModule, "PeakRmsLimiter", c.row, &b, &designs));
    EXPECT_EQ(b.target.table.ChunkSize(0), c.blockSize);
    EXPECT_FALSE(b.target.table.Overran());
    // Both modes log the same work address, 0x2A000, which is the base the test target hands out.
    EXPECT_TRUE(b.Logged(c.row.text == kMono ? "PeakRmsLimiter(M) work memory 0002A000\n"
                                             : "PeakRmsLimiter(S) work memory 0002A000\n"))
        << b.log.Text();
    Ref<IMeterInfo> meter;
    ASSERT_TRUE(designs.front()->GetMeterInfo(&meter));
    // Wrapped through WrapMeter, the meter reports type 0.
    EXPECT_EQ(meter->GetType(), 0);
  }
}

TEST(LimiterGrouping, NineMonoMakeEightAndOne) {
  std::vector<Ref<IGUIModule>> designs;
  // Nine mono DSP modules from nine design modules, kept alive through designs.
  const std::vector<Ref<IQuantizedModule>> limiters = DspModules(PeakRmsLimiter::CreateModule, kMono, 9, &designs);
  Ref<IProcObjBuilder> first;
  ASSERT_TRUE(limiters[0]->CreateProcObjBuilder(&first));
  // A builder takes at most eight mono limiters, so the ninth needs a second builder.
  for (size_t i = 0; i < 8; ++i) EXPECT_TRUE(first->AddModule(limiters[i].get())) << i;
  EXPECT_FALSE(first->AddModule(limiters[8].get())) << "a ninth";
  Ref<IGUIModule> stereoDesign;
  ASSERT_TRUE(Make("St", kStereo, &stereoDesign));
  Ref<IQuantizedModule> stereo = Limiter(stereoDesign.get());
  Ref<IProcObjBuilder> second;
  ASSERT_TRUE(limiters[8]->CreateProcObjBuilder(&second));
  EXPECT_TRUE(second->AddModule(limiters[8].get()));
  EXPECT_FALSE(second->AddModule(stereo.get())) << "a stereo module after a mono one";

  Ref<IProcedureObj> eight, one;
  ASSERT_TRUE(first->Build(&eight));
  ASSERT_TRUE(second->Build(&one));
  EXPECT_EQ(eight->GetModuleCount(), 8);
  // The eight-member object carries the 8-member row's work of 1400, and the single one carries
  // the 1-member row's time of 3815.
  EXPECT_EQ(ObjectFigures(eight.get()).work, 1400u);
  EXPECT_EQ(one->GetModuleCount(), 1);
  EXPECT_EQ(ObjectFigures(one.get()).time, 3815u);
}

TEST(LimiterBlock, ThreeStereoLeaveTheFourthPlaceSilent) {
  Block b;
  ASSERT_TRUE(b.Allocate(PeakRmsLimiter::CreateModule, kStereo, 3));
  const FakeTable& table = b.target.table;
  // Three stereo members take the 4-member row: a 188-byte chunk 0 and four places of 52 bytes in
  // chunk 1, 208 bytes in all.
  EXPECT_EQ(table.ChunkSize(0), 188u);
  EXPECT_EQ(table.ChunkSize(1), 208u);
  EXPECT_EQ(table.ChildOffset(1), 4);
  EXPECT_EQ(table.Word(0, 8), 0x2A000u);
  // Work memory moves on 144 bytes from the block's base at 0x2A000.
  EXPECT_EQ(b.target.work->next, 0x2A000u + 144);
  // The fourth place's six input slots point at the null signal.
  for (int32_t at = 84; at < 108; at += 4) EXPECT_EQ(table.Word(0, at), NullSignalAddress) << at;
  // The fourth place's area, from 52 x 3 = 156 onward, stays zero.
  for (int32_t at = 156; at < 208; at += 4) EXPECT_EQ(table.Word(1, at), 0u) << at;
  // Offset 44 of each used place holds 1 from allocation, with the soft clipper on in the text.
  for (int32_t place = 0; place < 3; ++place) EXPECT_EQ(table.Word(1, 52 * place + 44), 1u) << place;
  // Output slots from 12 + 24 * 4; the meter words follow "B1" and "B2".
  ExpectMeters(table, 3, 0, 116, 20, 12);
}

TEST(LimiterBlock, WorkMemoryFailureIsTraced) {
  // A refused work allocation logs its message with the block's COMPRESSOR label.
  const FailureCase cases[] = {{kMono, RefuseWork, "Can't allocate work memory for COMPRESSOR.\n"}};
  ExpectAllocationFailures(PeakRmsLimiter::CreateModule, cases);
}

// Three meter words as the block holds them.
struct FixedMeterBody : RCObjectRootEx<RCObjectSingleThreadModel>, IMeterInfo {
  virtual ~FixedMeterBody() = default;
  int32_t GetWordCount() override { return 3; }
  // Type 3 differs from 0, so the test can see the converter replace it.
  uint8_t GetType() override { return 3; }
  int32_t ReadWords(void* buffer) override {
    std::memcpy(buffer, words, sizeof words);
    return 3;
  }
  // Expected to read back as 10^0 = 1, 10^-1 = 0.1 and 10^0.5.
  float words[3] = {0.0f, -1.0f, 0.5f};
};
using FixedMeter = RCObject2WithoutDeleting<FixedMeterBody>;

TEST(LimiterMeter, WordsAreReadAsPowersOfTen) {
  FixedMeter held;
  Ref<IMeterInfo> converter;
  ASSERT_TRUE(CreateMeterConverter(&held, &converter));
  EXPECT_EQ(converter->GetWordCount(), 3);
  EXPECT_EQ(converter->GetType(), 0);
  float levels[3] = {};
  // Converts in place inside levels and returns the held count.
  ASSERT_EQ(converter->ReadWords(levels), 3);
  EXPECT_FLOAT_EQ(levels[0], 1.0f);
  EXPECT_FLOAT_EQ(levels[1], 0.1f);
  EXPECT_FLOAT_EQ(levels[2], std::pow(10.0f, 0.5f));
  Ref<IMeterInfo> none;
  // A null held description is refused at creation.
  EXPECT_FALSE(CreateMeterConverter(nullptr, &none));
}

}  // namespace
