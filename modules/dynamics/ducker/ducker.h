#pragma once
// The DUCKER module: lowers one channel or a pair while its side-chain
// input is above the threshold:
//
//   Music (5) : DUCKER {MONO}:{S, -40, -20, 5, 100, 500};
//   Bed (6) : DUCKER {STEREO}:{L, -30, -10, 1, 0, 200, ON};
//
// selector, threshold and range (dB), attack, hold and decay (ms), and an
// optional bypass; ':' between the groups and ',' between the numbers. The
// selector word of the text always stands for the side chain. Mono: inputs
// "A1" (signal) and "A2" (side chain), output "B1", the detector fed
// through "<name>/SCSel"; stereo: "A1", "A2" (left, right), "A3" (side
// chain), "B1", "B2".

#include <cstdint>
#include <span>

#include "config/config_text_cursor.h"
#include "modules/dynamics/ducker/tables.h"
#include "modules/dynamics/frame/dynamics_frame.h"

namespace Ducker {

inline constexpr int32_t kMonoType = 52;
inline constexpr int32_t kStereoType = 53;

// Reads the block after the type word; false leaves *out partly filled.
bool ParseSetupText(ConfigTextCursor& text, ParamSet* out);

// QM_Stereo when params is stereo, else QM_Mono.
bool CreateQModule(const char* name, DynamicsParamAndMeter* params, Ref<IQuantizedModule>* out);

// The family as the dynamics frame sees it.
struct Family {
  using ParamSet = Ducker::ParamSet;
  static constexpr const char* kTypeKeyword = "DUCKER";
  static constexpr int32_t kGroupingKind = 21;
  static constexpr ModeWriteBack kWriteBack = ModeWriteBack::kPlainMode;
  static constexpr bool kSideChainSelector = true;
  static constexpr std::span<const SetupParamDescriptor> kSetupParams = Gate::SetupParamTable;
  static constexpr std::span<const PPSDescriptor> kPPSRows = PPSTable;
  static constexpr std::span<const DynamicsLevelMuteRow> kLevelMuteRows = LevelMuteRows;
  static bool ParseSetupText(ConfigTextCursor& text, ParamSet* out) { return Ducker::ParseSetupText(text, out); }
  static int32_t InputCount(bool stereo) { return stereo ? 3 : 2; }
  static int32_t OutputCount(bool stereo) { return stereo ? 2 : 1; }
  static bool CreateQModule(const char* name, DynamicsParamAndMeter* params, Ref<IQuantizedModule>* out) {
    return Ducker::CreateQModule(name, params, out);
  }

  static constexpr int32_t kMonoType = Ducker::kMonoType;
  static constexpr std::span<const ProcedureVariant> kVariants = ProcedureVariants;
  static constexpr const char* kProcedureName = "Ducker";
  // The mono form's second writer is over the source word of "A2".
  //                                      in  out  area  work  area argument         other writer        meter: type  offset  size  fill  trace    failure
  static constexpr DynamicsBlock kMonoBlock = {8,  8,   32,   16,   AreaArgument::kFirst, 4,                  0,     4,      4,    true, nullptr, "DUCKER",
                                               nullptr, nullptr, "Ducker work address %08lX\n"};
  static constexpr DynamicsBlock kStereoBlock = {12, 12, 32,   16,   AreaArgument::kFirst, kNoInputWordWriter, 0,     8,      4,    true, nullptr, "DUCKER",
                                                 nullptr, nullptr, "Ducker work address %08lX\n"};
};

using GModule = DynamicsGModule<Family>;

// The module factory's creator of "DUCKER".
bool CreateModule(const char* name, const char* label, int32_t moduleNumber, ConfigTextCursor* text,
                  IModuleSetup* setup, Ref<IAction>* setupAction, Ref<IGUIModule>* out);

}  // namespace Ducker
