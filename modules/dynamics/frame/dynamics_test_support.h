#pragma once
// Test support for the dynamics families: design modules made from a block
// of text by a family's factory creator, their DSP modules, those gathered
// into one procedure object, and one DSP module laid out alone.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "config/config_text_cursor.h"
#include "control/action.h"
#include "dspbuild/dsp_memory_test_doubles.h"
#include "dspbuild/module_setup_test_double.h"
#include "dspbuild/proc_table_interfaces.h"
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
// text.
inline std::vector<Ref<IQuantizedModule>> DspModules(Creator create, const char* text, int32_t count) {
  std::vector<Ref<IQuantizedModule>> made;
  for (int32_t i = 0; i < count; ++i) {
    Ref<IGUIModule> module;
    EXPECT_TRUE(Make(create, text, &module));
    RecordingQuantizeHelper helper;
    EXPECT_TRUE(module->Quantize(&helper));
    made.push_back(helper.modules.back());
  }
  return made;
}

// count DSP modules of text gathered by one builder into one procedure
// object.
inline Ref<IProcedureObj> BuiltObject(Creator create, const char* text, int32_t count) {
  std::vector<Ref<IQuantizedModule>> modules = DspModules(create, text, count);
  Ref<IProcObjBuilder> builder;
  Ref<IProcedureObj> object;
  if (!modules[0]->CreateProcObjBuilder(&builder)) return object;
  for (const Ref<IQuantizedModule>& m : modules) EXPECT_TRUE(builder->AddModule(m.get()));
  EXPECT_TRUE(builder->Build(&object));
  return object;
}

// A DSP module of family Q laid out alone in a block of capacity 1, with
// its design module and what the quantize step made besides.
template <class Q>
struct Allocated {
  Allocated(Creator create, const char* text) {
    EXPECT_TRUE(Make(create, text, &module));
    EXPECT_TRUE(module->Quantize(&helper));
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

}  // namespace dynamics_test
