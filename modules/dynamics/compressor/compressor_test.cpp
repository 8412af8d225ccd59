// The compressor family through the faces the configuration and the build
// use: its parameter block, parameters and write-back, the quantize step
// with its side-chain selector, the words its writers produce, its
// procedure variants and its block.

#include "modules/dynamics/compressor/compressor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "config/config_text_cursor.h"
#include "config/log_capture.h"
#include "control/action.h"
#include "dspbuild/module_setup_test_double.h"
#include "dspbuild/module_test_support.h"
#include "dspbuild/setup_text_writer_test_double.h"
#include "modules/dynamics/compressor/qmodule.h"
#include "modules/dynamics/frame/dynamics_test_support.h"
#include "modules/processing/family_test_support.h"

namespace {

using optimizer_doubles::FakeTable;
using optimizer_doubles::FakeWorkMemory;

using dynamics_test::BuiltObject;
using dynamics_test::DspModules;
using Allocated = dynamics_test::Allocated<Compressor::QModule>;

bool Make(const char* text, Ref<IGUIModule>* out) {
  return dynamics_test::Make(Compressor::CreateModule, text, out, "C");
}

Compressor::GModule* AsCompressor(IGUIModule* module) { return static_cast<Compressor::GModule*>(module); }

TEST(CompressorText, Parse) {
  struct Case {
    const char* text;
    bool ok;
    Compressor::ParamSet expected;
  };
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
    ConfigTextCursor cursor(c.text, true);
    Compressor::ParamSet got;
    ASSERT_EQ(Compressor::ParseSetupText(cursor, &got), c.ok);
    Ref<IGUIModule> module;
    EXPECT_EQ(Make(c.text, &module), c.ok);
    if (!c.ok) {
      EXPECT_FALSE(module);
      continue;
    }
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
  struct Case {
    const char* text;
    std::vector<std::string> terminals;
    int32_t grouping;
  };
  const Case cases[] = {
      {"{M}:{L, -10, 2, 5, 100}", {"A1", "A2", "B1"}, 18},
      {"{S}:{L, -10, 2, 5, 100}", {"A1", "A2", "A3", "B1", "B2"}, (1 << 16) + 18},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Ref<IGUIModule> module;
    ASSERT_TRUE(Make(c.text, &module));
    EXPECT_EQ(module_test::TerminalNames(module.get()), c.terminals);
    EXPECT_EQ(AsCompressor(module.get())->GetGroupingType(), c.grouping);
    char name[16] = {};
    EXPECT_EQ(AsCompressor(module.get())->GetTypeName(name, sizeof name), 10);
    EXPECT_STREQ(name, "COMPRESSOR");
    // No block yet, so no meter.
    Ref<IMeterInfo> meter;
    EXPECT_FALSE(module->GetMeterInfo(&meter));
  }
}

TEST(CompressorModule, ParametersByName) {
  Ref<IGUIModule> module;
  ASSERT_TRUE(Make("{S}:{Side, -20, 4, 10, 200, ON}", &module));
  struct Case {
    const char* path;
    std::string text;
  };
  const Case cases[] = {
      {"InputSelector", "C>1=S;"}, {"1", "C>1=S;"},      {"Threshold", "C>2=-20.0;"},
      {"Ratio", "C>3=4.0;"},       {"Attack", "C>4=10.0;"}, {"5", "C>5=200.0;"},
      {"Bypass", "C>6=O;"},        {"Knee", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(ParameterText(module.get(), c.path), c.text);
  }
}

TEST(CompressorModule, LevelMuteNames) {
  Ref<IGUIModule> module;
  ASSERT_TRUE(Make("{M}:{L, -10, 2, 5, 100}", &module));
  const char* first = nullptr;
  const char* second = "x";
  EXPECT_EQ(AsCompressor(module.get())->GetLevelMuteNames(1, &first, &second), 5);
  EXPECT_STREQ(first, "2");
  EXPECT_STREQ(second, "6");
  EXPECT_EQ(AsCompressor(module.get())->GetLevelMuteNames(4, &first, &second), 5);
  EXPECT_STREQ(first, "5");
  EXPECT_EQ(second, nullptr);
  EXPECT_EQ(AsCompressor(module.get())->GetLevelMuteNames(5, &first, &second), 0);
}

// Flags 16 mark the mode, which the design text follows with ':'.
std::string Rendered(const std::vector<std::string>& calls) {
  std::string text;
  for (const std::string& call : calls) {
    if (call.rfind("text 16 ", 0) == 0) text += call.substr(8) + ":";
  }
  return text + RenderSetupText(calls);
}

TEST(CompressorModule, WriteBackReadsBack) {
  struct Case {
    const char* text;
    std::vector<std::string> calls;
  };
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
    SetupTextRecorder writer;
    ASSERT_TRUE(AsCompressor(module.get())->WriteParameters(&writer));
    EXPECT_EQ(writer.calls, c.calls);
    const std::string again = Rendered(writer.calls);
    ConfigTextCursor cursor(again.c_str(), true);
    Compressor::ParamSet first, second;
    ConfigTextCursor original(c.text, true);
    ASSERT_TRUE(Compressor::ParseSetupText(original, &first));
    ASSERT_TRUE(Compressor::ParseSetupText(cursor, &second)) << again;
    EXPECT_EQ(std::memcmp(&first, &second, offsetof(Compressor::ParamSet, bypass) + 1), 0) << again;
  }
  Ref<IGUIModule> module;
  ASSERT_TRUE(Make("{M}:{L, -10, 2, 5, 100}", &module));
  for (int32_t failAt : {0, 1, 4, 8}) {
    SCOPED_TRACE(failAt);
    SetupTextRecorder writer;
    writer.failAt = failAt;
    EXPECT_FALSE(AsCompressor(module.get())->WriteParameters(&writer));
    EXPECT_EQ(writer.calls.size(), static_cast<size_t>(failAt + 1));
  }
}

TEST(CompressorModule, BulkActionOfATextOfEitherForm) {
  Ref<IGUIModule> module;
  ASSERT_TRUE(Make("{M}:{L, -10, 2, 5, 100}", &module));
  struct Case {
    const char* text;
    bool ok;
  };
  const Case cases[] = {
      {"{S}:{S, -30, 8, 20, 500, ON}", true},
      {"{M}:{R, -30, 8, 20, 500}", true},
      {"{M}:{L, -10}", false},
      {"{M}:{L, -10, 2, 5, 100, 7}", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Ref<IAction> action;
    ConfigTextCursor text(c.text, true);
    EXPECT_EQ(module->CreateBulkSetupAction(&text, &action), c.ok);
    EXPECT_EQ(static_cast<bool>(action), c.ok);
  }
  // The module keeps its form and its values.
  EXPECT_EQ(AsCompressor(module.get())->GetGroupingType(), 18);
  EXPECT_EQ(ParameterText(module.get(), "2"), "C>2=-10.0;");
}

bool SourceIs(IModuleBase* module, const char* input, IOutputTerminal* expected) {
  Ref<IOutputTerminal> source;
  return GetInputSource(module, input, &source) && source.get() == expected;
}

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
  ASSERT_TRUE(Make("{M}:{S, -10, 2, 5, 100}", &module));
  RecordingQuantizeHelper helper;
  ASSERT_TRUE(module->Quantize(&helper));
  ASSERT_EQ(helper.modules.size(), 2u);
  EXPECT_TRUE(SourceIs(helper.modules[0].get(), "A1", nullptr));
  EXPECT_TRUE(SourceIs(helper.modules[0].get(), "A2", nullptr));
}

TEST(CompressorQuantize, StereoTakesItsSideChainDirectly) {
  Ref<IGUIModule> module;
  ASSERT_TRUE(Make("{S}:{S, -10, 2, 5, 100}", &module));
  module_test::Sources sources = module_test::FeedInputs(module.get(), 3);
  RecordingQuantizeHelper helper;
  ASSERT_TRUE(module->Quantize(&helper));
  ASSERT_EQ(helper.modules.size(), 1u);
  IQuantizedModule* compressor = helper.modules[0].get();
  EXPECT_EQ(compressor->GetType(), 48);
  EXPECT_TRUE(SourceIs(compressor, "A3", sources.outputs[2].get()));
}

// Records what the side-chain selector is told.
class RecordingWriter : public RCObjectRootEx<RCObjectSingleThreadModel>, public IParamWriter {
 public:
  bool Write(const void* value, uint32_t size, int32_t flag) override {
    uint32_t word = 0;
    if (size == 4) std::memcpy(&word, value, 4);
    written.push_back(word);
    flags.push_back(flag);
    return true;
  }
  bool GetMergeKeyOnOff(bool, Ref<IUnknown>*) override { return false; }
  bool GetMergeKeyAnalog(float, Ref<IUnknown>*) override { return false; }
  bool GetMergeKeyList(uint16_t, Ref<IUnknown>*) override { return false; }
  virtual ~RecordingWriter() = default;
  std::vector<uint32_t> written;
  std::vector<int32_t> flags;
};

TEST(CompressorWriters, MonoSelectorRoutesOnlySideChain) {
  Allocated a(Compressor::CreateModule, "{M}:{L, -10, 2, 5, 100}");
  RCObject2WithoutDeleting<RecordingWriter> selector;
  a.Dsp()->Params()->SetSideChainWriter(&selector);
  for (uint32_t index : {0u, 1u, 2u, 3u}) a.Send<PW_Selector>(index);
  EXPECT_EQ(selector.written, (std::vector<uint32_t>{0, 0, 0, 1}));
  EXPECT_EQ(selector.flags, (std::vector<int32_t>{0, 0, 0, 0}));
  // Nothing of the mono area is the selector's.
  EXPECT_EQ(a.layout.table.ChunkSize(1), 20u);
  a.Dsp()->Params()->SetSideChainWriter(nullptr);
}

TEST(CompressorWriters, StereoSelectorIsAnAreaWord) {
  Allocated a(Compressor::CreateModule, "{S}:{L, -10, 2, 5, 100}");
  a.Send<PW_Selector>(3);
  EXPECT_EQ(a.layout.table.Word(1, 20), 3u);
  a.Send<PW_Selector>(1);
  EXPECT_EQ(a.layout.table.Word(1, 20), 1u);
}

TEST(CompressorWriters, BypassOverridesThresholdAndRatio) {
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
  const Case cases[] = {{0.25f, 0.0f}, {1.0f, 1.0f}, {0.625f, 0.5f}, {0.005f, 1.0f - 0.995f / 0.75f}};
  Allocated a(Compressor::CreateModule, "{M}:{L, -10, 2, 5, 100}");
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
  EXPECT_TRUE(q->Face<PW_CompThreshold>()->Write(&threshold, 4, 0));
  EXPECT_TRUE(q->Face<PW_CompBypass>()->Write(&on, 4, 0));
  EXPECT_FALSE(q->HasAreaWriter());
  // A short value is refused.
  EXPECT_FALSE(q->Face<PW_Ratio>()->Write(&on, 2, 0));
  AllocatedAlone layout;
  layout.Allocate(q);
  // The kept values reach the words with the next write.
  const uint32_t off = 0;
  EXPECT_TRUE(q->Face<PW_CompBypass>()->Write(&off, 4, 0));
  uint32_t word = layout.table.Word(1, 4);
  float value;
  std::memcpy(&value, &word, 4);
  EXPECT_EQ(value, -6.0f);
}

TEST(CompressorBuilder, EveryVariantRow) {
  struct Case {
    const char* text;
    int32_t members;
    uint32_t routine;
    uint32_t time;
    uint32_t work;
  };
  const Case cases[] = {
      {"{M}:{L,0,1,1,1}", 1, 0xB940, 1034, 108},  {"{M}:{L,0,1,1,1}", 2, 0xB480, 1298, 192},
      {"{M}:{L,0,1,1,1}", 3, 0xB280, 2244, 360},  {"{M}:{L,0,1,1,1}", 5, 0xB080, 3784, 696},
      {"{M}:{L,0,1,1,1}", 16, 0xB73C, 7392, 1368}, {"{S}:{L,0,1,1,1}", 1, 0xAD8C, 1364, 136},
      {"{S}:{L,0,1,1,1}", 2, 0xA274, 1936, 248},  {"{S}:{L,0,1,1,1}", 4, 0x9CB4, 2882, 472},
      {"{S}:{L,0,1,1,1}", 6, 0x96E0, 4994, 920},  {"{S}:{L,0,1,1,1}", 9, 0xA640, 8448, 1816},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " x" + std::to_string(c.members));
    std::vector<Ref<IQuantizedModule>> modules = DspModules(Compressor::CreateModule, c.text, c.members);
    Ref<IProcObjBuilder> builder;
    ASSERT_TRUE(modules[0]->CreateProcObjBuilder(&builder));
    for (const Ref<IQuantizedModule>& m : modules) ASSERT_TRUE(builder->AddModule(m.get()));
    const ResourceFigures building = BuilderFigures(builder.get());
    EXPECT_EQ(building.time, c.time);
    EXPECT_EQ(building.delay, 0u);
    EXPECT_EQ(building.work, c.work);
    Ref<IProcedureObj> object;
    ASSERT_TRUE(builder->Build(&object));
    EXPECT_STREQ(object->GetName(), "Compressor");
    EXPECT_EQ(object->GetModuleCount(), c.members);
    const ResourceFigures built = ObjectFigures(object.get());
    EXPECT_EQ(built.time, c.time);
    EXPECT_EQ(built.work, c.work);
    AllocationTarget target;
    LogCapture log;
    ASSERT_TRUE(target.Allocate(object.get()));
    EXPECT_EQ(target.table.Word(0, 0), c.routine);
  }
}

TEST(CompressorBuilder, RefusesASeventeenthAndAnotherForm) {
  std::vector<Ref<IQuantizedModule>> mono = DspModules(Compressor::CreateModule, "{M}:{L,0,1,1,1}", 17);
  std::vector<Ref<IQuantizedModule>> stereo = DspModules(Compressor::CreateModule, "{S}:{L,0,1,1,1}", 1);
  Ref<IProcObjBuilder> builder;
  ASSERT_TRUE(mono[0]->CreateProcObjBuilder(&builder));
  for (int32_t i = 0; i < 16; ++i) ASSERT_TRUE(builder->AddModule(mono[static_cast<size_t>(i)].get()));
  EXPECT_FALSE(builder->AddModule(mono[16].get()));
  EXPECT_EQ(BuilderFigures(builder.get()).time, 7392u);

  Ref<IProcObjBuilder> mixed;
  ASSERT_TRUE(mono[0]->CreateProcObjBuilder(&mixed));
  ASSERT_TRUE(mixed->AddModule(mono[0].get()));
  EXPECT_FALSE(mixed->AddModule(stereo[0].get()));
  Ref<IProcedureObj> object;
  ASSERT_TRUE(mixed->Build(&object));
  EXPECT_EQ(object->GetModuleCount(), 1);

  Ref<IProcObjBuilder> empty;
  ASSERT_TRUE(mono[0]->CreateProcObjBuilder(&empty));
  EXPECT_EQ(BuilderFigures(empty.get()).time, 0u);
  EXPECT_FALSE(empty->Build(&object));
}

TEST(CompressorBlock, ThreeMonoInABlockOfFour) {
  Ref<IProcedureObj> object = BuiltObject(Compressor::CreateModule, "{M}:{L,0,1,1,1}", 3);
  ASSERT_TRUE(object);
  AllocationTarget target;
  LogCapture log;
  ASSERT_TRUE(target.Allocate(object.get()));
  EXPECT_EQ(target.table.ChunkSize(0), 76u);
  EXPECT_EQ(target.table.ChunkSize(1), 80u);
  EXPECT_EQ(target.table.Word(0, 0), 0xB280u);
  EXPECT_EQ(target.table.Word(0, 36), NullSignalAddress);
  EXPECT_EQ(target.table.Word(0, 40), NullSignalAddress);
  for (int32_t k = 60; k < 80; k += 4) EXPECT_EQ(target.table.Word(1, k), 0u);
  ASSERT_EQ(target.table.Meters().size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(target.table.Meters()[i].type, 0);
    EXPECT_EQ(target.table.Meters()[i].offset, static_cast<int32_t>(12 + 32 + 8 * i + 4));
    EXPECT_EQ(target.table.Meters()[i].size, 4);
  }
  EXPECT_NE(log.Text().find("Compressor(M) work memory 0002A000\n"), std::string::npos) << log.Text();
}

TEST(CompressorBlock, StereoSlotsAndMeter) {
  Ref<IProcedureObj> object = BuiltObject(Compressor::CreateModule, "{S}:{L,0,1,1,1}", 1);
  ASSERT_TRUE(object);
  AllocationTarget target;
  LogCapture log;
  ASSERT_TRUE(target.Allocate(object.get()));
  EXPECT_EQ(target.table.ChunkSize(0), 36u);
  EXPECT_EQ(target.table.ChunkSize(1), 24u);
  ASSERT_EQ(target.table.Meters().size(), 1u);
  EXPECT_EQ(target.table.Meters()[0].offset, 12 + 12 + 8);
  EXPECT_NE(log.Text().find("Compressor(S) work memory 0002A000\n"), std::string::npos) << log.Text();
}

TEST(CompressorBlock, MeterReachesTheDesignModule) {
  Ref<IGUIModule> module;
  ASSERT_TRUE(Make("{M}:{L, -10, 2, 5, 100}", &module));
  RecordingQuantizeHelper helper;
  ASSERT_TRUE(module->Quantize(&helper));
  AllocatedAlone layout;
  layout.Allocate(helper.modules.back().get());
  Ref<IMeterInfo> meter;
  EXPECT_TRUE(module->GetMeterInfo(&meter));
  EXPECT_TRUE(meter);
}

TEST(CompressorBlock, Failures) {
  struct Case {
    const char* name;
    void (*spoil)(AllocationTarget&);
    const char* log;
  };
  const Case cases[] = {
      {"table", [](AllocationTarget& t) { t.table.Refuse(); }, "Can't allocate ProcTable\n"},
      {"work", [](AllocationTarget& t) { t.work->refuse = true; }, "Can't allocate work memory for COMPRESSOR.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ref<IProcedureObj> object = BuiltObject(Compressor::CreateModule, "{M}:{L,0,1,1,1}", 1);
    ASSERT_TRUE(object);
    AllocationTarget target;
    c.spoil(target);
    LogCapture log;
    EXPECT_FALSE(target.Allocate(object.get()));
    EXPECT_NE(log.Text().find(c.log), std::string::npos) << log.Text();
  }
}

}  // namespace
