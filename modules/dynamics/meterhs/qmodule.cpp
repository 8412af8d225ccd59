/*
 * Builds the meter DSP module. Init checks the setup, keeps the type set, hold set and meter
 * setup, and advises both sets with this module's writers. For a meter with its own inputs it also
 * makes one input per channel. Type writes turn into the block's routine word once SetParamWriter
 * has supplied the writer; before that they write nothing and still report success. The two
 * factories differ only in whether the module makes its own inputs, and CountInputTerminals counts
 * the inputs a module ends up with.
 */
#include "modules/dynamics/meterhs/qmodule.h"

#include <cstring>

#include "dspbuild/proc_table_interfaces.h"
#include "modules/dynamics/meterhs/meterhs.h"
#include "params/uap_accessors.h"

namespace MeterHS {

bool QModule::Init(const Setup& setup) {
  // A channel count outside 1 .. kMaxChannels, or any null set or meter setup, is refused before a
  // field is touched, so a failed Init leaves the module empty.
  if (setup.channels < 1 || setup.channels > kMaxChannels || !setup.typeSet || !setup.holdSet ||
      !setup.meterSetup || !QuantizeModule::Init(NullStruct{})) {
    return false;
  }
  channels_ = setup.channels;
  typeSet_ = setup.typeSet;
  holdSet_ = setup.holdSet;
  meterSetup_ = setup.meterSetup;
  // Each set is advised with the writer face of its own tag, so type writes reach the PW_Selector
  // overload and hold writes reach the PW_Hold one.
  if (!AdviseParameterSet(typeSet_.get(), ParamWriterRoot<PW_Selector>::GetWriterFace()) ||
      !AdviseParameterSet(holdSet_.get(), ParamWriterRoot<PW_Hold>::GetWriterFace())) {
    return false;
  }
  // A design meter succeeds here without inputs. Otherwise there is one input per channel, for
  // example 4 inputs for a channel count of 4.
  return !setup.ownInputs || CreateInputTerminals(channels_);
}

int32_t QModule::GetType() { return kQModuleType; }

bool QModule::CreateProcObjBuilder(Ref<IProcObjBuilder>* out) { return MeterHS::CreateProcObjBuilder(out); }

bool QModule::SetParamWriter(IProcTableWriter* first, IProcTableWriter*) {
  // The writer is stored before the write below, because WriteRoutine writes nothing while
  // routine_ is null. The second writer is not used.
  routine_ = first;
  // The block's routine word would otherwise stay unwritten until the type
  // changes. Meters of both types in one block share one routine word: the
  // type written last decides it.
  uint16_t type = 0;
  // A type set with no readable value still succeeds; the routine word then waits for the next
  // type write.
  if (!GetUapListValue(typeSet_.get(), 0, &type, 0)) return true;
  return WriteRoutine(type);
}

bool QModule::SetLevelMeterInfo(IMeterInfo* info) { return meterSetup_->SetMeterInfo(0, info); }

bool QModule::WriteTyped(PW_Selector*, const void* value, uint32_t size, int32_t) {
  uint32_t type = 0;
  if (!ReadParamWord(value, size, &type)) return false;
  WriteRoutine(type);
  return true;
}

bool QModule::WriteTyped(PW_Hold*, const void* value, uint32_t size, int32_t) {
  uint32_t on = 0;
  if (!ReadParamWord(value, size, &on)) return false;
  // Any nonzero word counts as on.
  hold_ = on != 0;
  return true;
}

bool QModule::WriteRoutine(uint32_t type) {
  if (!routine_) return true;
  const uint32_t word = RoutineOf(type);
  // Succeeds only when the whole 4-byte word was written. Type 1 writes 0xEE80 and type 0 writes
  // 0x17E80.
  return routine_->Write(0, &word, sizeof word) == sizeof word;
}

bool CreateQModule(const char* name, int32_t channels, IProcessingParameterSet* typeSet,
                   IProcessingParameterSet* holdSet, IMeterInfoSetup* meterSetup, Ref<IQuantizedModule>* out) {
  return CreateObject<RCObject2Ex<QModule, QModule::Setup>>(
      QModule::Setup{channels, typeSet, holdSet, meterSetup, false}, out, name ? name : "");
}

bool CreateMeterQModule(const char* name, int32_t channels, IProcessingParameterSet* typeSet,
                        IProcessingParameterSet* holdSet, IMeterInfoSetup* meterSetup, Ref<IQuantizedModule>* out) {
  return CreateObject<RCObject2Ex<QModule, QModule::Setup>>(
      QModule::Setup{channels, typeSet, holdSet, meterSetup, true}, out, name ? name : "");
}

int32_t CountInputTerminals(IQuantizedModule* module) {
  Ref<IEnumInputTerminal> inputs;
  // A null module or a failed enumeration counts as 0. Next fetches one terminal at a time until
  // it stops returning S_OK.
  if (!module || !module->EnumInputTerminals(&inputs) || !inputs) return 0;
  inputs->Reset();
  int32_t count = 0;
  Ref<IInputTerminal> terminal;
  while (inputs->Next(1, &terminal, nullptr) == S_OK) ++count;
  return count;
}

}  // namespace MeterHS
