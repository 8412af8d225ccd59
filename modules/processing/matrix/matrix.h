#pragma once
// The matrix procedure: the one DSP routine that mixes A inputs into B
// outputs through an A x B table of gains. The matrix mixer of this folder
// ("MATRIXHS"), the standard mixer and the room-combining mixer all run on
// it: their DSP modules are of type kMatrixModuleType, answer the builder of
// CreateProcObjBuilder and receive the writer of their gain table through
// IQuantizedModule::SetParamWriter (first argument).
//
// The gain table is kept in the routine's coefficient order: the outputs in
// groups of four, and for each group, input by input, the four gains of that
// input into the group's outputs (MatrixCoeffIndex). B is always a multiple
// of 4 in the table.

#include <cstdint>

#include "framework/rc_object.h"

class ConfigTextCursor;
struct IAction;
struct IGUIModule;
struct IModuleSetup;
struct IProcObjBuilder;

// The DSP module type every matrix module answers.
inline constexpr int32_t kMatrixModuleType = 39;

// The outputs count the routine works with: rounded up to a multiple of 4.
constexpr int32_t MatrixTableOutputs(int32_t outputs) { return (outputs + 3) & ~3; }

// Where the gain of input into output sits in a table of inputs rows.
constexpr int32_t MatrixCoeffIndex(int32_t inputs, int32_t input, int32_t output) {
  return 4 * inputs * (output / 4) + 4 * input + output % 4;
}

// Puts gains given output by output into coefficient order.
struct IMatrixCoeffArranger : IUnknown {
  // gains[i + inputs * o] is input i into output o. The answer is the
  // arranger's own table of inputs x MatrixTableOutputs(outputs) elements
  // (outputs past the given ones are 0.0), valid until the next call or the
  // arranger's release.
  virtual const float* Arrange(int32_t inputs, int32_t outputs, const float* gains) = 0;

 protected:
  ~IMatrixCoeffArranger() = default;
};

namespace MatrixHS {

// A builder that takes exactly one matrix module of that many inputs and
// outputs (outputs rounded up in the procedure).
bool CreateProcObjBuilder(int32_t inputs, int32_t outputs, Ref<IProcObjBuilder>* out);
bool CreateCoeffArranger(Ref<IMatrixCoeffArranger>* out);

// The module factory's creator of "MATRIX\nMATRIXMIXER" and
// "MATRIXHS\nMATRIXMIXERHS".
bool CreateModule(const char* name, const char* label, int32_t moduleNumber, ConfigTextCursor* text,
                  IModuleSetup* setup, Ref<IAction>* setupAction, Ref<IGUIModule>* out);

}  // namespace MatrixHS
