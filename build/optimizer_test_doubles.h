#pragma once
// Test support for the optimizer, the builders and the inter-DSP links: a
// small design of DSP-side modules with types and figures, joined through
// their terminals, whose builders take up to a given number of modules of
// their own type.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "build/module_interfaces.h"
#include "build/optimizer.h"
#include "build/proc_obj_builder.h"
#include "build/procedure_object.h"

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

}  // namespace optimizer_doubles
