// Nanosecond clocks.
#include <utils/Timers.h>

#include <ctime>

nsecs_t systemTime(int clock) {
    static const clockid_t clocks[] = {CLOCK_REALTIME, CLOCK_MONOTONIC, CLOCK_PROCESS_CPUTIME_ID,
                                       CLOCK_THREAD_CPUTIME_ID};
    struct timespec t {};
    // Indices 0 to 3 pick a clock from the table. Any other value, negative ones included, falls
    // back to CLOCK_MONOTONIC.
    clock_gettime(clock >= 0 && clock < 4 ? clocks[clock] : CLOCK_MONOTONIC, &t);
    // For example, 2 s plus 500 ns gives 2000000500.
    return static_cast<nsecs_t>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}
