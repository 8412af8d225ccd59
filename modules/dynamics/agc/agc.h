#pragma once
// The AGC module: automatic gain control on one channel or a pair, with a
// compressor stage and a gate stage:
//
//   Speech (5) : AGC {MONO}:{L, -20, -50, 10, 50};
//   Programme (6) : AGC {STEREO}:{M, -20, -50, 10, 50, OFF, ON};
//
// trigger channel (L, R or M), compressor threshold and gate threshold (dB),
// gate attack and decay (ms), and optionally both bypasses (compressor, then
// gate). Mono: inputs "A1" (signal) and "A2" (detector), output "B1";
// stereo: "A1", "A2" (signals), "A3", "A4" (their detectors), "B1", "B2".
// The detector inputs are the module's own: quantize feeds each from a
// high-pass pre-filter on its signal input.

#include <cstdint>
#include <span>

#include "config/config_text_cursor.h"
#include "modules/dynamics/agc/tables.h"
#include "modules/dynamics/frame/dynamics_frame.h"

namespace Agc {

inline constexpr int32_t kMonoType = 54;
inline constexpr int32_t kStereoType = 55;

// Reads the block after the type word; false leaves *out partly filled.
bool ParseSetupText(ConfigTextCursor& text, ParamSet* out);

// QM_Stereo when params is stereo, else QM_Mono.
bool CreateQModule(const char* name, DynamicsParamAndMeter* params, Ref<IQuantizedModule>* out);

// The family as the dynamics frame sees it.
struct Family {
  using ParamSet = Agc::ParamSet;
  static constexpr const char* kTypeKeyword = "AGC";
  static constexpr int32_t kGroupingKind = 22;
  static constexpr ModeWriteBack kWriteBack = ModeWriteBack::kTaggedMode;
  static constexpr bool kSideChainSelector = false;
  static constexpr std::span<const SetupParamDescriptor> kSetupParams = SetupParamTable;
  static constexpr std::span<const PPSDescriptor> kPPSRows = PPSTable;
  static constexpr std::span<const DynamicsLevelMuteRow> kLevelMuteRows = LevelMuteRows;
  static bool ParseSetupText(ConfigTextCursor& text, ParamSet* out) { return Agc::ParseSetupText(text, out); }
  static int32_t InputCount(bool stereo) { return stereo ? 4 : 2; }
  static int32_t OutputCount(bool stereo) { return stereo ? 2 : 1; }
  static bool CreateQModule(const char* name, DynamicsParamAndMeter* params, Ref<IQuantizedModule>* out) {
    return Agc::CreateQModule(name, params, out);
  }

  static constexpr int32_t kMonoType = Agc::kMonoType;
  static constexpr std::span<const ProcedureVariant> kVariants = ProcedureVariants;
  static constexpr const char* kProcedureName = "A.G.C.";
  static constexpr DynamicsBlock kMonoBlock = Agc::kMonoBlock;
  static constexpr DynamicsBlock kStereoBlock = Agc::kStereoBlock;
  // Each row names the routine that writes its block.
  static bool AllocateVariant(const ProcedureVariant& row, std::span<const Ref<IQuantizedModule>> members,
                              IProcTableAllocator* table, IWorkMemoryAllocator* work) {
    return row.allocate && row.allocate(row, members, table, work);
  }
};

// The frame's design module with the pre-filters added at quantize.
class GModule : public DynamicsGModule<Family> {
 public:
  using DynamicsGModule<Family>::DynamicsGModule;

  // The DSP module, one pre-filter per signal input that has a source, then
  // the DSP module registered after its pre-filters.
  bool Quantize(IQuantizeHelper* helper) override;

  virtual ~GModule() = default;
};

// The module factory's creator of "AGC".
bool CreateModule(const char* name, const char* label, int32_t moduleNumber, ConfigTextCursor* text,
                  IModuleSetup* setup, Ref<IAction>* setupAction, Ref<IGUIModule>* out);

}  // namespace Agc
