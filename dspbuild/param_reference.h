#pragma once
// A parameter reference: a module part, '>' and a parameter part; either part
// may be a quoted string (a quoted module part names a module by its label).

#include <string>

bool ParseParamReference(const char* text, std::string* module, bool* moduleQuoted,
                         std::string* parameter, bool* parameterQuoted);
