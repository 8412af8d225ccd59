/*
 * Supplies the factory functions a design load calls: modules, connections, the optimizer,
 * processors and action macros. Each is backed by a double that does very little beyond writing
 * into one shared Record. Tests read the Record through Last() and clear it with Reset(). Modules
 * hold their terminals by reference, and terminals point back at their module without one.
 * Connecting an output to an input attaches the source and appends
 * "module.terminal->module.terminal". Flags in the Record make Quantize throw or Optimize fail,
 * and they limit how many collections the optimizer hands out.
 */
#include "config/loader_test_doubles.h"

#include <cstring>
#include <stdexcept>

#include "dspbuild/connection.h"
#include "dspbuild/module_factory.h"
#include "dspbuild/module_interfaces.h"
#include "dspbuild/optimizer.h"
#include "dspbuild/procedure_object.h"
#include "config/config_text_cursor.h"
#include "control/action_interfaces.h"

namespace loader_doubles {

// A single record shared by every double. Reset replaces it with a default-constructed one, so
// optimizerDspCount returns to -1 and all lists empty.
Record g_record;
Record& Last() { return g_record; }
void Reset() { g_record = Record{}; }

namespace {

class FakeInput;

// A name and a non-owning module pointer shared by both terminal kinds. FakeOutput::Connect reads
// the input's fields through a static_cast to FakeInput.
class FakeTerminalBase {
 public:
  std::string name;
  IModuleBase* module = nullptr;
};

class FakeOutput : public RCObjectRootEx<RCObjectSingleThreadModel>, public IOutputTerminal, public FakeTerminalBase {
 public:
  virtual ~FakeOutput() = default;
  HRESULT InternalQueryInterface(const IID&, void**) { return E_NOINTERFACE; }
  int32_t IsOutput() override { return 1; }
  int32_t GetIndex() override { return -1; }
  const char* GetName() override { return name.c_str(); }
  void SetModule(IModuleBase* m) override { module = m; }
  // False when no module is set; otherwise the comma expression assigns the reference and then
  // yields true.
  bool GetModule(Ref<IModuleBase>* out) override { return module && (*out = module, true); }
  bool GetAddress(int32_t*) override { return false; }
  bool Connect(IInputTerminal* input) override;
  bool ReplaceInput(IInputTerminal*, IEnumInputTerminal*) override { return false; }
  bool EnumConnectedInputs(Ref<IEnumInputTerminal>*) override { return false; }
  bool SetAddress(IProcTableAddress*) override { return false; }
  bool SetTrait(IOutputTerminalTrait*) override { return false; }
  bool SplitForInterconnect(IEnumInputTerminal*, const char*, const char*, Ref<IReplaceTerminal>*) override {
    return false;
  }
};

class FakeInput : public RCObjectRootEx<RCObjectSingleThreadModel>, public IInputTerminal, public FakeTerminalBase {
 public:
  virtual ~FakeInput() = default;
  int32_t IsOutput() override { return 0; }
  int32_t GetIndex() override { return -1; }
  const char* GetName() override { return name.c_str(); }
  void SetModule(IModuleBase* m) override { module = m; }
  bool GetModule(Ref<IModuleBase>* out) override { return module && (*out = module, true); }
  bool GetAddress(int32_t*) override { return false; }
  // An input takes one source. A second attach is refused until DetachSource clears the first.
  bool AttachSource(IOutputTerminal* s) override {
    if (source) return false;
    source = s;
    return true;
  }
  // Ignores its argument, hands back whichever source was attached and leaves none.
  IOutputTerminal* DetachSource(IOutputTerminal*) override { return std::exchange(source, nullptr); }
  bool GetSource(Ref<IOutputTerminal>* out) override { return source && (*out = source, true); }
  bool SetAddressWriter(IProcTableWriter*) override { return false; }
  bool SolveAddress() override { return false; }
  bool AddTrait(IInputTerminalTrait*) override { return false; }
  IOutputTerminal* source = nullptr;  // not counted, as in the real terminals
};

// The input attaches first, so a refused join records nothing. The cast assumes every input passed
// here is a FakeInput.
bool FakeOutput::Connect(IInputTerminal* input) {
  if (!input->AttachSource(this)) return false;
  auto* in = static_cast<FakeInput*>(input);
  // "?" stands in for a terminal whose module pointer is null, for example after its module's
  // destructor has cleared it.
  g_record.connections.push_back(std::string(module ? module->GetName() : "?") + "." + name + "->" +
                                 (in->module ? in->module->GetName() : "?") + "." + in->name);
  return true;
}

// A quantized module known only by its name. GetType answers 2, GetName answers the name and
// AdoptTerminals answers 0; every other query refuses.
class FakeQuantized : public RCObjectRootEx<RCObjectSingleThreadModel>, public IQuantizedModule {
 public:
  explicit FakeQuantized(std::string n) : name_(std::move(n)) {}
  virtual ~FakeQuantized() = default;
  const char* GetName() override { return name_.c_str(); }
  bool FindTerminal(const char*, Ref<IUnknown>*) override { return false; }
  bool EnumInputTerminals(Ref<IEnumInputTerminal>*) override { return false; }
  bool EnumOutputTerminals(Ref<IEnumOutputTerminal>*) override { return false; }
  int32_t GetType() override { return 2; }
  bool CreateProcObjBuilder(Ref<IProcObjBuilder>*) override { return false; }
  bool BindTerminalMemory(IWorkMemoryAllocator*, IProcTableBuilder*, IProcTableBuilder*) override { return false; }
  int32_t AdoptTerminals(IModuleBase*) override { return 0; }
  bool SetParamWriter(IProcTableWriter*, IProcTableWriter*) override { return false; }
  bool SetMeterInfo(IMeterInfo*) override { return false; }
  bool GetBandCount(int32_t*) override { return false; }
  bool SetLevelMeterInfo(IMeterInfo*) override { return false; }

 private:
  std::string name_;
};

class FakeModule : public RCObjectRootEx<RCObjectSingleThreadModel>, public IGUIModule {
 public:
  FakeModule(std::string name, std::string label, int32_t number)
      : name_(std::move(name)), label_(std::move(label)), number_(number) {}
  // A connection can keep a terminal alive through its own reference after the module dies.
  // Clearing the back pointers keeps such a terminal from reaching a freed module.
  virtual ~FakeModule() {
    // Terminals point back at their module without a reference.
    for (auto& t : inputs_) static_cast<FakeInput*>(t.get())->module = nullptr;
    for (auto& t : outputs_) static_cast<FakeOutput*>(t.get())->module = nullptr;
  }
  // The new terminal is created through CreateObject, named, bound to this module, and kept alive
  // by inputs_.
  void AddInput(const char* n) {
    Ref<IInputTerminal> t;
    CreateObject<RCObject2<FakeInput>>(NullStruct{}, &t);
    static_cast<FakeInput*>(t.get())->name = n;
    t->SetModule(this);
    inputs_.push_back(t);
  }
  void AddOutput(const char* n) {
    Ref<IOutputTerminal> t;
    CreateObject<RCObject2<FakeOutput>>(NullStruct{}, &t);
    static_cast<FakeOutput*>(t.get())->name = n;
    t->SetModule(this);
    outputs_.push_back(t);
  }
  const char* GetName() override { return name_.c_str(); }
  // Inputs are searched before outputs with an exact strcmp, so an input that shares a name with
  // an output is the one found.
  bool FindTerminal(const char* name, Ref<IUnknown>* out) override {
    for (auto& t : inputs_)
      if (std::strcmp(t->GetName(), name) == 0) return *out = static_cast<ITerminal*>(t.get()), true;
    for (auto& t : outputs_)
      if (std::strcmp(t->GetName(), name) == 0) return *out = static_cast<ITerminal*>(t.get()), true;
    return false;
  }
  bool EnumInputTerminals(Ref<IEnumInputTerminal>*) override { return false; }
  bool EnumOutputTerminals(Ref<IEnumOutputTerminal>*) override { return false; }
  int32_t GetModuleId() override { return number_; }
  const char* GetLabel() override { return label_.c_str(); }
  // throwInQuantize lets a test watch a load meet an exception. Otherwise this creates "<name>/Q",
  // records its name in order, and answers with the helper's result.
  bool Quantize(IQuantizeHelper* helper) override {
    if (g_record.throwInQuantize) throw std::runtime_error("quantize");
    Ref<IQuantizedModule> q;
    CreateObject<RCObject2<FakeQuantized>>(NullStruct{}, &q, name_ + "/Q");
    g_record.quantized.push_back(q->GetName());
    return helper->AddQuantizedModule(q.get());
  }
  bool FindParameter(const char*, Ref<ICustomParamParser>*, Ref<IUserAccessibleParameter>*) override { return false; }
  bool GetMeterInfo(Ref<IMeterInfo>*) override { return false; }
  bool CreateBulkSetupAction(ConfigTextCursor*, Ref<IAction>*) override { return false; }
  bool UpdateAllParameters() override { return false; }
  bool WriteSetup(ISetupTextWriter*) override { return false; }
  bool CreateGroupingInfos(int32_t, int32_t, const ConfigTextCursor&, Ref<IEnumGroupingInfos>*) override { return false; }
  bool CreateCustomEntry(const ConfigTextCursor&, Ref<IMirelCustomEntry>*) override { return false; }

 private:
  std::string name_, label_;
  int32_t number_;
  std::vector<Ref<IInputTerminal>> inputs_;
  std::vector<Ref<IOutputTerminal>> outputs_;
};

// An action that only names its module.
class FakeAction : public RCObjectRootEx<RCObjectSingleThreadModel>, public IAction {
 public:
  explicit FakeAction(std::string n) : name(std::move(n)) {}
  virtual ~FakeAction() = default;
  bool AttachFeedbackSink(IFeedbackToEventSource*, bool) override { return true; }
  bool Perform(IPUIValue*, int32_t) override { return true; }
  bool IsSelector() override { return false; }
  bool QueryChangeListeners(Ref<IUnknown>*) override { return false; }
  bool Execute(int32_t) override { return false; }
  bool Update(int32_t) override { return false; }
  bool QueryListenerObject(Ref<IUnknown>*) override { return false; }
  std::string name;
};

class FakeMacro : public RCObjectRootEx<RCObjectSingleThreadModel>,
                  public InterfaceImpl<IActionMacroSetup, IAction> {
 public:
  // A position below 1 appends the action's name and any other position puts it first. A null
  // action is recorded as "(none)", and any other action must be a FakeAction for the cast.
  bool AddAction(IAction* action, int32_t position) override {
    std::string n = action ? static_cast<FakeAction*>(action)->name : "(none)";
    if (position < 1)
      g_record.macroActions.push_back(n);
    else
      g_record.macroActions.insert(g_record.macroActions.begin(), n);
    return true;
  }
  // The macro serves as its own action.
  bool GetAction(Ref<IAction>* out) override { return *out = static_cast<IAction*>(this), true; }
  bool AttachFeedbackSink(IFeedbackToEventSource*, bool) override { return true; }
  bool Perform(IPUIValue*, int32_t) override { return true; }
  bool IsSelector() override { return false; }
  bool QueryChangeListeners(Ref<IUnknown>*) override { return false; }
  bool Execute(int32_t) override { return false; }
  bool Update(int32_t) override { return false; }
  bool QueryListenerObject(Ref<IUnknown>*) override { return false; }
};

// Holds one output and the inputs in the order they were given. It does not join them; the
// references alone keep the terminals alive.
class FakeConnection : public RCObjectRootEx<RCObjectSingleThreadModel>, public IConnection {
 public:
  virtual ~FakeConnection() = default;
  bool GetOutputTerminal(Ref<IOutputTerminal>* out) override { return output && (*out = output, true); }
  std::span<const Ref<IInputTerminal>> GetInputRange() override { return inputs; }
  bool ReplaceInput(IInputTerminal*, std::span<IInputTerminal* const>) override { return false; }
  Ref<IOutputTerminal> output;
  std::vector<Ref<IInputTerminal>> inputs;
};

class FakeCollection : public RCObjectRootEx<RCObjectSingleThreadModel>, public IProcedureObjCollection {
 public:
  virtual ~FakeCollection() = default;
  // Every index yields null and false, so the collection always looks empty.
  bool GetAt(uint32_t, Ref<IProcedureObj>* out) override { return *out = nullptr, false; }
  bool GetOwner(Ref<IUnknown>* out) override { return *out = nullptr, true; }
};

class FakeOptimizer : public RCObjectRootEx<RCObjectSingleThreadModel>, public IOptimizer {
 public:
  explicit FakeOptimizer(int32_t dsps, size_t modules) : dsps_(dsps), modules_(modules) {}
  virtual ~FakeOptimizer() = default;
  // With failOptimize set, this answers false and leaves both outputs untouched. Otherwise totals
  // scale with the module count and capacity with the DSP count. For example, 3 modules and 2 DSPs
  // give totals {3000, 12288, 192} and capacity {40300, 0x2000000, 0xC000}.
  bool Optimize(ResourceFigures* totals, ResourceFigures* capacity, IUnknown*) override {
    if (g_record.failOptimize) return false;
    uint32_t n = static_cast<uint32_t>(modules_);
    *totals = {1000 * n, 4096 * n, 64 * n};
    uint32_t d = static_cast<uint32_t>(dsps_);
    *capacity = {20150 * d, 0x1000000u * d, 0x6000u * d};
    return true;
  }
  bool GetCollection(uint32_t index, Ref<IProcedureObjCollection>* out) override {
    // Only indices below collectionsOffered yield a fresh empty collection, so with the default of
    // 0 the first request already fails.
    if (index >= g_record.collectionsOffered) return false;
    return CreateObject<RCObject2<FakeCollection>>(NullStruct{}, out);
  }

 private:
  int32_t dsps_;
  size_t modules_;
};

class FakeProcessor : public RCObjectRootEx<RCObjectSingleThreadModel>, public IProcessor {
 public:
  virtual ~FakeProcessor() = default;
  bool AttachMemory(IDspMemoryAccess*) override { return false; }
  bool GetProcTable(Ref<IProcTable>*) override { return false; }
  bool ClearMemory() override { return false; }
  uint32_t GetProcessingTime() override { return 0; }
};

}  // namespace
}  // namespace loader_doubles

using namespace loader_doubles;

// The type word is read from rest; no word, or "FAIL", refuses the module. The label comes from
// quoted text at the start of body and stays empty without one. Types other than IO, SRC and SINK
// get no terminals. On success a setup action named after the module is always produced.
bool CreateGUIModule(const char* name, ConfigTextCursor body, int32_t moduleNumber, ConfigTextCursor rest,
                     IModuleSetup*, IIOCardModuleMapper*, Ref<IAction>* setupAction, Ref<IGUIModule>* out) {
  std::string type;
  if (!ReadWordString(&rest, &type) || type == "FAIL") return false;
  std::string label;
  const char* text = nullptr;
  int32_t length = 0;
  if (body.ReadQuoted(&text, &length)) label.assign(text, static_cast<size_t>(length));
  Ref<IGUIModule> module;
  CreateObject<RCObject2<FakeModule>>(NullStruct{}, &module, name, label, moduleNumber);
  auto* m = static_cast<FakeModule*>(module.get());
  if (type == "IO" || type == "SINK") m->AddInput("A1");
  if (type == "IO" || type == "SRC") m->AddOutput("B1");
  CreateObject<RCObject2<FakeAction>>(NullStruct{}, setupAction, std::string(name));
  *out = std::move(module);
  return true;
}

bool CreateConnection(const char*, std::span<ITerminal* const> terminals, Ref<IConnection>* out) {
  Ref<IConnection> made;
  CreateObject<RCObject2<FakeConnection>>(NullStruct{}, &made);
  auto* c = static_cast<FakeConnection*>(made.get());
  // Terminals are sorted by IsOutput. A later output replaces an earlier one, and inputs keep
  // their order.
  for (ITerminal* t : terminals) {
    if (t->IsOutput())
      c->output = static_cast<IOutputTerminal*>(t);
    else
      c->inputs.push_back(static_cast<IInputTerminal*>(t));
  }
  *out = std::move(made);
  return true;
}

// The count is recorded before it is checked, so a test can see refused counts too. Only 1 to 4
// DSPs are accepted.
bool Optimizer::Create(int32_t dspCount, std::vector<IQuantizedModule*>* modules, Ref<IOptimizer>* out) {
  g_record.optimizerDspCount = dspCount;
  if (dspCount < 1 || dspCount > 4) return false;
  return CreateObject<RCObject2<FakeOptimizer>>(NullStruct{}, out, dspCount, modules->size());
}

bool CreateProcessor(IProcedureObjCollection*, Ref<IProcessor>* out) {
  // Counts every request, whether or not the object is then created.
  ++g_record.processorsBuilt;
  return CreateObject<RCObject2<FakeProcessor>>(NullStruct{}, out);
}

// The name and the selection setter are ignored; each macro records into the shared Record.
bool CreateActionMacro(const char*, IMacroSelectionSetter*, Ref<IActionMacroSetup>* out) {
  return CreateObject<RCObject2Ex<FakeMacro>>(NullStruct{}, out);
}
