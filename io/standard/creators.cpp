// The module factory's callbacks for the standard I/O keywords: each hands
// the statement's cursors to its family's creator.

#include "io/standard/standard_io.h"

namespace {

// Family G's module made from args, its constructor's arguments, and set up
// from the statement.
template <class G, class... Args>
bool Make(ConfigTextCursor* body, ConfigTextCursor* rest, IModuleSetup* setup, IIOCardModuleMapper* mapper,
          Ref<IAction>* setupAction, Ref<IGUIModule>* out, Args... args) {
  // The aggregate is filled by position, so rest goes first and body second, the reverse of Make's
  // own parameter order; swapping them here would swap which cursor the module reads as which.
  const InOutCommon::GModule::SetupParam param{rest, body, setup, mapper, setupAction};
  // The trailing args follow out and are forwarded to G's constructor, so each callback below
  // supplies exactly what its family's constructor takes. The callback's result is CreateObject's,
  // and *out is whatever CreateObject leaves in it.
  return CreateObject<RCObject2<G, InOutCommon::GModule::SetupParam>>(param, out, args...);
}

}  // namespace

bool Create4In4OutModule(const char* name, ConfigTextCursor* body, int32_t moduleNumber, ConfigTextCursor* rest,
                         IModuleSetup* setup, IIOCardModuleMapper* mapper, Ref<IAction>* setupAction,
                         Ref<IGUIModule>* out) {
  // Both 4IN4OUT keywords build the same family; only the keyword passed here differs, and it is
  // what the module writes back as its type ("text 0 4IN4OUT" in the write-back test).
  return Make<In4Out4::GModule>(body, rest, setup, mapper, setupAction, out, name, moduleNumber, "4IN4OUT");
}

bool Create4In4OutNewModule(const char* name, ConfigTextCursor* body, int32_t moduleNumber, ConfigTextCursor* rest,
                            IModuleSetup* setup, IIOCardModuleMapper* mapper, Ref<IAction>* setupAction,
                            Ref<IGUIModule>* out) {
  // The _NEW keyword changes only the written-back type: the binding test loads a 4IN4OUT_NEW
  // module on a 4IN4OUT card.
  return Make<In4Out4::GModule>(body, rest, setup, mapper, setupAction, out, name, moduleNumber, "4IN4OUT_NEW");
}

bool CreateInModule(const char* name, ConfigTextCursor* body, int32_t moduleNumber, ConfigTextCursor* rest,
                    IModuleSetup* setup, IIOCardModuleMapper* mapper, Ref<IAction>* setupAction,
                    Ref<IGUIModule>* out) {
  // The empty type name lets the module name itself from the parsed input count after parsing, so
  // IN (3, 8) is written back as "8IN".
  return Make<InN::GModule>(body, rest, setup, mapper, setupAction, out, name, moduleNumber, "");
}

bool CreateAdatInModule(const char* name, ConfigTextCursor* body, int32_t moduleNumber, ConfigTextCursor* rest,
                        IModuleSetup* setup, IIOCardModuleMapper* mapper, Ref<IAction>* setupAction,
                        Ref<IGUIModule>* out) {
  // ADAT_IN is a plain IN module whose type name is fixed rather than made from the count.
  return Make<InN::GModule>(body, rest, setup, mapper, setupAction, out, name, moduleNumber, "ADAT_IN");
}

bool CreateOutModule(const char* name, ConfigTextCursor* body, int32_t moduleNumber, ConfigTextCursor* rest,
                     IModuleSetup* setup, IIOCardModuleMapper* mapper, Ref<IAction>* setupAction,
                     Ref<IGUIModule>* out) {
  // As with IN, an empty name means it is built from the parsed output count with "OUT" appended.
  return Make<OutN::GModule>(body, rest, setup, mapper, setupAction, out, name, moduleNumber, "");
}

bool CreateAdatOutModule(const char* name, ConfigTextCursor* body, int32_t moduleNumber, ConfigTextCursor* rest,
                         IModuleSetup* setup, IIOCardModuleMapper* mapper, Ref<IAction>* setupAction,
                         Ref<IGUIModule>* out) {
  // ADAT_OUT keeps this fixed name whatever the output count.
  return Make<OutN::GModule>(body, rest, setup, mapper, setupAction, out, name, moduleNumber, "ADAT_OUT");
}

bool CreateStd4InModule(const char* name, ConfigTextCursor* body, int32_t moduleNumber, ConfigTextCursor* rest,
                        IModuleSetup* setup, IIOCardModuleMapper* mapper, Ref<IAction>* setupAction,
                        Ref<IGUIModule>* out) {
  // The STD4 families take no type name: each carries its own keyword, so only name and module
  // number are forwarded.
  return Make<Std4In::GModule>(body, rest, setup, mapper, setupAction, out, name, moduleNumber);
}

bool CreateStd4OutModule(const char* name, ConfigTextCursor* body, int32_t moduleNumber, ConfigTextCursor* rest,
                         IModuleSetup* setup, IIOCardModuleMapper* mapper, Ref<IAction>* setupAction,
                         Ref<IGUIModule>* out) {
  // Same as STD4IN with the output direction.
  return Make<Std4Out::GModule>(body, rest, setup, mapper, setupAction, out, name, moduleNumber);
}
