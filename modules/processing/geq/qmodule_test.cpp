#include "modules/processing/geq/qmodule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/log_capture.h"
#include "framework/link_list.h"
#include "framework/step_test_support.h"
#include "modules/processing/family_test_support.h"
#include "modules/processing/filters/iir_procedure.h"
#include "modules/processing/geq/geq.h"
#include "modules/processing/geq/param_and_meter.h"

namespace {

using Floats = std::vector<float>;

// A graphic equaliser's band list and DSP module on an update list of
// their own, and what the module writes through its two writers.
struct Rig {
  explicit Rig(bool withWriters = true, const char* name = "EQ1") {
    RequireStep(CreateUpdateList<QMUpdateList>(true, &build, &list) && list);
    const Floats zeros(31, 0.0f);
    RequireStep(GraphicEQ::CreateParamAndMeter({zeros.data(), false, false}, &info) && info);
    RequireStep(GraphicEQ::CreateQModule(name, info.get(), true, &module) && module);
    q = static_cast<GraphicEQ::QModule*>(module.get());
    if (withWriters) GiveWriters();
  }
  ~Rig() { list->Clear(); }

  void GiveWriters() { EXPECT_TRUE(module->SetParamWriter(gain.get(), coefficients.get())); }

  // What set hands its writers.
  bool Fire(int32_t set, const void* value, uint32_t size) {
    IProcessingParameterSet* pps = GraphicEQ::ParamAndMeter::From(info.get())->ParameterSetAt(set);
    return static_cast<ProcessingParameterSet*>(pps)->WriteToListeners(value, size, 0);
  }
  bool Band(int32_t band, const Floats& record) {
    return Fire(band, record.data(), static_cast<uint32_t>(record.size() * sizeof(float)));
  }
  bool Switch(int32_t set, bool on) {
    const uint32_t word = on ? 1 : 0;
    return Fire(set, &word, sizeof word);
  }
  bool Mute(bool on) { return Switch(GraphicEQ::kMuteSet, on); }
  bool Bypass(bool on) { return Switch(GraphicEQ::kBypassSet, on); }

  // Processes the update list; the writes it made, and the records cleared.
  struct Writes {
    std::vector<RecordingTableWriterBody::Written> gain;
    std::vector<RecordingTableWriterBody::Written> coefficients;
  };
  Writes Update() {
    struct ExecuteAll : IMethod<IUpdateListEntry> {
      int32_t Call(IUpdateListEntry* entry) override {
        bool result = false;
        EXPECT_TRUE(entry->Execute(&result));
        return kHandled;
      }
    } visit;
    list->Dispatch(&visit);
    Writes writes{gain->writes, coefficients->writes};
    gain->writes.clear();
    coefficients->writes.clear();
    return writes;
  }

  Ref<ILinkListBuildCtrl> build;
  Ref<ILinkList<IUpdateListEntry>> list;
  Ref<IGroupingInfo> info;
  Ref<RecordingTableWriter> gain = MakeRecordingTableWriter();
  Ref<RecordingTableWriter> coefficients = MakeRecordingTableWriter();
  Ref<IQuantizedModule> module;
  GraphicEQ::QModule* q = nullptr;
};

// The coefficient block of 31 bands whose band b holds base + b, base + b
// + 0.25, base + b + 0.5, base + b + 0.75.
Floats Block(float base) {
  Floats block;
  for (int b = 0; b < 31; ++b) {
    for (int k = 0; k < 4; ++k) block.push_back(base + static_cast<float>(b) + 0.25f * static_cast<float>(k));
  }
  return block;
}

// Gives every band gain factor 1 and the coefficients of Block(base).
void FireAllBands(Rig* rig, float base) {
  const Floats block = Block(base);
  for (int b = 0; b < 31; ++b) {
    Floats record{1.0f};
    record.insert(record.end(), block.begin() + 4 * b, block.begin() + 4 * b + 4);
    EXPECT_TRUE(rig->Band(b, record));
  }
}

TEST(GraphicEQQModule, TypeBandsAndBuilder) {
  Rig rig;
  EXPECT_EQ(rig.module->GetType(), 33);
  int32_t bands = 0;
  EXPECT_TRUE(rig.module->GetBandCount(&bands));
  EXPECT_EQ(bands, 31);
  EXPECT_FALSE(rig.module->SetMeterInfo(nullptr));
  EXPECT_FALSE(rig.module->SetLevelMeterInfo(nullptr));
  // One graphic equaliser alone: n = 1, B = 31.
  for (bool highQ : {true, false}) {
    SCOPED_TRACE(highQ);
    Ref<IQuantizedModule> module;
    ASSERT_TRUE(GraphicEQ::CreateQModule("EQ", rig.info.get(), highQ, &module));
    Ref<IProcObjBuilder> builder;
    ASSERT_TRUE(module->CreateProcObjBuilder(&builder));
    ASSERT_TRUE(builder->AddModule(module.get()));
    const ResourceFigures figures = BuilderFigures(builder.get());
    EXPECT_EQ(figures.time, highQ ? 2135u : 1976u);
    EXPECT_EQ(figures.delay, 0u);
    EXPECT_EQ(figures.work, 1492u);
  }
}

TEST(GraphicEQQModule, SetParamWriterIsLoggedWithTheModuleName) {
  LogCapture log;
  Rig rig(false, "EQ1");
  rig.GiveWriters();
  EXPECT_EQ(log.Text(), "GEQ::QModule::MapCoeffWriter() - 'EQ1'\n");
}

TEST(GraphicEQQModule, BandChangesAreWrittenAtOnce) {
  Rig rig;
  // The gain factors start at 0: one band alone leaves the product 0 and
  // the other bands' coefficients 0.
  ASSERT_TRUE(rig.Band(4, {2.0f, 0.1f, 0.2f, 0.3f, 0.4f}));
  Rig::Writes w = rig.Update();
  ASSERT_EQ(w.gain.size(), 1u);
  EXPECT_EQ(w.gain[0].offset, 0);
  EXPECT_EQ(w.gain[0].values, Floats{0.0f});
  ASSERT_EQ(w.coefficients.size(), 1u);
  EXPECT_EQ(w.coefficients[0].offset, 0);
  Floats expected(124, 0.0f);
  expected[16] = 0.1f;
  expected[17] = 0.2f;
  expected[18] = 0.3f;
  expected[19] = 0.4f;
  EXPECT_EQ(w.coefficients[0].values, expected);

  // With every band set the gain word is the product of the 31 factors.
  FireAllBands(&rig, 1.0f);
  ASSERT_TRUE(rig.Band(0, {0.5f, 1.0f, 1.25f, 1.5f, 1.75f}));
  ASSERT_TRUE(rig.Band(30, {0.25f, 31.0f, 31.25f, 31.5f, 31.75f}));
  w = rig.Update();
  ASSERT_EQ(w.gain.size(), 1u) << "many band changes, one update";
  EXPECT_EQ(w.gain[0].values, Floats{0.125f});
  ASSERT_EQ(w.coefficients.size(), 1u);
  EXPECT_EQ(w.coefficients[0].values, Block(1.0f));

  // A record shorter than five floats is refused and changes nothing.
  EXPECT_FALSE(rig.Band(3, {9.0f, 9.0f, 9.0f, 9.0f}));
  w = rig.Update();
  EXPECT_TRUE(w.gain.empty());
}

TEST(GraphicEQQModule, MuteAndBypass) {
  struct Step {
    const char* what;
    int32_t set;   // -1: band 7 gets new values
    bool on;
    Floats gain;   // the gain word written, empty for none
    int32_t coefficients;  // 0 none written, 1 the band state, 2 silent
  };
  // Band 7 starts at gain factor 1 with the coefficients of Block(1);
  // "new" gives it factor 0.5 and the coefficients 9, 9, 9, 9.
  const Step steps[] = {
      {"mute", GraphicEQ::kMuteSet, true, {0.0f}, 0},
      {"band change while muted", -1, false, {}, 0},
      {"bypass while muted", GraphicEQ::kBypassSet, true, {}, 0},
      {"unmute writes the bypass", GraphicEQ::kMuteSet, false, {1.0f}, 2},
      {"bypass off writes the kept band change", GraphicEQ::kBypassSet, false, {0.5f}, 1},
      {"bypass", GraphicEQ::kBypassSet, true, {1.0f}, 2},
      {"mute while bypassed", GraphicEQ::kMuteSet, true, {0.0f}, 0},
  };
  Rig rig;
  FireAllBands(&rig, 1.0f);
  rig.Update();
  Floats state = Block(1.0f);
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    if (s.set < 0) {
      ASSERT_TRUE(rig.Band(7, {0.5f, 9.0f, 9.0f, 9.0f, 9.0f}));
      for (int k = 0; k < 4; ++k) state[28 + k] = 9.0f;
    } else {
      ASSERT_TRUE(rig.Switch(s.set, s.on));
    }
    const Rig::Writes w = rig.Update();
    if (s.gain.empty()) {
      EXPECT_TRUE(w.gain.empty());
    } else {
      ASSERT_EQ(w.gain.size(), 1u);
      EXPECT_EQ(w.gain[0].values, s.gain);
    }
    if (s.coefficients == 0) {
      EXPECT_TRUE(w.coefficients.empty());
      continue;
    }
    ASSERT_EQ(w.coefficients.size(), 1u);
    EXPECT_EQ(w.coefficients[0].offset, 0);
    // 496 bytes either way.
    EXPECT_EQ(w.coefficients[0].values, s.coefficients == 1 ? state : Floats(124, 0.0f));
  }
  EXPECT_TRUE(rig.q->IsMuted());
  EXPECT_TRUE(rig.q->IsBypassed());
}

TEST(GraphicEQQModule, ValuesBeforeTheWritersAreKeptAndWrittenLater) {
  Rig rig(false);
  FireAllBands(&rig, 2.0f);
  ASSERT_TRUE(rig.Band(5, {0.5f, 2.0f, 2.0f, 2.0f, 2.0f}));
  // Nothing to write through yet: the update passes quietly.
  rig.Update();
  rig.GiveWriters();
  ASSERT_TRUE(rig.Band(6, {0.5f, 3.0f, 3.0f, 3.0f, 3.0f}));
  const Rig::Writes w = rig.Update();
  ASSERT_EQ(w.gain.size(), 1u);
  EXPECT_EQ(w.gain[0].values, Floats{0.25f});
  Floats expected = Block(2.0f);
  for (int k = 0; k < 4; ++k) {
    expected[20 + k] = 2.0f;
    expected[24 + k] = 3.0f;
  }
  ASSERT_EQ(w.coefficients.size(), 1u);
  EXPECT_EQ(w.coefficients[0].values, expected);
}

}  // namespace
