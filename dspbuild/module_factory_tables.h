#pragma once
// The two constant tables of module types: I/O modules, searched first, and
// processing modules. A row's creator is null while its family is not built.

#include <cstdint>

#include "framework/rc_object.h"

class ConfigTextCursor;
struct IAction;
struct IGUIModule;
struct IIOCardModuleMapper;
struct IModuleSetup;

using IOModuleCreator = bool (*)(const char* name, ConfigTextCursor* body, int32_t moduleNumber,
                                 ConfigTextCursor* rest, IModuleSetup* setup,
                                 IIOCardModuleMapper* mapper, Ref<IAction>* setupAction,
                                 Ref<IGUIModule>* out);
using ProcessingModuleCreator = bool (*)(const char* name, const char* label, int32_t moduleNumber,
                                         ConfigTextCursor* rest, IModuleSetup* setup,
                                         Ref<IAction>* setupAction, Ref<IGUIModule>* out);

template <class Creator>
struct ModuleTypeEntry {
  const char* keyword;
  Creator create;
};

extern const ModuleTypeEntry<IOModuleCreator> IOModuleTypeTable[11];
extern const ModuleTypeEntry<ProcessingModuleCreator> ProcessingModuleTypeTable[27];

// The row of a type word in each table (exact form first, else the first row
// the word begins), or -1.
int32_t FindIOModuleType(const char* word);
int32_t FindProcessingModuleType(const char* word);
