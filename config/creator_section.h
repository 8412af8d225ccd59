#pragma once
// The CREATOR section: the design's identity, the unit's serial port and the
// daylight-saving periods. The readers here fill a CreatorSettings; the
// configuration owns the result and decides what a rejected statement means.

#include <cstdint>
#include <string>
#include <vector>

#include "config/build_entry.h"
#include "config/calendar.h"
#include "config/config_text_cursor.h"

struct DaylightSavingPeriod {
  CalendarTime start;
  // The start advanced by the shift: the clocks skip [start, shiftedStart).
  CalendarTime shiftedStart;
  CalendarTime end;
  uint8_t shift;  // hours
};

struct CreatorSettings {
  std::string creatorText;
  std::string guid;
  std::string xml;
  std::string unitName;
  bool mainUnit = false;
  SerialPortSettings serial;
  bool serialCommand = true;
  std::string readyText = "Ready\n";
  std::vector<DaylightSavingPeriod> periods;
};

// Keyword tables; a row's position is its code.
enum CreatorKey : int32_t {
  kCreatorGuid,
  kCreatorXml,
  kCreatorLedLimit,
  kCreatorRs232c,
  kCreatorQexName,
  kCreatorMain,
  kCreatorDaylightSaving,
  kCreatorSerialCommand,
  kCreatorInitSerial,
};
inline constexpr const char* kCreatorKeywords[] = {
    "GUID",
    "XML",
    "LED_LIMIT",
    "RS232C",
    "QEXNAME",
    "MAIN",
    "DAYLIGHTSAVING",
    "SERIAL_COMMAND",
    "INIT_SERIAL",
};
inline constexpr int32_t kCreatorKeywordCount = 9;

enum SerialKey : int32_t { kSerialBaudRate, kSerialLength, kSerialParity };
inline constexpr const char* kSerialKeywords[] = {
    "BAUDRATE\nBaudrate\nbaudrate",
    "LENGTH\nLength\nlength",
    "PARITY\nParity\nparity",
};
inline constexpr int32_t kSerialKeywordCount = 3;

// Codes 0 none, 1 even, 2 odd, as SerialPortSettings::parity holds them.
inline constexpr const char* kParityKeywords[] = {
    "NONE\nNone\nnone",
    "EVEN\nEven\neven",
    "ODD\nOdd\nodd",
};
inline constexpr int32_t kParityKeywordCount = 3;

// The raw section text kept for writing the design back: the body without
// the line end that closes it. A body that does not end in a line end (the
// section closes the file) is kept whole.
std::string CreatorTextOf(const ConfigTextCursor& body);

// One statement "KEY = value". False for an unknown key, a missing '=' or a
// value that cannot be read; settings changed before the fault keep their
// new values.
bool ParseCreatorStatement(ConfigTextCursor statement, CreatorSettings* settings);

// A bracket group of any kind holding KEY=value pairs, each optionally
// followed by one punctuation character. Values are taken as written.
bool ParseSerialSettings(ConfigTextCursor* cursor, SerialPortSettings* serial);

// Periods up to the cursor's end, each "( (start) (end) [n] )" with any
// bracket kinds; a time is year, month, day, hour [, minute [, second]]. A
// month, day or hour outside its range fails the period. Periods read before
// a failing one stay appended.
bool ParseDaylightSaving(ConfigTextCursor* cursor, std::vector<DaylightSavingPeriod>* periods);

// Turns a local time into standard time by the first period that holds it:
// a time in the skipped hours becomes the period's start, a later one loses
// the shift (across midnight when needed). False, and *t unchanged, when no
// period holds it.
bool AdjustForDaylightSaving(const std::vector<DaylightSavingPeriod>& periods, CalendarTime* t);
