/*
 * Splits a time into UTC calendar fields by arithmetic alone, without the C library's shared tm
 * buffer.
 */
#include "core/Platform.h"

#include <chrono>

namespace velunor {

UtcTime UtcFromTimeT(std::time_t t) {
  using namespace std::chrono;
  const sys_seconds instant{seconds{static_cast<long long>(t)}};
  // floor rounds towards the past, so the time of day stays non-negative before 1970: -1 gives
  // 1969-12-31 23:59:59.
  const sys_days day = floor<days>(instant);
  const year_month_day date{day};
  const hh_mm_ss<seconds> time{instant - day};
  return UtcTime{static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
                 static_cast<int>(static_cast<unsigned>(date.day())),
                 static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                 static_cast<int>(time.seconds().count())};
}

}  // namespace velunor
