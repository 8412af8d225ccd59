#pragma once
// Doubles for the terminal tests: an owning module, a processing-table word
// seen in two banks, a fixed table address and traits that record what they
// are told.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "dspbuild/module_interfaces.h"
#include "dspbuild/proc_table_interfaces.h"
#include "dspbuild/terminal_interfaces.h"

namespace terminal_doubles {

template <class T, class... Args>
Ref<RCObject2<T>> Make(Args&&... args) {
  Ref<RCObject2<T>> out;
  CreateObject<RCObject2<T>>(NullStruct{}, &out, std::forward<Args>(args)...);
  return out;
}

class Module : public RCObjectRootEx<RCObjectSingleThreadModel>, public IModuleBase {
 public:
  explicit Module(std::string name) : name_(std::move(name)) {}
  virtual ~Module() = default;
  const char* GetName() override { return name_.c_str(); }
  bool FindTerminal(const char*, Ref<IUnknown>*) override { return false; }
  bool EnumInputTerminals(Ref<IEnumInputTerminal>*) override { return false; }
  bool EnumOutputTerminals(Ref<IEnumOutputTerminal>*) override { return false; }

 private:
  std::string name_;
};

// One 4-byte word at offset 0 in two banks with different base addresses.
class Word : public RCObjectRootEx<RCObjectSingleThreadModel>, public IProcTableWriter {
 public:
  static constexpr uint32_t kBankBase[2] = {0x2A000, 0x2C000};
  static constexpr uint32_t kUnwritten = 0xC5C5C5C5;

  virtual ~Word() = default;
  int32_t Write(int32_t offset, const void* data, int32_t size) override;
  int32_t WriteForced(int32_t offset, const void* data, int32_t size) override {
    return Write(offset, data, size);
  }
  int32_t WriteAddress(int32_t offset, int32_t relative) override;
  void Read(int32_t, void*, int32_t) override {}
  bool ReadLive(int32_t, void*, int32_t) override { return false; }

  uint32_t bank[2] = {kUnwritten, kUnwritten};
  int32_t writes = 0;
  int32_t answer = 4;  // what every write reports
};

// A place in the table at a fixed offset.
class Address : public RCObjectRootEx<RCObjectSingleThreadModel>, public IProcTableAddress {
 public:
  explicit Address(int32_t offset) : offset_(offset) {}
  virtual ~Address() = default;
  bool GetAddress(int32_t* out) override {
    *out = offset_;
    return true;
  }

 private:
  int32_t offset_;
};

// Records "<name> <event>" lines into a shared log.
class InputTrait : public RCObjectRootEx<RCObjectSingleThreadModel>, public IInputTerminalTrait {
 public:
  InputTrait(std::string name, std::vector<std::string>* log) : name_(std::move(name)), log_(log) {}
  virtual ~InputTrait() = default;
  bool SetTerminal(IAssocOutputHolder* terminal) override;
  bool GetSourceAddress(IOutputTerminal*, int32_t*) override { return false; }
  bool SetWriter(IProcTableWriter*) override;
  bool WriteSourceAddress(IOutputTerminal* source) override;

  bool acceptWriter = true;

 private:
  std::string name_;
  std::vector<std::string>* log_;
  Ref<IAssocOutputHolder> terminal_;
};

class OutputTrait : public RCObjectRootEx<RCObjectSingleThreadModel>, public IOutputTerminalTrait {
 public:
  OutputTrait(std::string name, std::vector<std::string>* log) : name_(std::move(name)), log_(log) {}
  virtual ~OutputTrait() = default;
  bool SetTerminal(IAssocInputHolder* terminal) override;
  bool SetAddress(IProcTableAddress*) override { return false; }
  bool GetAddress(int32_t*) override { return false; }

  // Holds the output's face as a real trait does.
  Ref<IAssocInputHolder> terminal;

 private:
  std::string name_;
  std::vector<std::string>* log_;
};

// Names of the terminals an enumerator lists from its start.
template <class I>
std::vector<std::string> Names(IEnumXXX<I>* list) {
  std::vector<std::string> names;
  if (!list) return names;
  Ref<IEnumXXX<I>> walk;
  if (FAILED(list->Clone(&walk))) return {"<clone failed>"};
  Ref<I> t;
  while (walk->Next(1, &t, nullptr) == S_OK && t) names.emplace_back(t->GetName());
  return names;
}

std::vector<std::string> ConnectedNames(IOutputTerminal* output);
std::string SourceName(IInputTerminal* input);

}  // namespace terminal_doubles
