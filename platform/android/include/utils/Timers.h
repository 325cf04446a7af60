// Nanosecond clocks of the platform.
#pragma once
#include <cstdint>

// Signed, so the difference of two times can be negative, and 64 bits span about 292 years either
// way.
typedef int64_t nsecs_t;

enum {
    SYSTEM_TIME_REALTIME = 0,
    SYSTEM_TIME_MONOTONIC = 1,
    SYSTEM_TIME_PROCESS = 2,
    SYSTEM_TIME_THREAD = 3,
};

// Current time of the given clock in nanoseconds (monotonic by default).
nsecs_t systemTime(int clock = SYSTEM_TIME_MONOTONIC);

// Plain multiplication: seconds_to_nanoseconds(3) is 3000000000.
inline constexpr nsecs_t seconds_to_nanoseconds(nsecs_t s) { return s * 1000000000LL; }
inline constexpr nsecs_t milliseconds_to_nanoseconds(nsecs_t ms) { return ms * 1000000LL; }
inline constexpr nsecs_t microseconds_to_nanoseconds(nsecs_t us) { return us * 1000LL; }
// Integer division truncates toward zero: 1999999 ns gives 1 ms and -1999999 ns gives -1 ms.
inline constexpr nsecs_t nanoseconds_to_milliseconds(nsecs_t ns) { return ns / 1000000LL; }
// Short aliases of the four conversions above.
inline constexpr nsecs_t s2ns(nsecs_t v) { return seconds_to_nanoseconds(v); }
inline constexpr nsecs_t ms2ns(nsecs_t v) { return milliseconds_to_nanoseconds(v); }
inline constexpr nsecs_t us2ns(nsecs_t v) { return microseconds_to_nanoseconds(v); }
inline constexpr nsecs_t ns2ms(nsecs_t v) { return nanoseconds_to_milliseconds(v); }
