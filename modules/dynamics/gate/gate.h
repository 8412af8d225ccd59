#pragma once
// The GATE module: a gate on one channel or a pair whose detector listens
// to the main input, left, right, their mix or a separate side-chain input:
//
//   Mic (5) : GATE {MONO}:{S, -40, -70, 1, 50, 100};
//   Pair (6) : GATE {STEREO}:{M, -30, -20, 2, 0, 500, ON};
//
// selector, threshold and range (dB), attack, hold and decay (ms), and an
// optional bypass; any punctuation separates the groups and the numbers.
// Mono: inputs "A1" (signal) and "A2" (side chain), output "B1"; stereo:
// "A1", "A2" (left, right), "A3" (side chain), "B1", "B2". The selector is a
// word of the gate's own area: the DSP routine picks the detector signal.

#include <cstdint>
#include <span>

#include "config/config_text_cursor.h"
#include "modules/dynamics/frame/dynamics_frame.h"
#include "modules/dynamics/gate/tables.h"

namespace Gate {

inline constexpr int32_t kMonoType = 50;
inline constexpr int32_t kStereoType = 51;

// Reads the block after the type word; false leaves *out partly filled.
bool ParseSetupText(ConfigTextCursor& text, ParamSet* out);

// QM_Stereo when params is stereo, else QM_Mono.
bool CreateQModule(const char* name, DynamicsParamAndMeter* params, Ref<IQuantizedModule>* out);

// A meter description over the gate's state word that reads it as 1 while
// the gate is closed (the word below 0.99, or not a number) and 0 while it
// is open. Count and type are the held description's.
bool CreateGateMeterInfoConverter(IMeterInfo* held, Ref<IMeterInfo>* out);

// The family as the dynamics frame sees it.
struct Family {
  using ParamSet = Gate::ParamSet;
  static constexpr const char* kTypeKeyword = "GATE";
  static constexpr int32_t kGroupingKind = 20;
  static constexpr ModeWriteBack kWriteBack = ModeWriteBack::kPlainMode;
  static constexpr bool kSideChainSelector = false;
  static constexpr std::span<const SetupParamDescriptor> kSetupParams = SetupParamTable;
  static constexpr std::span<const PPSDescriptor> kPPSRows = PPSTable;
  static constexpr std::span<const DynamicsLevelMuteRow> kLevelMuteRows = LevelMuteRows;
  static bool ParseSetupText(ConfigTextCursor& text, ParamSet* out) { return Gate::ParseSetupText(text, out); }
  static int32_t InputCount(bool stereo) { return stereo ? 3 : 2; }
  static int32_t OutputCount(bool stereo) { return stereo ? 2 : 1; }
  static bool CreateQModule(const char* name, DynamicsParamAndMeter* params, Ref<IQuantizedModule>* out) {
    return Gate::CreateQModule(name, params, out);
  }

  static constexpr int32_t kMonoType = Gate::kMonoType;
  static constexpr std::span<const ProcedureVariant> kVariants = ProcedureVariants;
  static constexpr const char* kProcedureName = "Gate";
  static bool WrapMeter(IMeterInfo* made, Ref<IMeterInfo>* out) { return CreateGateMeterInfoConverter(made, out); }
  // Places without a member keep the table's initial fill, as the gate
  // routines were delivered with.
  //                                      in  out  area  work  area argument         other writer        meter: type  offset  size  fill   trace  failure
  static constexpr DynamicsBlock kMonoBlock = {8,  8,   32,   16,   AreaArgument::kFirst, kNoInputWordWriter, 3,     4,      4,    false, nullptr, "GATE",
                                               WrapMeter, nullptr, "Gate(mono) work memory address %08lXh\n"};
  static constexpr DynamicsBlock kStereoBlock = {12, 12, 32,   24,   AreaArgument::kFirst, kNoInputWordWriter, 3,     8,      4,    false, nullptr, "GATE",
                                                 WrapMeter, nullptr, "Gate(stereo) work memory address %08lXh\n"};
};

using GModule = DynamicsGModule<Family>;

// The module factory's creator of "GATE".
bool CreateModule(const char* name, const char* label, int32_t moduleNumber, ConfigTextCursor* text,
                  IModuleSetup* setup, Ref<IAction>* setupAction, Ref<IGUIModule>* out);

}  // namespace Gate
