#pragma once
// The side-chain selector a mono dynamics module puts in front of its
// detector input: a two-input selector DSP module "<module>/SCSel" whose
// "A1" takes the module's main input ("A1") and "A2" the former source of
// the detector input, and whose "B1" feeds the detector input instead.
// Index 0 picks the main input, 1 the side chain.

#include "dspbuild/module_interfaces.h"
#include "io/param_writer.h"

struct IQuantizeHelper;

// module has adopted its design module's terminals; the selector is
// registered with helper and its PW_Selector writer handed out. selector
// (may be null) receives the selector module.
bool AddSideChainSelector(IQuantizedModule* module, IQuantizeHelper* helper, Ref<IParamWriter>* writer,
                          const char* detectorInput = "A2", Ref<IQuantizedModule>* selector = nullptr);
