/*
 * Table-driven checks of the leap rule, of carries across month, leap-day and year ends in both
 * directions, of weekdays for known dates and of comparison signs.
 */
#include "config/calendar.h"

#include <gtest/gtest.h>

namespace {

// Builds a CalendarTime from plain ints, narrowing each to its field's type; the time defaults to
// midnight.
CalendarTime T(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return {static_cast<int16_t>(y), static_cast<uint8_t>(mo), static_cast<uint8_t>(d),
          static_cast<uint8_t>(h), static_cast<uint8_t>(mi), static_cast<uint8_t>(s)};
}

::testing::AssertionResult Same(const CalendarTime& a, const CalendarTime& b) {
  if (EqualDateTime(&a, &b)) return ::testing::AssertionSuccess();
  // On a mismatch prints the actual value, with the uint8_t fields cast to int so that they print
  // as numbers, not characters.
  return ::testing::AssertionFailure() << a.year << "-" << int(a.month) << "-" << int(a.day) << " "
                                       << int(a.hour) << ":" << int(a.minute) << ":" << int(a.second);
}

TEST(Calendar, LeapYears) {
  for (int y : {2000, 2024, 1996, 2400}) EXPECT_TRUE(IsLeapYear(y)) << y;
  for (int y : {1900, 2023, 2100, 2001}) EXPECT_FALSE(IsLeapYear(y)) << y;
}

TEST(Calendar, StepsCrossMonthAndYearEnds) {
  struct Case {
    CalendarTime from;
    void (*step)(CalendarTime*);
    CalendarTime to;
  };
  // The last two rows show carries cascading: one second past the year's end reaches the year, one
  // minute past June's end reaches the month.
  const Case cases[] = {
      {T(2023, 12, 31, 23), StepHourForward, T(2024, 1, 1, 0)},
      {T(2024, 2, 28, 23), StepHourForward, T(2024, 2, 29, 0)},
      {T(2023, 2, 28, 23), StepHourForward, T(2023, 3, 1, 0)},
      {T(2024, 4, 30, 5), StepDayForward, T(2024, 5, 1, 5)},
      {T(2024, 3, 1), StepDayBackward, T(2024, 2, 29)},
      {T(2023, 3, 1), StepDayBackward, T(2023, 2, 28)},
      {T(2024, 1, 1), StepDayBackward, T(2023, 12, 31)},
      {T(2023, 12, 31, 23, 59, 59), StepSecondForward, T(2024, 1, 1, 0, 0, 0)},
      {T(2023, 6, 30, 23, 59, 0), StepMinuteForward, T(2023, 7, 1, 0, 0, 0)},
  };
  for (const Case& c : cases) {
    CalendarTime t = c.from;
    c.step(&t);
    EXPECT_TRUE(Same(t, c.to));
  }
}

TEST(Calendar, DayOfWeek) {
  struct Case {
    CalendarTime t;
    int32_t day;
  };
  // Weekdays run from 0 Sunday to 6 Saturday; 1 January 2003 is the origin of the count.
  const Case cases[] = {
      {T(2003, 1, 1), 3}, {T(2004, 3, 1), 1}, {T(2010, 12, 25), 6}, {T(2026, 12, 14), 1},
  };
  for (const Case& c : cases) EXPECT_EQ(DayOfWeek(&c.t), c.day) << c.t.year;
}

TEST(Calendar, Comparisons) {
  CalendarTime a = T(2024, 5, 6, 7, 8, 9), b = T(2024, 5, 6, 7, 8, 12);
  EXPECT_EQ(CompareDate(&a, &b), 0);
  // -3 is the seconds difference 9 - 12, since the date, hour and minute agree.
  EXPECT_EQ(CompareDateTime(&a, &b), -3);
  EXPECT_TRUE(LessDateTime(&a, &b));
  // Equal values tell LessOrEqualDateTime (CompareDateTime < 1) apart from LessDateTime.
  EXPECT_TRUE(LessOrEqualDateTime(&a, &a));
  EXPECT_FALSE(LessDateTime(&a, &a));
  CalendarTime c = T(2023, 12, 31, 23, 59, 59);
  EXPECT_TRUE(LessDate(&c, &a));
  EXPECT_TRUE(LessTimeOfDay(&a, &c));
}

}  // namespace
