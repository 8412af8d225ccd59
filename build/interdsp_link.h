#pragma once
// Inter-DSP links. A join whose output runs on one DSP and whose inputs run
// on a later one is carried across the cut: the output feeds a new input of
// the cut's sending link object ("Inter-connect OUT"), and a proxy output of
// the receiving link object on the next DSP ("Inter-connect IN") takes over
// the inputs. While the optimizer still tries cuts the reroutes are only
// prepared; they are carried out once the distribution is final.

#include <cstdint>
#include <vector>

#include "build/procedure_object.h"
#include "build/terminal_interfaces.h"
#include "framework/rc_object.h"

struct IModuleBase;

// One prepared reroute: the output, the new input on the sending side, the
// proxy output on the receiving side and the inputs that move to it.
struct IReplaceTerminal : IUnknown {
  virtual bool GetProxyOutput(Ref<IOutputTerminal>* out) = 0;
  virtual bool GetProxyInput(Ref<IInputTerminal>* out) = 0;
  // Moves the inputs to the proxy output and joins the output to the proxy
  // input.
  virtual bool Apply() = 0;
};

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

// Processing-table words of the link routines.
inline constexpr uint32_t kInterconnectOutRoutine = 0x14200;
inline constexpr uint32_t kInterconnectInRoutine = 0x15820;

bool CreateReplaceTerminal(IOutputTerminal* output, IInputTerminal* proxyInput, IOutputTerminal* proxyOutput,
                           IEnumInputTerminal* inputsToMove, Ref<IReplaceTerminal>* out);

// The sending and the receiving link object of one cut, over its reroutes.
bool CreateInterconnectOutput(const std::vector<Ref<IReplaceTerminal>>& reroutes,
                              Ref<MInterconnectOutput::IProcedureObjBuilder>* out);
bool CreateInterconnectInput(const std::vector<Ref<IReplaceTerminal>>& reroutes,
                             Ref<MInterconnectInput::IProcedureObjBuilder>* out);

// The placeholder module that owns every proxy terminal; its name is
// "Inter-connect".
IModuleBase* InterconnectDummyModule();

// Slots of a link object: the link count raised to even, at least 2.
uint32_t InterconnectSlotCount(uint32_t links);
