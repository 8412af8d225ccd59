#pragma once
// The terminals of the loopback module's DSP-side halves. They join like the
// other terminals but have no traits, take no table words and give no
// addresses of their own; they cannot be reached by QueryInterface, so their
// users hold them through the face they were made with.

#include "dspbuild/terminal_interfaces.h"

namespace Loopback {

bool CreateInputTerminalForLB(const char* name, Ref<IInputTerminal>* out);

// paired: the terminal whose address the output gives (may be null; the
// output then has no address).
bool CreateOutputTerminalForLB(const char* name, ITerminal* paired, Ref<IOutputTerminal>* out);

}  // namespace Loopback
