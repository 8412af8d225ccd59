#include "dspbuild/optimizer.h"

#include <gtest/gtest.h>

#include "dspbuild/dsp_distribution.h"
#include "dspbuild/optimizer_test_doubles.h"
#include "dspbuild/procedure_object.h"
#include "config/log_capture.h"

using namespace optimizer_doubles;

namespace {

using Objects = std::vector<std::string>;

struct Result {
  bool ok = false;
  ResourceFigures totals{1, 2, 3};
  ResourceFigures capacity{4, 5, 6};
  std::vector<Objects> dsps;  // what GetCollection hands out, DSP by DSP
  // Kept: the links it made own the proxy terminals the joins now run
  // through.
  Ref<IOptimizer> optimizer;
};

Result RunOptimizer(const Design& design, int32_t dspCount) {
  Result r;
  std::vector<IQuantizedModule*> modules = design.List();
  if (!Optimizer::Create(dspCount, &modules, &r.optimizer)) return r;
  r.ok = r.optimizer->Optimize(&r.totals, &r.capacity, nullptr);
  Ref<IProcedureObjCollection> collection;
  for (uint32_t dsp = 0; r.optimizer->GetCollection(dsp, &collection); ++dsp) {
    r.dsps.push_back(Describe(collection.get()));
  }
  return r;
}

void ExpectFigures(const ResourceFigures& got, const ResourceFigures& want) {
  EXPECT_EQ(got.time, want.time);
  EXPECT_EQ(got.delay, want.delay);
  EXPECT_EQ(got.work, want.work);
}

constexpr ResourceFigures kIo{100, 0, 8};  // the DSP input and output modules

TEST(Optimizer, CreateTakesOneToFourDsps) {
  Design design({{"in", 1}}, {});
  std::vector<IQuantizedModule*> modules = design.List();
  for (int32_t count : {-1, 0, 5, 1000}) {
    SCOPED_TRACE(count);
    Ref<IOptimizer> optimizer;
    LogCapture log;
    EXPECT_FALSE(Optimizer::Create(count, &modules, &optimizer));
    EXPECT_EQ(optimizer, nullptr);
    EXPECT_EQ(log.Text(), "Number of DSPs " + std::to_string(count) + " is out of range (1 to 4).\n");
  }
  Ref<IOptimizer> optimizer;
  EXPECT_FALSE(Optimizer::Create(2, nullptr, &optimizer));
  for (int32_t count : {1, 4}) {
    SCOPED_TRACE(count);
    EXPECT_TRUE(Optimizer::Create(count, &modules, &optimizer));
  }
}

TEST(Optimizer, CollectionsExistOnlyForTheDesignsDspsAfterOptimizing) {
  Design design({{"in", 1, kIo}, {"out", 65, kIo}}, {{"in.B1", "out.A1"}});
  std::vector<IQuantizedModule*> modules = design.List();
  Ref<IOptimizer> optimizer;
  ASSERT_TRUE(Optimizer::Create(3, &modules, &optimizer));
  Ref<IProcedureObjCollection> collection;
  EXPECT_FALSE(optimizer->GetCollection(0, &collection));
  EXPECT_EQ(collection, nullptr);

  ResourceFigures totals, capacity;
  ASSERT_TRUE(optimizer->Optimize(&totals, &capacity, nullptr));
  for (uint32_t dsp = 0; dsp < 3; ++dsp) {
    SCOPED_TRACE(dsp);
    EXPECT_TRUE(optimizer->GetCollection(dsp, &collection));
    EXPECT_NE(collection, nullptr);
  }
  EXPECT_FALSE(optimizer->GetCollection(3, &collection));
  EXPECT_FALSE(optimizer->GetCollection(0xFFFFFFFFu, &collection));
}

TEST(Optimizer, EmptyDesignStillPaysForItsDspsAndLinks) {
  struct Case {
    int32_t dsps;
    ResourceFigures totals;
    ResourceFigures capacity;
  };
  // Each cut costs a sending link (430 ns, 24 bytes) and a receiving one
  // (420 ns, 24 bytes); each DSP 16 work bytes.
  const Case cases[] = {
      {1, {0, 0, 16}, {20150, 0x1000000, 0x6000}},
      {2, {850, 0, 2 * 16 + 48}, {40300, 0x2000000, 0xC000}},
      {4, {2550, 0, 4 * 16 + 3 * 48}, {80600, 0x4000000, 0x18000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dsps);
    Design design;
    Result r = RunOptimizer(design, c.dsps);
    ASSERT_TRUE(r.ok);
    ExpectFigures(r.totals, c.totals);
    ExpectFigures(r.capacity, c.capacity);
    ASSERT_EQ(r.dsps.size(), static_cast<size_t>(c.dsps));
  }
}

TEST(Optimizer, OneDspTakesEverythingWithoutLinks) {
  Design design({{"a", 2, {1000, 64, 40}, 1, 1, 2}, {"b", 2, {1000, 0, 40}, 1, 1, 2}, {"in", 1, kIo},
                 {"out", 65, kIo, 2, 0}},
                {{"in.B1", "a.A1"}, {"in.B1", "b.A1"}, {"a.B1", "out.A1"}, {"b.B1", "out.A2"}});
  LogCapture log;
  Result r = RunOptimizer(design, 1);
  ASSERT_TRUE(r.ok);
  ExpectFigures(r.totals, {2200, 64, 8 + 80 + 8 + 16});
  ExpectFigures(r.capacity, {20150, 0x1000000, 0x6000});
  EXPECT_EQ(r.dsps, (std::vector<Objects>{{"Proc1(1)", "Proc2(2)", "Proc65(1)"}}));
  EXPECT_NE(log.Text().find("For DSP1 [ Proc1(1) : Proc2(2) : Proc65(1) ]\n"
                            "  processing time(estimate) : 2.20[us]\n"
                            "Replacing proxy terminals for inter-connection [DSP=1]\n"),
            std::string::npos)
      << log.Text();
}

TEST(Optimizer, FiguresAboveTheLimitsShowAboveTheCapacity) {
  struct Case {
    const char* name;
    int32_t dsps;
    ResourceFigures module;  // five unjoined gains
    ResourceFigures totals;
  };
  const Case cases[] = {
      // One DSP: the total is the DSP's own figure.
      {"one DSP", 1, {9000, 0x400000, 0x1800}, {45000, 0x1400000, 0x7800 + 16}},
      // Two DSPs: the first keeps what fits, the excess lands on the last.
      // The second DSP runs 420 + 3 x 9000 ns; the total shows it on top of
      // the first DSP's full capacity.
      {"two DSPs", 2, {9000, 0, 0}, {20150 + 420 + 27000, 0, 16 + 24 + 16 + 24}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Design design;
    for (const char* name : {"g1", "g2", "g3", "g4", "g5"}) design.Add({name, 2, c.module, 0, 1});
    Result r = RunOptimizer(design, c.dsps);
    ASSERT_TRUE(r.ok);
    ExpectFigures(r.totals, c.totals);
  }
}

// The first target is the step strictly above the average; at or past the
// DSP's limit there is no step left.
TEST(Optimizer, LoadTargetSteps) {
  struct Case {
    uint32_t from;
    uint32_t to;
    bool raised;
  } cases[] = {
      {0, 16120, true},     {16119, 16120, true}, {16120, 17127, true}, {17127, 18135, true},
      {19142, 20150, true}, {20149, 20150, true}, {20150, 20150, false}, {90000, 20150, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    uint32_t target = c.from;
    EXPECT_EQ(RaiseDspLoadTarget(&target), c.raised);
    EXPECT_EQ(target, c.to);
  }
}

// The modules each DSP runs, by the outputs of its procedure objects.
std::vector<Objects> ModulesByDsp(IOptimizer* optimizer) {
  std::vector<Objects> dsps;
  Ref<IProcedureObjCollection> collection;
  for (uint32_t dsp = 0; optimizer->GetCollection(dsp, &collection); ++dsp) {
    Objects& modules = dsps.emplace_back();
    Ref<IProcedureObj> object;
    for (uint32_t i = 0; collection->GetAt(i, &object); ++i) {
      Ref<IEnumOutputTerminal> outputs;
      if (!object->EnumOutputTerminals(&outputs) || !outputs) continue;
      for (const std::string& path : Names(outputs.get())) modules.push_back(path.substr(0, path.find('.')));
    }
  }
  return dsps;
}

// Unjoined modules of 1000 ns each: a cut goes where the time before it
// first reaches that DSP's share of the total, not a module later. The
// totals are the same either way; only where each module runs shows it.
TEST(Optimizer, EachCutFallsWhereTheTimeBeforeItReachesItsShare) {
  struct Case {
    const char* name;
    int32_t modules;
    int32_t dsps;
    std::vector<Objects> placed;
  };
  const Case cases[] = {
      {"the half lands on a cut", 8, 2, {{"g1", "g2", "g3", "g4"}, {"g5", "g6", "g7", "g8"}}},
      {"the half lands inside the fourth", 7, 2, {{"g1", "g2", "g3", "g4"}, {"g5", "g6", "g7"}}},
      {"each third lands on a cut", 9, 3, {{"g1", "g2", "g3"}, {"g4", "g5", "g6"}, {"g7", "g8", "g9"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Design design;
    for (int32_t i = 1; i <= c.modules; ++i) design.Add({("g" + std::to_string(i)).c_str(), 2, {1000, 0, 0}, 0, 1});
    Result r = RunOptimizer(design, c.dsps);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(ModulesByDsp(r.optimizer.get()), c.placed);
  }
}

TEST(Optimizer, RaisesTheTargetWhileTheLastDspOverflows) {
  Design design;
  for (const char* name : {"g1", "g2", "g3", "g4", "g5", "g6"}) design.Add({name, 2, {6000, 0, 0}, 0, 1});
  LogCapture log;
  Result r = RunOptimizer(design, 2);
  ASSERT_TRUE(r.ok);
  // First pass: target 18135 leaves the first DSP two gains (12430 ns) and
  // the last four (24420 ns); the second pass at 19142 splits three/three.
  EXPECT_NE(log.Text().find("For DSP2 [ Inter-connect IN(0) : Proc2(1) : Proc2(1) : Proc2(1) : Proc2(1) ]\n"
                            "  processing time(estimate) : 24.42[us]\n"),
            std::string::npos)
      << log.Text();
  ExpectFigures(r.totals, {18430 + 18420, 0, 40 + 40});
  ASSERT_EQ(r.dsps.size(), 2u);
  EXPECT_EQ(r.dsps[0].size(), 4u);
  EXPECT_EQ(r.dsps[1].size(), 4u);
}

TEST(Optimizer, FourDspsCarryAChainAcrossEveryCut) {
  Design design({{"g1", 2, {1000, 0, 40}}, {"g2", 2, {1000, 0, 40}}, {"g3", 2, {1000, 0, 40}}, {"in", 1, kIo},
                 {"out", 65, kIo}},
                {{"in.B1", "g1.A1"}, {"g1.B1", "g2.A1"}, {"g2.B1", "g3.A1"}, {"g3.B1", "out.A1"}});
  LogCapture log;
  Result r = RunOptimizer(design, 4);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.dsps, (std::vector<Objects>{
                        {"Proc1(1)", "Proc2(1)", "Inter-connect OUT(0)"},
                        {"Inter-connect IN(0)", "Proc2(1)", "Inter-connect OUT(0)"},
                        {"Inter-connect IN(0)", "Proc2(1)", "Inter-connect OUT(0)"},
                        {"Inter-connect IN(0)", "Proc65(1)"},
                    }));
  ExpectFigures(r.totals, {1530 + 1850 + 1850 + 520, 0, 88 + 104 + 104 + 48});
  ExpectFigures(r.capacity, {80600, 0x4000000, 0x18000});
  EXPECT_NE(log.Text().find("For DSP1 [ Proc1(1) : Proc2(1) : Inter-connect OUT(0) ]\n"
                            "  processing time(estimate) : 1.53[us]\n"
                            "For DSP2 [ Inter-connect IN(0) : Proc2(1) : Inter-connect OUT(0) ]\n"
                            "  processing time(estimate) : 1.85[us]\n"),
            std::string::npos)
      << log.Text();
  EXPECT_NE(log.Text().find("Replacing proxy terminals for inter-connection [DSP=1]\n"
                            "Replacing proxy terminals for inter-connection [DSP=2]\n"
                            "Replacing proxy terminals for inter-connection [DSP=3]\n"
                            "Replacing proxy terminals for inter-connection [DSP=4]\n"),
            std::string::npos);

  // The joins now run through the links.
  EXPECT_EQ(FedInputs(design.Output("g1.B1")), (Objects{"Inter-connect.Interconnect1%OUT1"}));
  EXPECT_EQ(SourceOf(design.Input("g2.A1")), "Inter-connect.Interconnect2%IN1");
  EXPECT_EQ(SourceOf(design.Input("g3.A1")), "Inter-connect.Interconnect3%IN1");
  EXPECT_EQ(SourceOf(design.Input("out.A1")), "Inter-connect.Interconnect4%IN1");
  EXPECT_EQ(SourceOf(design.Input("g1.A1")), "in.B1");
}

TEST(Optimizer, ACutThroughASpanMakesTwoObjects) {
  Design design({{"g1", 2, {6000, 0, 0}, 1, 1, 4}, {"g2", 2, {6000, 0, 0}, 1, 1, 4},
                 {"g3", 2, {6000, 0, 0}, 1, 1, 4}, {"g4", 2, {6000, 0, 0}, 1, 1, 4}, {"in", 1, kIo},
                 {"out", 65, kIo, 4, 0}},
                {{"in.B1", "g1.A1"}, {"in.B1", "g2.A1"}, {"in.B1", "g3.A1"}, {"in.B1", "g4.A1"},
                 {"g1.B1", "out.A1"}, {"g2.B1", "out.A2"}, {"g3.B1", "out.A3"}, {"g4.B1", "out.A4"}});
  Result r = RunOptimizer(design, 2);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.dsps, (std::vector<Objects>{{"Proc1(1)", "Proc2(2)", "Inter-connect OUT(0)"},
                                          {"Inter-connect IN(0)", "Proc2(2)", "Proc65(1)"}}));
  // Three links (in -> g3/g4, g1 -> out, g2 -> out) take four slots.
  ExpectFigures(r.totals, {(100 + 12000 + 460) + (440 + 12000 + 100), 0, (8 + 16 + 32) + (32 + 8 + 16)});
  EXPECT_EQ(FedInputs(design.Output("in.B1")), (Objects{"g1.A1", "g2.A1", "Inter-connect.Interconnect1%OUT1"}));
  EXPECT_EQ(SourceOf(design.Input("g4.A1")), "Inter-connect.Interconnect2%IN1");
  EXPECT_EQ(SourceOf(design.Input("out.A2")), "Inter-connect.Interconnect2%IN3");
}

TEST(Optimizer, ACutCarriesAtMost64Signals) {
  struct Case {
    int32_t signals;
    bool ok;
  };
  for (const Case& c : {Case{64, true}, Case{65, false}}) {
    SCOPED_TRACE(c.signals);
    Design design({{"sink", 65, kIo, c.signals, 0}, {"src", 2, {1000, 0, 0}, 0, c.signals}}, {});
    for (int32_t i = 1; i <= c.signals; ++i) {
      std::string from = "src.B" + std::to_string(i), to = "sink.A" + std::to_string(i);
      ASSERT_TRUE(design.Connect(from.c_str(), to.c_str()));
    }
    LogCapture log;
    Result r = RunOptimizer(design, 2);
    EXPECT_EQ(r.ok, c.ok);
    if (!c.ok) {
      // The cut may not move on into the last span, nor back into the first.
      EXPECT_NE(log.Text().find("Cannot fit DSP1: 65 signals would cross to the next DSP (at most 64), and the cut "
                                "after it cannot move back.\n"),
                std::string::npos)
          << log.Text();
      continue;
    }
    // 64 links fill 64 slots: 15 x 64 + 400 ns to send, 10 x 64 + 400 to
    // receive.
    ExpectFigures(r.totals, {1000 + 1360 + 1040 + 100, 0, 16 + 272 + 272 + 8 + 16});
  }
}

TEST(Optimizer, FailuresLeaveTheFiguresUntouched) {
  struct Case {
    const char* name;
    bool loop;
    const char* brokenBuilder;
    const char* log;
  };
  const Case cases[] = {
      {"modules feeding each other", true, nullptr, "Modules feed each other in a loop through 'g'.\n"},
      {"a module without a builder", false, "g", "Error @ Totalizer::Init()\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Design design({{"g", 2, {}, 2}, {"in", 1, kIo}}, {{"in.B1", "g.A1"}});
    if (c.loop) {
      ASSERT_TRUE(design.Connect("g.B1", "g.A2"));
    }
    if (c.brokenBuilder) design.BreakBuilder(c.brokenBuilder);
    LogCapture log;
    Result r = RunOptimizer(design, 1);
    EXPECT_FALSE(r.ok);
    ExpectFigures(r.totals, {1, 2, 3});
    ExpectFigures(r.capacity, {4, 5, 6});
    EXPECT_TRUE(r.dsps.empty());
    if (c.log) {
      EXPECT_NE(log.Text().find(c.log), std::string::npos) << log.Text();
    }
  }
}

TEST(Optimizer, ALoopIsNamedByAModuleOnIt) {
  struct Case {
    const char* name;
    std::vector<Join> joins;
    const char* named;
  };
  // "z" comes last and waits behind the loop without being on it.
  const Case cases[] = {
      {"a module feeding itself", {{"b.B1", "b.A1"}, {"b.B2", "z.A1"}}, "b"},
      {"two modules", {{"a.B1", "b.A1"}, {"b.B1", "a.A1"}, {"b.B2", "z.A1"}}, "b"},
      {"three modules", {{"a.B1", "b.A1"}, {"b.B1", "c.A1"}, {"c.B1", "a.A1"}, {"c.B2", "z.A1"}}, "c"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Design design({{"a", 2, {}, 1, 2}, {"b", 2, {}, 1, 2}, {"c", 2, {}, 1, 2}, {"in", 1, kIo}, {"z", 65, kIo}},
                  c.joins);
    LogCapture log;
    Result r = RunOptimizer(design, 1);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(log.Text().find(std::string("Modules feed each other in a loop through '") + c.named + "'.\n"),
              std::string::npos)
        << log.Text();
  }
}

// A DSP before the last whose cut can neither move on nor back: the pass
// ends there, and the log says which DSP and what stopped it.
TEST(Optimizer, ADspThatCannotBeFilledSaysWhy) {
  struct Case {
    const char* name;
    ResourceFigures module;  // three unjoined modules in one span
    const char* logged;
  };
  // The first DSP keeps the first span whatever it holds; an empty cut
  // costs a sending link of 430 ns and 24 bytes, and each DSP 16 bytes.
  const Case cases[] = {
      {"processing time", {9000, 0, 0},
       "Cannot fit DSP1: processing time of 27430 ns is over its 20150, and the cut after it cannot move back.\n"},
      {"delay memory", {100, 0x600000, 0},
       "Cannot fit DSP1: delay memory of 18874368 bytes is over its 16777216, and the cut after it cannot move "
       "back.\n"},
      {"work memory", {100, 0, 0x2800},
       "Cannot fit DSP1: work memory of 30760 bytes is over its 24576, and the cut after it cannot move back.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Design design;
    for (const char* name : {"g1", "g2", "g3"}) design.Add({name, 2, c.module, 0, 1, 3});
    LogCapture log;
    Result r = RunOptimizer(design, 2);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.dsps.empty());
    EXPECT_EQ(log.Text().find("Cannot fit"), log.Text().rfind("Cannot fit")) << "one line";
    EXPECT_NE(log.Text().find(c.logged), std::string::npos) << log.Text();
  }
}

// The cut moves back module by module until the part before it fits.
TEST(Optimizer, DelayOrWorkMemoryMovesTheCutOfAnEarlierDsp) {
  struct Case {
    const char* name;
    ResourceFigures heavy;  // three of these, then one module of 10000 ns
    ResourceFigures totals;
  };
  // The time alone would leave three on the first DSP; what they need of
  // the one limit leaves two.
  const Case cases[] = {
      {"delay memory", {100, 0x600000, 0}, {(200 + 430) + (420 + 10100), 0x1200000, (16 + 24) + (24 + 16)}},
      {"work memory", {100, 0, 0x2800}, {(200 + 430) + (420 + 10100), 0, (0x5000 + 40) + (0x2800 + 40)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Design design;
    for (const char* name : {"g1", "g2", "g3"}) design.Add({name, 2, c.heavy, 0, 1});
    design.Add({"g4", 2, {10000, 0, 0}, 0, 1});
    Result r = RunOptimizer(design, 2);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.dsps, (std::vector<Objects>{{"Proc2(1)", "Proc2(1)", "Inter-connect OUT(0)"},
                                            {"Inter-connect IN(0)", "Proc2(1)", "Proc2(1)"}}));
    ExpectFigures(r.totals, c.totals);
  }
}

// More than 64 signals at the first cut: while it may, the cut moves on
// span by span; past the target it then moves back module by module, here
// into the span it had moved over.
TEST(Optimizer, TooManySignalsMoveTheCutOnThenALimitMovesItBack) {
  Design design({{"a", 2, {10000, 0, 0}, 0, 65},
                 {"b1", 3, {100, 0, 0}, 62, 1, 4},
                 {"b2", 3, {100, 0, 0}, 1, 1, 4},
                 {"b3", 3, {100, 0, 0}, 1, 1, 4},
                 {"b4", 3, {7000, 0, 0}, 1, 1, 4},
                 {"y", 35, {100, 0, 0}, 4, 1},
                 {"z", 65, kIo}},
                {});
  for (int32_t i = 1; i <= 62; ++i) {
    ASSERT_TRUE(design.Connect(("a.B" + std::to_string(i)).c_str(), ("b1.A" + std::to_string(i)).c_str()));
  }
  for (const Join& join : std::vector<Join>{{"a.B63", "b2.A1"}, {"a.B64", "b3.A1"}, {"a.B65", "b4.A1"},
                                            {"b1.B1", "y.A1"}, {"b2.B1", "y.A2"}, {"b3.B1", "y.A3"},
                                            {"b4.B1", "y.A4"}, {"y.B1", "z.A1"}}) {
    ASSERT_TRUE(design.Connect(join.from, join.to));
  }
  Result r = RunOptimizer(design, 2);
  ASSERT_TRUE(r.ok);
  // a alone would send 65 signals on; a with all of b is over the 16120 ns
  // target; a with b1 to b3 sends four (b1 to b3 to y, a to b4).
  EXPECT_EQ(r.dsps, (std::vector<Objects>{{"Proc2(1)", "Proc3(3)", "Inter-connect OUT(0)"},
                                          {"Inter-connect IN(0)", "Proc3(1)", "Proc35(1)", "Proc65(1)"}}));
  EXPECT_EQ(SourceOf(design.Input("b4.A1")), "Inter-connect.Interconnect2%IN1");
  EXPECT_EQ(SourceOf(design.Input("y.A1")), "Inter-connect.Interconnect2%IN2");
  EXPECT_EQ(SourceOf(design.Input("y.A4")), "b4.B1");
}

}  // namespace
