/*
 * Provides fake modules, builders, procedure objects and a fake processing table, so that
 * optimizer and builder code can be driven and its results checked. Design owns TestModules by
 * name; each one creates inputs A1..An and outputs B1..Bn and hands out a TestBuilder. That
 * builder accepts only modules of its own type, up to the module's capacity, and builds a
 * TestProcObj whose resources are its members' summed figures. FakeTable holds one State of byte
 * chunks that is shared by every allocator, builder and writer it hands out. Those objects address
 * a chunk through absolute offsets, and any access outside a chunk sets a flag instead of touching
 * memory.
 */
#include "dspbuild/optimizer_test_doubles.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "dspbuild/terminal_walk.h"

namespace optimizer_doubles {
namespace {

// Declared ahead because TestProcObj and TestBuilder sum figures before TestModule is defined;
// every module passed in must have been created by Design, since the definition casts it to
// TestModule.
ResourceFigures FiguresOf(IQuantizedModule* module);

// For example, ('B', 2) yields "B2"; the 16-byte buffer holds the prefix, any int32 and the
// terminator.
std::string TerminalName(char prefix, int32_t number) {
  char name[16];
  std::snprintf(name, sizeof name, "%c%d", prefix, static_cast<int>(number));
  return name;
}

// The procedure object a TestBuilder makes, named "Proc" plus the module type, for example
// "Proc7".
class TestProcObj : public ProcedureObjectRoot {
 public:
  explicit TestProcObj(int32_t type) : name_("Proc" + std::to_string(type)) {}
  const char* GetName() override { return name_.c_str(); }
  // Adds up the figures of the modules that Build put into this object; the sums wrap in uint32_t
  // and the call always succeeds.
  bool GetResources(uint32_t* time, uint32_t* delay, uint32_t* work) override {
    ResourceFigures sum;
    for (auto& m : m_members) {
      ResourceFigures f = FiguresOf(m.get());
      sum.time += f.time;
      sum.delay += f.delay;
      sum.work += f.work;
    }
    *time = sum.time;
    *delay = sum.delay;
    *work = sum.work;
    return true;
  }
  // Succeeds without taking any table, work or delay memory.
  bool Allocate(IProcTableAllocator*, IWorkMemoryAllocator*, IDelayMemoryAllocator*) override { return true; }

 private:
  std::string name_;
};

// Accepts a module only when its type matches and fewer than capacity modules are held: with
// capacity 2, the third matching AddModule returns false.
class TestBuilder : public ProcObjBuilder_Normal {
 public:
  TestBuilder(int32_t type, int32_t capacity) : type_(type), capacity_(capacity) {}
  bool AddModule(IQuantizedModule* module) override {
    if (module->GetType() != type_ || static_cast<int32_t>(m_modules.size()) >= capacity_) return false;
    return ProcObjBuilder_Normal::AddModule(module);
  }
  bool Build(Ref<IProcedureObj>* out) override {
    Ref<IProcedureObj> made;
    // The new object receives every collected module in the order they were added.
    if (!CreateObject<RCObject2<TestProcObj>>(NullStruct{}, &made, type_)) return false;
    for (auto& m : m_modules) static_cast<TestProcObj*>(made.get())->AddModule(m.get());
    *out = std::move(made);
    return true;
  }
  // Gives the same sums the built object would report, so figures can be checked before Build.
  bool GetResources(uint32_t* time, uint32_t* delay, uint32_t* work) override {
    *time = *delay = *work = 0;
    for (auto& m : m_modules) {
      ResourceFigures f = FiguresOf(m.get());
      *time += f.time;
      *delay += f.delay;
      *work += f.work;
    }
    return true;
  }

 private:
  int32_t type_;
  int32_t capacity_;
};

// A module whose terminals are made in the constructor with zero-based indices, so A1 has index 0
// and B3 has index 2.
class TestModule : public RCObjectRootEx<RCObjectSingleThreadModel>, public IQuantizedModule {
 public:
  explicit TestModule(const ModuleDef& def) : def_(def), name_(def.name) {
    for (int32_t i = 1; i <= def.inputs; ++i) {
      Ref<IInputTerminal> t;
      CreateInputTerminal(TerminalName('A', i).c_str(), i - 1, &t);
      t->SetModule(this);
      inputs_.push_back(t);
    }
    for (int32_t i = 1; i <= def.outputs; ++i) {
      Ref<IOutputTerminal> t;
      CreateOutputTerminal(TerminalName('B', i).c_str(), i - 1, &t);
      t->SetModule(this);
      outputs_.push_back(t);
    }
  }
  // Clears the terminals' back pointers, since the terminals can still be held through Refs after
  // the module is gone.
  virtual ~TestModule() {
    for (auto& t : inputs_) t->SetModule(nullptr);
    for (auto& t : outputs_) t->SetModule(nullptr);
  }

  const char* GetName() override { return name_.c_str(); }
  // Searches inputs before outputs; on a match the comma expression stores the terminal and
  // returns true.
  bool FindTerminal(const char* name, Ref<IUnknown>* out) override {
    for (auto& t : inputs_)
      if (std::strcmp(t->GetName(), name) == 0) return *out = static_cast<ITerminal*>(t.get()), true;
    for (auto& t : outputs_)
      if (std::strcmp(t->GetName(), name) == 0) return *out = static_cast<ITerminal*>(t.get()), true;
    return false;
  }
  bool EnumInputTerminals(Ref<IEnumInputTerminal>* out) override {
    return CreateEnumerator<IInputTerminal>(inputs_.begin(), inputs_.end(), out);
  }
  bool EnumOutputTerminals(Ref<IEnumOutputTerminal>* out) override {
    return CreateEnumerator<IOutputTerminal>(outputs_.begin(), outputs_.end(), out);
  }
  int32_t GetType() override { return def_.type; }
  // Fails once Design::BreakBuilder has named this module.
  bool CreateProcObjBuilder(Ref<IProcObjBuilder>* out) override {
    if (brokenBuilder_) return false;
    return CreateObject<RCObject2<TestBuilder>>(NullStruct{}, out, def_.type, def_.capacity);
  }
  // Input i reads its source through word i of the inputs block; output i
  // lives at word i of the outputs block.
  bool BindTerminalMemory(IWorkMemoryAllocator*, IProcTableBuilder* inputs, IProcTableBuilder* outputs) override {
    // Fails once Design::BreakTerminalMemory has named this module.
    if (brokenTerminalMemory_) return false;
    // Each terminal takes the 4-byte word at 4*i in its block, so the third input writes at offset
    // 8; a null block leaves that side unbound.
    for (size_t i = 0; inputs && i < inputs_.size(); ++i) {
      Ref<IProcTableWriter> writer;
      if (!inputs->GetWriter(static_cast<int32_t>(4 * i), 4, &writer)) return false;
      inputs_[i]->SetAddressWriter(writer.get());
    }
    for (size_t i = 0; outputs && i < outputs_.size(); ++i) {
      Ref<IProcTableAddress> address;
      if (!outputs->CreateAddress(static_cast<int32_t>(4 * i), &address)) return false;
      outputs_[i]->SetAddress(address.get());
    }
    return true;
  }
  // Adopts no terminals from the given module and reports a count of 0.
  int32_t AdoptTerminals(IModuleBase*) override { return 0; }
  // Keeps the writers so that tests can read them back through Design::HandedTo.
  bool SetParamWriter(IProcTableWriter* first, IProcTableWriter* second) override {
    handed_.firstWriter = first;
    handed_.secondWriter = second;
    return true;
  }
  bool SetMeterInfo(IMeterInfo* info) override {
    handed_.meter = info;
    return true;
  }
  // The module has no bands and refuses a level meter.
  bool GetBandCount(int32_t*) override { return false; }
  bool SetLevelMeterInfo(IMeterInfo*) override { return false; }

  const ResourceFigures& Figures() const { return def_.figures; }
  IInputTerminal* InputNamed(const std::string& n) const {
    for (auto& t : inputs_)
      if (n == t->GetName()) return t.get();
    return nullptr;
  }
  IOutputTerminal* OutputNamed(const std::string& n) const {
    for (auto& t : outputs_)
      if (n == t->GetName()) return t.get();
    return nullptr;
  }
  // Public so that Design can set them; nothing resets them.
  bool brokenBuilder_ = false;
  bool brokenTerminalMemory_ = false;
  Design::Handed handed_;

 private:
  ModuleDef def_;
  std::string name_;
  std::vector<Ref<IInputTerminal>> inputs_;
  std::vector<Ref<IOutputTerminal>> outputs_;
};

// The static cast is valid only for modules created by Design::Add.
ResourceFigures FiguresOf(IQuantizedModule* module) { return static_cast<TestModule*>(module)->Figures(); }

// Splits at the first dot: "Mix.B1" gives {"Mix", "B1"}, so a module name cannot contain a dot; a
// path without a dot throws.
std::pair<std::string, std::string> Split(const std::string& path) {
  size_t dot = path.find('.');
  if (dot == std::string::npos) throw std::invalid_argument("terminal path without '.': " + path);
  return {path.substr(0, dot), path.substr(dot + 1)};
}

}  // namespace

// All modules are added before any join, so a join may name a module listed after it; a refused
// join throws with its source path.
Design::Design(std::vector<ModuleDef> modules, std::vector<Join> joins) {
  for (const ModuleDef& def : modules) Add(def);
  for (const Join& join : joins) {
    if (!Connect(join.from, join.to)) throw std::invalid_argument(std::string("cannot join ") + join.from);
  }
}

Design::~Design() = default;

// A name that is already present replaces the earlier module in the map, which drops the map's
// reference to it.
IQuantizedModule* Design::Add(const ModuleDef& def) {
  Ref<IQuantizedModule> module;
  CreateObject<RCObject2<TestModule>>(NullStruct{}, &module, def);
  IQuantizedModule* raw = module.get();
  modules_[def.name] = std::move(module);
  return raw;
}

// Throws on an unknown name instead of returning null, so callers never check for null.
IQuantizedModule* Design::Module(const std::string& name) const {
  auto it = modules_.find(name);
  if (it == modules_.end()) throw std::invalid_argument("no module " + name);
  return it->second.get();
}

IOutputTerminal* Design::Output(const std::string& path) const {
  auto [module, terminal] = Split(path);
  IOutputTerminal* t = static_cast<TestModule*>(Module(module))->OutputNamed(terminal);
  if (!t) throw std::invalid_argument("no output " + path);
  return t;
}

IInputTerminal* Design::Input(const std::string& path) const {
  auto [module, terminal] = Split(path);
  IInputTerminal* t = static_cast<TestModule*>(Module(module))->InputNamed(terminal);
  if (!t) throw std::invalid_argument("no input " + path);
  return t;
}

// An unknown module or terminal throws from Output or Input; otherwise the terminal's own Connect
// result is returned.
bool Design::Connect(const char* from, const char* to) { return Output(from)->Connect(Input(to)); }

// The map is keyed by name, so the list comes out in name order, not in the order modules were
// added.
std::vector<IQuantizedModule*> Design::List() const {
  std::vector<IQuantizedModule*> list;
  for (auto& [name, module] : modules_) list.push_back(module.get());
  return list;
}

void Design::BreakBuilder(const std::string& name) { static_cast<TestModule*>(Module(name))->brokenBuilder_ = true; }

void Design::BreakTerminalMemory(const std::string& name) {
  static_cast<TestModule*>(Module(name))->brokenTerminalMemory_ = true;
}

const Design::Handed& Design::HandedTo(const std::string& name) const {
  return static_cast<TestModule*>(Module(name))->handed_;
}

std::string PathOf(ITerminal* terminal) {
  Ref<IModuleBase> module;
  // "?" stands in for the owner when the terminal reports no module.
  std::string owner = terminal->GetModule(&module) ? module->GetName() : "?";
  return owner + "." + terminal->GetName();
}

std::vector<std::string> FedInputs(IOutputTerminal* output) {
  std::vector<std::string> paths;
  Ref<IEnumInputTerminal> inputs;
  // An output that cannot enumerate its connections yields an empty list; the lambda returns true
  // so that the walk visits every input.
  if (!output->EnumConnectedInputs(&inputs)) return paths;
  ForEachTerminal(inputs.get(), [&](IInputTerminal* input) {
    paths.push_back(PathOf(input));
    return true;
  });
  return paths;
}

std::string SourceOf(IInputTerminal* input) {
  Ref<IOutputTerminal> source;
  // An input with no source yields an empty string.
  return input->GetSource(&source) ? PathOf(source.get()) : "";
}

std::vector<std::string> Names(IEnumInputTerminal* terminals) {
  std::vector<std::string> names;
  ForEachTerminal(terminals, [&](IInputTerminal* t) {
    names.push_back(PathOf(t));
    return true;
  });
  return names;
}

std::vector<std::string> Names(IEnumOutputTerminal* terminals) {
  std::vector<std::string> names;
  ForEachTerminal(terminals, [&](IOutputTerminal* t) {
    names.push_back(PathOf(t));
    return true;
  });
  return names;
}

std::vector<std::string> Describe(IProcedureObjCollection* collection) {
  std::vector<std::string> out;
  Ref<IProcedureObj> object;
  // Stops at the first index GetAt refuses, so a gap ends the listing.
  for (uint32_t i = 0; collection->GetAt(i, &object); ++i) {
    out.push_back(std::string(object->GetName()) + "(" + std::to_string(object->GetModuleCount()) + ")");
  }
  return out;
}

}  // namespace optimizer_doubles

namespace optimizer_doubles {

// Chunk 0 is the root with parentOffset -1; each child chunk records where in its parent it was
// created.
struct FakeTable::State {
  struct Chunk {
    std::vector<uint8_t> bytes;
    int32_t parentOffset = -1;
  };
  std::vector<Chunk> chunks;
  std::vector<Meter> meters;
  bool refuse = false;
  bool overran = false;

  // Adds offset and size as size_t so the sum cannot overflow int32; a failure latches overran for
  // the whole table.
  bool Fits(size_t chunk, int32_t offset, int32_t size) {
    bool fits = offset >= 0 && size >= 0 && static_cast<size_t>(offset) + static_cast<size_t>(size) <= chunks[chunk].bytes.size();
    if (!fits) overran = true;
    return fits;
  }
};

namespace {

using TableState = std::shared_ptr<FakeTable::State>;

// Writes into one chunk at base_ plus the caller's offset and returns the number of bytes written,
// or 0 when the range does not fit.
class FakeWriter : public RCObjectRootEx<RCObjectSingleThreadModel>, public IProcTableWriter {
 public:
  FakeWriter(TableState state, size_t chunk, int32_t base) : state_(std::move(state)), chunk_(chunk), base_(base) {}
  int32_t Write(int32_t offset, const void* data, int32_t size) override {
    if (!state_->Fits(chunk_, base_ + offset, size)) return 0;
    std::memcpy(state_->chunks[chunk_].bytes.data() + base_ + offset, data, static_cast<size_t>(size));
    return size;
  }
  int32_t WriteForced(int32_t offset, const void* data, int32_t size) override { return Write(offset, data, size); }
  // Stores the relative value as a raw 4-byte word in host byte order.
  int32_t WriteAddress(int32_t offset, int32_t relative) override { return Write(offset, &relative, 4); }
  // An out-of-range read leaves the buffer as it was and only sets the overrun flag.
  void Read(int32_t offset, void* buffer, int32_t size) override {
    if (state_->Fits(chunk_, base_ + offset, size))
      std::memcpy(buffer, state_->chunks[chunk_].bytes.data() + base_ + offset, static_cast<size_t>(size));
  }
  // Live reads are not supported and always fail.
  bool ReadLive(int32_t, void*, int32_t) override { return false; }
  virtual ~FakeWriter() = default;

 private:
  TableState state_;
  size_t chunk_;
  int32_t base_;
};

class FakeAddress : public RCObjectRootEx<RCObjectSingleThreadModel>, public IProcTableAddress {
 public:
  explicit FakeAddress(int32_t offset) : offset_(offset) {}
  // Reports the absolute offset within the chunk that the block gave it.
  bool GetAddress(int32_t* out) override { return *out = offset_, true; }
  virtual ~FakeAddress() = default;

 private:
  int32_t offset_;
};

// A meter with no words and type 0; only the FakeTable meter record carries the request.
class FakeMeter : public RCObjectRootEx<RCObjectSingleThreadModel>, public IMeterInfo {
 public:
  int32_t GetWordCount() override { return 0; }
  uint8_t GetType() override { return 0; }
  int32_t ReadWords(void*) override { return 0; }
  virtual ~FakeMeter() = default;
};

class FakeAllocator;

// start_ is absolute within the chunk, and each nested object adds its offset to it: a builder at
// 16, a sub-builder at 8 and a writer at 4 write at 28.
class FakeBuilder : public RCObjectRootEx<RCObjectSingleThreadModel>, public IProcTableBuilder {
 public:
  FakeBuilder(TableState state, size_t chunk, int32_t start)
      : state_(std::move(state)), chunk_(chunk), start_(start) {}
  // The size argument is ignored; bounds are checked only when a write happens.
  bool GetWriter(int32_t offset, int32_t, Ref<IProcTableWriter>* out) override {
    return CreateObject<RCObject2<FakeWriter>>(NullStruct{}, out, state_, chunk_, start_ + offset);
  }
  bool GetSubBuilder(int32_t offset, int32_t, Ref<IProcTableBuilder>* out) override {
    return CreateObject<RCObject2<FakeBuilder>>(NullStruct{}, out, state_, chunk_, start_ + offset);
  }
  bool CreateMeterInfo(int32_t type, int32_t offset, int32_t size, Ref<IMeterInfo>* out) override {
    // Records the meter with its absolute offset, so tests can see where it landed.
    state_->meters.push_back({type, start_ + offset, size});
    return CreateObject<RCObject2<FakeMeter>>(NullStruct{}, out);
  }
  bool CreateAddress(int32_t offset, Ref<IProcTableAddress>* out) override {
    return CreateObject<RCObject2<FakeAddress>>(NullStruct{}, out, start_ + offset);
  }
  bool CreateChild(int32_t offset, Ref<IProcTableAllocator>* out) override;
  virtual ~FakeBuilder() = default;

 private:
  TableState state_;
  size_t chunk_;
  int32_t start_;
};

// Allocate appends size bytes of 0xC5 to the end of its chunk and returns a builder at the old
// end: on a 12-byte chunk, Allocate(8) starts at 12 and leaves 20 bytes.
class FakeAllocator : public RCObjectRootEx<RCObjectSingleThreadModel>, public IProcTableAllocator {
 public:
  FakeAllocator(TableState state, size_t chunk) : state_(std::move(state)), chunk_(chunk) {}
  bool Allocate(int32_t size, Ref<IProcTableBuilder>* out) override {
    // Only the root chunk obeys Refuse; child allocators keep growing.
    if (chunk_ == 0 && state_->refuse) return false;
    auto& bytes = state_->chunks[chunk_].bytes;
    int32_t start = static_cast<int32_t>(bytes.size());
    bytes.resize(bytes.size() + static_cast<size_t>(size), 0xC5);
    return CreateObject<RCObject2<FakeBuilder>>(NullStruct{}, out, state_, chunk_, start);
  }
  bool Detach() override { return true; }
  virtual ~FakeAllocator() = default;

 private:
  TableState state_;
  size_t chunk_;
};

// The new chunk takes the next index and remembers its absolute offset in this chunk; the
// allocator it returns grows only that chunk.
bool FakeBuilder::CreateChild(int32_t offset, Ref<IProcTableAllocator>* out) {
  state_->chunks.push_back({{}, start_ + offset});
  return CreateObject<RCObject2<FakeAllocator>>(NullStruct{}, out, state_, state_->chunks.size() - 1);
}

}  // namespace

FakeTable::FakeTable() : state_(std::make_shared<State>()) {
  // Chunk 0 must exist before the root allocator is made, because the allocator indexes chunks[0].
  state_->chunks.emplace_back();
  CreateObject<RCObject2<FakeAllocator>>(NullStruct{}, &root_, state_, 0);
}
FakeTable::~FakeTable() = default;

size_t FakeTable::ChunkCount() const { return state_->chunks.size(); }
size_t FakeTable::ChunkSize(size_t chunk) const { return state_->chunks.at(chunk).bytes.size(); }
uint32_t FakeTable::Word(size_t chunk, int32_t offset) const {
  // Rejects any word that is not wholly inside the chunk, and an unknown chunk throws from at();
  // the bytes are read in host order.
  if (offset < 0 || static_cast<size_t>(offset) + 4 > ChunkSize(chunk)) throw std::out_of_range("word outside the chunk");
  uint32_t word = 0;
  std::memcpy(&word, state_->chunks.at(chunk).bytes.data() + offset, 4);
  return word;
}
int32_t FakeTable::ChildOffset(size_t chunk) const { return state_->chunks.at(chunk).parentOffset; }
bool FakeTable::Overran() const { return state_->overran; }
const std::vector<FakeTable::Meter>& FakeTable::Meters() const { return state_->meters; }
// Affects only later Allocate calls on the root.
void FakeTable::Refuse() { state_->refuse = true; }

}  // namespace optimizer_doubles
