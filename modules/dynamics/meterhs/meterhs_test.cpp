// The level meters: the parameter block, the design module, the meter DSP
// module (also as the mixer's sub-module) and the shared procedure block.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/config_text_cursor.h"
#include "config/log_capture.h"
#include "control/action.h"
#include "dspbuild/module_factory.h"
#include "dspbuild/module_setup_test_double.h"
#include "dspbuild/optimizer_test_doubles.h"
#include "dspbuild/proc_table_interfaces.h"
#include "dspbuild/setup_text_writer_test_double.h"
#include "framework/step_test_support.h"
#include "modules/dynamics/meterhs/gmodule.h"
#include "modules/dynamics/meterhs/meter_procedure.h"
#include "modules/dynamics/meterhs/meterhs.h"
#include "modules/dynamics/meterhs/qmodule.h"
#include "modules/processing/family_test_support.h"
#include "params/pps_creators.h"

namespace {

using optimizer_doubles::FakeTable;
using optimizer_doubles::FakeWorkMemory;

// Creates a design meter with module number 12 through the factory's creator. The action slot is
// non-null, so Setup also builds a bulk setup action.
bool Make(const char* name, const char* text, Ref<IGUIModule>* out) {
  FakeModuleSetup setup;
  ConfigTextCursor cursor(text, true);
  Ref<IAction> action;
  return MeterHS::CreateModule(name, "", 12, &cursor, &setup, &action, out);
}

MeterHS::GModule* AsMeter(IGUIModule* module) { return static_cast<MeterHS::GModule*>(module); }

// The design meter's DSP module, quantized alone.
Ref<IQuantizedModule> Quantized(IGUIModule* module) {
  // Expects Quantize to hand exactly one DSP module to the helper, and returns that module.
  RecordingQuantizeHelper helper;
  RequireStep(module->Quantize(&helper) && !helper.modules.empty());
  EXPECT_EQ(helper.modules.size(), 1u);
  return helper.modules.front();
}

// Calls the QModule's selector writer face directly, with the type as a 4-byte value at offset 0.
bool WriteType(IQuantizedModule* module, uint32_t type) {
  return static_cast<ParamWriterRoot<PW_Selector>*>(static_cast<MeterHS::QModule*>(module))
      ->Write(&type, sizeof type, 0);
}

bool WriteHold(IQuantizedModule* module, uint32_t on) {
  return static_cast<ParamWriterRoot<PW_Hold>*>(static_cast<MeterHS::QModule*>(module))->Write(&on, sizeof on, 0);
}

// Reads the first block chunk as 32-bit words, covering size bytes from offset 0.
std::vector<uint32_t> Words(const FakeTable& table, int32_t size) {
  std::vector<uint32_t> words;
  for (int32_t at = 0; at < size; at += 4) words.push_back(table.Word(0, at));
  return words;
}

TEST(MeterText, TypeChannelsAndHoldInOneGroup) {
  struct Case {
    const char* text;
    bool ok;
    int32_t type;
    int32_t channels;
    uint8_t hold;
  };
  // Separators may be any punctuation and may differ within one group, the bracket may be of any
  // kind, and text after the hold word is ignored. The channel count must be a whole number in
  // 1..255, and the type word must be one the list accepts.
  const Case cases[] = {
      {"{PEAK,2,OFF}", true, 0, 2, 0},
      {"{R:1:ON}", true, 1, 1, 1},
      {"(Rms/3;1) trailing", true, 1, 3, 1},
      {"[Peak, 255, F, more words]", true, 0, 255, 0},
      {"{P,4,O}", true, 0, 4, 1},
      {"{PEAK,0,OFF}", false, 0, 0, 0},
      {"{PEAK,256,OFF}", false, 0, 0, 0},
      {"{PEAK,-1,OFF}", false, 0, 0, 0},
      {"{PEAK,2.5,OFF}", false, 0, 0, 0},
      {"{peak,2,OFF}", false, 0, 0, 0},
      {"{LEVEL,2,OFF}", false, 0, 0, 0},
      {"{PEAK 2,OFF}", false, 0, 0, 0},
      {"{PEAK,2}", false, 0, 0, 0},
      {"{PEAK,2,MAYBE}", false, 0, 0, 0},
      {"{M}:{PEAK,2,OFF}", false, 0, 0, 0},
      {"", false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ConfigTextCursor cursor(c.text, true);
    MeterHS::ParamSet record;
    // The parse result and module creation must agree, since Setup runs the same parser.
    ASSERT_EQ(MeterHS::ParseSetupText(cursor, &record), c.ok);
    Ref<IGUIModule> module;
    EXPECT_EQ(Make("Levels", c.text, &module), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(record.type, c.type);
    EXPECT_EQ(record.channel, c.channels);
    EXPECT_EQ(record.hold, c.hold);
  }
}

// Two channels give inputs A1 and A2 under the module name, and the module has no outputs.
TEST(MeterModule, InputsPerChannelNoOutputsAndItsParameters) {
  Ref<IGUIModule> module;
  ASSERT_TRUE(Make("Levels", "{PEAK,2,OFF}", &module));
  Ref<IEnumInputTerminal> inputs;
  ASSERT_TRUE(module->EnumInputTerminals(&inputs));
  EXPECT_EQ(optimizer_doubles::Names(inputs.get()), (std::vector<std::string>{"Levels.A1", "Levels.A2"}));
  Ref<IEnumOutputTerminal> outputs;
  ASSERT_TRUE(module->EnumOutputTerminals(&outputs));
  EXPECT_TRUE(optimizer_doubles::Names(outputs.get()).empty());

  // TYPE and Hold read back under item numbers 1 and 3, with the words P and F.
  EXPECT_EQ(ParameterText(module.get(), "TYPE"), "Levels>1=P;");
  EXPECT_EQ(ParameterText(module.get(), "Hold"), "Levels>3=F;");
  EXPECT_EQ(AsMeter(module.get())->GetGroupingType(), 0x20013);
  const char* level = "unchanged";
  // The meter has no level or mute names: it returns 0 and leaves the out pointer untouched.
  EXPECT_EQ(AsMeter(module.get())->GetLevelMuteNames(0, &level, nullptr), 0);
  EXPECT_STREQ(level, "unchanged");
  Ref<IMeterInfo> meter;
  EXPECT_FALSE(module->GetMeterInfo(&meter)) << "no block allocated yet";
}

// Both keywords create the same module, and GetTypeName returns 7 with METERHS in either case.
TEST(MeterModule, WritesBackAsMeterHSWhicheverKeywordMadeIt) {
  for (const char* statement : {"METER {R:3:ON}", "METERHS {R:3:ON}"}) {
    SCOPED_TRACE(statement);
    FakeModuleSetup setup;
    Ref<IAction> action;
    Ref<IGUIModule> made;
    ASSERT_TRUE(CreateGUIModule("Levels", ConfigTextCursor("", true), 12, ConfigTextCursor(statement, true), &setup,
                                nullptr, &action, &made));
    char name[16] = {};
    EXPECT_EQ(AsMeter(made.get())->GetTypeName(name, sizeof name), 7);
    EXPECT_STREQ(name, "METERHS");
  }

  Ref<IGUIModule> module;
  ASSERT_TRUE(Make("Levels", "{R:3:ON}", &module));

  SetupTextRecorder writer;
  ASSERT_TRUE(AsMeter(module.get())->WriteParameters(&writer));
  ASSERT_FALSE(writer.calls.empty());
  EXPECT_EQ(writer.calls.front(), "char {");
  EXPECT_EQ(writer.calls.back(), "char }");
  EXPECT_EQ(writer.calls[1], "text 8 R");
  // Making the writer fail at each recorded call in turn must make WriteParameters fail, so no
  // write result is dropped.
  for (size_t failAt = 0; failAt < writer.calls.size(); ++failAt) {
    SCOPED_TRACE(failAt);
    SetupTextRecorder refusing;
    refusing.failAt = static_cast<int32_t>(failAt);
    EXPECT_FALSE(AsMeter(module.get())->WriteParameters(&refusing));
  }
}

// A bulk text goes through the same parser, so a missing hold item fails and leaves the action
// slot empty.
TEST(MeterModule, BulkSetupActionTakesTheSameBlock) {
  Ref<IGUIModule> module;
  ASSERT_TRUE(Make("Levels", "{PEAK,2,OFF}", &module));
  Ref<IAction> action;
  ConfigTextCursor good("{RMS,2,ON}", true);
  EXPECT_TRUE(module->CreateBulkSetupAction(&good, &action));
  EXPECT_TRUE(action);
  ConfigTextCursor bad("{RMS,2}", true);
  Ref<IAction> none;
  EXPECT_FALSE(module->CreateBulkSetupAction(&bad, &none));
  EXPECT_FALSE(none);
}

// The DSP module carries the design name and type 49, and it enumerates the design's inputs as its
// own.
TEST(MeterQuantize, TheDspModuleTakesOverTheInputs) {
  Ref<IGUIModule> module;
  ASSERT_TRUE(Make("Levels", "{PEAK,2,OFF}", &module));
  Ref<IQuantizedModule> meter = Quantized(module.get());
  ASSERT_TRUE(meter);
  EXPECT_EQ(meter->GetType(), 49);
  EXPECT_STREQ(meter->GetName(), "Levels");
  Ref<IEnumInputTerminal> inputs;
  ASSERT_TRUE(meter->EnumInputTerminals(&inputs));
  EXPECT_EQ(optimizer_doubles::Names(inputs.get()), (std::vector<std::string>{"Levels.A1", "Levels.A2"}));
  Ref<IEnumOutputTerminal> outputs;
  ASSERT_TRUE(meter->EnumOutputTerminals(&outputs));
  EXPECT_TRUE(optimizer_doubles::Names(outputs.get()).empty());
}

// Three meters of 1, 2 and 4 channels, each of its own type.
struct ThreeMeters {
  // Builds M1, M2 and M4 with 1, 2 and 4 channels. It keeps the design modules alive, because the
  // meters' results are read back through them.
  ThreeMeters() {
    const char* texts[] = {"{PEAK,1,OFF}", "{RMS,2,OFF}", "{PEAK,4,ON}"};
    const char* names[] = {"M1", "M2", "M4"};
    for (int i = 0; i < 3; ++i) {
      Ref<IGUIModule> module;
      RequireStep(Make(names[i], texts[i], &module) && module, names[i]);
      designs.push_back(module);
      modules.push_back(Quantized(module.get()));
    }
  }
  std::vector<Ref<IGUIModule>> designs;
  std::vector<Ref<IQuantizedModule>> modules;
};

TEST(MeterGrouping, AnyRunSharesOneObjectWithFiguresByChannels) {
  ThreeMeters meters;
  Ref<IProcObjBuilder> builder;
  ASSERT_TRUE(meters.modules[0]->CreateProcObjBuilder(&builder));
  struct Step {
    uint32_t time;
    uint32_t work;
  };
  // N = 1, 3, 7.
  const Step steps[] = {{286, 108}, {358, 148}, {502, 228}};
  // After each add, N is 1, 3 and then 7. So time 36N + 250 gives 286, 358 and 502, and work 20N +
  // 88 gives 108, 148 and 228.
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(builder->AddModule(meters.modules[i].get()));
    const ResourceFigures f = BuilderFigures(builder.get());
    EXPECT_EQ(f.time, steps[i].time);
    EXPECT_EQ(f.delay, 0u);
    EXPECT_EQ(f.work, steps[i].work);
  }
  // A type-47 module is refused, and the figures stay at N = 7.
  optimizer_doubles::Design other({{"Comp", 47}}, {});
  EXPECT_FALSE(builder->AddModule(other.Module("Comp")));
  EXPECT_EQ(BuilderFigures(builder.get()).time, 502u) << "the refused module counted";

  Ref<IProcedureObj> object;
  ASSERT_TRUE(builder->Build(&object));
  EXPECT_STREQ(object->GetName(), "MeterHS");
  EXPECT_EQ(object->GetModuleCount(), 3);
  const ResourceFigures f = ObjectFigures(object.get());
  EXPECT_EQ(f.time, 502u);
  EXPECT_EQ(f.delay, 0u);
  EXPECT_EQ(f.work, 228u);
  // Members are listed once per channel, in the order they were added.
  EXPECT_EQ(MemberNames(object.get()),
            (std::vector<std::string>{"M1", "M2", "M2", "M4", "M4", "M4", "M4"}));
}

TEST(MeterGrouping, ManyMetersStillOneObject) {
  std::vector<Ref<IGUIModule>> designs;
  Ref<IProcObjBuilder> builder;
  for (int i = 0; i < 40; ++i) {
    Ref<IGUIModule> module;
    std::string name = "M";
    name += std::to_string(i);
    ASSERT_TRUE(Make(name.c_str(), "{PEAK,8,OFF}", &module));
    designs.push_back(module);
    Ref<IQuantizedModule> meter = Quantized(module.get());
    if (!builder) {
      ASSERT_TRUE(meter->CreateProcObjBuilder(&builder));
    }
    EXPECT_TRUE(builder->AddModule(meter.get()));
  }
  // Forty 8-channel meters make N = 320, so the time is 36·320 + 250 = 11770, all in one builder.
  EXPECT_EQ(BuilderFigures(builder.get()).time, 36u * 320 + 250);
}

TEST(MeterBlock, ChannelsMetersAndSpareSources) {
  ThreeMeters meters;
  Ref<IProcObjBuilder> builder;
  ASSERT_TRUE(meters.modules[0]->CreateProcObjBuilder(&builder));
  for (const Ref<IQuantizedModule>& m : meters.modules) ASSERT_TRUE(builder->AddModule(m.get()));
  Ref<IProcedureObj> object;
  ASSERT_TRUE(builder->Build(&object));
  AllocationTarget target;
  ASSERT_TRUE(target.Allocate(object.get()));

  // With N = 7 the block is 8·7 + 36 = 92 bytes, N sits at word 4 and the work-area address at
  // word 8.
  EXPECT_EQ(target.table.ChunkSize(0), 92u);
  EXPECT_EQ(target.table.ChunkCount(), 1u) << "no parameter chunk";
  EXPECT_FALSE(target.table.Overran());
  EXPECT_EQ(target.table.Word(0, 4), 7u);
  EXPECT_EQ(target.table.Word(0, 8), 0x2A000u);
  // The fake work allocator advances by 4·7 + 16 = 44 bytes.
  EXPECT_EQ(target.work->next, 0x2A000u + 44) << "4N + 16 bytes of work memory";
  // Spare source words start after the seven source words, at 12 + 28 = 40, and run for six words
  // up to 64.
  for (int32_t at = 40; at < 64; at += 4) EXPECT_EQ(target.table.Word(0, at), NullSignalAddress) << at;
  // The members' type writes share word 0 as soon as they have it: the last
  // one handed its writer decides.
  EXPECT_EQ(target.table.Word(0, 0), MeterHS::kPeakRoutine);

  // Meter words start at 64, after the spares. Each entry is type 1, the member's offset, and 4
  // bytes per channel.
  const std::vector<FakeTable::Meter> expected = {{1, 64, 4}, {1, 68, 8}, {1, 76, 16}};
  ASSERT_EQ(target.table.Meters().size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(target.table.Meters()[i].type, expected[i].type);
    EXPECT_EQ(target.table.Meters()[i].offset, expected[i].offset);
    EXPECT_EQ(target.table.Meters()[i].size, expected[i].size);
    Ref<IMeterInfo> meter;
    // Each design module now reports meter info, passed from its DSP module through the meter
    // setup.
    EXPECT_TRUE(meters.designs[i]->GetMeterInfo(&meter));
    EXPECT_TRUE(meter);
  }
}

TEST(MeterBlock, TypeWritesTheRoutineAndHoldWritesNothing) {
  Ref<IGUIModule> module;
  ASSERT_TRUE(Make("Levels", "{RMS,2,OFF}", &module));
  Ref<IQuantizedModule> meter = Quantized(module.get());
  // A write before allocation succeeds but does not reach the block. Allocation writes the routine
  // from the set's own RMS type.
  ASSERT_TRUE(WriteType(meter.get(), 0)) << "before the block: kept, nothing to write to";
  AllocatedAlone alone;
  alone.Allocate(meter.get());
  EXPECT_EQ(alone.table.Word(0, 0), MeterHS::kRmsRoutine) << "the set's own type";

  ASSERT_TRUE(WriteType(meter.get(), 0));
  EXPECT_EQ(alone.table.Word(0, 0), MeterHS::kPeakRoutine);
  ASSERT_TRUE(WriteType(meter.get(), 1));
  EXPECT_EQ(alone.table.Word(0, 0), MeterHS::kRmsRoutine);

  // With N = 2 the block is 8·2 + 36 = 52 bytes, so this snapshot covers all of it.
  const std::vector<uint32_t> before = Words(alone.table, 52);
  ASSERT_TRUE(WriteHold(meter.get(), 1));
  EXPECT_TRUE(static_cast<MeterHS::QModule*>(meter.get())->IsHoldOn());
  EXPECT_EQ(Words(alone.table, 52), before);
  auto* hold = static_cast<ParamWriterRoot<PW_Hold>*>(static_cast<MeterHS::QModule*>(meter.get()));
  // The hold writer rejects a null value and a value shorter than 4 bytes.
  EXPECT_FALSE(hold->Write(nullptr, 4, 0)) << "a missing value";
  uint16_t shortValue = 1;
  EXPECT_FALSE(hold->Write(&shortValue, sizeof shortValue, 0)) << "a short value";
}

TEST(MeterBlock, FailuresAreTraced) {
  struct Case {
    const char* name;
    bool refuseTable;
    bool refuseWork;
    const char* trace;
  };
  const Case cases[] = {
      {"table", true, false, "Can't allocate ProcTable\n"},
      {"work memory", false, true, "Can't allocate work memory for METER.\n"},
  };
  // The trace checked is the last one written before Allocate returned false.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ref<IGUIModule> module;
    ASSERT_TRUE(Make("Levels", "{PEAK,2,OFF}", &module));
    Ref<IQuantizedModule> meter = Quantized(module.get());
    Ref<IProcObjBuilder> builder;
    ASSERT_TRUE(meter->CreateProcObjBuilder(&builder));
    ASSERT_TRUE(builder->AddModule(meter.get()));
    Ref<IProcedureObj> object;
    ASSERT_TRUE(builder->Build(&object));
    AllocationTarget target;
    if (c.refuseTable) target.table.Refuse();
    target.work->refuse = c.refuseWork;
    LogCapture log;
    EXPECT_FALSE(target.Allocate(object.get()));
    const std::string text = log.Text();
    ASSERT_GE(text.size(), std::string(c.trace).size());
    EXPECT_EQ(text.substr(text.size() - std::string(c.trace).size()), c.trace) << text;
  }
}

// What a mixer's meter object receives.
struct RecordingMeterSetupBody : RCObjectRootEx<RCObjectSingleThreadModel>, IMeterInfoSetup {
  virtual ~RecordingMeterSetupBody() = default;
  // Records every index it is given and keeps only the last meter.
  bool SetMeterInfo(int32_t index, IMeterInfo* info) override {
    indexes.push_back(index);
    meter = info;
    return true;
  }
  std::vector<int32_t> indexes;
  Ref<IMeterInfo> meter;
};
using RecordingMeterSetup = RCObject2WithoutDeleting<RecordingMeterSetupBody>;

TEST(MeterSubModule, OwnInputsCallerSetsAndMeterSetup) {
  Ref<IProcessingParameterSet> type, hold;
  ASSERT_TRUE(CreateProcessingPS_Selector(1, 0, 1, false, &type));
  ASSERT_TRUE(CreateProcessingPS_OnOff(false, &hold));
  RecordingMeterSetup setup;

  struct Case {
    int32_t channels;
    bool ok;
  };
  // Accepted counts are 1..255, the same bounds as the design meter. Each accepted module gets one
  // input per channel.
  const Case cases[] = {{1, true}, {3, true}, {255, true}, {0, false}, {256, false}, {-2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.channels);
    Ref<IQuantizedModule> made;
    EXPECT_EQ(MeterHS::CreateMeterQModule("Mix/Meter", c.channels, type.get(), hold.get(), &setup, &made), c.ok);
    EXPECT_EQ(static_cast<bool>(made), c.ok);
    if (c.ok) {
      EXPECT_EQ(MeterHS::CountInputTerminals(made.get()), c.channels);
    }
  }
  Ref<IQuantizedModule> made;
  // A missing type set or a missing meter setup makes creation fail.
  EXPECT_FALSE(MeterHS::CreateMeterQModule("Mix/Meter", 2, nullptr, hold.get(), &setup, &made));
  EXPECT_FALSE(MeterHS::CreateMeterQModule("Mix/Meter", 2, type.get(), hold.get(), nullptr, &made));

  Ref<IQuantizedModule> meter;
  ASSERT_TRUE(MeterHS::CreateMeterQModule("Mix/Meter", 3, type.get(), hold.get(), &setup, &meter));
  Ref<IEnumInputTerminal> inputs;
  ASSERT_TRUE(meter->EnumInputTerminals(&inputs));
  EXPECT_EQ(optimizer_doubles::Names(inputs.get()),
            (std::vector<std::string>{"Mix/Meter.A1", "Mix/Meter.A2", "Mix/Meter.A3"}));
  EXPECT_EQ(meter->GetType(), 49);
  EXPECT_FALSE(meter->SetMeterInfo(nullptr)) << "meters arrive through SetLevelMeterInfo";

  AllocatedAlone alone;
  alone.Allocate(meter.get());
  // After allocation, the caller's setup receives exactly one meter, at index 0.
  EXPECT_EQ(setup.indexes, std::vector<int32_t>{0});
  EXPECT_TRUE(setup.meter);
  // The routine word follows the caller's type set, and a 3-channel block is 8·3 + 36 = 60 bytes.
  EXPECT_EQ(alone.table.Word(0, 0), MeterHS::kRmsRoutine);
  EXPECT_EQ(alone.table.ChunkSize(0), 60u);
}

}  // namespace
