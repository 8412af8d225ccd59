#pragma once
// A parameter reference: a module part, '>' and a parameter part; either part
// may be a quoted string (a quoted module part names a module by its label).

#include <string>

bool ParseParamReference(const char* text, std::string* module, bool* moduleQuoted,
                         std::string* parameter, bool* parameterQuoted);

// The same split for a reference whose first part names a channel, band or
// tap of a module; a text that does not split records the lookup error 99.
bool ParseTerminalReference(const char* text, std::string* first, bool* firstQuoted,
                            std::string* second, bool* secondQuoted);
