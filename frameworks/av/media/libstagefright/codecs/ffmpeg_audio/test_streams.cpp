// Test streams made with the ffmpeg command-line tool, and its decoded PCM as a reference.
#include "test_streams.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace testing_streams {

namespace {

bool exists(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && st.st_size > 0;
}

}  // namespace

int run(const std::string &command, std::string *output) {
  FILE *pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return -1;
  char chunk[65536];
  size_t got;
  while ((got = fread(chunk, 1, sizeof chunk, pipe)) > 0)
    if (output != nullptr) output->append(chunk, got);
  int status = pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string makeStream(const std::string &name, int sampleRate, const std::string &encodeOptions, double seconds) {
  std::string dir = TEST_STREAM_DIR;
  std::string path = dir + "/" + name;
  if (exists(path)) return path;
  run("mkdir -p '" + dir + "'");
  // Tests may run in parallel: write under a private name, then rename into place.
  std::string ext = name.substr(name.find_last_of('.'));
  std::string tmp = dir + "/tmp-" + std::to_string(getpid()) + "-" + name;
  char source[256];
  std::snprintf(source, sizeof source,
                "aevalsrc=0.4*sin(2*PI*440*t)+0.1*sin(2*PI*3000*t)|0.3*sin(2*PI*660*t):s=%d:d=%g", sampleRate,
                seconds);
  std::string command = "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i '" + std::string(source) +
                        "' " + encodeOptions + " '" + tmp + "' 2>&1";
  if (run(command) != 0 || !exists(tmp)) return "";
  if (std::rename(tmp.c_str(), path.c_str()) != 0) return "";
  return path;
}

std::vector<uint8_t> referencePcm(const std::string &path, int rate, bool keepPadding,
                                  const std::string &inputOptions) {
  std::string out;
  std::string command = std::string("ffmpeg -nostdin -hide_banner -loglevel error ") +
                        (keepPadding ? "-flags2 +skip_manual " : "") + inputOptions + " -i '" + path +
                        "' -f s16le -ac 2 -ar " + std::to_string(rate) + " -";
  if (run(command, &out) != 0) return {};
  return std::vector<uint8_t>(out.begin(), out.end());
}

std::vector<int16_t> samples(const std::vector<uint8_t> &pcm) {
  std::vector<int16_t> out(pcm.size() / 2);
  std::memcpy(out.data(), pcm.data(), out.size() * 2);
  return out;
}

int maxDifference(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b) {
  std::vector<int16_t> x = samples(a), y = samples(b);
  int worst = 0;
  for (size_t i = 0; i < std::min(x.size(), y.size()); ++i) worst = std::max(worst, std::abs(x[i] - y[i]));
  return worst;
}

}  // namespace testing_streams
