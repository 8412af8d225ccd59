#pragma once
// The COMPRESSOR module: a compressor on one channel or a pair whose level
// detector listens to the main input, left, right, their mix or a separate
// side-chain input:
//
//   Comp (5) : COMPRESSOR {STEREO}:{S, -20, 4, 10, 200};
//   Voice (6) : COMPRESSOR {MONO}:{L, -10, 2, 5, 100, ON};
//
// selector, threshold (dB), ratio, attack and release (ms), and an optional
// bypass. Mono: inputs "A1" (signal) and "A2" (side chain), output "B1";
// stereo: "A1", "A2" (left, right), "A3" (side chain), "B1", "B2".

#include <cstdint>
#include <span>

#include "config/config_text_cursor.h"
#include "modules/dynamics/compressor/tables.h"
#include "modules/dynamics/frame/dynamics_frame.h"

namespace Compressor {

inline constexpr int32_t kMonoType = 47;
inline constexpr int32_t kStereoType = 48;

// Reads the block after the type word; false leaves *out partly filled.
bool ParseSetupText(ConfigTextCursor& text, ParamSet* out);

// QM_Stereo when params is stereo, else QM_Mono.
bool CreateQModule(const char* name, DynamicsParamAndMeter* params, Ref<IQuantizedModule>* out);

// The family as the dynamics frame sees it.
struct Family {
  using ParamSet = Compressor::ParamSet;
  static constexpr const char* kTypeKeyword = "COMPRESSOR";
  static constexpr int32_t kGroupingKind = 18;
  static constexpr ModeWriteBack kWriteBack = ModeWriteBack::kTaggedMode;
  static constexpr bool kSideChainSelector = true;
  static constexpr std::span<const SetupParamDescriptor> kSetupParams = SetupParamTable;
  static constexpr std::span<const PPSDescriptor> kPPSRows = PPSTable;
  static constexpr std::span<const DynamicsLevelMuteRow> kLevelMuteRows = LevelMuteRows;
  static bool ParseSetupText(ConfigTextCursor& text, ParamSet* out) { return Compressor::ParseSetupText(text, out); }
  static int32_t InputCount(bool stereo) { return stereo ? 3 : 2; }
  static int32_t OutputCount(bool stereo) { return stereo ? 2 : 1; }
  static bool CreateQModule(const char* name, DynamicsParamAndMeter* params, Ref<IQuantizedModule>* out) {
    return Compressor::CreateQModule(name, params, out);
  }

  static constexpr int32_t kMonoType = Compressor::kMonoType;
  static constexpr std::span<const ProcedureVariant> kVariants = ProcedureVariants;
  static constexpr const char* kProcedureName = "Compressor";
  //                                      in  out  area  work  area argument          other writer  meter: type  offset  size  fill  trace            failure
  static constexpr DynamicsBlock kMonoBlock = {8,  8,   20,   12,   AreaArgument::kSecond, 4,            0,     4,      4,    true, "Compressor(M)", "COMPRESSOR"};
  static constexpr DynamicsBlock kStereoBlock = {12, 12,  24,   16,   AreaArgument::kSecond, kNoInputWordWriter, 0, 8,   4,    true, "Compressor(S)", "COMPRESSOR"};
};

using GModule = DynamicsGModule<Family>;

// The module factory's creator of "COMPRESSOR".
bool CreateModule(const char* name, const char* label, int32_t moduleNumber, ConfigTextCursor* text,
                  IModuleSetup* setup, Ref<IAction>* setupAction, Ref<IGUIModule>* out);

}  // namespace Compressor
