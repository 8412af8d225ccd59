// The decoder's settings as card commands 80-85: each commanded set has a
// writer that turns the 32-bit word the set hands it (a list index, or 0/1
// for a switch) into the command value.

#include <cstring>
#include <iterator>

#include "io/io_card.h"
#include "io/surround/surround.h"

namespace Surround {

namespace {

// An index outside the table has no command value.
template <size_t N>
bool FromTable(const uint32_t (&table)[N], const void* value, uint32_t size, uint32_t* command) {
  uint32_t index = 0;
  if (!ReadParamWord(value, size, &index) || index >= N) return false;
  *command = table[index];
  return true;
}

bool AsSwitch(const void* value, uint32_t size, uint32_t* command) {
  uint32_t word = 0;
  if (!ReadParamWord(value, size, &word)) return false;
  *command = word != 0 ? 1 : 0;
  return true;
}

constexpr uint32_t kPlaybackSources[] = {0, 1, 2, 3};
constexpr uint32_t kPlaybackChannels[] = {0, 1, 2, 3, 4, 5, 6, 7};
constexpr uint32_t kXCurveModes[] = {0, 1, 2};

}  // namespace

bool IOCardCmdValueCnv_InputSel(const void* value, uint32_t size, uint32_t* command) {
  return ReadParamWord(value, size, command);
}

bool IOCardCmdValueCnv_SysTune_Mode(const void* value, uint32_t size, uint32_t* command) {
  return AsSwitch(value, size, command);
}

bool IOCardCmdValueCnv_SysTune_PlaybackSrc(const void* value, uint32_t size, uint32_t* command) {
  return FromTable(kPlaybackSources, value, size, command);
}

bool IOCardCmdValueCnv_SysTune_PlaybackCh(const void* value, uint32_t size, uint32_t* command) {
  return FromTable(kPlaybackChannels, value, size, command);
}

bool IOCardCmdValueCnv_SysTune_Mute(const void* value, uint32_t size, uint32_t* command) {
  return AsSwitch(value, size, command);
}

bool IOCardCmdValueCnv_SysTune_XCurve(const void* value, uint32_t size, uint32_t* command) {
  return FromTable(kXCurveModes, value, size, command);
}

ParamWriterForIOCardCmd::ParamWriterForIOCardCmd(IIOCard* card, uint32_t code, IOCardCmdValueCnv converter)
    : card_(card), code_(code), converter_(converter) {}

ParamWriterForIOCardCmd::~ParamWriterForIOCardCmd() = default;

bool ParamWriterForIOCardCmd::WriteTyped(PW_Dummy*, const void* value, uint32_t size, int32_t) {
  uint32_t command = 0;
  if (!card_ || !converter_(value, size, &command)) return false;
  return card_->SendCommand(code_, command) != 0;
}

}  // namespace Surround
