#pragma once
// The peak/RMS limiter "PkRMS": a mono or stereo signal limited against a
// peak threshold and an RMS threshold, each with its own attack and release,
// with a detector input choice (left, right, mix or side chain), a bypass
// and a soft clipper.
//
//   Limit (7) : PkRMS {M}:{S, -6, 4, 1, 100, OFF, -10, 1000, 2000, ON};
//
// Values in the second group: input selector, peak threshold (dB), ratio,
// peak attack and release (ms), bypass, RMS threshold (dB), RMS attack and
// release (ms), soft clipper (may be left out: off).

#include <cstdint>
#include <span>

#include "dspbuild/proc_table_interfaces.h"
#include "modules/dynamics/frame/dynamics_frame.h"
#include "modules/dynamics/peakrmslimiter/tables.h"

namespace PeakRmsLimiter {

inline constexpr int32_t kMonoType = 63;
inline constexpr int32_t kStereoType = 64;

// The mode group, ':' and the ten values through the descriptor table.
bool ParseSetupText(ConfigTextCursor& text, ParamSet* out);

// A meter description whose words are read as exponents: each word x of
// the held description comes out as 10^x. Meter type 0.
bool CreateMeterConverter(IMeterInfo* held, Ref<IMeterInfo>* out);

// The limiter DSP module of params (mono or stereo by its flag), with the
// terminals of design and then its internal inputs.
bool CreateQModule(IModuleBase* design, DynamicsParamAndMeter* params, Ref<IQuantizedModule>* out);

// What the dynamics frame needs of the family.
struct Family {
  using ParamSet = PeakRmsLimiter::ParamSet;
  static constexpr const char* kTypeKeyword = "PkRMS";
  static constexpr int32_t kGroupingKind = 18;
  static constexpr ModeWriteBack kWriteBack = ModeWriteBack::kTaggedMode;
  // The limiter arranges its own selector (GModule::Quantize).
  static constexpr bool kSideChainSelector = false;
  static constexpr std::span<const SetupParamDescriptor> kSetupParams = SetupParamTable;
  static constexpr std::span<const PPSDescriptor> kPPSRows = PPSTable;
  static constexpr std::span<const DynamicsLevelMuteRow> kLevelMuteRows = LevelMuteRows;
  static bool ParseSetupText(ConfigTextCursor& text, ParamSet* out) { return PeakRmsLimiter::ParseSetupText(text, out); }
  static int32_t InputCount(bool stereo) { return stereo ? 3 : 2; }
  static int32_t OutputCount(bool stereo) { return stereo ? 2 : 1; }
  // Without terminals: GModule::Quantize adopts the design module's and adds
  // the internal inputs after them.
  static bool CreateQModule(const char* name, DynamicsParamAndMeter* params, Ref<IQuantizedModule>* out);

  static constexpr int32_t kMonoType = PeakRmsLimiter::kMonoType;
  static constexpr std::span<const ProcedureVariant> kVariants = ProcedureVariants;
  static constexpr const char* kProcedureName = "PeakRmsLimiter";
  static bool WrapMeter(IMeterInfo* made, Ref<IMeterInfo>* out) { return CreateMeterConverter(made, out); }
  // The soft clipper is on from allocation until its parameter is written.
  static bool SoftClipperOn(IProcTableWriter* area);
  // Mono: inputs "A1", "A2", "#filtered"; outputs "B1" and three meter
  // words. The module also gets a writer over its "A2" word, which it keeps.
  static constexpr DynamicsBlock kMonoBlock = {12, 16, 48, 20, AreaArgument::kSecond, 4, 0, 4, 12, true,
                                               "PeakRmsLimiter(M)", "COMPRESSOR", WrapMeter, SoftClipperOn};
  // Stereo: inputs "A1" .. "A3", "#filt_L", "#filt_R", "#filt_sidechain";
  // outputs "B1", "B2" and three meter words.
  static constexpr DynamicsBlock kStereoBlock = {24, 20, 52, 36, AreaArgument::kSecond, kNoInputWordWriter, 0, 8,
                                                 12, true, "PeakRmsLimiter(S)", "COMPRESSOR", WrapMeter,
                                                 SoftClipperOn};
};

// The module factory's creator of "PkRMS".
bool CreateModule(const char* name, const char* label, int32_t moduleNumber, ConfigTextCursor* text,
                  IModuleSetup* setup, Ref<IAction>* setupAction, Ref<IGUIModule>* out);

}  // namespace PeakRmsLimiter
