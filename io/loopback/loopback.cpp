/*
 * Implements the LOOPBACK module, which has no parameters and no DSP code of its own. Setup
 * ignores the parameter text and gives the module one input, one output and a bulk setup action
 * over the empty ParamSet. Quantize replaces the module by two quantized halves. The output half
 * takes the producer feeding "A1" and every consumer of "B1". The input half gets a fresh "A1",
 * and the module's source is then redirected to it, so the output half must be built first, while
 * the module's "A1" still reports its producer.
 */
#include "io/loopback/loopback.h"

#include <string>
#include <vector>

#include "config/qex_config_interfaces.h"
#include "control/bulk_setup_action.h"
#include "dspbuild/loopback_terminals.h"
#include "dspbuild/proc_obj_builder.h"
#include "dspbuild/terminal_walk.h"

namespace Loopback {

namespace {

// Returned by GetTypeName through CopyFirstKeyword; the tests expect the copied name "LOOPBACK"
// and a result of 8.
constexpr const char* kKeyword = "LOOPBACK";

}  // namespace

// Any parameter text, even malformed, gives the same module; the action is handed out only when
// every step succeeded and the caller asked for one.
bool GModule::Setup(ConfigTextCursor&, IModuleSetup*, Ref<IAction>* setupAction) {
  Ref<IAction> action;
  if (!CreateInputTerminals(1) || !CreateOutputTerminals(1) ||
      !::CreateBulkSetupAction<GModule, ParamSet, IGUIModule>(this, this, ParamSet{}, &action)) {
    return false;
  }
  if (setupAction) *setupAction = std::move(action);
  return true;
}

int32_t GModule::GetTypeName(char* buffer, int32_t size) { return CopyFirstKeyword(kKeyword, buffer, size); }

bool GModule::Quantize(IQuantizeHelper* helper) {
  Ref<IInputTerminal> input;
  Ref<IOutputTerminal> output;
  Ref<IQuantizedModule> outputHalf, inputHalf;
  Ref<IEnumInputTerminal> newInputs;
  // Stops at the first failure; the suffixes make module Fb yield halves named Fb%OUTPUT and
  // Fb%INPUT.
  if (!helper || !GetInputTerminalAt(0, &input) || !GetOutputTerminalAt(0, &output) ||
      !CreateQMOutput((name_ + "%OUTPUT").c_str(), input.get(), output.get(), &outputHalf) ||
      !CreateQMInput((name_ + "%INPUT").c_str(), input.get(), output.get(), &inputHalf) ||
      !inputHalf->EnumInputTerminals(&newInputs) || !RedirectInput("A1", newInputs.get())) {
    return false;
  }
  return helper->AddQuantizedModule(inputHalf.get()) && helper->AddQuantizedModule(outputHalf.get());
}

bool QM_Half::CreateProcObjBuilder(Ref<IProcObjBuilder>* out) { return CreateProcObjBuilder_Dummy(out); }

bool QM_Input::Init(const HalfSetup&) {
  Ref<IInputTerminal> terminal;
  return QuantizeModule::Init(NullStruct{}) && CreateInputTerminalForLB("A1", &terminal) &&
         AddInputTerminal(terminal.get());
}

bool QM_Output::Init(const HalfSetup& setup) {
  if (!setup.input || !setup.output) return false;
  // Null when "A1" is unconnected: the consumers then read the null signal.
  Ref<IOutputTerminal> producer;
  setup.input->GetSource(&producer);
  Ref<IOutputTerminal> terminal;
  // The new "B1" is made over the producer, so it answers the producer's address; with no producer
  // its GetAddress fails and its consumers get the null signal address.
  if (!CreateOutputTerminalForLB("B1", producer.get(), &terminal)) return false;

  // Collected first: moving a consumer changes the list being read.
  std::vector<Ref<IInputTerminal>> consumers;
  Ref<IEnumInputTerminal> connected;
  if (setup.output->EnumConnectedInputs(&connected) && connected) {
    ForEachTerminal(connected.get(), [&](IInputTerminal* consumer) {
      consumers.emplace_back(consumer);
      return true;
    });
  }
  // A failing detach or connect returns false at once, leaving the consumers moved so far on the
  // new terminal.
  for (const Ref<IInputTerminal>& consumer : consumers) {
    if (!setup.output->ReplaceInput(consumer.get(), nullptr) || !terminal->Connect(consumer.get())) return false;
  }
  return QuantizeModule::Init(NullStruct{}) && AddOutputTerminal(terminal.get());
}

bool CreateQMInput(const char* name, IInputTerminal* input, IOutputTerminal* output, Ref<IQuantizedModule>* out) {
  return CreateObject<RCObject2Ex<QM_Input, HalfSetup>>(HalfSetup{input, output}, out, name);
}

bool CreateQMOutput(const char* name, IInputTerminal* input, IOutputTerminal* output, Ref<IQuantizedModule>* out) {
  return CreateObject<RCObject2Ex<QM_Output, HalfSetup>>(HalfSetup{input, output}, out, name);
}

bool CreateGModule(const char* name, const char* label, int32_t moduleNumber, ConfigTextCursor* rest,
                   IModuleSetup* setup, Ref<IAction>* setupAction, Ref<IGUIModule>* out) {
  return CreateGUIModuleOf<GModule>(name, label, moduleNumber, rest, setup, setupAction, out);
}

}  // namespace Loopback
