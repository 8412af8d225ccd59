#pragma once
// The DSP-side modules of the I/O modules: one Input::QModule per card input
// channel, one Output::QModule per card output channel. Each carries its
// channel's signal terminal, keeps the channel's gain word in the processing
// table and sends what the card applies itself (input gain, phantom power,
// output level) as card commands. The builders gather every module of a
// direction into one procedure object ("Input", "Output") that moves one
// signal word per global channel between the card and the DSP; the optimizer
// runs the input object first and the output object last.

#include <cstdint>

#include "dspbuild/proc_obj_builder.h"
#include "dspbuild/proc_table_interfaces.h"
#include "dspbuild/procedure_object.h"
#include "dspbuild/quantize_module.h"
#include "io/inout_common/card_channel.h"
#include "io/param_writer_root.h"

// Global channel numbers run from 0 to 63 per direction; each procedure
// object keeps one place per number.
inline constexpr int32_t kDspIoPlaces = 64;

// The sizes of the three areas of an input or output procedure object with
// g signal words (g even).
struct DspIoBlockSizes {
  int32_t block;
  int32_t gainTable;
  int32_t workArea;
};
DspIoBlockSizes InputBlockSizes(int32_t g);
DspIoBlockSizes OutputBlockSizes(int32_t g);

// Card command codes of a channel by its index on the card; 0 (no command)
// for an index outside 0..15.
uint32_t InputTraitCommand(int32_t channel);
uint32_t PhantomPowerCommand(int32_t channel);
uint32_t OutputLevelCommand(int32_t channel);

// The values the card takes: 2 x the gain truncated toward zero, + 240; and
// the level + 120 dB in half-dB steps, truncated toward zero.
uint32_t InputTraitCommandValue(float gain);
uint32_t OutputLevelCommandValue(float level);

// The gain word of a channel: the gain, negated while the polarity is
// inverted; nothing until the module has its parameter-area writer.
bool WriteGainWord(IProcTableWriter* writer, float gain, bool inverted);

// The builder and procedure object of one direction. A module is placed by
// its terminal's index, the global channel number its I/O module gave it.
namespace DspIo {

struct Direction {
  const char* name;     // of the procedure object
  int32_t moduleType;   // the modules the builder takes
  uint32_t routineWord;
  bool input;           // Input: the modules' output terminals carry the signal
  DspIoBlockSizes (*sizes)(int32_t g);
  const char* workMessage;  // logged when the work area cannot be had
};

extern const Direction kInput;
extern const Direction kOutput;

// Member places are the global channels 0 .. count - 1; a channel without a
// module leaves its place empty.
template <const Direction& D>
class ProcedureObject : public ProcedureObjectRoot {
 public:
  const char* GetName() override { return D.name; }
  bool GetResources(uint32_t* time, uint32_t* delay, uint32_t* work) override;
  bool Allocate(IProcTableAllocator* table, IWorkMemoryAllocator* work,
                IDelayMemoryAllocator* delay) override;
  // The terminals of the modules in the places that hold one.
  bool EnumInputTerminals(Ref<IEnumInputTerminal>* out) override;
  bool EnumOutputTerminals(Ref<IEnumOutputTerminal>* out) override;

  // Appends a place; module may be null.
  void AddPlace(IQuantizedModule* module) { m_members.emplace_back(module); }

  virtual ~ProcedureObject() = default;
};

template <const Direction& D>
class ProcObjBuilder : public ProcObjBuilder_Base {
 public:
  // Refuses a module of another type, one without the terminal its
  // direction needs, and one whose terminal index lies outside 0..63.
  bool AddModule(IQuantizedModule* module) override;
  bool Build(Ref<IProcedureObj>* out) override;
  bool GetResources(uint32_t* time, uint32_t* delay, uint32_t* work) override;

  int32_t GetChannelCount() const { return channels_; }

  virtual ~ProcObjBuilder() = default;

 private:
  Ref<IQuantizedModule> places_[kDspIoPlaces];
  int32_t channels_ = 0;
};

// The figures of a procedure object over count channels.
void Resources(const Direction& direction, int32_t count, uint32_t* time, uint32_t* delay, uint32_t* work);

// Both directions are instantiated once, beside the members' definitions.
extern template class ProcObjBuilder<kInput>;
extern template class ProcObjBuilder<kOutput>;
extern template class ProcedureObject<kInput>;
extern template class ProcedureObject<kOutput>;

// What the input and output modules share: the type and builder of their
// direction, the channel object they stand for with the terminal of its
// signal, and the writer of their gain word.
template <const Direction& D, class Channel, class Terminal>
class ChannelModule : public QuantizeModule {
 public:
  struct Setup {
    Channel* channel;
    Terminal* terminal;  // the I/O module's terminal of the channel
  };

  explicit ChannelModule(const char* name) : QuantizeModule(name) {}

  int32_t GetType() override { return D.moduleType; }
  bool CreateProcObjBuilder(Ref<IProcObjBuilder>* out) override {
    return CreateObject<RCObject2<ProcObjBuilder<D>>>(NullStruct{}, out);
  }
  bool BindTerminalMemory(IWorkMemoryAllocator* memory, IProcTableBuilder* inputs,
                          IProcTableBuilder* outputs) override {
    return BindTerminalWords(memory, inputs, outputs);
  }
  bool SetParamWriter(IProcTableWriter* gainWord, IProcTableWriter*) override {
    gainWord_ = gainWord;
    return true;
  }

 protected:
  // The first step of Init: false without a channel or a terminal.
  bool TakeChannel(const Setup& setup) {
    if (!setup.channel || !setup.terminal || !QuantizeModule::Init(NullStruct{})) return false;
    channel_ = setup.channel;
    return true;
  }

  Ref<IProcTableWriter> gainWord_;
  Ref<Channel> channel_;
};

}  // namespace DspIo

namespace Input {

struct PW_InputTrait {};

using ProcObjBuilder = DspIo::ProcObjBuilder<DspIo::kInput>;
using ProcedureObject = DspIo::ProcedureObject<DspIo::kInput>;

// The record the input-trait set hands its writers.
struct InputTraitValue {
  int32_t microphone;
  float gain;
};

class QModule : public DspIo::ChannelModule<DspIo::kInput, InputCardParamAndMeter, IOutputTerminal>,
                public ParamWriterRoot<PW_InputTrait>,
                public ParamWriterRoot<PW_Gain>,
                public ParamWriterRoot<PW_Phantom>,
                public ParamWriterRoot<PW_Polarity> {
 public:
  using ChannelModule::ChannelModule;
  bool Init(const Setup& setup);

  // Sends the phantom power: on only for a microphone input.
  bool OnUpdate() override;

  bool WriteTyped(PW_InputTrait*, const void* value, uint32_t size, int32_t flag) override;
  bool WriteTyped(PW_Gain*, const void* value, uint32_t size, int32_t flag) override;
  bool WriteTyped(PW_Phantom*, const void* value, uint32_t size, int32_t flag) override;
  bool WriteTyped(PW_Polarity*, const void* value, uint32_t size, int32_t flag) override;

  virtual ~QModule();

 private:
  void SendCommand(uint32_t code, uint32_t value);

  bool microphone_ = false;
  float gain_ = 0.0f;
  bool phantom_ = false;
  bool polarity_ = false;
};

bool CreateQModule(const char* name, InputCardParamAndMeter* channel, IOutputTerminal* terminal,
                   Ref<IQuantizedModule>* out);

}  // namespace Input

namespace Output {

using ProcObjBuilder = DspIo::ProcObjBuilder<DspIo::kOutput>;
using ProcedureObject = DspIo::ProcedureObject<DspIo::kOutput>;

class QModule : public DspIo::ChannelModule<DspIo::kOutput, OutputCardParamAndMeter, IInputTerminal>,
                public ParamWriterRoot<PW_OutputLevel>,
                public ParamWriterRoot<PW_Gain>,
                public ParamWriterRoot<PW_Polarity> {
 public:
  using ChannelModule::ChannelModule;
  bool Init(const Setup& setup);

  // Writes the gain word.
  bool OnUpdate() override;

  bool WriteTyped(PW_OutputLevel*, const void* value, uint32_t size, int32_t flag) override;
  bool WriteTyped(PW_Gain*, const void* value, uint32_t size, int32_t flag) override;
  bool WriteTyped(PW_Polarity*, const void* value, uint32_t size, int32_t flag) override;

  virtual ~QModule();

 private:
  float gain_ = 0.0f;
  float polarity_ = 0.0f;  // 1.0 while inverted
};

bool CreateQModule(const char* name, OutputCardParamAndMeter* channel, IInputTerminal* terminal,
                   Ref<IQuantizedModule>* out);

}  // namespace Output

