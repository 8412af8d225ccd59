#pragma once
// The DSP-side modules of the signal generator, one per kind. Each listens
// to its design module's sets through one writer face per set, keeps the
// values as the DSP routine reads them and writes them into its parameter
// chunk when its update runs; nothing is written before the procedure
// object has handed over the writers.

#include <cstdint>

#include "dspbuild/proc_table_interfaces.h"
#include "dspbuild/quantize_module.h"
#include "io/param_writer_root.h"
#include "modules/processing/siggen/param_and_meter.h"


namespace SignalGenerator {

struct PW_Fast {};
struct PW_Repeat {};

// The sine's phase step for a frequency in Hz: the cosine and sine of
// 2 pi f / 48000, slightly enlarged so that the oscillator does not die
// away.
void SineTerms(float frequency, float* cosine, float* sine);

// Step factors of the sweep: fast, slow, and the one it starts with until
// the fast switch is first written.
inline constexpr uint32_t kSweepStepFast = 0x3F8003EF;
inline constexpr uint32_t kSweepStepSlow = 0x3F8000FC;
inline constexpr uint32_t kSweepStepInitial = 0x3F800347;
// Bits of the sweep's flags word.
inline constexpr uint32_t kSweepTrigger = 0x1;
inline constexpr uint32_t kSweepRepeat = 0x2;

// The common part: the design module's parameter object and the writer of
// the parameter chunk.
class QModule_Base : public QuantizeModule {
 public:
  explicit QModule_Base(const char* name) : QuantizeModule(name) {}

  bool BindTerminalMemory(IWorkMemoryAllocator* memory, IProcTableBuilder* inputs,
                          IProcTableBuilder* outputs) override {
    return BindTerminalWords(memory, inputs, outputs);
  }
  // Keeps the chunk writer; the sine and the sweep have no use for a second.
  bool SetParamWriter(IProcTableWriter* params, IProcTableWriter*) override;

  virtual ~QModule_Base() = default;

 protected:
  bool InitWith(ParamAndMeter_Base* params);

  Ref<ParamAndMeter_Base> params_;
  Ref<IProcTableWriter> paramWriter_;
};

class QModule_Sin : public QModule_Base,
                    public ParamWriterRoot<PW_Selector>,
                    public ParamWriterRoot<PW_Freq>,
                    public ParamWriterRoot<PW_Gain> {
 public:
  // The parameter block as the routine reads it.
  struct Block {
    float cosine = 0.0f;
    float sine = 0.0f;
    float gain = 0.0f;
  };

  using QModule_Base::QModule_Base;
  bool Init(ParamAndMeter_Base* const& params);

  int32_t GetType() override;
  bool CreateProcObjBuilder(Ref<IProcObjBuilder>* out) override;
  bool OnUpdate() override;

  // The type changes nothing the routine reads: no update.
  bool WriteTyped(PW_Selector*, const void* value, uint32_t size, int32_t flag) override;
  bool WriteTyped(PW_Freq*, const void* value, uint32_t size, int32_t flag) override;
  bool WriteTyped(PW_Gain*, const void* value, uint32_t size, int32_t flag) override;

  uint32_t GetStoredType() const { return type_; }
  const Block& GetBlock() const { return block_; }

  virtual ~QModule_Sin() = default;

 private:
  uint32_t type_ = 0;
  Block block_;
};

class QModule_Noise : public QModule_Base, public ParamWriterRoot<PW_Selector>, public ParamWriterRoot<PW_Gain> {
 public:
  using QModule_Base::QModule_Base;
  bool Init(ParamAndMeter_Base* const& params);

  int32_t GetType() override;
  bool CreateProcObjBuilder(Ref<IProcObjBuilder>* out) override;
  // params: the gain; routine: the block's routine word, which follows the
  // noise type.
  bool SetParamWriter(IProcTableWriter* params, IProcTableWriter* routine) override;
  bool OnUpdate() override;

  bool WriteTyped(PW_Selector*, const void* value, uint32_t size, int32_t flag) override;
  bool WriteTyped(PW_Gain*, const void* value, uint32_t size, int32_t flag) override;

  uint32_t GetStoredType() const { return type_; }
  float GetGain() const { return gain_; }
  // The routine of the current type.
  uint32_t Routine() const;

  virtual ~QModule_Noise() = default;

 private:
  uint32_t type_ = 0;
  float gain_ = 0.0f;
  Ref<IProcTableWriter> routineWriter_;
};

class QModule_Sweep : public QModule_Base,
                      public ParamWriterRoot<PW_Selector>,
                      public ParamWriterRoot<PW_Gain>,
                      public ParamWriterRoot<PW_Fast>,
                      public ParamWriterRoot<PW_Repeat>,
                      public ParamWriterRoot<PW_Trigger> {
 public:
  // The parameter block as the routine reads it.
  struct Block {
    float lowerBound = 20.0f;  // Hz
    float upperBound = 20000.0f;
    uint32_t stepFactor = kSweepStepInitial;  // bits of a float
    float gain = 0.0f;
    uint32_t flags = 0;  // kSweepTrigger, kSweepRepeat
  };

  using QModule_Base::QModule_Base;
  bool Init(ParamAndMeter_Base* const& params);

  int32_t GetType() override;
  bool CreateProcObjBuilder(Ref<IProcObjBuilder>* out) override;
  // The whole block, again at the next table update.
  bool OnUpdate() override;

  bool WriteTyped(PW_Selector*, const void* value, uint32_t size, int32_t flag) override;
  bool WriteTyped(PW_Gain*, const void* value, uint32_t size, int32_t flag) override;
  bool WriteTyped(PW_Fast*, const void* value, uint32_t size, int32_t flag) override;
  bool WriteTyped(PW_Repeat*, const void* value, uint32_t size, int32_t flag) override;
  bool WriteTyped(PW_Trigger*, const void* value, uint32_t size, int32_t flag) override;

  uint32_t GetStoredType() const { return type_; }
  const Block& GetBlock() const { return block_; }

  virtual ~QModule_Sweep() = default;

 private:
  uint32_t type_ = 0;
  Block block_;
};

static_assert(sizeof(QModule_Sin::Block) == 12, "the sine routine reads 12 bytes");
static_assert(sizeof(QModule_Sweep::Block) == 20, "the sweep routine reads 20 bytes");

// The DSP module of a design module's parameter object, by its class; it
// has no terminals of its own until it adopts the design module's.
bool CreateQModule_Sin(const char* name, ParamAndMeter_Base* params, Ref<IQuantizedModule>* out);
bool CreateQModule_Noise(const char* name, ParamAndMeter_Base* params, Ref<IQuantizedModule>* out);
bool CreateQModule_Sweep(const char* name, ParamAndMeter_Base* params, Ref<IQuantizedModule>* out);

}  // namespace SignalGenerator
