#pragma once
// The DSP-side module of a room-combining mixer. Its writers keep what the
// parameter sets hand them (levels, global choices, switches) and mark the
// rooms whose mix changes: the room itself and every room joined to it. The
// update recomputes the column of each marked room output from its joined
// group and writes the whole gain table of the matrix procedure in
// coefficient order.
//
// Changes that arrive before the procedure hands over the table's writer
// keep their values and marks; the table gets them as soon as the writer
// arrives.

#include <cstdint>
#include <vector>

#include "dspbuild/param_writer_base.h"
#include "dspbuild/proc_table_interfaces.h"
#include "dspbuild/quantize_module.h"
#include "modules/processing/matrix/matrix.h"
#include "modules/processing/rcmixer/tables.h"

namespace RCMixer {

class ParamAndMeter;

class QModule : public QuantizeModule {
 public:
  explicit QModule(const char* name) : QuantizeModule(name) {}
  bool Init(ParamAndMeter* const& parameters);

  int32_t GetType() override;
  bool CreateProcObjBuilder(Ref<IProcObjBuilder>* out) override;
  bool BindTerminalMemory(IWorkMemoryAllocator* memory, IProcTableBuilder* inputs,
                          IProcTableBuilder* outputs) override {
    return BindTerminalWords(memory, inputs, outputs);
  }
  // gains: the whole gain table; the second writer is not used.
  bool SetParamWriter(IProcTableWriter* gains, IProcTableWriter* unused) override;
  bool OnUpdate() override;

  // Marks room and the rooms joined to it, and queues the module.
  void MarkRoom(int32_t room);

  // What the update works on, for checks: the room's change mark, and the
  // gain of input into room output (inputs 0..rooms-1 local, then global).
  bool IsMarked(int32_t room) const { return room >= 0 && room < rooms_ && marks_[room] != 0; }
  float Gain(int32_t input, int32_t room) const { return gains_[static_cast<size_t>(input + inputs_ * room)]; }

  virtual ~QModule() = default;

 private:
  class X_IParamWriter_InputGain : public ParamWriterBase2 {
   public:
    void Bind(QModule* owner, int32_t room) {
      owner_ = owner;
      room_ = room;
    }
    // value: one float.
    bool Write(const void* value, uint32_t size, int32_t flag) override;
    float Value() const { return value_; }

   private:
    QModule* owner_ = nullptr;
    int32_t room_ = 0;
    float value_ = 0.0f;
  };

  class X_IParamWriter_GlobalSelect : public ParamWriterBase2 {
   public:
    void Bind(QModule* owner, int32_t room) {
      owner_ = owner;
      room_ = room;
    }
    // value: the 16-bit list index.
    bool Write(const void* value, uint32_t size, int32_t flag) override;
    uint16_t Value() const { return value_; }

   private:
    QModule* owner_ = nullptr;
    int32_t room_ = 0;
    uint16_t value_ = 0;
  };

  class X_IParamWriter_RoomCombination : public ParamWriterBase2 {
   public:
    void Bind(QModule* owner, int32_t index) {
      owner_ = owner;
      index_ = index;
    }
    // value: the switch, any width up to 4 bytes.
    bool Write(const void* value, uint32_t size, int32_t flag) override;
    bool Joined() const { return joined_ != 0; }

   private:
    QModule* owner_ = nullptr;
    int32_t index_ = 0;
    uint8_t joined_ = 0;
  };

  // Whether switch j (between rooms j and j + 1) joins them.
  bool Joined(int32_t j) const { return j >= 0 && j + 1 < rooms_ && combination_[j].Joined(); }
  // Whether room k's local input is selected (its set's mute off).
  bool LocalSelected(int32_t room) const;
  void ComputeColumn(int32_t room);

  Ref<ParamAndMeter> parameters_;
  int32_t rooms_ = 0;
  int32_t globals_ = 0;
  // rooms + globals: the matrix inputs.
  int32_t inputs_ = 0;
  uint8_t marks_[kMaxRooms] = {};
  // Input k of room output i at k + inputs x i.
  std::vector<float> gains_;
  Ref<IMatrixCoeffArranger> arranger_;
  Ref<IProcTableWriter> gainWriter_;
  // Last, so that the writers leave their sets before anything else of the
  // module goes.
  X_IParamWriter_InputGain localLevel_[kMaxRooms];
  X_IParamWriter_InputGain globalLevel_[kMaxRooms];
  X_IParamWriter_GlobalSelect globalSelect_[kMaxRooms];
  X_IParamWriter_RoomCombination combination_[kMaxRooms - 1];
};

bool CreateQModule(const char* name, ParamAndMeter* parameters, Ref<IQuantizedModule>* out);

}  // namespace RCMixer
