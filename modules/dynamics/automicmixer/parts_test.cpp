// The mixer's gate-control and gain parts: their builders, figures and
// blocks, and the words their writers put into the parameter tables.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "config/log_capture.h"
#include "modules/dynamics/automicmixer/gain.h"
#include "modules/dynamics/automicmixer/gate_control.h"
#include "modules/dynamics/automicmixer/mixer_test_support.h"

namespace {

namespace GC = AutoMicMixerS::GateControl;
namespace GN = AutoMicMixerS::Gain;
using mixer_test::LaidOut;
using mixer_test::QuantizedMixer;

// Puts a builder's or object's figures in time, delay, work order, so that a whole set is compared
// in one EXPECT_EQ.
std::vector<uint32_t> Of(const ResourceFigures& f) { return {f.time, f.delay, f.work}; }

// Reads the word at byte offset offset of chunk chunk as a float by copying its bits rather than
// converting the number, so a stored 0.25f reads back as 0.25f.
float FloatAt(const optimizer_doubles::FakeTable& table, size_t chunk, int32_t offset) {
  const uint32_t word = table.Word(chunk, offset);
  float value;
  std::memcpy(&value, &word, 4);
  return value;
}

TEST(AutoMicMixerParts, FiguresBlocksAndTablesFollowTheChannelCount) {
  struct Case {
    int32_t n;
    std::vector<uint32_t> gateControl;  // time, delay, work
    std::vector<uint32_t> gain;
    size_t gateBlock, gateTable, gainBlock, gainTable;
  };
  // The table sizes follow the channel areas. Gate control's table is 4 bytes plus 20 per channel
  // (4+20=24 for one channel, 4+20·32=644 for 32), and gain's is 4 plus 24 per channel (28 and
  // 772). The blocks grow 8 bytes per channel for gate control (36 to 284) and 4 per channel for
  // gain (40 to 164).
  const Case cases[] = {
      {1, {995, 0, 140}, {305, 0, 144}, 36, 24, 40, 28},
      {32, {13240, 0, 2124}, {9760, 0, 2004}, 284, 644, 164, 772},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    QuantizedMixer mixer(c.n, false);
    ASSERT_TRUE(mixer.quantized);
    struct Part {
      IQuantizedModule* module;
      int32_t type;
      const char* name;
      std::vector<uint32_t> figures;
      size_t block, table;
      uint32_t routine;
    };
    const Part parts[] = {
        {mixer.GateControl(), 61, "AMMS_GateControl", c.gateControl, c.gateBlock, c.gateTable, 0x10EE0},
        {mixer.Gain(), 62, "AMMS_Gain", c.gain, c.gainBlock, c.gainTable, 0x11634},
    };
    for (const Part& p : parts) {
      SCOPED_TRACE(p.name);
      EXPECT_EQ(p.module->GetType(), p.type);
      // A builder with no module added reports all-zero figures, and building it fails.
      Ref<IProcObjBuilder> empty;
      ASSERT_TRUE(p.module->CreateProcObjBuilder(&empty));
      EXPECT_EQ(Of(BuilderFigures(empty.get())), (std::vector<uint32_t>{0, 0, 0})) << "nothing to build yet";
      Ref<IProcedureObj> none;
      EXPECT_FALSE(empty->Build(&none));

      // The figures and words below are read from laid.builder, laid.object and laid.target.
      LaidOut laid(p.module);
      ASSERT_TRUE(laid.allocated);
      // The optimizer weighs the DSP's load with the builder's figures.
      EXPECT_EQ(Of(BuilderFigures(laid.builder.get())), p.figures);
      // The built object reports the same figures as the builder it came from.
      EXPECT_EQ(Of(ObjectFigures(laid.object.get())), p.figures);
      EXPECT_STREQ(laid.object->GetName(), p.name);
      const optimizer_doubles::FakeTable& table = laid.target.table;
      // Chunk 0 is the part's block and chunk 1 its parameter table, whose child offset is 4.
      ASSERT_EQ(table.ChunkCount(), 2u);
      EXPECT_EQ(table.ChunkSize(0), p.block);
      EXPECT_EQ(table.ChunkSize(1), p.table);
      EXPECT_EQ(table.ChildOffset(1), 4);
      // The block opens with the part's routine word and holds the channel count at byte 12. Only
      // the count changes with n.
      EXPECT_EQ(table.Word(0, 0), p.routine);
      EXPECT_EQ(table.Word(0, 8), 0x2A000u) << "the work area's address";
      EXPECT_EQ(table.Word(0, 12), static_cast<uint32_t>(c.n));
      EXPECT_FALSE(table.Overran());
    }
  }
}

// A builder takes exactly one module, and only one of its own part's type. The second mixer
// supplies a module of the same type that must still be refused, and the built object then holds
// just the first.
TEST(AutoMicMixerParts, ABuilderTakesOneModuleOfItsOwnPart) {
  QuantizedMixer first(2, false), second(2, false);
  ASSERT_TRUE(first.quantized && second.quantized);
  struct Case {
    const char* name;
    IQuantizedModule* part;
    IQuantizedModule* samePart;
    IQuantizedModule* otherPart;
  };
  const Case cases[] = {
      {"gate control", first.GateControl(), second.GateControl(), first.Gain()},
      {"gain", first.Gain(), second.Gain(), first.GateControl()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ref<IProcObjBuilder> builder;
    ASSERT_TRUE(c.part->CreateProcObjBuilder(&builder));
    // The refused module leaves the builder empty, so the next AddModule still succeeds.
    EXPECT_FALSE(builder->AddModule(c.otherPart)) << "another part's type";
    EXPECT_TRUE(builder->AddModule(c.part));
    EXPECT_FALSE(builder->AddModule(c.samePart)) << "a second module of the part";
    Ref<IProcedureObj> object;
    ASSERT_TRUE(builder->Build(&object));
    EXPECT_EQ(object->GetModuleCount(), 1);
  }
}

TEST(AutoMicMixerParts, TerminalsOfThePartsAndWhereTheirWordsGo) {
  QuantizedMixer mixer(2, false);
  ASSERT_TRUE(mixer.quantized);
  // Gate control takes the channel inputs A1..An and sends the three link terminals. Gain takes
  // the links and the channel inputs and sends B1.
  EXPECT_EQ(module_test::TerminalNames(mixer.GateControl()),
            (std::vector<std::string>{"A1", "A2", "#link-terminal1", "#link-terminal2", "#link-terminal3"}));
  EXPECT_EQ(module_test::TerminalNames(mixer.Gain()),
            (std::vector<std::string>{"#link-terminal1", "#link-terminal2", "#link-terminal3", "A1", "A2", "B1"}));

  LaidOut gate(mixer.GateControl());
  ASSERT_TRUE(gate.allocated);
  // The three link words are the gate words of the mixer's meter.
  ASSERT_EQ(gate.target.table.Meters().size(), 1u);
  const optimizer_doubles::FakeTable::Meter meter = gate.target.table.Meters()[0];
  // The type 3 meter covers the 12 bytes from offset 24: the three 4-byte link words at 24, 28 and
  // 32 that the next check finds as the outputs' addresses.
  EXPECT_EQ(std::vector<int32_t>({meter.type, meter.offset, meter.size}), std::vector<int32_t>({3, 24, 12}));
  // The outputs stand for their words in the block.
  EXPECT_EQ(module_test::OutputAddresses(mixer.GateControl()), (std::vector<int32_t>{24, 28, 32}));

  LaidOut gain(mixer.Gain());
  ASSERT_TRUE(gain.allocated);
  EXPECT_TRUE(gain.target.table.Meters().empty());
  // Gain's only output, B1, sits at byte 36 of its block, and gain registers no meter.
  EXPECT_EQ(module_test::OutputAddresses(mixer.Gain()), (std::vector<int32_t>{36}));
}

TEST(AutoMicMixerParts, ThresholdAndModeWords) {
  QuantizedMixer mixer(2, false);
  ASSERT_TRUE(mixer.quantized);
  LaidOut laid(mixer.GateControl());
  ASSERT_TRUE(laid.allocated);
  const optimizer_doubles::FakeTable& table = laid.target.table;
  // Channel 2's area in the parameter table.
  const int32_t area = 4 + 20;
  auto words = [&] { return std::vector<float>{FloatAt(table, 1, area), FloatAt(table, 1, area + 4)}; };
  auto mode = [&] { return table.Word(1, area + 12); };
  // 2^31·2^31 = 2^62, about 4.611686e18, as the check after the loop confirms. Both threshold
  // words read this value in push-to-talk and forced modes.
  constexpr float kIgnored = 2147483648.0f * 2147483648.0f;

  mixer.WriteChannel(2, AutoMicMixerS::kDetectModeSet, 0u);
  mixer.WriteChannel(2, AutoMicMixerS::kThresholdSet, 0.5f);
  mixer.WriteChannel(2, AutoMicMixerS::kHysterysisSet, 2.0f);
  // With threshold 0.5 and hysteresis 2, the pair is 0.5² = 0.25 and (0.5/2)² = 0.0625.
  EXPECT_EQ(words(), (std::vector<float>{0.25f, 0.0625f}));
  EXPECT_EQ(mode(), 0u);

  struct Step {
    const char* name;
    int32_t set;
    uint32_t value;
    std::vector<float> words;
    uint32_t mode;
  };
  // The steps run in order on one channel, and each sees what the earlier ones left. In
  // push-to-talk the mode word follows the switch (0 off, 1 on), while forced holds 0x1 whatever
  // the switch says. Last-on gives 0x2, priority adds 0x4 (0x6) and mute adds 0x8 (0xE). Going
  // back to threshold mode rebuilds the pair from the kept threshold and hysteresis.
  const Step steps[] = {
      {"push-to-talk mode, switch off", AutoMicMixerS::kDetectModeSet, 2, {kIgnored, kIgnored}, 0x0},
      {"switch on", AutoMicMixerS::kPushToTalkSet, 1, {kIgnored, kIgnored}, 0x1},
      {"forced", AutoMicMixerS::kDetectModeSet, 3, {kIgnored, kIgnored}, 0x1},
      {"forced, switch off", AutoMicMixerS::kPushToTalkSet, 0, {kIgnored, kIgnored}, 0x1},
      {"threshold again", AutoMicMixerS::kDetectModeSet, 0, {0.25f, 0.0625f}, 0x0},
      {"last on", AutoMicMixerS::kDetectModeSet, 1, {0.25f, 0.0625f}, 0x2},
      {"priority", AutoMicMixerS::kPrioritySet, 1, {0.25f, 0.0625f}, 0x6},
      {"mute", AutoMicMixerS::kMuteSet, 1, {0.25f, 0.0625f}, 0xE},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    mixer.WriteChannel(2, s.set, s.value);
    EXPECT_EQ(words(), s.words);
    EXPECT_EQ(mode(), s.mode);
  }
  EXPECT_FLOAT_EQ(kIgnored, 4.611686e18f);
  // Channel 1's mode word still reads what an unwritten word reads, so the writes to channel 2
  // touched only its own area.
  EXPECT_EQ(table.Word(1, 4 + 12), 0xC5C5C5C5u) << "channel 1 was never written";

  // A hysteresis of 0 would divide by zero: it counts as 1.
  mixer.WriteChannel(2, AutoMicMixerS::kHysterysisSet, 0.0f);
  // With the hysteresis counted as 1, both words are (0.5/1)² = 0.25.
  EXPECT_EQ(words(), (std::vector<float>{0.25f, 0.25f}));
  mixer.WriteChannel(2, AutoMicMixerS::kHysterysisSet, -3.0f);
  // A negative hysteresis also counts as 1.
  EXPECT_EQ(words(), (std::vector<float>{0.25f, 0.25f}));

  // The plain words, and NOM.
  const float rms = 0.05f;
  const float hold = 0.5f;
  mixer.WriteChannel(2, AutoMicMixerS::kRmsAverageSet, rms);
  mixer.WriteChannel(2, AutoMicMixerS::kHoldTimeSet, hold);
  // The RMS average and the hold time are stored as given, with no conversion.
  EXPECT_EQ(FloatAt(table, 1, area + 8), rms);
  EXPECT_EQ(FloatAt(table, 1, area + 16), hold);
  // The master sets follow the channel sets from MasterBase on. NOM lands at byte 0 of the table,
  // ahead of the channel areas.
  mixer.WriteSet(mixer.Params()->MasterBase() + AutoMicMixerS::kMasterNomSet, 3u);
  EXPECT_EQ(table.Word(1, 0), 3u);
  EXPECT_FALSE(table.Overran());
}

TEST(AutoMicMixerParts, ValuesBeforeTheAreaAreKept) {
  QuantizedMixer mixer(1, false);
  ASSERT_TRUE(mixer.quantized);
  // Nothing to write to yet; the threshold pair is rebuilt from the kept
  // values once a later write finds the area.
  mixer.WriteChannel(1, AutoMicMixerS::kThresholdSet, 0.5f);
  mixer.WriteChannel(1, AutoMicMixerS::kHysterysisSet, 2.0f);
  LaidOut laid(mixer.GateControl());
  ASSERT_TRUE(laid.allocated);
  // Allocation alone writes no pair, so byte 4, channel 1's first word, is still unwritten.
  EXPECT_EQ(laid.target.table.Word(1, 4), 0xC5C5C5C5u);
  // A later write to the channel, here DetectMode, rebuilds the pair from threshold 0.5 and
  // hysteresis 2, which were kept from before the area existed.
  mixer.WriteChannel(1, AutoMicMixerS::kDetectModeSet, 0u);
  EXPECT_EQ(FloatAt(laid.target.table, 1, 4), 0.25f);
  EXPECT_EQ(FloatAt(laid.target.table, 1, 8), 0.0625f);
}

TEST(AutoMicMixerParts, GainWordsAndTheNominalFlag) {
  QuantizedMixer mixer(3, false);
  ASSERT_TRUE(mixer.quantized);
  LaidOut laid(mixer.Gain());
  ASSERT_TRUE(laid.allocated);
  const optimizer_doubles::FakeTable& table = laid.target.table;
  // Gain areas take 24 bytes each after the 4-byte master gain word: +0 gain, +4 gate depth, +8
  // duck depth, +12 nominal flag, +16 attack and +20 decay. Channel 2's area starts at 28.
  auto area = [](int32_t c) { return 4 + 24 * (c - 1); };

  struct Row {
    int32_t set;
    float value;
    int32_t offset;
  };
  const Row rows[] = {
      {AutoMicMixerS::kGainSet, -6.0f, 0},        {AutoMicMixerS::kGateDepthSet, -20.0f, 4},
      {AutoMicMixerS::kDuckDepthSet, -10.0f, 8},  {AutoMicMixerS::kAttackTimeSet, 0.005f, 16},
      {AutoMicMixerS::kDecayTimeSet, 1.0f, 20},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.offset);
    mixer.WriteChannel(2, r.set, r.value);
    // Each of these values is copied without conversion, so -6 reads back as -6.0f.
    EXPECT_EQ(FloatAt(table, 1, area(2) + r.offset), r.value);
    // Channel 1's word at the same offset stays unwritten.
    EXPECT_EQ(table.Word(1, area(1) + r.offset), 0xC5C5C5C5u) << "only channel 2's area";
  }
  const uint32_t base = static_cast<uint32_t>(mixer.Params()->MasterBase());
  mixer.WriteSet(static_cast<int32_t>(base) + AutoMicMixerS::kMasterGainSet, -3.0f);
  EXPECT_EQ(FloatAt(table, 1, 0), -3.0f);

  // Nominal starts on: a NominalStep write brings the word out; switching
  // Nominal off and on rewrites every channel's word.
  auto nominal = [&] {
    std::vector<uint32_t> words;
    for (int32_t c = 1; c <= 3; ++c) words.push_back(table.Word(1, area(c) + 12));
    return words;
  };
  mixer.WriteChannel(1, AutoMicMixerS::kNominalStepSet, -2.0f);
  EXPECT_EQ(nominal(), (std::vector<uint32_t>{1, 0xC5C5C5C5u, 0xC5C5C5C5u}));
  // WriterAt(0) is channel 1's writer, and it keeps the step it was given.
  EXPECT_EQ(static_cast<GN::QModule*>(mixer.Gain())->WriterAt(0)->GetNominalStep(), -2.0f);
  mixer.WriteSet(static_cast<int32_t>(base) + AutoMicMixerS::kMasterNominalSet, 0u);
  EXPECT_EQ(nominal(), (std::vector<uint32_t>{0, 0, 0}));
  mixer.WriteSet(static_cast<int32_t>(base) + AutoMicMixerS::kMasterNominalSet, 1u);
  EXPECT_EQ(nominal(), (std::vector<uint32_t>{1, 1, 1}));
  EXPECT_FALSE(table.Overran());
}

TEST(AutoMicMixerParts, FailedAllocationsSayWhat) {
  struct Case {
    const char* name;
    bool gateControl;
    bool refuseTable;
    const char* logged;
  };
  const Case cases[] = {
      {"gate control, work memory", true, false, "Can't allocate work memory for AutoMicMixerS(GateControl).\n"},
      {"gain, work memory", false, false, "Can't allocate work memory for AutoMicMixerS.\n"},
      {"gate control, table", true, true, "Can't allocate ProcTable\n"},
      {"gain, table", false, true, "Can't allocate ProcTable\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QuantizedMixer mixer(2, false);
    ASSERT_TRUE(mixer.quantized);
    IQuantizedModule* part = c.gateControl ? mixer.GateControl() : mixer.Gain();
    Ref<IProcObjBuilder> builder;
    Ref<IProcedureObj> object;
    ASSERT_TRUE(part->CreateProcObjBuilder(&builder) && builder->AddModule(part) && builder->Build(&object));
    AllocationTarget target;
    // Each case refuses exactly one resource: the work memory when the table is accepted, and the
    // table otherwise.
    target.work->refuse = !c.refuseTable;
    if (c.refuseTable) target.table.Refuse();
    LogCapture log;
    EXPECT_FALSE(target.Allocate(object.get()));
    // The failure message must be the last thing logged.
    EXPECT_THAT(log.Text(), testing::EndsWith(c.logged));
  }

  QuantizedMixer mixer(1, false);
  ASSERT_TRUE(mixer.quantized);
  LogCapture log;
  LaidOut gate(mixer.GateControl());
  LaidOut gain(mixer.Gain());
  EXPECT_TRUE(gate.allocated && gain.allocated);
  const std::string text = log.Text();
  // On success each part logs its work memory. The gain line is searched from the gate line
  // onward, so it must come after it, in the order the parts were laid out.
  const size_t gateLine = text.find("AutoMicMixerS(GateControl) work memory 0002A000\n");
  EXPECT_NE(gateLine, std::string::npos) << text;
  EXPECT_NE(text.find("AutoMicMixerS(Gain) work memory 0002A000\n", gateLine), std::string::npos) << text;
}

}  // namespace
