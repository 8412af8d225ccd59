#pragma once
// The two entries that turn a design text into a loaded, built configuration,
// and what their callers hand in and get back.

#include <cstdint>

#include "framework/rc_object.h"

struct IQexConfigSetup;

// Where a load failed: section codes (build 0, CARDS 1, MODULE 2,
// CONNECTION 3, GROUP 6, CREATOR 10, MISC 14, SpeakerEQ 15, ArrayEQ 16) and
// error codes (2 statement rejected, 3 exception, 4 section missing or
// statement unreadable, 9 step failed). Only the first error of a load lands.
struct LoadErrorRecord {
  int32_t reserved = 0;
  int32_t section = 0;
  int32_t code = 0;
  int32_t moduleId = 0;
};

struct SerialPortSettings {
  int32_t baudRate = 38400;
  int32_t dataBits = 8;
  int32_t parity = 0;  // 0 none, 1 even, 2 odd
};

struct IProgressNotify2 : IUnknown {
  virtual bool SetRange(int32_t range) = 0;
  virtual bool SetPosition(int32_t position) = 0;
  virtual bool Step() = 0;
  virtual bool Finish() = 0;
};

// Calculate-only build with the serial defaults 38400 baud, 8 bits, no parity.
// presetDspCount 0 lets the design's MISC section give the DSP count. On
// success *out receives the configuration; on failure it is not written.
bool BuildDesign(int32_t presetDspCount, int32_t unitId, const char* text,
                 LoadErrorRecord* record, IProgressNotify2* sink,
                 Ref<IQexConfigSetup>* out);

// Full build: also lays out one processing table per DSP.
bool BuildDesignFull(int32_t presetDspCount, int32_t unitId, const char* text,
                     const SerialPortSettings* serial, LoadErrorRecord* record,
                     IProgressNotify2* sink, Ref<IQexConfigSetup>* out);
