#pragma once
// The signal generator's parsed parameter text and its fixed tables: per
// generator class the parameter table, the parameter-set table and the
// level/mute rows, and per DSP routine the sizes and figures of its block.

#include <cstdint>

#include "dspbuild/param_and_meter.h"
#include "dspbuild/setup_param_descriptor.h"

namespace SignalGenerator {

// The generator kinds, as the type list parameter counts them.
enum GeneratorType : int32_t {
  kTypeSine = 0,
  kTypeWhiteNoise = 1,
  kTypePinkNoise = 2,
  kTypeSweep = 3,
};
inline constexpr int32_t kTypeCount = 4;

// One MODULE statement's values; a text sets only the fields of its kind.
struct ParamSet {
  int32_t type = kTypeWhiteNoise;  // GeneratorType, applied as a 16-bit list index
  float frequency = 1000.0f;       // Hz
  float sineGain = -6.0f;          // dB
  uint8_t sineMute = 0;
  float noiseGain = -6.0f;  // dB
  uint8_t noiseMute = 0;
  float sweepGain = -6.0f;  // dB
  uint8_t sweepMute = 0;    // no text sets it
  uint8_t fast = 0;
  uint8_t repeat = 0;
  uint8_t trigger = 0;
};

// One row of a level/mute table; null marks an empty place.
struct LevelMuteRow {
  const char* level;
  const char* mute;
  const char* levelMessage;
  const char* muteOn;
  const char* muteOff;
};

struct LevelMuteTable {
  const LevelMuteRow* rows;
  int32_t count;
};

// What tells the three design module classes apart.
struct GeneratorClass {
  const SetupParamDescriptor* params;
  int32_t paramCount;
  const PPSDescriptor* sets;
  int32_t setCount;
  int32_t firstType;  // the record types the class accepts
  int32_t lastType;
  int32_t groupingType;
};

extern const GeneratorClass SineClass;
extern const GeneratorClass NoiseClass;
extern const GeneratorClass SweepClass;

extern const LevelMuteTable SineLevelMute;
extern const LevelMuteTable WhiteNoiseLevelMute;
extern const LevelMuteTable PinkNoiseLevelMute;
extern const LevelMuteTable SweepLevelMute;

// The group word of each kind in its class's table, by type.
extern const char* const KindGroupWords[kTypeCount];

// The display names of the kinds, by type.
extern const char* const TypeNames[kTypeCount];

// The DSP module types.
inline constexpr int32_t kSineModuleType = 36;
inline constexpr int32_t kNoiseModuleType = 37;
inline constexpr int32_t kSweepModuleType = 38;

// The noise routine follows the noise type; the module writes it.
inline constexpr uint32_t kWhiteNoiseRoutine = 0x14C74;
inline constexpr uint32_t kPinkNoiseRoutine = 0x129D8;

// One DSP routine's block: a 16-byte procedure block (routine word,
// parameter chunk address, work area address, output word), a parameter
// chunk of the parameter data and 4 bytes the routine keeps, and a work area.
struct ProcedureKind {
  const char* name;
  int32_t moduleType;
  uint32_t routine;  // 0: the DSP module writes it
  uint32_t paramData;
  uint32_t workSize;
  bool workAligned8;
  uint32_t time;  // ns
};

extern const ProcedureKind SineProcedure;
extern const ProcedureKind NoiseProcedure;
extern const ProcedureKind SweepProcedure;

}  // namespace SignalGenerator
