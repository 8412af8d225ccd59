/*
 * Gregorian helpers for CalendarTime: a leap rule and month lengths from one table, forward steps
 * that carry, with each unit's overflow calling the next larger step, a weekday counted from 1
 * January 2003, and comparisons that return the difference of the first differing field, so only
 * the sign matters.
 */
#include "config/calendar.h"

namespace {

// Common-year row first, then the leap-year row.
constexpr uint8_t kMonthLengths[2][12] = {
    {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
    {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
};

}  // namespace

bool IsLeapYear(int32_t year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int32_t MonthLength(int32_t year, int32_t month) {
  if (month < 1 || month > 12) return 0;
  return kMonthLengths[IsLeapYear(year) ? 1 : 0][month - 1];
}

void StepDayForward(CalendarTime* t) {
  ++t->day;
  // Days up to 28 exist in every month, so MonthLength is consulted only past that.
  if (t->day > 28 && t->day > MonthLength(t->year, t->month)) {
    t->day = 1;
    if (++t->month > 12) {
      t->month = 1;
      ++t->year;
    }
  }
}

void StepDayBackward(CalendarTime* t) {
  if (--t->day == 0) {
    // Stepping back from January wraps to December of the previous year; the day then becomes the
    // last of the new month, e.g. 1 March 2024 gives 29 February.
    if (t->month <= 1) {
      t->month = 12;
      --t->year;
    } else {
      --t->month;
    }
    t->day = static_cast<uint8_t>(MonthLength(t->year, t->month));
  }
}

void StepHourForward(CalendarTime* t) {
  if (++t->hour >= 24) {
    t->hour = 0;
    StepDayForward(t);
  }
}

void StepMinuteForward(CalendarTime* t) {
  if (++t->minute >= 60) {
    t->minute = 0;
    StepHourForward(t);
  }
}

void StepSecondForward(CalendarTime* t) {
  if (++t->second >= 60) {
    t->second = 0;
    StepMinuteForward(t);
  }
}

int32_t DayOfWeek(const CalendarTime* t) {
  int32_t days = 0;
  for (int32_t y = 2003; y < t->year; ++y) days += IsLeapYear(y) ? 366 : 365;
  for (int32_t m = 1; m < t->month && m <= 12; ++m) days += MonthLength(t->year, m);
  // The +2 makes 1 January 2003 (days 0, day 1) come out as 3, Wednesday; e.g. 1 March 2004 gives
  // 365 + 31 + 29 + 1 + 2 = 428, and 428 % 7 = 1, Monday.
  return (days + t->day + 2) % 7;
}

int32_t CompareTimeOfDay(const CalendarTime* a, const CalendarTime* b) {
  if (a->hour != b->hour) return a->hour - b->hour;
  if (a->minute != b->minute) return a->minute - b->minute;
  return a->second - b->second;
}

int32_t CompareDate(const CalendarTime* a, const CalendarTime* b) {
  if (a->year != b->year) return a->year - b->year;
  if (a->month != b->month) return a->month - b->month;
  return a->day - b->day;
}

int32_t CompareDateTime(const CalendarTime* a, const CalendarTime* b) {
  int32_t d = CompareDate(a, b);
  return d != 0 ? d : CompareTimeOfDay(a, b);
}
