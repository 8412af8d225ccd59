#pragma once
// The meter-information table: for a chosen list of modules, one binary
// table of their current meter words, laid out once and refilled in place.

#include <cstdint>

#include "framework/rc_object.h"

struct IQexConfigSetup;
struct IGlobalLevelMeter;

struct IMeterInfo : IUnknown {
  virtual int32_t GetWordCount() = 0;
  // 0 plain level words, 1 meter module, 2 AGC block, 3 gate.
  virtual uint8_t GetType() = 0;
  // Writes the current words; returns how many.
  virtual int32_t ReadWords(void* buffer) = 0;
};

// How a module that owns meter objects receives the meter information of its
// DSP block.
struct IMeterInfoSetup : IUnknown {
  virtual bool SetMeterInfo(int32_t index, IMeterInfo* info) = 0;
};

struct IMeterInfoGroup : IUnknown {
  virtual bool Add(IMeterInfo* member) = 0;
  virtual bool GetMeterInfo(Ref<IMeterInfo>* out) = 0;
};

struct IMeterInfoBuilder : IUnknown {
  // The table stays owned by the builder, valid until it is built again or
  // the builder goes.
  virtual bool Build(int32_t* size, const void** table) = 0;
};

// Layout: size, 100, two 64-byte header blocks, the entry count at byte 136,
// then per entry a header word (module number << 16 | word count << 8 |
// type) and the words.
constexpr int32_t kMeterTableHeaderSize = 140;
constexpr int32_t kMeterTableHeaderBlockSize = 64;

bool CreateMeterInfoBuilder(IQexConfigSetup* configuration, IGlobalLevelMeter* headerSource,
                            int32_t count, const int32_t* moduleNumbers, Ref<IMeterInfoBuilder>* out);
bool CreateMeterInfoGroup(Ref<IMeterInfoGroup>* out);
