#include "config/creator_section.h"

#include "config/keyword_readers.h"

namespace {

// MAIN and SERIAL_COMMAND: a word starting with Y or y means yes, any other
// word no.
bool ReadYesNo(ConfigTextCursor* cursor, bool* value) {
  std::string word;
  if (!ReadWordString(cursor, &word)) return false;
  *value = word[0] == 'Y' || word[0] == 'y';
  return true;
}

bool ReadQuotedString(ConfigTextCursor* cursor, std::string* out) {
  const char* text;
  int32_t length;
  if (!cursor->ReadQuoted(&text, &length)) return false;
  out->assign(text, static_cast<std::size_t>(length));
  return true;
}

// year, month, day, hour, minute, second, each followed by an optional
// punctuation character; minute and second may be left out. The fields are
// taken as written, but for the month: the calendar steps look a month's
// length up in a table of twelve, so a month outside 1..12 is refused. A day
// past the month's end or an hour of 24 only makes odd times.
bool ReadCalendarTime(ConfigTextCursor* cursor, CalendarTime* t) {
  constexpr int32_t kRequired = 4;
  int32_t fields[6] = {};
  for (int32_t i = 0; i < 6; ++i) {
    if (!cursor->ReadInt(&fields[i]) && i < kRequired) return false;
    cursor->ReadPunct(nullptr);
  }
  int32_t month = fields[1];
  if (month < 1 || month > 12) return false;
  t->year = static_cast<int16_t>(fields[0]);
  t->month = static_cast<uint8_t>(month);
  t->day = static_cast<uint8_t>(fields[2]);
  t->hour = static_cast<uint8_t>(fields[3]);
  t->minute = static_cast<uint8_t>(fields[4]);
  t->second = static_cast<uint8_t>(fields[5]);
  return true;
}

bool ReadPeriod(ConfigTextCursor* cursor, DaylightSavingPeriod* period) {
  ConfigTextCursor inner;
  if (!cursor->ReadGroup(nullptr, &inner)) return false;
  ConfigTextCursor startGroup;
  ConfigTextCursor endGroup;
  if (!inner.ReadGroup(nullptr, &startGroup) || !inner.ReadGroup(nullptr, &endGroup)) return false;
  if (!ReadCalendarTime(&startGroup, &period->start)) return false;
  if (!ReadCalendarTime(&endGroup, &period->end)) return false;
  // The number after the two times marks a one-hour shift whatever it says;
  // a period without it shifts by one hour as well.
  int32_t written;
  inner.ReadInt(&written);
  period->shift = 1;
  period->shiftedStart = period->start;
  for (uint8_t h = 0; h < period->shift; ++h) StepHourForward(&period->shiftedStart);
  return true;
}

}  // namespace

std::string CreatorTextOf(const ConfigTextCursor& body) {
  std::string text(body.cur, body.end);
  if (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

bool ParseCreatorStatement(ConfigTextCursor statement, CreatorSettings* settings) {
  int32_t key;
  if (!ReadKeyword(&statement, &key, kCreatorKeywords, kCreatorKeywordCount)) return false;
  if (!ExpectPunct(&statement, '=')) return false;
  switch (key) {
    case kCreatorGuid:
      return statement.GetTrimmedText(&settings->guid);
    case kCreatorXml:
      return statement.GetTrimmedText(&settings->xml);
    case kCreatorLedLimit:
      return true;
    case kCreatorRs232c:
      return ParseSerialSettings(&statement, &settings->serial);
    case kCreatorQexName:
      return ReadQuotedString(&statement, &settings->unitName);
    case kCreatorMain:
      return ReadYesNo(&statement, &settings->mainUnit);
    case kCreatorDaylightSaving:
      return ParseDaylightSaving(&statement, &settings->periods);
    case kCreatorSerialCommand:
      return ReadYesNo(&statement, &settings->serialCommand);
    case kCreatorInitSerial:
      return ReadQuotedString(&statement, &settings->readyText);
    default:
      return false;
  }
}

bool ParseSerialSettings(ConfigTextCursor* cursor, SerialPortSettings* serial) {
  ConfigTextCursor group;
  if (!cursor->ReadGroup(nullptr, &group)) return false;
  while (!group.AtEnd()) {
    int32_t key;
    if (!ReadKeyword(&group, &key, kSerialKeywords, kSerialKeywordCount)) return false;
    if (!ExpectPunct(&group, '=')) return false;
    switch (key) {
      case kSerialBaudRate:
        if (!group.ReadInt(&serial->baudRate)) return false;
        break;
      case kSerialLength:
        if (!group.ReadInt(&serial->dataBits)) return false;
        break;
      case kSerialParity: {
        // ReadKeyword leaves -1 behind on a miss; the setting keeps its value.
        int32_t parity;
        if (!ReadKeyword(&group, &parity, kParityKeywords, kParityKeywordCount)) return false;
        serial->parity = parity;
        break;
      }
      default:
        return false;
    }
    group.ReadPunct(nullptr);
  }
  return true;
}

bool ParseDaylightSaving(ConfigTextCursor* cursor, std::vector<DaylightSavingPeriod>* periods) {
  while (!cursor->AtEnd()) {
    DaylightSavingPeriod period;
    if (!ReadPeriod(cursor, &period)) return false;
    periods->push_back(period);
    cursor->ReadPunct(nullptr);
  }
  return true;
}

bool AdjustForDaylightSaving(const std::vector<DaylightSavingPeriod>& periods, CalendarTime* t) {
  for (const DaylightSavingPeriod& period : periods) {
    if (!LessOrEqualDateTime(&period.start, t)) continue;
    if (LessDateTime(t, &period.shiftedStart)) {
      *t = period.start;
      return true;
    }
    if (!LessDateTime(t, &period.end)) continue;
    int32_t hour = t->hour;
    while (hour < period.shift) {
      StepDayBackward(t);
      hour += 24;
    }
    t->hour = static_cast<uint8_t>(hour - period.shift);
    return true;
  }
  return false;
}
