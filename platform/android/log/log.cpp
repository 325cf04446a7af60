// Platform log: formats one line per call and writes it to standard error.
#include <log/log.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

// Only the first character counts, in either case: "verbose" and "V" both give VERBOSE, and unset
// or empty gives WARN; any other character, 'S' included, silences all output.
int priorityFromEnvironment() {
  const char *level = std::getenv("ANDROID_LOG_LEVEL");
  if (level == nullptr || level[0] == '\0') return ANDROID_LOG_WARN;
  switch (level[0]) {
    case 'V': case 'v': return ANDROID_LOG_VERBOSE;
    case 'D': case 'd': return ANDROID_LOG_DEBUG;
    case 'I': case 'i': return ANDROID_LOG_INFO;
    case 'W': case 'w': return ANDROID_LOG_WARN;
    case 'E': case 'e': return ANDROID_LOG_ERROR;
    default: return ANDROID_LOG_SILENT;
  }
}

// The function-local static reads the environment once, on first use, with initialisation made
// thread-safe by the language; __android_log_set_minimum_priority overwrites it later.
std::atomic<int> &minimumPriority() {
  static std::atomic<int> prio{priorityFromEnvironment()};
  return prio;
}

// Any priority not listed is printed as 'E'.
char letter(int prio) {
  switch (prio) {
    case ANDROID_LOG_VERBOSE: return 'V';
    case ANDROID_LOG_DEBUG: return 'D';
    case ANDROID_LOG_INFO: return 'I';
    case ANDROID_LOG_WARN: return 'W';
    default: return 'E';
  }
}

}  // namespace

// A relaxed load is enough, since the threshold guards no other data.
bool __android_log_is_loggable(int prio) { return prio >= minimumPriority().load(std::memory_order_relaxed); }

void __android_log_set_minimum_priority(int prio) { minimumPriority().store(prio); }

int __android_log_print(int prio, const char *tag, const char *fmt, ...) {
  if (!__android_log_is_loggable(prio)) return 0;
  // vsnprintf cuts longer messages to 1023 characters and still terminates the buffer.
  char text[1024];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(text, sizeof text, fmt, args);
  va_end(args);
  // One fprintf per line keeps lines of different threads apart.
  return std::fprintf(stderr, "%c/%s: %s\n", letter(prio), tag ? tag : "", text);
}
