/*
 * Checks the signal generator's DSP modules end to end. Each test builds a generator from config
 * text through the design-module factory and quantizes it. It then pushes values through the
 * parameter sets' listeners, runs the queued updates, and captures what is written with recording
 * writers or lays it into a fake table. Recording doubles for the table writer and the work memory
 * log every call, so the tests can compare exact words, forced flags and allocation requests. The
 * procedure tests cover each kind's resource figures, name, block layout and work memory, show
 * that a builder takes only one module of its own type, and check that allocation failures are
 * logged.
 */
#include "modules/processing/siggen/qmodule.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "config/log_capture.h"
#include "control/action_interfaces.h"
#include "dspbuild/module_setup_test_double.h"
#include "dspbuild/dsp_memory_interfaces.h"
#include "dspbuild/optimizer_test_doubles.h"
#include "framework/link_list.h"
#include "framework/step_test_support.h"
#include "modules/processing/family_test_support.h"
#include "modules/processing/siggen/gmodule.h"
#include "modules/processing/siggen/siggen.h"
#include "modules/processing/siggen/siggen_procedure.h"
#include "params/processing_parameter_set.h"

using namespace SignalGenerator;
using optimizer_doubles::FakeTable;

namespace {

// What the tests expect a fake-table word to read as when nothing has written it. Comparing
// against it shows that a word was left alone.
constexpr uint32_t kUnwritten = 0xC5C5C5C5;

// Floats are compared by their bit patterns, so results must match exactly rather than nearly.
uint32_t Bits(float value) { return std::bit_cast<uint32_t>(value); }

// Every write a module makes through one writer.
class RecordingWriterBody : public RCObjectRootEx<RCObjectSingleThreadModel>, public IProcTableWriter {
 public:
  struct Call {
    bool forced;
    int32_t offset;
    std::vector<uint32_t> words;
  };
  int32_t Write(int32_t offset, const void* data, int32_t size) override { return Take(false, offset, data, size); }
  int32_t WriteForced(int32_t offset, const void* data, int32_t size) override {
    return Take(true, offset, data, size);
  }
  int32_t WriteAddress(int32_t, int32_t) override { return 0; }
  void Read(int32_t, void*, int32_t) override {}
  bool ReadLive(int32_t, void*, int32_t) override { return false; }
  virtual ~RecordingWriterBody() = default;

  std::vector<Call> calls;

 private:
  int32_t Take(bool forced, int32_t offset, const void* data, int32_t size) {
    // The size is cut to whole 32-bit words: a 2-byte write records no word, and a 12-byte block
    // records three. The full size is still returned.
    std::vector<uint32_t> words(static_cast<size_t>(size) / 4);
    std::memcpy(words.data(), data, words.size() * 4);
    calls.push_back({forced, offset, words});
    return size;
  }
};
using RecordingWriter = RCObject2WithoutDeleting<RecordingWriterBody>;

// Work memory that tells what was asked of it.
class RecordingWorkMemory : public RCObjectRootEx<RCObjectSingleThreadModel>, public IWorkMemoryAllocator {
 public:
  // Every request is recorded, even a refused one. Addresses start at 0x2A000 and advance by the
  // size rounded up to 8, so a 12-byte request moves next to 0x2A010.
  bool Allocate(uint32_t size, bool align8, uint32_t* address) override {
    requests.push_back({size, align8});
    if (refuse) return false;
    *address = next;
    next += (size + 7) & ~7u;
    return true;
  }
  uint32_t ZeroFill(IDspMemoryAccess*) override { return 0; }
  virtual ~RecordingWorkMemory() = default;

  struct Request {
    uint32_t size;
    bool align8;
  };
  std::vector<Request> requests;
  uint32_t next = 0x2A000;
  bool refuse = false;
};

class ExecuteAll : public IMethod<IUpdateListEntry> {
 public:
  int32_t Call(IUpdateListEntry* entry) override {
    bool result = false;
    // Each queued entry runs and its result is ignored; every entry is reported as handled.
    entry->Execute(&result);
    return kHandled;
  }
};

// One generator as its design module quantizes it: the parameter object,
// the DSP module with the output "B1", and the update list it enlists in.
struct Generator {
  explicit Generator(const char* text) {
    RequireStep(CreateUpdateList<QMUpdateList>(true, &build, &updates) && updates);
    FakeModuleSetup setup;
    ConfigTextCursor cursor(text, true);
    Ref<IAction> action;
    // The design module is created from the text with module number 1. Quantizing it through the
    // recording helper yields the DSP module, which is kept only when exactly one is made.
    RequireStep(CreateModule("Gen", "", 1, &cursor, &setup, &action, &design) && design);
    RecordingQuantizeHelper helper;
    RequireStep(design->Quantize(&helper));
    if (helper.modules.size() == 1) module = helper.modules[0];
    // The casts assume that CreateModule made a GModule_Base, whose parameter object is the one
    // the DSP module listens to.
    params = static_cast<GModule_Base*>(static_cast<GUIModule*>(design.get()))->Params();
  }

  // What set index hands its writers.
  bool Write(int32_t set, uint32_t word, uint32_t size = 4) {
    // Hands &word to every listener of the set as a value of size bytes. With size 2, only the
    // word's first two bytes are offered.
    return static_cast<ProcessingParameterSet*>(params->ParameterSetAt(set))->WriteToListeners(&word, size, 0);
  }
  bool WriteFloat(int32_t set, float value) { return Write(set, Bits(value)); }
  // An entry in the list means a module called RequestUpdate since the last run. RunUpdates
  // empties the list, as the sine test checks.
  bool UpdateRequested() { return updates->HasEntries(); }
  void RunUpdates() {
    ExecuteAll visit;
    updates->Dispatch(&visit);
  }

  Ref<ILinkListBuildCtrl> build;
  Ref<ILinkList<IUpdateListEntry>> updates;
  Ref<IGUIModule> design;
  Ref<IQuantizedModule> module;
  ParamAndMeter_Base* params = nullptr;
};

// The generator's procedure object alone in a fresh table.
struct Laid {
  bool Allocate(IQuantizedModule* module) {
    Ref<IProcObjBuilder> builder;
    // Builds the procedure object for this module alone and allocates it into the fake table and
    // the recording work memory. A failure at any step ends the allocation with false.
    if (!module->CreateProcObjBuilder(&builder) || !builder->AddModule(module) || !builder->Build(&object)) {
      return false;
    }
    return object->Allocate(table.Root(), &work, nullptr);
  }
  // Chunk 0 is the 16-byte block: word 0 holds the routine and word 8 the work-area address. Chunk
  // 1 is the module's parameter chunk, whose address is linked at +4.
  uint32_t BlockWord(int32_t offset) const { return table.Word(0, offset); }
  uint32_t ChunkWord(int32_t offset) const { return table.Word(1, offset); }

  FakeTable table;
  RCObject2WithoutDeleting<RecordingWorkMemory> work;
  Ref<IProcedureObj> object;
};

TEST(SignalGeneratorSine, TermsOfAFrequency) {
  struct Case {
    float frequency;
    float cosine;
    float sine;
  };
  // 12000 Hz is a quarter of 48000, so the step is pi/2, with cosine 0 and sine 1. 20000 Hz gives
  // 5pi/6, with cosine -0.866 and sine 0.5.
  const Case cases[] = {
      {1000.0f, 0.991445f, 0.130526f},
      {20000.0f, -0.866026f, 0.5f},
      {12000.0f, 0.0f, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frequency);
    float cosine = 0.0f, sine = 0.0f;
    SineTerms(c.frequency, &cosine, &sine);
    EXPECT_NEAR(cosine, c.cosine, 1e-6);
    EXPECT_NEAR(sine, c.sine, 1e-6);
  }
  // The terms are enlarged by one unit in the last place of 1.
  float cosine = 0.0f, sine = 1.0f;
  SineTerms(0.0f, &cosine, &sine);
  EXPECT_EQ(Bits(cosine), 0x3F800001u);
  EXPECT_EQ(sine, 0.0f);
}

TEST(SignalGeneratorSine, FrequencyAndGainWritesRequestAnUpdateTheTypeDoesNot) {
  struct Case {
    const char* name;
    int32_t set;
    uint32_t word;
    bool update;
  };
  const Case cases[] = {
      {"type", 0, 0, false},
      {"frequency", 1, Bits(1000.0f), true},
      {"gain", 2, Bits(0.5f), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh generator for each case keeps an update queued by one case from showing up in the
    // next.
    Generator g("{SinWave}:{440,-12,OFF}");
    ASSERT_TRUE(g.module);
    EXPECT_FALSE(g.UpdateRequested());
    EXPECT_TRUE(g.Write(c.set, c.word));
    EXPECT_EQ(g.UpdateRequested(), c.update);
  }
}

TEST(SignalGeneratorSine, TheUpdateWritesTheTwelveByteBlock) {
  // Declared first: the module holds it to the end.
  RecordingWriter writer;
  Generator g("{SinWave}:{440,-12,OFF}");
  auto* q = static_cast<QModule_Sin*>(g.module.get());
  ASSERT_TRUE(g.Write(0, 0));
  ASSERT_TRUE(g.WriteFloat(1, 1000.0f));
  ASSERT_TRUE(g.WriteFloat(2, 0.25f));
  EXPECT_EQ(q->GetStoredType(), 0u);
  // Before a writer is set, updates run without effect and nothing is recorded.
  g.RunUpdates();
  EXPECT_TRUE(writer.calls.empty());

  ASSERT_TRUE(q->SetParamWriter(&writer, nullptr));
  // The frequency is written again so that a new update is queued; the earlier update was spent
  // while there was no writer.
  ASSERT_TRUE(g.WriteFloat(1, 1000.0f));
  g.RunUpdates();
  ASSERT_EQ(writer.calls.size(), 1u);
  const RecordingWriterBody::Call& call = writer.calls[0];
  EXPECT_FALSE(call.forced);
  EXPECT_EQ(call.offset, 0);
  ASSERT_EQ(call.words.size(), 3u);
  float cosine = 0.0f, sine = 0.0f;
  SineTerms(1000.0f, &cosine, &sine);
  // The block holds the terms rather than the frequency, and the gain written before the writer
  // existed still stands.
  EXPECT_EQ(call.words, (std::vector<uint32_t>{Bits(cosine), Bits(sine), Bits(0.25f)}));
  EXPECT_FALSE(g.UpdateRequested());
}

TEST(SignalGeneratorSine, ShortOrMissingValuesAreRefused) {
  Generator g("{SinWave}:{440,-12,OFF}");
  auto* q = static_cast<QModule_Sin*>(g.module.get());
  const float before = q->GetBlock().gain;
  // Two bytes are too few for a float, and nullptr carries no value. Both are refused, the gain is
  // left as it was, and no update is queued.
  EXPECT_FALSE(g.Write(2, 0x3F800000u, 2)) << "half a float";
  EXPECT_FALSE(static_cast<ProcessingParameterSet*>(g.params->ParameterSetAt(2))->WriteToListeners(nullptr, 4, 0));
  EXPECT_EQ(q->GetBlock().gain, before);
  EXPECT_FALSE(g.UpdateRequested());
  // A list index may come in two bytes.
  EXPECT_TRUE(g.Write(0, 0x00000005u, 2));
  EXPECT_EQ(q->GetStoredType(), 5u);
}

TEST(SignalGeneratorNoise, TheUpdateWritesTheRoutineOfTheTypeAndTheGain) {
  RecordingWriter params, routine;
  Generator g("{WhiteNoise}:{-20,OFF}");
  auto* q = static_cast<QModule_Noise*>(g.module.get());
  ASSERT_TRUE(q->SetParamWriter(&params, &routine));
  ASSERT_TRUE(g.Write(0, kTypeWhiteNoise));
  EXPECT_TRUE(g.UpdateRequested()) << "the type picks the routine";
  ASSERT_TRUE(g.WriteFloat(1, 0.125f));
  g.RunUpdates();
  ASSERT_EQ(routine.calls.size(), 1u);
  // Each noise type has its own routine word: the white one here, and the pink one after the type
  // changes.
  EXPECT_EQ(routine.calls[0].words, std::vector<uint32_t>{0x14C74u});
  ASSERT_EQ(params.calls.size(), 1u);
  EXPECT_EQ(params.calls[0].words, std::vector<uint32_t>{Bits(0.125f)});

  ASSERT_TRUE(g.Write(0, kTypePinkNoise));
  g.RunUpdates();
  ASSERT_EQ(routine.calls.size(), 2u);
  EXPECT_EQ(routine.calls[1].words, std::vector<uint32_t>{0x129D8u});
  ASSERT_EQ(params.calls.size(), 2u) << "the gain is written again";
  EXPECT_EQ(params.calls[1].words, std::vector<uint32_t>{Bits(0.125f)});
}

TEST(SignalGeneratorNoise, WhiteToPinkRewritesBlockWordZeroInTheTable) {
  Generator g("{WhiteNoise}:{-20,OFF}");
  Laid laid;
  ASSERT_TRUE(laid.Allocate(g.module.get()));
  // Allocating a noise object leaves block word 0 unwritten; the first update fills it.
  EXPECT_EQ(laid.BlockWord(0), kUnwritten) << "the module writes the routine";
  ASSERT_TRUE(g.Write(0, kTypeWhiteNoise));
  ASSERT_TRUE(g.WriteFloat(1, 0.5f));
  g.RunUpdates();
  EXPECT_EQ(laid.BlockWord(0), 0x14C74u);
  EXPECT_EQ(laid.ChunkWord(0), Bits(0.5f));
  ASSERT_TRUE(g.Write(0, kTypePinkNoise));
  g.RunUpdates();
  EXPECT_EQ(laid.BlockWord(0), 0x129D8u);
  EXPECT_EQ(laid.ChunkWord(0), Bits(0.5f));
  // The gain fills only the chunk's first word, so offset 4 keeps the unwritten fill.
  EXPECT_EQ(laid.ChunkWord(4), kUnwritten) << "the routine's own word";
  EXPECT_FALSE(laid.table.Overran());
}

TEST(SignalGeneratorSweep, SwitchesSetTheStepFactorAndFlags) {
  struct Case {
    uint32_t fast, repeat, trigger;
    uint32_t step;
    uint32_t flags;
  };
  // The last case shows that any nonzero word counts as on: fast 7 picks the fast step, trigger 9
  // sets bit 1, and repeat 0 leaves bit 2 clear, giving flags 1.
  const Case cases[] = {
      {1, 1, 0, 0x3F8003EF, 2},
      {1, 1, 1, 0x3F8003EF, 3},
      {0, 0, 1, 0x3F8000FC, 1},
      {0, 0, 0, 0x3F8000FC, 0},
      {7, 0, 9, 0x3F8003EF, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.fast) + std::to_string(c.repeat) + std::to_string(c.trigger));
    Generator g("{Sweep}:{-10,Fast,OFF,ON}");
    auto* q = static_cast<QModule_Sweep*>(g.module.get());
    ASSERT_TRUE(g.Write(2, c.fast));
    ASSERT_TRUE(g.Write(3, c.repeat));
    ASSERT_TRUE(g.Write(4, c.trigger));
    EXPECT_TRUE(g.UpdateRequested());
    EXPECT_EQ(q->GetBlock().stepFactor, c.step);
    EXPECT_EQ(q->GetBlock().flags, c.flags);
  }
}

TEST(SignalGeneratorSweep, TheBlockStartsWithItsOwnStepFactorAndIsRewrittenWhole) {
  RecordingWriter writer;
  Generator g("{Sweep}:{-10,Fast,OFF,ON}");
  auto* q = static_cast<QModule_Sweep*>(g.module.get());
  EXPECT_TRUE(g.Write(0, kTypeSweep));
  EXPECT_FALSE(g.UpdateRequested()) << "the type changes nothing the routine reads";
  EXPECT_EQ(q->GetStoredType(), 3u);

  ASSERT_TRUE(q->SetParamWriter(&writer, nullptr));
  // A gain write on set 1 is enough to send all five words, including the default bounds and the
  // initial step factor.
  ASSERT_TRUE(g.WriteFloat(1, 0.75f));
  g.RunUpdates();
  ASSERT_EQ(writer.calls.size(), 1u);
  EXPECT_TRUE(writer.calls[0].forced) << "the whole block again at the next table update";
  EXPECT_EQ(writer.calls[0].words,
            (std::vector<uint32_t>{Bits(20.0f), Bits(20000.0f), 0x3F800347u, Bits(0.75f), 0u}));
}

TEST(SignalGeneratorProcedure, FiguresNamesAndBlocksOfEachKind) {
  struct Case {
    const char* text;
    const char* name;
    ResourceFigures figures;
    uint32_t routine;  // at allocation
    size_t chunk;
    uint32_t work;
    bool aligned;
  };
  // Of the four kinds, only the sine's allocation writes block word 0 and asks for 8-aligned work
  // memory. The noise kinds leave word 0 to their first update.
  const Case cases[] = {
      {"{SinWave}:{440,-12,OFF}", "Sig-Gen(SIN)", {125, 0, 72}, 0x14C00, 16, 8, true},
      {"{WhiteNoise}:{-20,OFF}", "Sig-Gen(NOISE)", {245, 0, 64}, kUnwritten, 8, 16, false},
      {"{PinkNoise}:{-20,OFF}", "Sig-Gen(NOISE)", {245, 0, 64}, kUnwritten, 8, 16, false},
      {"{Sweep}:{-10,Fast,OFF,ON}", "Sig-Gen(SWEEP)", {1000, 0, 92}, 0x126A4, 24, 12, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Generator g(c.text);
    ASSERT_TRUE(g.module);
    Ref<IProcObjBuilder> builder;
    ASSERT_TRUE(g.module->CreateProcObjBuilder(&builder));
    ASSERT_TRUE(builder->AddModule(g.module.get()));
    const ResourceFigures f = BuilderFigures(builder.get());
    EXPECT_EQ(f.time, c.figures.time);
    EXPECT_EQ(f.delay, c.figures.delay);
    EXPECT_EQ(f.work, c.figures.work);

    Laid laid;
    ASSERT_TRUE(laid.Allocate(g.module.get()));
    EXPECT_STREQ(laid.object->GetName(), c.name);
    const ResourceFigures o = ObjectFigures(laid.object.get());
    EXPECT_EQ(o.time, c.figures.time);
    EXPECT_EQ(o.work, c.figures.work);
    EXPECT_EQ(laid.object->GetModuleCount(), 1);
    ASSERT_EQ(laid.table.ChunkCount(), 2u);
    EXPECT_EQ(laid.table.ChunkSize(0), 16u);
    EXPECT_EQ(laid.BlockWord(0), c.routine);
    EXPECT_EQ(laid.table.ChildOffset(1), 4) << "the chunk's address goes to +4";
    EXPECT_EQ(laid.table.ChunkSize(1), c.chunk);
    EXPECT_EQ(laid.BlockWord(8), 0x2A000u) << "the work area's address";
    ASSERT_EQ(laid.work.requests.size(), 1u);
    EXPECT_EQ(laid.work.requests[0].size, c.work);
    EXPECT_EQ(laid.work.requests[0].align8, c.aligned);
    EXPECT_FALSE(laid.table.Overran());
  }
}

TEST(SignalGeneratorProcedure, ABuilderTakesOneModuleOfItsTypeOnly) {
  Generator sine("{SinWave}:{440,-12,OFF}");
  Generator otherSine("{SinWave}:{880,-12,OFF}");
  Generator noise("{PinkNoise}:{-20,OFF}");
  Ref<IProcObjBuilder> builder;
  ASSERT_TRUE(sine.module->CreateProcObjBuilder(&builder));
  // The refused noise module does not use up the builder: the sine is still accepted afterwards,
  // but a second sine is not.
  EXPECT_FALSE(builder->AddModule(noise.module.get())) << "another type";
  EXPECT_TRUE(builder->AddModule(sine.module.get()));
  EXPECT_FALSE(builder->AddModule(otherSine.module.get())) << "a second module";

  Ref<IProcObjBuilder> noiseBuilder;
  ASSERT_TRUE(noise.module->CreateProcObjBuilder(&noiseBuilder));
  EXPECT_FALSE(noiseBuilder->AddModule(sine.module.get()));
}

TEST(SignalGeneratorProcedure, AllocationFailuresAreLogged) {
  struct Case {
    const char* name;
    bool refuseTable;
    bool refuseWork;
    const char* log;
  };
  const Case cases[] = {
      {"table", true, false, "Can't allocate ProcTable\n"},
      {"work memory", false, true, "Can't allocate work memory for SIGNAL_GENERATOR.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Generator g("{Sweep}:{-10,Fast,OFF,ON}");
    Laid laid;
    // The sweep's allocation fails whether the table or the work memory refuses, and each failure
    // logs its own line.
    if (c.refuseTable) laid.table.Refuse();
    laid.work.refuse = c.refuseWork;
    LogCapture log;
    EXPECT_FALSE(laid.Allocate(g.module.get()));
    EXPECT_EQ(log.Text(), c.log);
  }
}

}  // namespace
