/*
 * Turns the rooms' parameter sets into the gain table of a matrix procedure with rooms + globals
 * inputs and one output per room. Init reads the counts, binds one writer per set and advises it
 * on that set, and sizes a zeroed gain buffer. Each writer's Write keeps its value and calls
 * MarkRoom, which marks the room together with its joined neighbours and queues an update.
 * OnUpdate recomputes only the marked columns with ComputeColumn, rearranges the whole buffer into
 * coefficient order and writes it in one call. Until SetParamWriter supplies the table writer,
 * marks stay pending, and SetParamWriter flushes them.
 */
#include "modules/processing/rcmixer/qmodule.h"

#include <cstring>
#include <new>

#include "dspbuild/proc_obj_builder.h"
#include "modules/processing/rcmixer/param_and_meter.h"
#include "params/uap_accessors.h"

namespace RCMixer {

// ReadParamWord decides whether size is enough, for example refusing three bytes; a refused write
// marks nothing.
bool QModule::X_IParamWriter_InputGain::Write(const void* value, uint32_t size, int32_t) {
  if (!owner_ || !ReadParamWord(value, size, &value_)) return false;
  owner_->MarkRoom(room_);
  return true;
}

bool QModule::X_IParamWriter_GlobalSelect::Write(const void* value, uint32_t size, int32_t) {
  // At least two bytes are required, and only the first two are copied into the 16-bit index.
  if (!owner_ || !value || size < sizeof(uint16_t)) return false;
  std::memcpy(&value_, value, sizeof value_);
  owner_->MarkRoom(room_);
  return true;
}

bool QModule::X_IParamWriter_RoomCombination::Write(const void* value, uint32_t size, int32_t) {
  if (!owner_ || !value || size < 1) return false;
  // Any non-zero value of whatever width the set writes joins.
  uint8_t bytes[4] = {};
  std::memcpy(bytes, value, size < sizeof bytes ? size : sizeof bytes);
  // joined_ is updated before the marks, so MarkRoom spreads them along the new joins. Marking
  // both neighbours covers both groups when a switch splits them.
  joined_ = (bytes[0] | bytes[1] | bytes[2] | bytes[3]) != 0 ? 1 : 0;
  owner_->MarkRoom(index_);
  owner_->MarkRoom(index_ + 1);
  return true;
}

bool QModule::Init(ParamAndMeter* const& parameters) {
  if (!QuantizeModule::Init(NullStruct{}) || !parameters) return false;
  parameters_ = parameters;
  rooms_ = parameters->GetRooms();
  globals_ = parameters->GetGlobals();
  if (rooms_ < 1 || rooms_ > kMaxRooms || globals_ < 1 || globals_ > kMaxGlobals) return false;
  inputs_ = rooms_ + globals_;
  // Bind comes before Advise because a writer without an owner refuses every write. rooms_ is
  // already set, so MarkRoom's range check accepts these rooms.
  for (int32_t i = 0; i < rooms_; ++i) {
    localLevel_[i].Bind(this, i);
    globalLevel_[i].Bind(this, i);
    globalSelect_[i].Bind(this, i);
    if (!localLevel_[i].Advise(parameters->ParameterSetAt(ParamAndMeter::LocalSetIndex(i))) ||
        !globalLevel_[i].Advise(parameters->ParameterSetAt(ParamAndMeter::GlobalLevelSetIndex(i))) ||
        !globalSelect_[i].Advise(parameters->ParameterSetAt(ParamAndMeter::GlobalSelectSetIndex(i)))) {
      return false;
    }
  }
  // Only rooms - 1 switches lie between rooms, so the last room's switch set gets no writer.
  for (int32_t j = 0; j + 1 < rooms_; ++j) {
    combination_[j].Bind(this, j);
    if (!combination_[j].Advise(parameters->ParameterSetAt(ParamAndMeter::CombinationSetIndex(j)))) return false;
  }
  try {
    gains_.assign(static_cast<size_t>(inputs_) * static_cast<size_t>(rooms_), 0.0f);
  } catch (const std::bad_alloc&) {
    return false;
  }
  // Init also fails when the arranger gives no arrangement for this shape.
  return MatrixHS::CreateCoeffArranger(&arranger_) && arranger_->Arrange(inputs_, rooms_, gains_.data()) != nullptr;
}

int32_t QModule::GetType() { return kMatrixModuleType; }

bool QModule::CreateProcObjBuilder(Ref<IProcObjBuilder>* out) {
  return MatrixHS::CreateProcObjBuilder(inputs_, rooms_, out);
}

bool QModule::SetParamWriter(IProcTableWriter* gains, IProcTableWriter*) {
  gainWriter_ = gains;
  // Changes made before the table existed reach it now.
  bool pending = false;
  for (int32_t i = 0; i < rooms_; ++i) pending = pending || marks_[i] != 0;
  if (pending) static_cast<void>(OnUpdate());
  return true;
}

void QModule::MarkRoom(int32_t room) {
  if (room < 0 || room >= rooms_) return;
  marks_[room] = 1;
  // Switch k lies between rooms k and k + 1. The walk left stops at the first open switch below
  // the room, the walk right at the first open switch above it. Example: switches 1 and 3 joined,
  // room index 1 marked; left reaches index 0, and right stops at once because switch 2 is open.
  for (int32_t k = room - 1; k >= 0 && Joined(k); --k) marks_[k] = 1;
  for (int32_t k = room + 1; k < rooms_ && Joined(k - 1); ++k) marks_[k] = 1;
  RequestUpdate();
}

bool QModule::LocalSelected(int32_t room) const {
  bool muted = true;
  // muted starts true, so a read that leaves it untouched counts as not selected.
  GetUapOnOffValue(parameters_->ParameterSetAt(ParamAndMeter::LocalSetIndex(room)), 1, &muted, 0);
  return !muted;
}

void QModule::ComputeColumn(int32_t room) {
  int32_t first = room;
  while (first > 0 && Joined(first - 1)) --first;
  int32_t end = room + 1;
  while (end < rooms_ && Joined(end - 1)) ++end;

  float* column = gains_.data() + static_cast<size_t>(inputs_) * static_cast<size_t>(room);
  for (int32_t k = 0; k < rooms_; ++k) column[k] = 0.0f;
  // The group hears its rooms' local inputs down to the first room that
  // has its own selected.
  for (int32_t k = first; k < end; ++k) {
    column[k] = localLevel_[k].Value();
    if (LocalSelected(k)) break;
  }
  // And the global input the group's first room chose.
  const int32_t chosen = globalSelect_[first].Value();
  // A choice of 0, or any number above globals, matches no g, and the column then has no global
  // gain.
  for (int32_t g = 0; g < globals_; ++g) column[rooms_ + g] = g + 1 == chosen ? globalLevel_[first].Value() : 0.0f;
}

bool QModule::OnUpdate() {
  // Without a table writer the marks stay set, for SetParamWriter to flush later.
  if (!gainWriter_) return true;
  for (int32_t i = 0; i < rooms_; ++i) {
    if (!marks_[i]) continue;
    ComputeColumn(i);
    marks_[i] = 0;
  }
  // The whole table is rearranged and written, even when only one column changed.
  const float* arranged = arranger_->Arrange(inputs_, rooms_, gains_.data());
  if (!arranged) return false;
  const int32_t bytes = inputs_ * MatrixTableOutputs(rooms_) * static_cast<int32_t>(sizeof(float));
  gainWriter_->Write(0, arranged, bytes);
  return true;
}

bool CreateQModule(const char* name, ParamAndMeter* parameters, Ref<IQuantizedModule>* out) {
  return CreateObject<RCObject2Ex<QModule, ParamAndMeter*>>(parameters, out, name);
}

}  // namespace RCMixer
