#pragma once
// Gregorian date and time arithmetic for the daylight-saving periods.

#include <cstdint>

struct CalendarTime {
  int16_t year;
  uint8_t month;
  uint8_t day;
  uint8_t hour;
  uint8_t minute;
  uint8_t second;
};

bool IsLeapYear(int32_t year);
// Length of month 1..12 in the given year; 0 for a month outside 1..12.
int32_t MonthLength(int32_t year, int32_t month);

void StepDayForward(CalendarTime* t);
void StepDayBackward(CalendarTime* t);
void StepHourForward(CalendarTime* t);
void StepMinuteForward(CalendarTime* t);
void StepSecondForward(CalendarTime* t);

// 0 Sunday .. 6 Saturday, counted from Wednesday 1 January 2003; years before
// 2003 contribute no days.
int32_t DayOfWeek(const CalendarTime* t);

int32_t CompareTimeOfDay(const CalendarTime* a, const CalendarTime* b);
int32_t CompareDate(const CalendarTime* a, const CalendarTime* b);
int32_t CompareDateTime(const CalendarTime* a, const CalendarTime* b);

inline bool LessTimeOfDay(const CalendarTime* a, const CalendarTime* b) { return CompareTimeOfDay(a, b) < 0; }
inline bool EqualTimeOfDay(const CalendarTime* a, const CalendarTime* b) { return CompareTimeOfDay(a, b) == 0; }
inline bool LessDate(const CalendarTime* a, const CalendarTime* b) { return CompareDate(a, b) < 0; }
inline bool EqualDate(const CalendarTime* a, const CalendarTime* b) { return CompareDate(a, b) == 0; }
inline bool LessDateTime(const CalendarTime* a, const CalendarTime* b) { return CompareDateTime(a, b) < 0; }
inline bool LessOrEqualDateTime(const CalendarTime* a, const CalendarTime* b) { return CompareDateTime(a, b) < 1; }
inline bool EqualDateTime(const CalendarTime* a, const CalendarTime* b) { return CompareDateTime(a, b) == 0; }
