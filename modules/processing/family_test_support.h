#pragma once
// Test support for the processing families: a quantize helper that keeps what
// it is given, a parameter's text by its path, the design text a recorded
// write-back stands for, and a DSP module laid out alone in a table.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <cstring>
#include <string>
#include <vector>

#include "config/build_entry.h"
#include "config/log_capture.h"
#include "config/message_buffer.h"
#include "config/qex_config_interfaces.h"
#include "control/message_formatter.h"
#include "dspbuild/dsp_memory_interfaces.h"
#include "dspbuild/gui_module.h"
#include "dspbuild/module_factory_tables.h"
#include "dspbuild/module_setup_test_double.h"
#include "dspbuild/dsp_memory_test_doubles.h"
#include "dspbuild/module_interfaces.h"
#include "dspbuild/optimizer.h"
#include "dspbuild/optimizer_test_doubles.h"
#include "dspbuild/proc_obj_builder.h"
#include "framework/step_test_support.h"
#include "params/uap_test_doubles.h"
#include "dspbuild/proc_table_interfaces.h"
#include "params/processing_parameter_set.h"
#include "params/user_accessible_parameter.h"

struct RecordingQuantizeHelperBody : RCObjectRootEx<RCObjectSingleThreadModel>, IQuantizeHelper {
  virtual ~RecordingQuantizeHelperBody() = default;
  bool AddQuantizedModule(IQuantizedModule* module) override {
    modules.emplace_back(module);
    return true;
  }
  std::vector<Ref<IQuantizedModule>> modules;
};
// Lives on its user's stack.
using RecordingQuantizeHelper = RCObject2WithoutDeleting<RecordingQuantizeHelperBody>;

// "Name>path=value;" of the parameter path names, "" when there is none.
inline std::string ParameterText(IGUIModule* module, const char* path) {
  Ref<IUserAccessibleParameter> uap;
  if (!module->FindParameter(path, nullptr, &uap)) return "";
  RCObject2WithoutDeleting<TmpMsgBufImpl> buffer(100);
  if (!uap->WriteText(false, &buffer)) return "";
  return buffer.GetText();
}

// A design module a family's creator made from a parameter text, and the
// setup action that came with it.
template <class G>
struct MadeModule {
  Ref<IGUIModule> module;
  Ref<IAction> setupAction;
  G* g() const { return static_cast<G*>(module.get()); }
};

template <class G>
bool MakeModule(ProcessingModuleCreator create, const char* name, const std::string& text, bool highQ,
                MadeModule<G>* out) {
  FakeModuleSetup setup;
  setup.highQ = highQ;
  ConfigTextCursor cursor(text.c_str(), true);
  return create(name, "", 4, &cursor, &setup, &out->setupAction, &out->module);
}

struct StatementCase {
  const char* name;
  std::string text;
  bool ok;
};

// Each parameter text either gives a module and its setup action, or
// neither.
template <size_t N>
void ExpectStatements(ProcessingModuleCreator create, const StatementCase (&cases)[N]) {
  for (const StatementCase& c : cases) {
    SCOPED_TRACE(c.name);
    MadeModule<GUIModule> m;
    EXPECT_EQ(MakeModule(create, "M", c.text, true, &m), c.ok);
    EXPECT_EQ(static_cast<bool>(m.module), c.ok);
    EXPECT_EQ(static_cast<bool>(m.setupAction), c.ok) << "the setup action comes with the module only";
  }
}

// Every parameter a module shows groups, in the order of its sets.
inline std::vector<Ref<IUserAccessibleParameter>> GroupingMembers(GUIModule* module) {
  std::vector<Ref<IUserAccessibleParameter>> members;
  Ref<IEnumXXX<IUserAccessibleParameter>> all;
  EXPECT_TRUE(module->EnumGroupingMembers(&all));
  Ref<IUserAccessibleParameter> item;
  uint32_t fetched = 0;
  while (all && all->Next(1, &item, &fetched) == S_OK && fetched == 1) members.push_back(item);
  return members;
}

// A design module that quantizes into one filter DSP module of that name,
// type and band count, with the design module's "A1" and "B1".
inline void ExpectOneFilterModule(IGUIModule* module, const char* name, int32_t type, int32_t bands) {
  RecordingQuantizeHelper helper;
  ASSERT_TRUE(module->Quantize(&helper));
  ASSERT_EQ(helper.modules.size(), 1u);
  IQuantizedModule* q = helper.modules[0].get();
  EXPECT_STREQ(q->GetName(), name);
  EXPECT_EQ(q->GetType(), type);
  int32_t count = 0;
  ASSERT_TRUE(q->GetBandCount(&count));
  EXPECT_EQ(count, bands);
  Ref<IInputTerminal> input;
  Ref<IOutputTerminal> output;
  EXPECT_TRUE(FindInputTerminalOf(q, "A1", &input));
  EXPECT_TRUE(FindOutputTerminalOf(q, "B1", &output));
}

// The design text of recorded write-back calls: a count with flags 8 is
// followed by a comma, one with flags 20 closes its group and is followed
// by a separator; a text with flags 8 is followed by a comma, one with
// flags 4 closes its group, one with flags 20 closes its group and is
// followed by a separator.
inline std::string RenderSetupText(const std::vector<std::string>& calls) {
  struct Rule {
    const char* prefix;
    const char* after;
  };
  const Rule rules[] = {{"char ", ""}, {"int 8 ", ","}, {"int 20 ", "}:"}, {"text 8 ", ","}, {"text 0 ", ""}, {"text 4 ", "}"},
                        {"text 20 ", "}:"}};
  std::string text;
  for (const std::string& call : calls) {
    for (const Rule& rule : rules) {
      const std::string prefix = rule.prefix;
      if (call.compare(0, prefix.size(), prefix) == 0) text += call.substr(prefix.size()) + rule.after;
    }
  }
  return text;
}

// The module's own builder, the module alone in its procedure object, and
// that object laid out in a fresh table. The case stops at the first of
// these steps that fails.
struct AllocatedAlone {
  void Allocate(IQuantizedModule* module) {
    Ref<IProcObjBuilder> builder;
    RequireStep(module && module->CreateProcObjBuilder(&builder) && builder);
    RequireStep(builder->AddModule(module));
    RequireStep(builder->Build(&object) && object);
    RequireStep(CreateObject<RCObject2<optimizer_doubles::FakeWorkMemory>>(NullStruct{}, &work) && work);
    RequireStep(object->Allocate(table.Root(), work.get(), nullptr));
  }

  Ref<IProcedureObj> object;
  optimizer_doubles::FakeTable table;
  Ref<optimizer_doubles::FakeWorkMemory> work;
};

// A family's parameters and its DSP module Q, laid out alone on request.
template <class Parameters, class Q = IQuantizedModule>
struct DspModuleFixture {
  Q* Dsp() const { return static_cast<Q*>(module.get()); }
  ProcessingParameterSet* Set(int32_t index) const {
    return static_cast<ProcessingParameterSet*>(parameters->ParameterSetAt(index));
  }
  // What set index hands its writers: the first size bytes of value.
  template <class T>
  bool Write(int32_t index, T value, uint32_t size = sizeof(T)) {
    return Set(index)->WriteToListeners(&value, size, 0);
  }
  void Allocate() { layout.Allocate(module.get()); }
  // The module's area word at byte offset, read as a float.
  float Float(int32_t offset) const {
    const uint32_t word = table.Word(1, offset);
    float value;
    std::memcpy(&value, &word, 4);
    return value;
  }

  Ref<Parameters> parameters;
  Ref<IQuantizedModule> module;
  AllocatedAlone layout;
  const optimizer_doubles::FakeTable& table = layout.table;
};

inline ResourceFigures BuilderFigures(IProcObjBuilder* builder) {
  ResourceFigures f;
  EXPECT_TRUE(builder->GetResources(&f.time, &f.delay, &f.work));
  return f;
}

inline ResourceFigures ObjectFigures(IProcedureObj* object) {
  ResourceFigures f;
  EXPECT_TRUE(object->GetResources(&f.time, &f.delay, &f.work));
  return f;
}

// The members of a procedure object by the module names of their inputs.
inline std::vector<std::string> MemberNames(IProcedureObj* object) {
  std::vector<std::string> names;
  Ref<IEnumInputTerminal> inputs;
  RequireStep(object->EnumInputTerminals(&inputs) && inputs);
  for (const std::string& path : optimizer_doubles::Names(inputs.get())) names.push_back(path.substr(0, path.find('.')));
  return names;
}

// A fresh table, work memory and delay memory to allocate into.
struct AllocationTarget {
  AllocationTarget() {
    RequireStep(CreateObject<RCObject2<optimizer_doubles::FakeWorkMemory>>(NullStruct{}, &work) && work);
    RequireStep(CreateDelayMemoryAllocator(&delay) && delay);
  }
  bool Allocate(IProcedureObj* object) { return object->Allocate(table.Root(), work.get(), delay.get()); }
  optimizer_doubles::FakeTable table;
  Ref<optimizer_doubles::FakeWorkMemory> work;
  Ref<IDelayMemoryAllocator> delay;
};

// A table writer that keeps every write: its offset and its bytes read as
// 32-bit floats.
struct RecordingTableWriterBody : RCObjectRootEx<RCObjectSingleThreadModel>, IProcTableWriter {
  struct Written {
    int32_t offset;
    std::vector<float> values;
  };
  virtual ~RecordingTableWriterBody() = default;
  int32_t Write(int32_t offset, const void* data, int32_t size) override {
    std::vector<float> values(static_cast<size_t>(size) / sizeof(float));
    std::memcpy(values.data(), data, values.size() * sizeof(float));
    writes.push_back({offset, std::move(values)});
    return size;
  }
  int32_t WriteForced(int32_t offset, const void* data, int32_t size) override { return Write(offset, data, size); }
  int32_t WriteAddress(int32_t, int32_t) override { return 4; }
  void Read(int32_t, void*, int32_t) override {}
  bool ReadLive(int32_t, void*, int32_t) override { return false; }

  std::vector<Written> writes;
};
using RecordingTableWriter = RCObject2<RecordingTableWriterBody>;

inline Ref<RecordingTableWriter> MakeRecordingTableWriter() {
  Ref<RecordingTableWriter> writer;
  RequireStep(CreateObject<RecordingTableWriter>(NullStruct{}, &writer) && writer);
  return writer;
}
