// The module factory's callbacks for the standard I/O keywords: each hands
// the statement's cursors to its family's creator.

#include "io/standard/standard_io.h"

namespace {

InOutCommon::GModule::SetupParam Param(ConfigTextCursor* body, ConfigTextCursor* rest, IModuleSetup* setup,
                                       IIOCardModuleMapper* mapper, Ref<IAction>* setupAction) {
  return {rest, body, setup, mapper, setupAction};
}

}  // namespace

bool Create4In4OutModule(const char* name, ConfigTextCursor* body, int32_t moduleNumber, ConfigTextCursor* rest,
                         IModuleSetup* setup, IIOCardModuleMapper* mapper, Ref<IAction>* setupAction,
                         Ref<IGUIModule>* out) {
  return In4Out4::CreateGModule("4IN4OUT", name, moduleNumber, Param(body, rest, setup, mapper, setupAction), out);
}

bool Create4In4OutNewModule(const char* name, ConfigTextCursor* body, int32_t moduleNumber, ConfigTextCursor* rest,
                            IModuleSetup* setup, IIOCardModuleMapper* mapper, Ref<IAction>* setupAction,
                            Ref<IGUIModule>* out) {
  return In4Out4::CreateGModule("4IN4OUT_NEW", name, moduleNumber, Param(body, rest, setup, mapper, setupAction),
                                out);
}

bool CreateInModule(const char* name, ConfigTextCursor* body, int32_t moduleNumber, ConfigTextCursor* rest,
                    IModuleSetup* setup, IIOCardModuleMapper* mapper, Ref<IAction>* setupAction,
                    Ref<IGUIModule>* out) {
  return InN::CreateGModule("", name, moduleNumber, Param(body, rest, setup, mapper, setupAction), out);
}

bool CreateAdatInModule(const char* name, ConfigTextCursor* body, int32_t moduleNumber, ConfigTextCursor* rest,
                        IModuleSetup* setup, IIOCardModuleMapper* mapper, Ref<IAction>* setupAction,
                        Ref<IGUIModule>* out) {
  return InN::CreateGModule("ADAT_IN", name, moduleNumber, Param(body, rest, setup, mapper, setupAction), out);
}

bool CreateOutModule(const char* name, ConfigTextCursor* body, int32_t moduleNumber, ConfigTextCursor* rest,
                     IModuleSetup* setup, IIOCardModuleMapper* mapper, Ref<IAction>* setupAction,
                     Ref<IGUIModule>* out) {
  return OutN::CreateGModule("", name, moduleNumber, Param(body, rest, setup, mapper, setupAction), out);
}

bool CreateAdatOutModule(const char* name, ConfigTextCursor* body, int32_t moduleNumber, ConfigTextCursor* rest,
                         IModuleSetup* setup, IIOCardModuleMapper* mapper, Ref<IAction>* setupAction,
                         Ref<IGUIModule>* out) {
  return OutN::CreateGModule("ADAT_OUT", name, moduleNumber, Param(body, rest, setup, mapper, setupAction), out);
}

bool CreateStd4InModule(const char* name, ConfigTextCursor* body, int32_t moduleNumber, ConfigTextCursor* rest,
                        IModuleSetup* setup, IIOCardModuleMapper* mapper, Ref<IAction>* setupAction,
                        Ref<IGUIModule>* out) {
  return Std4In::CreateGModule(name, moduleNumber, Param(body, rest, setup, mapper, setupAction), out);
}

bool CreateStd4OutModule(const char* name, ConfigTextCursor* body, int32_t moduleNumber, ConfigTextCursor* rest,
                         IModuleSetup* setup, IIOCardModuleMapper* mapper, Ref<IAction>* setupAction,
                         Ref<IGUIModule>* out) {
  return Std4Out::CreateGModule(name, moduleNumber, Param(body, rest, setup, mapper, setupAction), out);
}
