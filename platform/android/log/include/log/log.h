// Platform log for the media stand-ins: ALOGV..ALOGE under the including file's LOG_TAG.
// Lines go to standard error when their level reaches the threshold taken from the
// environment variable ANDROID_LOG_LEVEL (V, D, I, W, E or S for silent; default W).
#pragma once

#include <cstdarg>

enum android_LogPriority {
  ANDROID_LOG_VERBOSE = 2,
  ANDROID_LOG_DEBUG = 3,
  ANDROID_LOG_INFO = 4,
  ANDROID_LOG_WARN = 5,
  ANDROID_LOG_ERROR = 6,
  ANDROID_LOG_SILENT = 8,
};

// True when a line of this priority would be written; callers test it before formatting.
bool __android_log_is_loggable(int prio);
int __android_log_print(int prio, const char *tag, const char *fmt, ...)
    __attribute__((format(printf, 3, 4)));
// Overrides the threshold of the environment (tests and tools).
void __android_log_set_minimum_priority(int prio);

#ifndef LOG_TAG
#define LOG_TAG nullptr
#endif

#define ALOG_AT(prio, ...)                                        \
  do {                                                            \
    if (__android_log_is_loggable(prio))                          \
      __android_log_print(prio, LOG_TAG, __VA_ARGS__);            \
  } while (0)

#define ALOGV(...) ALOG_AT(ANDROID_LOG_VERBOSE, __VA_ARGS__)
#define ALOGD(...) ALOG_AT(ANDROID_LOG_DEBUG, __VA_ARGS__)
#define ALOGI(...) ALOG_AT(ANDROID_LOG_INFO, __VA_ARGS__)
#define ALOGW(...) ALOG_AT(ANDROID_LOG_WARN, __VA_ARGS__)
#define ALOGE(...) ALOG_AT(ANDROID_LOG_ERROR, __VA_ARGS__)
