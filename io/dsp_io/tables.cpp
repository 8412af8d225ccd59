#include "io/dsp_io/dsp_io.h"

namespace {

// Card command codes by the channel's index on its card.
constexpr int32_t kCardChannels = 16;
//                                              0   1   2   3   4   5   6   7   8   9  10  11  12  13  14  15
constexpr uint32_t kInputTraitCodes[kCardChannels] = {30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45};
constexpr uint32_t kPhantomCodes[kCardChannels]    = {50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65};
constexpr uint32_t kOutputLevelCodes[kCardChannels] = {70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 82, 83, 84, 85};

uint32_t CodeOf(const uint32_t (&codes)[kCardChannels], int32_t channel) {
  return channel >= 0 && channel < kCardChannels ? codes[channel] : 0;
}

}  // namespace

uint32_t InputTraitCommand(int32_t channel) { return CodeOf(kInputTraitCodes, channel); }
uint32_t PhantomPowerCommand(int32_t channel) { return CodeOf(kPhantomCodes, channel); }
uint32_t OutputLevelCommand(int32_t channel) { return CodeOf(kOutputLevelCodes, channel); }

// Input: the block with the routine word, the gain table address, the work
// area address, g / 2 and one signal word per channel; the gain table with
// one word per channel and four zero words after them; the work area as
// large as the gain table.
DspIoBlockSizes InputBlockSizes(int32_t g) { return {4 * g + 16, 4 * g + 20, 4 * g + 20}; }
DspIoBlockSizes OutputBlockSizes(int32_t g) { return {4 * g + 16, 4 * g, 4 * g}; }

namespace DspIo {

//                        name      module type         routine  input  sizes             work-memory message
const Direction kInput  = {"Input",  kQModuleTypeInput,  0x15680, true,  InputBlockSizes,  "Can't allocate work memory for INPUT modules.\n"};
const Direction kOutput = {"Output", kQModuleTypeOutput, 0x14020, false, OutputBlockSizes, "Can't allocate work memory for OUTPUT modules.\n"};

}  // namespace DspIo
