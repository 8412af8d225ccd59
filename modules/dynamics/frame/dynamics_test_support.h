#pragma once
// Test support for the dynamics families: design modules made from a block
// of text by a family's factory creator, their DSP modules, those gathered
// into one procedure object, and one DSP module laid out alone; and the
// checks every family runs with its own numbers: the text, the forms, the
// write-back, the procedure variants and the block.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "config/config_text_cursor.h"
#include "config/log_capture.h"
#include "control/action.h"
#include "dspbuild/dsp_memory_test_doubles.h"
#include "dspbuild/module_setup_test_double.h"
#include "dspbuild/module_test_support.h"
#include "dspbuild/proc_table_interfaces.h"
#include "dspbuild/setup_text_writer_test_double.h"
#include "framework/step_test_support.h"
#include "modules/processing/family_test_support.h"
#include "params/processing_parameter_set.h"

namespace dynamics_test {

using Creator = bool (*)(const char*, const char*, int32_t, ConfigTextCursor*, IModuleSetup*, Ref<IAction>*,
                         Ref<IGUIModule>*);

// Module name (number 3) of the block text.
inline bool Make(Creator create, const char* text, Ref<IGUIModule>* out, const char* name = "D") {
  FakeModuleSetup setup;
  ConfigTextCursor cursor(text, true);
  Ref<IAction> action;
  return create(name, "", 3, &cursor, &setup, &action, out);
}

// The family's own DSP module (the last one quantized) of count modules of
// text; the design modules go to *designs when it is given, as a build
// keeps them. A module that cannot be made or quantized stops the case.
inline std::vector<Ref<IQuantizedModule>> DspModules(Creator create, const char* text, int32_t count,
                                                     std::vector<Ref<IGUIModule>>* designs = nullptr) {
  std::vector<Ref<IQuantizedModule>> made;
  for (int32_t i = 0; i < count; ++i) {
    Ref<IGUIModule> module;
    RequireStep(Make(create, text, &module) && module);
    RecordingQuantizeHelper helper;
    RequireStep(module->Quantize(&helper) && !helper.modules.empty());
    made.push_back(helper.modules.back());
    if (designs) designs->push_back(module);
  }
  return made;
}

// count DSP modules of text gathered by one builder into one procedure
// object.
inline Ref<IProcedureObj> BuiltObject(Creator create, const char* text, int32_t count) {
  std::vector<Ref<IQuantizedModule>> modules = DspModules(create, text, count);
  Ref<IProcObjBuilder> builder;
  Ref<IProcedureObj> object;
  if (modules.empty() || !modules[0]->CreateProcObjBuilder(&builder)) return object;
  for (const Ref<IQuantizedModule>& m : modules) EXPECT_TRUE(builder->AddModule(m.get()));
  EXPECT_TRUE(builder->Build(&object));
  return object;
}

// A DSP module of family Q laid out alone in a block of capacity 1, with
// its design module and what the quantize step made besides. The case stops
// at the first of these steps that fails.
template <class Q>
struct Allocated {
  Allocated(Creator create, const char* text) {
    RequireStep(Make(create, text, &module) && module);
    RequireStep(module->Quantize(&helper) && !helper.modules.empty());
    dsp = helper.modules.back();
    layout.Allocate(dsp.get());
  }
  Q* Dsp() { return static_cast<Q*>(dsp.get()); }
  template <class Tag>
  void Send(uint32_t word) {
    EXPECT_TRUE(Dsp()->template Face<Tag>()->Write(&word, 4, 0));
  }
  template <class Tag>
  void SendFloat(float value) {
    EXPECT_TRUE(Dsp()->template Face<Tag>()->Write(&value, 4, 0));
  }
  // What parameter set `set` hands its writers when it is processed.
  template <class T>
  void WriteSet(int32_t set, T value) {
    static_assert(sizeof(T) == 4);
    auto* written = static_cast<ProcessingParameterSet*>(Dsp()->Params()->ParameterSetAt(set));
    ASSERT_NE(written, nullptr);
    EXPECT_TRUE(written->WriteToListeners(&value, 4, 0));
  }
  uint32_t Word(int32_t offset) { return layout.table.Word(1, offset); }
  float Float(int32_t offset) {
    const uint32_t word = Word(offset);
    float value;
    std::memcpy(&value, &word, 4);
    return value;
  }
  Ref<IGUIModule> module;
  RecordingQuantizeHelper helper;
  Ref<IQuantizedModule> dsp;
  AllocatedAlone layout;
};

// Reads text with the family's reader into *got and checks that it and the
// family's creator take the text exactly when ok; true when both took it.
template <class ParamSet>
bool Parsed(Creator create, bool (*parse)(ConfigTextCursor&, ParamSet*), const char* text, bool ok, ParamSet* got) {
  ConfigTextCursor cursor(text, true);
  const bool parsed = parse(cursor, got);
  EXPECT_EQ(parsed, ok);
  Ref<IGUIModule> module;
  EXPECT_EQ(Make(create, text, &module), ok);
  EXPECT_EQ(static_cast<bool>(module), ok);
  return parsed && ok;
}

inline GUIModule* AsGUIModule(IGUIModule* module) {
  return static_cast<GUIModule*>(static_cast<Module<IGUIModule>*>(module));
}

struct FormCase {
  const char* text;
  std::vector<std::string> terminals;
  int32_t grouping;
};

// Each form's terminals and grouping type, the family's type name, and no
// meter before there is a block.
template <size_t N>
void ExpectForms(Creator create, const char* typeName, const FormCase (&cases)[N]) {
  for (const FormCase& c : cases) {
    SCOPED_TRACE(c.text);
    Ref<IGUIModule> module;
    ASSERT_TRUE(Make(create, c.text, &module));
    EXPECT_EQ(module_test::TerminalNames(module.get()), c.terminals);
    EXPECT_EQ(AsGUIModule(module.get())->GetGroupingType(), c.grouping);
    char name[16] = {};
    EXPECT_EQ(AsGUIModule(module.get())->GetTypeName(name, sizeof name), static_cast<int32_t>(std::strlen(typeName)));
    EXPECT_STREQ(name, typeName);
    Ref<IMeterInfo> meter;
    EXPECT_FALSE(module->GetMeterInfo(&meter));
    EXPECT_FALSE(meter);
  }
}

// The level and mute names of a row; "-" stands for a name left as it was.
struct LevelMuteCase {
  uint32_t index;
  int32_t count;
  const char* first;
  const char* second;
};

template <size_t N>
void ExpectLevelMuteRows(IGUIModule* module, const LevelMuteCase (&cases)[N]) {
  for (const LevelMuteCase& c : cases) {
    SCOPED_TRACE(c.index);
    const char* first = "-";
    const char* second = "-";
    EXPECT_EQ(AsGUIModule(module)->GetLevelMuteNames(c.index, &first, &second), c.count);
    EXPECT_STREQ(first, c.first);
    EXPECT_STREQ(second, c.second);
  }
}

struct ParameterCase {
  const char* path;
  std::string text;
};

template <size_t N>
void ExpectParameterTexts(IGUIModule* module, const ParameterCase (&cases)[N]) {
  for (const ParameterCase& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(ParameterText(module, c.path), c.text);
  }
}

// The design text of recorded write-back calls; a text with flags 16 is the
// mode, which the design text follows with ':'.
inline std::string Rendered(const std::vector<std::string>& calls) {
  std::string text;
  for (const std::string& call : calls) {
    if (call.rfind("text 16 ", 0) == 0) text += call.substr(8) + ":";
  }
  return text + RenderSetupText(calls);
}

// The module writes back exactly calls; *text is what they render.
inline void ExpectWriteBack(IGUIModule* module, const std::vector<std::string>& calls, std::string* text) {
  SetupTextRecorder writer;
  ASSERT_TRUE(AsGUIModule(module)->WriteParameters(&writer));
  EXPECT_EQ(writer.calls, calls);
  *text = Rendered(writer.calls);
}

struct BulkCase {
  const char* text;
  bool ok;
};

// Each text either gives the module a bulk setup action or none.
template <size_t N>
void ExpectBulkActions(IGUIModule* module, const BulkCase (&cases)[N]) {
  for (const BulkCase& c : cases) {
    SCOPED_TRACE(c.text);
    Ref<IAction> action;
    ConfigTextCursor text(c.text, true);
    EXPECT_EQ(module->CreateBulkSetupAction(&text, &action), c.ok);
    EXPECT_EQ(static_cast<bool>(action), c.ok);
  }
}

// Whether input of module takes its signal from expected (null: from
// nothing).
inline bool SourceIs(IModuleBase* module, const char* input, IOutputTerminal* expected) {
  Ref<IOutputTerminal> source;
  return GetInputSource(module, input, &source) && source.get() == expected;
}

// Records what a DSP module tells its side-chain selector.
struct RecordingWriterBody : RCObjectRootEx<RCObjectSingleThreadModel>, IParamWriter {
  virtual ~RecordingWriterBody() = default;
  bool Write(const void* value, uint32_t size, int32_t flag) override {
    uint32_t word = 0;
    if (size == 4) std::memcpy(&word, value, 4);
    words.push_back(word);
    flags.push_back(flag);
    return true;
  }
  bool GetMergeKeyOnOff(bool, Ref<IUnknown>*) override { return false; }
  bool GetMergeKeyAnalog(float, Ref<IUnknown>*) override { return false; }
  bool GetMergeKeyList(uint16_t, Ref<IUnknown>*) override { return false; }
  std::vector<uint32_t> words;
  std::vector<int32_t> flags;
};
// Outlives the module that holds it.
using RecordingWriter = RCObject2WithoutDeleting<RecordingWriterBody>;

// The meter words of count members, one after another from first; a size of
// -1 is not looked at.
inline void ExpectMeters(const optimizer_doubles::FakeTable& table, size_t count, int32_t type, int32_t first,
                         int32_t step, int32_t size = -1) {
  ASSERT_EQ(table.Meters().size(), count);
  for (size_t i = 0; i < count; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(table.Meters()[i].type, type);
    EXPECT_EQ(table.Meters()[i].offset, first + step * static_cast<int32_t>(i));
    if (size >= 0) {
      EXPECT_EQ(table.Meters()[i].size, size);
    }
  }
}

// count DSP modules of text in one procedure object, laid out in a fresh
// table with what it logs.
struct Block {
  bool Allocate(Creator create, const char* text, int32_t count) {
    Ref<IProcedureObj> object = BuiltObject(create, text, count);
    EXPECT_TRUE(object);
    return object && target.Allocate(object.get());
  }
  // Lays out count modules of text in a table and area chunk of those
  // sizes, using work bytes of work memory (0: not looked at) and writing
  // trace to the log.
  void Expect(Creator create, const char* text, int32_t count, uint32_t table, uint32_t area, uint32_t work,
              const char* trace) {
    ASSERT_TRUE(Allocate(create, text, count));
    ASSERT_EQ(target.table.ChunkSize(0), table);
    ASSERT_EQ(target.table.ChunkSize(1), area);
    if (work) {
      EXPECT_EQ(target.work->next, 0x2A000u + work);
    }
    EXPECT_TRUE(Logged(trace)) << log.Text();
  }
  bool Logged(const char* text) { return log.Text().find(text) != std::string::npos; }
  AllocationTarget target;
  LogCapture log;
};

// One procedure variant: members DSP modules of text in one object.
struct VariantRow {
  const char* text;
  int32_t members;
  uint32_t routine;
  uint32_t time;
  uint32_t work;
};

// The row's modules gathered by one builder into an object of that name
// with the row's figures, both before and after the build, and laid out
// into *block with the row's routine word; their design modules go to
// *designs when it is given.
inline void ExpectVariantRow(Creator create, const char* objectName, const VariantRow& row, Block* block,
                             std::vector<Ref<IGUIModule>>* designs = nullptr) {
  SCOPED_TRACE(std::string(row.text) + " x" + std::to_string(row.members));
  std::vector<Ref<IQuantizedModule>> modules = DspModules(create, row.text, row.members, designs);
  Ref<IProcObjBuilder> builder;
  ASSERT_TRUE(modules[0]->CreateProcObjBuilder(&builder));
  for (const Ref<IQuantizedModule>& m : modules) ASSERT_TRUE(builder->AddModule(m.get()));
  auto expectFigures = [&row](const ResourceFigures& f) {
    EXPECT_EQ(f.time, row.time);
    EXPECT_EQ(f.delay, 0u);
    EXPECT_EQ(f.work, row.work);
  };
  expectFigures(BuilderFigures(builder.get()));
  Ref<IProcedureObj> object;
  ASSERT_TRUE(builder->Build(&object));
  EXPECT_STREQ(object->GetName(), objectName);
  EXPECT_EQ(object->GetModuleCount(), row.members);
  expectFigures(ObjectFigures(object.get()));
  ASSERT_TRUE(block->target.Allocate(object.get()));
  EXPECT_EQ(block->target.table.Word(0, 0), row.routine);
}

// A builder takes sixteen modules of mono and no more, and no module of the
// other form; with its sixteen its figures are time and work. An empty
// builder has no figures and builds nothing.
inline void ExpectSixteenAtMost(Creator create, const char* mono, const char* stereo, uint32_t time, uint32_t work) {
  std::vector<Ref<IQuantizedModule>> modules = DspModules(create, mono, 17);
  std::vector<Ref<IQuantizedModule>> other = DspModules(create, stereo, 1);
  Ref<IProcObjBuilder> builder;
  ASSERT_TRUE(modules[0]->CreateProcObjBuilder(&builder));
  for (int32_t i = 0; i < 16; ++i) ASSERT_TRUE(builder->AddModule(modules[static_cast<size_t>(i)].get()));
  EXPECT_FALSE(builder->AddModule(modules[16].get()));
  EXPECT_FALSE(builder->AddModule(other[0].get()));
  const ResourceFigures figures = BuilderFigures(builder.get());
  EXPECT_EQ(figures.time, time);
  EXPECT_EQ(figures.work, work);

  Ref<IProcObjBuilder> mixed;
  ASSERT_TRUE(modules[0]->CreateProcObjBuilder(&mixed));
  ASSERT_TRUE(mixed->AddModule(modules[0].get()));
  EXPECT_FALSE(mixed->AddModule(other[0].get()));
  Ref<IProcedureObj> object;
  ASSERT_TRUE(mixed->Build(&object));
  EXPECT_EQ(object->GetModuleCount(), 1);

  Ref<IProcObjBuilder> empty;
  ASSERT_TRUE(modules[0]->CreateProcObjBuilder(&empty));
  EXPECT_EQ(BuilderFigures(empty.get()).time, 0u);
  EXPECT_FALSE(empty->Build(&object));
}

struct FailureCase {
  const char* text;
  void (*spoil)(AllocationTarget&);
  const char* log;
};

inline void RefuseTable(AllocationTarget& t) { t.table.Refuse(); }
inline void RefuseWork(AllocationTarget& t) { t.work->refuse = true; }

// One module of the case's text fails to be laid out where the case spoils
// the target, and says why; without the trace of a success, when the
// family has one.
template <size_t N>
void ExpectAllocationFailures(Creator create, const FailureCase (&cases)[N], const char* successTrace = nullptr) {
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " " + c.log);
    Block b;
    c.spoil(b.target);
    EXPECT_FALSE(b.Allocate(create, c.text, 1));
    EXPECT_TRUE(b.Logged(c.log)) << b.log.Text();
    if (successTrace) {
      EXPECT_FALSE(b.Logged(successTrace)) << b.log.Text();
    }
  }
}

}  // namespace dynamics_test
