/*
 * Combines two meter sources into the mixer's meter layout. ReadWords reads the gate control's
 * link words and the level meter, then interleaves each channel's gate state and level, followed
 * by the mix level. SetMeterInfo accepts the sources at index 0 or 1, in any order. Reads give
 * zeros until both sources are set.
 */
#include "modules/dynamics/automicmixer/meter_info_proxy.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "modules/dynamics/automicmixer/tables.h"

namespace AutoMicMixerS {

namespace {

// The words of one source, in a buffer of at least minimum words and of at
// least what the source says it writes.
std::vector<uint32_t> ReadSource(IMeterInfo* source, int32_t minimum) {
  // The buffer is sized to the larger of the minimum and the source's own count. That keeps
  // ReadWords from overrunning and keeps indexes up to minimum - 1 in range.
  std::vector<uint32_t> words(static_cast<size_t>(std::max(minimum, source->GetWordCount())), 0u);
  source->ReadWords(words.data());
  return words;
}

}  // namespace

int32_t MeterInfoProxy::ReadWords(void* buffer) {
  const int32_t count = GetWordCount();
  std::vector<uint32_t> out(static_cast<size_t>(count), 0u);
  if (meters_[kLevelMeter] && meters_[kGateWords]) {
    const std::vector<uint32_t> gate = ReadSource(meters_[kGateWords].get(), 3);
    const std::vector<uint32_t> levels = ReadSource(meters_[kLevelMeter].get(), channels_ + 1);
    const uint32_t open = gate[0];
    const uint32_t counted = gate[1];
    for (int32_t c = 0; c < channels_; ++c) {
      const uint32_t bit = 1u << c;
      // A counted bit matters only when the open bit is set. For example, A = 0b011 and B = 0b110
      // give channel 1 state 1, channel 2 state 2 and channel 3 state 0.
      const uint32_t state = (open & bit) ? ((counted & bit) ? 2u : 1u) : 0u;
      out[static_cast<size_t>(2 * c)] = state;
      out[static_cast<size_t>(2 * c + 1)] = levels[static_cast<size_t>(c)];
    }
    out[static_cast<size_t>(2 * channels_)] = levels[static_cast<size_t>(channels_)];
  }
  std::memcpy(buffer, out.data(), out.size() * sizeof(uint32_t));
  return count;
}

bool MeterInfoProxy::SetMeterInfo(int32_t index, IMeterInfo* info) {
  if (index == kLevelMeter || index == kGateWords) meters_[index] = info;
  return true;
}

bool CreateMeterInfoProxy(int32_t channels, Ref<IMeterInfo>* info, Ref<IMeterInfoSetup>* setup) {
  // The count must stay within 1 .. kMaxChannels, since ReadWords shifts 1u by the channel index.
  if (channels < 1 || channels > kMaxChannels) return false;
  Ref<IMeterInfo> made;
  if (!CreateObject<RCObject2Ex<MeterInfoProxy>>(NullStruct{}, &made, channels)) return false;
  // The setup face is taken before made is moved into info.
  if (setup) *setup = static_cast<MeterInfoProxy*>(made.get());
  if (info) *info = std::move(made);
  return true;
}

}  // namespace AutoMicMixerS
