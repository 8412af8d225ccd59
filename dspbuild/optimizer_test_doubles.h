#pragma once
// Test support for the optimizer, the builders and the inter-DSP links: a
// small design of DSP-side modules with types and figures, joined through
// their terminals, whose builders take up to a given number of modules of
// their own type.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dspbuild/dsp_memory_interfaces.h"
#include "dspbuild/meter_info.h"
#include "dspbuild/module_interfaces.h"
#include "dspbuild/optimizer.h"
#include "dspbuild/proc_obj_builder.h"
#include "dspbuild/proc_table_interfaces.h"
#include "dspbuild/procedure_object.h"

namespace optimizer_doubles {

struct ModuleDef {
  const char* name;
  int32_t type;
  ResourceFigures figures{};
  int32_t inputs = 1;
  int32_t outputs = 1;
  // How many modules of its type one procedure object serves.
  int32_t capacity = 1;
};

// A join "Module.B1" -> "Module.A2".
struct Join {
  const char* from;
  const char* to;
};

class Design {
 public:
  Design() = default;
  Design(std::vector<ModuleDef> modules, std::vector<Join> joins);
  ~Design();

  IQuantizedModule* Add(const ModuleDef& def);
  bool Connect(const char* from, const char* to);
  IQuantizedModule* Module(const std::string& name) const;
  IOutputTerminal* Output(const std::string& path) const;  // "Module.B1"
  IInputTerminal* Input(const std::string& path) const;    // "Module.A1"

  // The modules in name order, as the build hands them to the optimizer.
  std::vector<IQuantizedModule*> List() const;

  // Makes CreateProcObjBuilder of the named module fail.
  void BreakBuilder(const std::string& name);
  // Makes BindTerminalMemory of the named module fail.
  void BreakTerminalMemory(const std::string& name);

  // What the module was handed when its block was allocated. Its terminals
  // take their words and addresses from the blocks it is given.
  struct Handed {
    Ref<IProcTableWriter> firstWriter;
    Ref<IProcTableWriter> secondWriter;
    Ref<IMeterInfo> meter;
  };
  const Handed& HandedTo(const std::string& name) const;

 private:
  std::map<std::string, Ref<IQuantizedModule>> modules_;
};

// "Module.A1" for an input, its module's name "?" when it has none.
std::string PathOf(ITerminal* terminal);
// The paths of the inputs an output feeds, in order.
std::vector<std::string> FedInputs(IOutputTerminal* output);
// The path of an input's source, "" when nothing feeds it.
std::string SourceOf(IInputTerminal* input);

// The names of the members of a procedure object's terminals.
std::vector<std::string> Names(IEnumInputTerminal* terminals);
std::vector<std::string> Names(IEnumOutputTerminal* terminals);

// "name(count)" of each object of a collection, in order.
std::vector<std::string> Describe(IProcedureObjCollection* collection);

// A processing table with one image per chunk and bank base 0: enough to see
// which words a block writes. Chunk 0 is the root; children follow in
// creation order.
class FakeTable {
 public:
  FakeTable();
  ~FakeTable();

  IProcTableAllocator* Root() { return root_.get(); }
  size_t ChunkCount() const;
  size_t ChunkSize(size_t chunk) const;
  // Words never written read 0xC5C5C5C5.
  uint32_t Word(size_t chunk, int32_t offset) const;
  // Where in its parent a child chunk's address was to go.
  int32_t ChildOffset(size_t chunk) const;
  // Any write or block that reached past its chunk.
  bool Overran() const;

  struct Meter {
    int32_t type;
    int32_t offset;
    int32_t size;
  };
  const std::vector<Meter>& Meters() const;
  // The root refuses to grow.
  void Refuse();

  struct State;

 private:
  std::shared_ptr<State> state_;  // shared with the blocks and writers handed out
  Ref<IProcTableAllocator> root_;
};

// Hands out work memory from 0x2A000 in 4-byte steps.
class FakeWorkMemory : public RCObjectRootEx<RCObjectSingleThreadModel>, public IWorkMemoryAllocator {
 public:
  bool Allocate(uint32_t size, bool, uint32_t* address) override {
    if (refuse) return false;
    *address = next;
    next += (size + 3) & ~3u;
    return true;
  }
  uint32_t ZeroFill(IDspMemoryAccess*) override { return 0; }
  virtual ~FakeWorkMemory() = default;
  uint32_t next = 0x2A000;
  bool refuse = false;
};

}  // namespace optimizer_doubles
