#pragma once
// The DSP side of a crossover band: a member of the IIR filter procedure
// whose band's set hands it the band's gain factor and coefficients, which
// it writes at once. An edge module runs 4 filter sections, a middle module
// 8: its high-pass half and its low-pass half, each with a gain factor of
// its own, whose product is the module's gain word.

#include <cstdint>

#include "dspbuild/param_writer_base.h"
#include "dspbuild/quantize_module.h"

struct IOutputTerminal;
struct IProcTableWriter;

namespace Crossover {

// What an edge takes: a gain factor and four sections of four coefficients.
inline constexpr int32_t kHalfFloats = 17;
inline constexpr int32_t kEdgeBands = 4;
inline constexpr int32_t kMidBands = 8;

class QM_XOver_Base : public QuantizeModule {
 public:
  struct Setup {
    IProcessingParameterSet* set;
    IOutputTerminal* output;  // taken over; null: the module makes its own "B1"
  };

  QM_XOver_Base(const char* name, bool highQ, int32_t bandCount)
      : QuantizeModule(name), bandCount_(bandCount), highQ_(highQ) {}
  bool Init(const Setup& setup);

  // 5 for an edge, 9 for a middle band.
  int32_t GetType() override;
  bool CreateProcObjBuilder(Ref<IProcObjBuilder>* out) override;
  bool BindTerminalMemory(IWorkMemoryAllocator* memory, IProcTableBuilder* inputs,
                          IProcTableBuilder* outputs) override {
    return BindTerminalWords(memory, inputs, outputs);
  }
  bool SetParamWriter(IProcTableWriter* gain, IProcTableWriter* coefficients) override;
  bool GetBandCount(int32_t* out) override;

  // A record from the band's set: kept, and written when the module has its
  // writers. A record shorter than the module's halves is refused.
  bool WriteBand(const void* value, uint32_t size);

  virtual ~QM_XOver_Base() = default;

 protected:
  // The halves of the record: one for an edge, two for a middle band.
  int32_t Halves() const { return bandCount_ / kEdgeBands; }

 private:
  class X_IParamWriter : public ParamWriterBase2 {
   public:
    explicit X_IParamWriter(QM_XOver_Base* owner) : owner_(owner) {}
    bool Write(const void* value, uint32_t size, int32_t) override { return owner_->WriteBand(value, size); }

   private:
    QM_XOver_Base* owner_;
  };

  void WriteKept();

  X_IParamWriter bandWriter_{this};
  Ref<IProcTableWriter> gainWriter_;
  Ref<IProcTableWriter> coeffWriter_;
  int32_t bandCount_;
  bool highQ_;
  Ref<IProcessingParameterSet> set_;
  float kept_[2 * kHalfFloats] = {};
};

class QM_XOver_Edge : public QM_XOver_Base {
 public:
  QM_XOver_Edge(const char* name, bool highQ) : QM_XOver_Base(name, highQ, kEdgeBands) {}
};

class QM_XOver_Mid : public QM_XOver_Base {
 public:
  QM_XOver_Mid(const char* name, bool highQ) : QM_XOver_Base(name, highQ, kMidBands) {}
};

}  // namespace Crossover
