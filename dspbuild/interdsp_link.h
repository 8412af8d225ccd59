#pragma once
// Inter-DSP links. A join whose output runs on one DSP and whose inputs run
// on a later one is carried across the cut: the output feeds a new input of
// the cut's sending link object ("Inter-connect OUT"), and a proxy output of
// the receiving link object on the next DSP ("Inter-connect IN") takes over
// the inputs. While the optimizer still tries cuts the reroutes are only
// prepared; they are carried out once the distribution is final.

#include <cstdint>
#include <vector>

#include "dspbuild/procedure_object.h"
#include "dspbuild/terminal_interfaces.h"
#include "framework/rc_object.h"

struct IModuleBase;

namespace MInterconnectOutput {
struct IProcedureObjBuilder : IUnknown {
  virtual bool GetProcedureObj(Ref<IProcedureObj>* out) = 0;
  virtual bool ApplyReroutes() = 0;
};
}  // namespace MInterconnectOutput

namespace MInterconnectInput {
struct IProcedureObjBuilder : IUnknown {
  virtual bool GetProcedureObj(Ref<IProcedureObj>* out) = 0;
  virtual bool ApplyReroutes() = 0;
};
}  // namespace MInterconnectInput

// A reroute (IReplaceTerminal, with the terminals) of output: the proxy input
// it is to feed and the proxy output that is to take over inputsToMove.
bool CreateReplaceTerminal(IOutputTerminal* output, IInputTerminal* proxyInput, IOutputTerminal* proxyOutput,
                           IEnumInputTerminal* inputsToMove, Ref<IReplaceTerminal>* out);

// The sending and the receiving link object of one cut, over its reroutes.
bool CreateInterconnectOutput(const std::vector<Ref<IReplaceTerminal>>& reroutes,
                              Ref<MInterconnectOutput::IProcedureObjBuilder>* out);
bool CreateInterconnectInput(const std::vector<Ref<IReplaceTerminal>>& reroutes,
                             Ref<MInterconnectInput::IProcedureObjBuilder>* out);

// An output on the receiving side that stands for standsFor until its first
// join: until then it answers EnumConnectedInputs with the inputs of the
// output it stands for. Its index is -1.
bool CreateProxyOutputTerminal(const char* name, IOutputTerminal* standsFor, Ref<IOutputTerminal>* out);

// The body of IOutputTerminal::SplitForInterconnect for every output that can
// be bridged: a new input for the sending side named newInputName, a proxy
// output named proxyOutputName, both owned by the placeholder module, and a
// reroute over a copy of inputsToMove. Nothing is joined yet.
bool SplitOutputForInterconnect(IOutputTerminal* output, IEnumInputTerminal* inputsToMove,
                                const char* newInputName, const char* proxyOutputName,
                                Ref<IReplaceTerminal>* out);

// The placeholder module that owns every proxy terminal; its name is
// "Inter-connect".
IModuleBase* InterconnectDummyModule();

// Slots of a link object: the link count raised to even, at least 2.
uint32_t InterconnectSlotCount(uint32_t links);
