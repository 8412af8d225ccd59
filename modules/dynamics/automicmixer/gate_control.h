#pragma once
// The mixer's gate-control part ("<module>/GateCtrl"): it hears every
// channel through the channel's pre-filter, decides which channels are
// open and hands the gate states to the gain part over three internal
// links. Its block (8n + 28 bytes) is
//
//   0        routine word 0x10EE0
//   4        parameter table (20n + 4 bytes, a child chunk)
//   8        work-area address (8n + 12 bytes)
//   12       n
//   16 + 4i  source word of input A(i+1)
//   16 + 4n  the three link words, also the gate words of the mixer's meter
//   28 + 4n  n words the routine keeps for itself
//
// The parameter table holds the NOM word at 0 and channel c's area at
// 4 + 20c: T x T, (T / H) x (T / H), RmsAverage, the mode word, HoldTime.

#include <cstdint>

#include "dspbuild/meter_info.h"
#include "io/param_writer_root.h"
#include "modules/dynamics/automicmixer/param_and_meter.h"
#include "modules/dynamics/automicmixer/part_procedure.h"
#include "modules/dynamics/automicmixer/part_qmodule.h"

namespace AutoMicMixerS::GateControl {

struct Part {
  static constexpr int32_t kQModuleType = 61;
  static constexpr uint32_t kRoutine = 0x10EE0;
  static constexpr const char* kProcedureName = "AMMS_GateControl";
  static constexpr int32_t BlockSizeFor(int32_t n) { return 8 * n + 28; }
  static constexpr int32_t TableSizeFor(int32_t n) { return 20 * n + 4; }
  static constexpr int32_t WorkAreaFor(int32_t n) { return 8 * n + 12; }
  static constexpr PartFigures FiguresFor(int32_t n) {
    return {395u * static_cast<uint32_t>(n) + 600u, 64u * static_cast<uint32_t>(n) + 76u};
  }
  // Writes the block of member, a gate-control part of n channels.
  static bool AllocateBlock(IQuantizedModule* member, int32_t n, IProcTableAllocator* table,
                            IWorkMemoryAllocator* work);
};

// The bits of a channel's mode word.
inline constexpr uint32_t kModeOn = 0x1;      // Forced, or PushToTalk with the switch on
inline constexpr uint32_t kModeLastOn = 0x2;  // ThresholdWithLastOn
inline constexpr uint32_t kModePriority = 0x4;
inline constexpr uint32_t kModeMute = 0x8;

// The threshold words of the modes that ignore the level: 2 to the 31st.
inline constexpr float kIgnoredThreshold = 2147483648.0f;

// Where a channel's writer gets its place at allocation.
struct IGateControlWriteSetup : IUnknown {
  // The PW_Selector writer of the channel's mute selector.
  virtual bool SetMuteWriter(IParamWriter* writer) = 0;
  // The channel's 20-byte area.
  virtual bool SetArea(IProcTableWriter* area) = 0;

 protected:
  ~IGateControlWriteSetup() = default;
};

// One channel's words. It keeps what the threshold and mode words are made
// of, so that either is rebuilt whole when one of its parts changes.
class GateControlWriter : public RCObjectRootEx<RCObjectSingleThreadModel>,
                          public InterfaceImpl<IGateControlWriteSetup>,
                          public ParamWriterRoot<PW_Priority>,
                          public ParamWriterRoot<PW_DetectMode>,
                          public ParamWriterRoot<PW_Threshold>,
                          public ParamWriterRoot<PW_HoldTime>,
                          public ParamWriterRoot<PW_RmsAverage>,
                          public ParamWriterRoot<PW_Hysterysis>,
                          public ParamWriterRoot<PW_PushToTalk>,
                          public ParamWriterRoot<PW_Mute> {
 public:
  explicit GateControlWriter(int32_t channel) : channel_(channel) {}

  bool SetMuteWriter(IParamWriter* writer) override;
  bool SetArea(IProcTableWriter* area) override;

  bool WriteTyped(PW_Priority*, const void* value, uint32_t size, int32_t flag) override;
  bool WriteTyped(PW_DetectMode*, const void* value, uint32_t size, int32_t flag) override;
  bool WriteTyped(PW_Threshold*, const void* value, uint32_t size, int32_t flag) override;
  bool WriteTyped(PW_HoldTime*, const void* value, uint32_t size, int32_t flag) override;
  bool WriteTyped(PW_RmsAverage*, const void* value, uint32_t size, int32_t flag) override;
  bool WriteTyped(PW_Hysterysis*, const void* value, uint32_t size, int32_t flag) override;
  bool WriteTyped(PW_PushToTalk*, const void* value, uint32_t size, int32_t flag) override;
  // Drives the mute selector (1 picks its silent input) and the mode bit.
  bool WriteTyped(PW_Mute*, const void* value, uint32_t size, int32_t flag) override;

  uint32_t ModeWord() const;
  bool WriteModeWord();
  // The modes that ignore the level get kIgnoredThreshold squared in both
  // words. A hysteresis of 0 or less counts as 1.
  bool WriteThresholdWords();

  int32_t GetChannel() const { return channel_; }

  template <class Tag>
  IParamWriter* Face() {
    return static_cast<ParamWriterRoot<Tag>*>(this)->GetWriterFace();
  }

  virtual ~GateControlWriter() = default;

 private:
  int32_t channel_;
  bool priority_ = false;
  int32_t detectMode_ = kThreshold;
  float threshold_ = 0.0f;
  float hysterysis_ = 200.0f;
  bool pushToTalk_ = false;
  bool mute_ = false;
  Ref<IProcTableWriter> area_;
  Ref<IParamWriter> muteWriter_;
};

class QModule : public PartQModule<IGateControlWriteSetup>, public ParamWriterRoot<PW_Nom> {
 public:
  struct Setup {
    ParamAndMeter* params;
    IMeterInfoSetup* meterSetup;
  };

  using PartQModule::PartQModule;
  // Terminals A1 .. An and the three link outputs, then a writer per
  // channel advised to the channel's sets, then the NOM face.
  bool Init(const Setup& setup);

  int32_t GetType() override { return Part::kQModuleType; }
  bool CreateProcObjBuilder(Ref<IProcObjBuilder>* out) override;
  // area: the next channel's area (with that channel's mute writer); none:
  // second is the NOM word. Areas come in channel order.
  bool SetParamWriter(IProcTableWriter* area, IProcTableWriter* second) override;
  // The link words: the gate words of the mixer's meter.
  bool SetMeterInfo(IMeterInfo* info) override;
  // The NOM value to its word; the write's outcome does not matter.
  bool WriteTyped(PW_Nom*, const void* value, uint32_t size, int32_t flag) override;
  void FinalRelease(IQuantizedModule* face) override;

  // Null for a channel out of range.
  GateControlWriter* WriterAt(int32_t channel) const { return static_cast<GateControlWriter*>(WriterFace(channel)); }
  IParamWriter* NomFace() { return GetWriterFace(); }

  virtual ~QModule() = default;

 private:
  Ref<IMeterInfoSetup> meterSetup_;
  Ref<IProcTableWriter> nom_;
};

// The part named name over the mixer's sets; meterSetup receives the link
// words as meter 1.
bool CreateQModule(const char* name, ParamAndMeter* params, IMeterInfoSetup* meterSetup, Ref<IQuantizedModule>* out);

// A builder of one gate-control part of channels channels.
bool CreateProcObjBuilder(int32_t channels, Ref<IProcObjBuilder>* out);

using ProcObjBuilder_GateCotrol = PartProcObjBuilder<Part>;
using ProcedureObject = PartProcedureObject<Part>;

}  // namespace AutoMicMixerS::GateControl
