#pragma once
// The AGC family's parsed parameter block, its static tables, the layout of
// its procedure blocks and the figures of its high-pass pre-filters.

#include <cstdint>
#include <span>

#include "dspbuild/param_and_meter.h"
#include "dspbuild/setup_param_descriptor.h"
#include "modules/dynamics/frame/dynamics_block.h"
#include "modules/dynamics/frame/dynamics_gmodule.h"
#include "modules/dynamics/frame/pre_filter.h"

struct IProcTableAllocator;
struct IQuantizedModule;
struct IWorkMemoryAllocator;

namespace Agc {

struct ParamSet {
  uint32_t stereo = 0;          // 1 stereo
  uint32_t trigger = 0;         // detector channel: 0 L, 1 R, 2 M
  float lvlDetAttack = 0.0f;    // seconds, fixed by the parser
  float lvlDetRelease = 0.0f;   // seconds, fixed by the parser
  float compThreshold = 0.0f;   // dB, -40 .. 0
  float gateThreshold = 0.0f;   // dB, -70 .. 0
  float gateAttack = 0.0f;      // seconds
  float gateDecay = 0.0f;       // seconds
  uint8_t compBypass = 0;       // 1 bypassed
  uint8_t gateBypass = 0;       // 1 bypassed
};

// The level detector's times; the design text does not carry them.
inline constexpr float kLvlDetAttack = 0.00005f;
inline constexpr float kLvlDetRelease = 0.08f;

// Parameter sets by index; only the trigger, the compressor threshold and
// the compressor bypass reach the DSP.
inline constexpr int32_t kTriggerSet = 0;
inline constexpr int32_t kLvlDetAttackSet = 1;
inline constexpr int32_t kLvlDetReleaseSet = 2;
inline constexpr int32_t kCompThresholdSet = 3;
inline constexpr int32_t kGateThresholdSet = 4;
inline constexpr int32_t kGateAttackSet = 5;
inline constexpr int32_t kGateDecaySet = 6;
inline constexpr int32_t kCompBypassSet = 7;
inline constexpr int32_t kGateBypassSet = 8;

struct ProcedureVariant;

// Lays out the block of a variant for its members.
using AllocateRoutine = bool (*)(const ProcedureVariant& variant, std::span<const Ref<IQuantizedModule>> members,
                                 IProcTableAllocator* table, IWorkMemoryAllocator* work);

// The frame's variant row with the block's own figures and the routine that
// writes it.
struct ProcedureVariant {
  int32_t key;       // 0 the mono routine, 1 the stereo one
  int32_t capacity;  // places of one block
  uint32_t routine;  // DSP program address, word 0 of the block
  uint32_t time;     // processing time
  uint32_t work;     // work memory; delay memory is always 0
  int32_t blockSize;     // bytes
  int32_t outputOffset;  // of the first output slot
  AllocateRoutine allocate;
};

bool AllocateMono(const ProcedureVariant& variant, std::span<const Ref<IQuantizedModule>> members,
                  IProcTableAllocator* table, IWorkMemoryAllocator* work);
bool AllocateStereo(const ProcedureVariant& variant, std::span<const Ref<IQuantizedModule>> members,
                    IProcTableAllocator* table, IWorkMemoryAllocator* work);

//                                     in  out  area  work  area argument         other writer        meter: type  offset  size  fill   trace    failure
inline constexpr DynamicsBlock kMonoBlock = {8,  8,   8,    28,   AreaArgument::kFirst, kNoInputWordWriter, 2,           4,      4,    false, nullptr, "AGC"};
inline constexpr DynamicsBlock kStereoBlock = {16, 12,  12,   32,   AreaArgument::kFirst, kNoInputWordWriter, 2,           8,      4,    false, nullptr, "AGC"};

// One channel's pre-filter: the signal input it listens to, the detector
// input it feeds, and its name after the module's.
struct PreFilterChannel {
  const char* signal;
  const char* detector;
  const char* suffix;
};

extern const SetupParamDescriptor SetupParamTable[9];
extern const PPSDescriptor PPSTable[9];
extern const ProcedureVariant ProcedureVariants[10];
extern const DynamicsLevelMuteRow LevelMuteRows[2];
extern const PreFilterChannel MonoPreFilters[1];
extern const PreFilterChannel StereoPreFilters[2];
// The two bands of every pre-filter: a 120 Hz high-pass, then the same
// band bypassed.
extern const PreFilterBand PreFilterBands[2];

}  // namespace Agc
