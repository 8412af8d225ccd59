#pragma once
// Turns one MODULE statement into a design module: the type word after the
// name part selects the family whose creator builds it.

#include <cstdint>

#include "framework/rc_object.h"

class ConfigTextCursor;
struct IAction;
struct IGUIModule;
struct IIOCardModuleMapper;
struct IModuleSetup;

// body: the inside of the statement's brace group (empty when none); rest: the
// statement after the punctuation character that follows the name part,
// starting with the type word. The created module leaves its initial-setup
// action in *setupAction.
bool CreateGUIModule(const char* name, ConfigTextCursor body, int32_t moduleNumber,
                     ConfigTextCursor rest, IModuleSetup* setup, IIOCardModuleMapper* mapper,
                     Ref<IAction>* setupAction, Ref<IGUIModule>* out);
