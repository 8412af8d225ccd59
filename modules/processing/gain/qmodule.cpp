/*
 * Implements the DSP side of a gain stage. Init binds a QModule to the parameter set 0 of its
 * family's list and advises that set with the module's writer face. After that, each delivered
 * value reaches WriteTyped, which stores it and forwards it to the gain word once SetParamWriter
 * has supplied a writer. DummyQModule has one input and zeroes its gain word as soon as it gets a
 * writer. CreateQModule accepts only owners that ParamAndMeter::From recognises.
 */
#include "modules/processing/gain/qmodule.h"

#include <cstring>

#include "config/trace_log.h"
#include "dspbuild/proc_table_interfaces.h"
#include "modules/processing/gain/gain.h"
#include "modules/processing/gain/param_and_meter.h"

namespace Gain {

bool QModule::Init(const Setup& setup) {
  ParamAndMeter* owner = setup.owner;
  // The base is initialised first, and a null owner is refused.
  if (!QuantizeModule::Init(NullStruct{}) || !owner) return false;
  // owner_ holds the list as its grouping face for as long as the module lives.
  owner_ = static_cast<IGroupingInfo*>(owner);
  IProcessingParameterSet* set = owner->ParameterSetAt(0);
  // Advising set 0 routes its value changes to WriteTyped. It fails if the list has no set 0.
  if (!set || !AdviseParameterSet(set, GetWriterFace())) return false;
  // Terminals are made only on request, one input and one output, which the test finds as "A1" and
  // "B1".
  return !setup.ownTerminals || (CreateInputTerminals(1) && CreateOutputTerminals(1));
}

QModule::~QModule() { WriteLog("Destroying Gain-QModule '%s'\n", GetName()); }

bool QModule::CreateProcObjBuilder(Ref<IProcObjBuilder>* out) { return Gain::CreateProcObjBuilder(out); }

bool QModule::SetParamWriter(IProcTableWriter* gain, IProcTableWriter*) {
  writer_ = gain;
  return true;
}

bool QModule::WriteTyped(PW_Gain*, const void* value, uint32_t size, int32_t) {
  // A word that cannot be read fails the call and leaves value_ unchanged.
  if (!ReadParamWord(value, size, &value_)) return false;
  // Without a writer the value is only stored, where GetGainValue can return it.
  if (writer_) writer_->Write(0, &value_, sizeof value_);
  return true;
}

bool DummyQModule::Init(const NullStruct& param) { return QuantizeModule::Init(param) && CreateInputTerminals(1); }

bool DummyQModule::SetParamWriter(IProcTableWriter* gain, IProcTableWriter*) {
  const uint32_t silent = 0;
  // The zero word is written the moment the writer arrives; a null writer is skipped.
  if (gain) gain->Write(0, &silent, sizeof silent);
  return true;
}

bool CreateDummyQModule(Ref<IQuantizedModule>* out) {
  return CreateObject<RCObject2Ex<DummyQModule>>(NullStruct{}, out);
}

bool CreateQModule(const char* name, IUnknown* owner, bool ownTerminals, Ref<IQuantizedModule>* out) {
  // Returns false without creating anything when owner is not a list of this family. A null name
  // becomes "".
  ParamAndMeter* list = ParamAndMeter::From(owner);
  if (!list) return false;
  return CreateObject<RCObject2Ex<QModule, QModule::Setup>>(QModule::Setup{list, ownTerminals}, out,
                                                            name ? name : "");
}

}  // namespace Gain
