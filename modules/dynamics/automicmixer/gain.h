#pragma once
// The mixer's gain part ("<module>/Gain"): it takes every channel after the
// channel's mute selector and the gate states over the three links from the
// gate-control part, and makes the mix, the mixer's own output "B1". Its
// block (4n + 36 bytes) is
//
//   0            routine word 0x11634
//   4            parameter table (24n + 4 bytes, a child chunk)
//   8            work-area address (4n + 4 bytes)
//   12           n
//   16, 20, 24   source words of the three links
//   28 + 4i      source word of input A(i+1)
//   28 + 4n      output "B1", then a word the routine keeps for itself
//
// The parameter table holds the master gain at 0 and channel c's area at
// 4 + 24c: Gain, GateDepth, DuckDepth, the nominal state word (1 while
// Nominal is on), AttackTime, DecayTime.

#include <cstdint>

#include "io/param_writer_root.h"
#include "modules/dynamics/automicmixer/param_and_meter.h"
#include "modules/dynamics/automicmixer/part_procedure.h"
#include "modules/dynamics/automicmixer/part_qmodule.h"

namespace AutoMicMixerS::Gain {

struct Part {
  static constexpr int32_t kQModuleType = 62;
  static constexpr uint32_t kRoutine = 0x11634;
  static constexpr const char* kProcedureName = "AMMS_Gain";
  static constexpr int32_t BlockSizeFor(int32_t n) { return 4 * n + 36; }
  static constexpr int32_t TableSizeFor(int32_t n) { return 24 * n + 4; }
  static constexpr int32_t WorkAreaFor(int32_t n) { return 4 * n + 4; }
  static constexpr PartFigures FiguresFor(int32_t n) {
    return {305u * static_cast<uint32_t>(n), 60u * static_cast<uint32_t>(n) + 84u};
  }
  // Writes the block of member, a gain part of n channels.
  static bool AllocateBlock(IQuantizedModule* member, int32_t n, IProcTableAllocator* table,
                            IWorkMemoryAllocator* work);
};

struct IGainWriterX : IUnknown {
  // The channel's 24-byte area.
  virtual bool SetArea(IProcTableWriter* area) = 0;
  // 1 while the part's Nominal is on, else 0.
  virtual bool WriteNominalState() = 0;

 protected:
  ~IGainWriterX() = default;
};

// One channel's words.
class GainWriter : public RCObjectRootEx<RCObjectSingleThreadModel>,
                   public InterfaceImpl<IGainWriterX>,
                   public ParamWriterRoot<PW_Gain>,
                   public ParamWriterRoot<PW_GateDepth>,
                   public ParamWriterRoot<PW_DuckDepth>,
                   public ParamWriterRoot<PW_DecayTime>,
                   public ParamWriterRoot<PW_NominalStep>,
                   public ParamWriterRoot<PW_AttackTime> {
 public:
  // nominal: the part's flag, which outlives the writer's use (the part
  // takes its writers off the sets before it goes).
  GainWriter(int32_t channel, const bool* nominal) : channel_(channel), nominal_(nominal) {}

  bool SetArea(IProcTableWriter* area) override;
  bool WriteNominalState() override;

  bool WriteTyped(PW_Gain*, const void* value, uint32_t size, int32_t flag) override;
  bool WriteTyped(PW_GateDepth*, const void* value, uint32_t size, int32_t flag) override;
  bool WriteTyped(PW_DuckDepth*, const void* value, uint32_t size, int32_t flag) override;
  bool WriteTyped(PW_DecayTime*, const void* value, uint32_t size, int32_t flag) override;
  // Kept; no word carries it. The nominal word is rewritten.
  bool WriteTyped(PW_NominalStep*, const void* value, uint32_t size, int32_t flag) override;
  bool WriteTyped(PW_AttackTime*, const void* value, uint32_t size, int32_t flag) override;

  int32_t GetChannel() const { return channel_; }
  float GetNominalStep() const { return nominalStep_; }

  template <class Tag>
  IParamWriter* Face() {
    return static_cast<ParamWriterRoot<Tag>*>(this)->GetWriterFace();
  }

  virtual ~GainWriter() = default;

 private:
  bool WriteFloat(int32_t offset, const void* value, uint32_t size);

  int32_t channel_;
  float nominalStep_ = 0.5f;
  const bool* nominal_;
  Ref<IProcTableWriter> area_;
};

class QModule : public PartQModule<IGainWriterX>,
                public ParamWriterRoot<PW_Gain>,
                public ParamWriterRoot<PW_NominalCtrl> {
 public:
  struct Setup {
    ParamAndMeter* params;
    // The design module's output, which the part takes over with its
    // connections.
    IOutputTerminal* output;
  };

  using PartQModule::PartQModule;
  // The three link inputs, then A1 .. An, then the taken output; a writer
  // per channel advised to the channel's sets, then the master faces.
  bool Init(const Setup& setup);

  int32_t GetType() override { return Part::kQModuleType; }
  bool CreateProcObjBuilder(Ref<IProcObjBuilder>* out) override;
  // area: the next channel's area; none: second is the master gain word.
  bool SetParamWriter(IProcTableWriter* area, IProcTableWriter* second) override;
  // The master gain.
  bool WriteTyped(PW_Gain*, const void* value, uint32_t size, int32_t flag) override;
  // Nominal: every channel's nominal word follows it.
  bool WriteTyped(PW_NominalCtrl*, const void* value, uint32_t size, int32_t flag) override;

  // Null for a channel out of range.
  GainWriter* WriterAt(int32_t channel) const { return static_cast<GainWriter*>(WriterFace(channel)); }
  bool IsNominalOn() const { return nominal_; }
  template <class Tag>
  IParamWriter* Face() {
    return static_cast<ParamWriterRoot<Tag>*>(this)->GetWriterFace();
  }

  virtual ~QModule() = default;

 private:

  bool nominal_ = true;
  Ref<IProcTableWriter> master_;
};

bool CreateQModule(const char* name, ParamAndMeter* params, IOutputTerminal* output, Ref<IQuantizedModule>* out);

// A builder of one gain part of channels channels.
bool CreateProcObjBuilder(int32_t channels, Ref<IProcObjBuilder>* out);

using ProcObjBuilder_Gain = PartProcObjBuilder<Part>;
using ProcedureObject = PartProcedureObject<Part>;

}  // namespace AutoMicMixerS::Gain
