/*
 * Gives every module its two terminal lists and the ways to grow, search, wire and dump them, plus
 * free wiring helpers that work on any IModuleBase through its FindTerminal. CreateTerminalLists
 * must run first: until then the builders and enumerators are null, and adding, finding or
 * indexing fails. Each search clones a stored enumerator and resets the clone, so the stored
 * enumerators are never moved. A terminal added to a module gets that module's face as its owner,
 * and wiring then goes from output terminals to the inputs they feed.
 */
#include "dspbuild/module_root.h"

#include <cstring>

#include "config/string_format.h"
#include "config/trace_log.h"

namespace {

// Walks a reset clone, comparing names exactly with strcmp, and hands out the first match; a null
// list or name, a failed clone or no match gives false.
template <class T>
bool FindIn(IEnumXXX<T>* list, const char* name, Ref<T>* out) {
  if (!list || !name) return false;
  Ref<IEnumXXX<T>> walk;
  if (list->Clone(&walk) != S_OK || !walk) return false;
  walk->Reset();
  Ref<T> item;
  while (walk->Next(1, &item, nullptr) == S_OK) {
    if (std::strcmp(item->GetName(), name) == 0) {
      *out = std::move(item);
      return true;
    }
  }
  return false;
}

// A terminal found by name, taken only when it has the face asked for: a
// name is looked up once, so an input shadows an output of the same name.
template <class I>
bool TerminalFace(IUnknown* found, const IID& iid, Ref<I>* out) {
  void* face = nullptr;
  if (!found || found->QueryInterface(iid, &face) != S_OK) return false;
  out->Attach(static_cast<I*>(face));
  return true;
}

// Index counts from 0: on A1, A2, A3, index 2 skips two and yields A3, while index 3 fails in Skip
// or Next and gives false.
template <class T>
bool At(IEnumXXX<T>* list, int32_t index, Ref<T>* out) {
  if (!list || index < 0) return false;
  Ref<IEnumXXX<T>> walk;
  if (list->Clone(&walk) != S_OK || !walk) return false;
  walk->Reset();
  if (walk->Skip(static_cast<uint32_t>(index)) != S_OK) return false;
  return walk->Next(1, out, nullptr) == S_OK;
}

template <class T>
void DumpList(IEnumXXX<T>* list) {
  if (!list) return;
  Ref<IEnumXXX<T>> walk;
  if (list->Clone(&walk) != S_OK || !walk) return;
  walk->Reset();
  Ref<T> terminal;
  while (walk->Next(1, &terminal, nullptr) == S_OK) {
    Ref<IModuleBase> owner;
    // A terminal with no owner is logged with an empty module name.
    const char* module = terminal->GetModule(&owner) && owner ? owner->GetName() : "";
    WriteLog("   terminal : '%s[%s]'\n", module, terminal->GetName());
  }
}

}  // namespace

// The && chain stops at the first failure, so a failed input list leaves both output members null.
bool ModuleRoot::CreateTerminalLists() {
  return CreateInputTerminalList(&inputs_) && inputs_->GetEnum(&inputEnum_) &&
         CreateOutputTerminalList(&outputs_) && outputs_->GetEnum(&outputEnum_);
}

bool ModuleRoot::AddInputTerminal(IInputTerminal* terminal) {
  // The owner is set only after the list accepts the terminal, so a refused terminal keeps its
  // former owner.
  if (!terminal || !inputs_ || !inputs_->Add(terminal)) return false;
  terminal->SetModule(GetInterface());
  return true;
}

bool ModuleRoot::AddOutputTerminal(IOutputTerminal* terminal) {
  if (!terminal || !outputs_ || !outputs_->Add(terminal)) return false;
  terminal->SetModule(GetInterface());
  return true;
}

bool ModuleRoot::AddNewInputTerminal(const char* name) {
  Ref<IInputTerminal> terminal;
  return CreateInputTerminal(name, -1, &terminal) && AddInputTerminal(terminal.get());
}

bool ModuleRoot::AddNewOutputTerminal(const char* name) {
  Ref<IOutputTerminal> terminal;
  return CreateOutputTerminal(name, -1, &terminal) && AddOutputTerminal(terminal.get());
}

// Names run from 1: a count of 3 makes A1, A2 and A3. A count of 0 or less adds nothing and
// succeeds. A failure stops the loop but keeps the terminals already added.
bool ModuleRoot::CreateInputTerminals(int32_t count) {
  for (int32_t i = 1; i <= count; ++i) {
    if (!AddNewInputTerminal(StringPrintf("A%d", i).c_str())) return false;
  }
  return true;
}

bool ModuleRoot::CreateOutputTerminals(int32_t count) {
  for (int32_t i = 1; i <= count; ++i) {
    if (!AddNewOutputTerminal(StringPrintf("B%d", i).c_str())) return false;
  }
  return true;
}

// Inputs are searched first, so when an input and an output share a name, only the input is found.
bool ModuleRoot::FindTerminalByName(const char* name, Ref<IUnknown>* out) {
  Ref<IInputTerminal> input;
  if (FindIn(inputEnum_.get(), name, &input)) {
    *out = static_cast<ITerminal*>(input.get());
    return true;
  }
  Ref<IOutputTerminal> output;
  if (FindIn(outputEnum_.get(), name, &output)) {
    *out = static_cast<ITerminal*>(output.get());
    return true;
  }
  return false;
}

bool ModuleRoot::FindInputTerminal(const char* name, Ref<IInputTerminal>* out) {
  Ref<IUnknown> found;
  return FindTerminalByName(name, &found) && TerminalFace(found.get(), IID_IInputTerminal, out);
}

bool ModuleRoot::FindOutputTerminal(const char* name, Ref<IOutputTerminal>* out) {
  Ref<IUnknown> found;
  return FindTerminalByName(name, &found) && TerminalFace(found.get(), IID_IOutputTerminal, out);
}

// A clone gives the caller a position of its own, leaving the stored enumerator untouched.
bool ModuleRoot::CloneInputEnum(Ref<IEnumInputTerminal>* out) {
  return inputEnum_ && inputEnum_->Clone(out) == S_OK;
}

bool ModuleRoot::CloneOutputEnum(Ref<IEnumOutputTerminal>* out) {
  return outputEnum_ && outputEnum_->Clone(out) == S_OK;
}

bool ModuleRoot::GetInputTerminalAt(int32_t index, Ref<IInputTerminal>* out) {
  return At(inputEnum_.get(), index, out);
}

bool ModuleRoot::GetOutputTerminalAt(int32_t index, Ref<IOutputTerminal>* out) {
  return At(outputEnum_.get(), index, out);
}

// Connects the named output to each listed input in order. The first failed Connect ends the walk
// and keeps the earlier connections. An empty list succeeds.
bool ModuleRoot::ConnectOutputTo(const char* outputName, IEnumInputTerminal* inputs) {
  Ref<IOutputTerminal> output;
  if (!FindOutputTerminal(outputName, &output) || !inputs) return false;
  Ref<IEnumInputTerminal> walk;
  if (inputs->Clone(&walk) != S_OK || !walk) return false;
  walk->Reset();
  Ref<IInputTerminal> input;
  while (walk->Next(1, &input, nullptr) == S_OK) {
    if (!output->Connect(input.get())) return false;
  }
  return true;
}

bool ModuleRoot::RedirectInput(const char* inputName, IEnumInputTerminal* replacements) {
  Ref<IInputTerminal> input;
  if (!FindInputTerminal(inputName, &input)) return false;
  Ref<IOutputTerminal> source;
  // An input with no source has nothing to redirect and counts as success.
  if (!input->GetSource(&source) || !source) return true;
  return source->ReplaceInput(input.get(), replacements);
}

// Reads the other module's enumerators as given, without cloning. Each adopted terminal is
// re-owned by this module through AddInputTerminal or AddOutputTerminal. Two inputs and three
// outputs return 5. A failure part-way returns 0 but keeps the terminals already moved.
int32_t ModuleRoot::AdoptTerminals(IModuleBase* other) {
  if (!other) return 0;
  int32_t taken = 0;
  Ref<IEnumInputTerminal> inputs;
  if (!other->EnumInputTerminals(&inputs) || !inputs) return 0;
  inputs->Reset();
  Ref<IInputTerminal> input;
  while (inputs->Next(1, &input, nullptr) == S_OK) {
    if (!AddInputTerminal(input.get())) return 0;
    ++taken;
  }
  Ref<IEnumOutputTerminal> outputs;
  if (!other->EnumOutputTerminals(&outputs) || !outputs) return 0;
  outputs->Reset();
  Ref<IOutputTerminal> output;
  while (outputs->Next(1, &output, nullptr) == S_OK) {
    if (!AddOutputTerminal(output.get())) return 0;
    ++taken;
  }
  return taken;
}

void ModuleRoot::DumpTerminals(const char* title, bool inputs, bool outputs) {
  if (title) WriteLog("%s", title);
  if (inputs) DumpList(inputEnum_.get());
  if (outputs) DumpList(outputEnum_.get());
}

bool FindInputTerminalOf(IModuleBase* module, const char* name, Ref<IInputTerminal>* out) {
  Ref<IUnknown> found;
  return module && module->FindTerminal(name, &found) && TerminalFace(found.get(), IID_IInputTerminal, out);
}

bool FindOutputTerminalOf(IModuleBase* module, const char* name, Ref<IOutputTerminal>* out) {
  Ref<IUnknown> found;
  return module && module->FindTerminal(name, &found) && TerminalFace(found.get(), IID_IOutputTerminal, out);
}

bool GetInputSource(IModuleBase* module, const char* inputName, Ref<IOutputTerminal>* out) {
  Ref<IInputTerminal> input;
  if (!FindInputTerminalOf(module, inputName, &input)) return false;
  input->GetSource(out);
  return true;
}

bool DisconnectInput(IModuleBase* module, const char* inputName, Ref<IOutputTerminal>* formerSource) {
  Ref<IInputTerminal> input;
  if (!FindInputTerminalOf(module, inputName, &input)) return false;
  Ref<IOutputTerminal> source;
  // An input with no source succeeds and leaves formerSource untouched; the old source is handed
  // out only after ReplaceInput with null detaches the input.
  if (!input->GetSource(&source) || !source) return true;
  if (!source->ReplaceInput(input.get(), nullptr)) return false;
  if (formerSource) *formerSource = std::move(source);
  return true;
}

bool ConnectToInput(IOutputTerminal* source, IModuleBase* module, const char* inputName) {
  // A null source succeeds at once, without checking that the named input exists.
  if (!source) return true;
  Ref<IInputTerminal> input;
  return FindInputTerminalOf(module, inputName, &input) && source->Connect(input.get());
}

bool ConnectTerminals(IModuleBase* from, const char* outputName, IModuleBase* to, const char* inputName) {
  Ref<IOutputTerminal> output;
  return FindOutputTerminalOf(from, outputName, &output) && ConnectToInput(output.get(), to, inputName);
}

// Null text is not internal.
bool IsInternalName(const char* text) { return text && text[0] == '#'; }
