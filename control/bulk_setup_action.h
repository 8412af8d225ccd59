#pragma once
// The setup action every module family hands out with its module: it keeps
// the module alive and a copy of the values the MODULE statement gave, and
// otherwise answers as every action does.

#include <utility>

#include "control/action.h"

struct IGUIModule;

template <class Module, class Record, class Face = IGUIModule>
class BulkSetupActionTempl : public Action {
 public:
  BulkSetupActionTempl(Face* face, Module* module, Record record)
      : face_(face), module_(module), record_(std::move(record)) {}

  Module* GetModule() const { return module_; }
  const Record& GetRecord() const { return record_; }

 private:
  Ref<Face> face_;
  // The module behind face_; the count is face_'s.
  Module* module_;
  Record record_;
};

// Makes the setup action of a module: face is the module's counted face,
// module the object behind it.
template <class Module, class Record, class Face>
bool CreateBulkSetupAction(Face* face, Module* module, const Record& record, Ref<IAction>* out) {
  return CreateObject<RCObject2Ex<BulkSetupActionTempl<Module, Record, Face>>>(NullStruct{}, out,
                                                                               face, module, record);
}
