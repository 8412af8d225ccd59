#pragma once
// The builder, procedure object and coefficient arranger of the matrix
// procedure (see matrix.h).
//
// Block of one procedure object in the processing table (bytes):
//   +0            routine word
//   +4            address of the coefficient chunk (4 x A x B bytes)
//   +8            A
//   +12           A x B / 4 - 1
//   +16           4A + 4B + 4
//   +20 + 4i      source address of input i
//   +20 + 4A      the null signal address
//   +24 + 4A + 4o output word o

#include <cstdint>
#include <vector>

#include "dspbuild/optimizer.h"
#include "dspbuild/proc_obj_builder.h"
#include "dspbuild/procedure_object.h"
#include "modules/processing/matrix/matrix.h"

namespace MatrixHS {

inline constexpr uint32_t kMatrixRoutineWord = 0x15160;

// The figures of the procedure for A inputs and B outputs (B already
// rounded).
ResourceFigures MatrixFigures(uint32_t inputs, uint32_t outputs);
uint32_t MatrixBlockSize(uint32_t inputs, uint32_t outputs);

class ProcObjBuilder_Matrix : public ProcObjBuilder_Single {
 public:
  ProcObjBuilder_Matrix(int32_t inputs, int32_t outputs)
      : ProcObjBuilder_Single(kMatrixModuleType), inputs_(inputs), outputs_(outputs) {}

  bool Build(Ref<IProcedureObj>* out) override;
  // The figures of the object Build makes: the optimizer decides where to cut
  // a DSP's load by them.
  bool GetResources(uint32_t* time, uint32_t* delay, uint32_t* work) override;

  virtual ~ProcObjBuilder_Matrix() = default;

 private:
  int32_t inputs_;
  int32_t outputs_;
};

class ProcedureObject : public ProcedureObjectRoot {
 public:
  // The routine works on whole groups of four outputs.
  ProcedureObject(int32_t inputs, int32_t outputs) : inputs_(inputs), outputs_(MatrixTableOutputs(outputs)) {}

  const char* GetName() override { return "MatrixHS"; }
  bool GetResources(uint32_t* time, uint32_t* delay, uint32_t* work) override;
  bool Allocate(IProcTableAllocator* table, IWorkMemoryAllocator* work, IDelayMemoryAllocator* delay) override;

  int32_t GetInputs() const { return inputs_; }
  int32_t GetOutputs() const { return outputs_; }

  virtual ~ProcedureObject() = default;

 private:
  int32_t inputs_;
  int32_t outputs_;
};

class MatrixHS_CoeffArranger : public RCObjectRootEx<RCObjectSingleThreadModel>, public IMatrixCoeffArranger {
 public:
  const float* Arrange(int32_t inputs, int32_t outputs, const float* gains) override;

  virtual ~MatrixHS_CoeffArranger() = default;

 private:
  std::vector<float> table_;
};

}  // namespace MatrixHS
