// Writes interleaved signed 16-bit stereo PCM as a canonical WAV file while it is decoded.
#include "WavWriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace omxhost {

namespace {

// Output buffers come back a few kilobytes at a time; the file takes them in larger writes.
constexpr size_t kBufferBytes = 256 * 1024;

// Emits the value least significant byte first, as RIFF fields are little-endian; 1036 (0x40C)
// becomes 0x0C, 0x04, 0x00, 0x00.
void put32(std::vector<uint8_t> &out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void put16(std::vector<uint8_t> &out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

// Copies exactly four characters and no terminator, so every tag passed must have at least four.
void putTag(std::vector<uint8_t> &out, const char *tag) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

}  // namespace

// Adds up to 4+4+4+4+4+2+2+4+4+2+2+4+4 = 44 bytes. The RIFF size counts everything after its own
// first 8 bytes, hence 36 + dataBytes. The writer caps data at kWavMaxDataBytes, which keeps that
// sum within 32 bits.
std::vector<uint8_t> wavHeader(uint32_t sampleRate, uint32_t dataBytes) {
  constexpr uint16_t kChannels = 2, kBits = 16, kBlockAlign = kChannels * kBits / 8;
  std::vector<uint8_t> header;
  putTag(header, "RIFF");
  put32(header, 36 + dataBytes);
  putTag(header, "WAVE");
  putTag(header, "fmt ");
  put32(header, 16);
  put16(header, 1);
  put16(header, kChannels);
  put32(header, sampleRate);
  // Byte rate is rate times the 4-byte frame: 48000 Hz gives 192000.
  put32(header, sampleRate * kBlockAlign);
  put16(header, kBlockAlign);
  put16(header, kBits);
  putTag(header, "data");
  put32(header, dataBytes);
  return header;
}

// The cap can only be lowered below kWavMaxDataBytes, never raised; the tests pass 2500.
WavWriter::WavWriter(std::string path, uint64_t maxDataBytes)
    : mPath(std::move(path)), mMaxDataBytes(std::min(maxDataBytes, kWavMaxDataBytes)) {}

// Only an unfinished file is removed here: finish() clears mFile, so a renamed WAV stays.
WavWriter::~WavWriter() { discard(); }

// Keeps the first message, so a later cleanup failure cannot hide the cause. Always returns false,
// so callers can write `return fail(...)`.
bool WavWriter::fail(const std::string &message) {
  if (mError.empty()) mError = "cannot write " + mPath + ": " + message;
  discard();
  return false;
}

// Does nothing when no file is open, so calling it repeatedly, from fail() and then from the
// destructor, is harmless.
void WavWriter::discard() {
  if (mFile == nullptr) return;
  std::fclose(mFile);
  mFile = nullptr;
  std::remove(mTempPath.c_str());
}

// An expectedBytes of 0 always passes the check. A ten-hour 44100 Hz stream claims 6,350,400,000
// bytes and is refused here, before any file exists.
bool WavWriter::begin(uint32_t sampleRate, uint64_t expectedBytes) {
  if (expectedBytes > mMaxDataBytes) {
    return fail("the stream's 16-bit stereo PCM (about " + std::to_string(expectedBytes) + " bytes) would pass the " +
                std::to_string(mMaxDataBytes) + " bytes a WAV file holds");
  }
  // O_EXCL: a name taken by someone else is an error, never a file to overwrite.
  mTempPath = mPath + ".part-" + std::to_string(getpid());
  int fd = ::open(mTempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return fail(std::strerror(errno));
  mFile = fdopen(fd, "wb");
  // mFile is still null at this point, so discard() would not clean up; the descriptor and file
  // are closed and removed by hand.
  if (mFile == nullptr) {
    ::close(fd);
    std::remove(mTempPath.c_str());
    return fail(std::strerror(errno));
  }
  mBuffer.resize(kBufferBytes);
  // setvbuf must come before the first I/O on the stream. mBuffer is a member, so it outlives the
  // FILE, which is closed in discard() or finish().
  std::setvbuf(mFile, mBuffer.data(), _IOFBF, mBuffer.size());
  // A zero-size placeholder reserves the 44 bytes; finish() seeks back and overwrites it.
  std::vector<uint8_t> header = wavHeader(sampleRate, 0);
  if (std::fwrite(header.data(), 1, header.size(), mFile) != header.size()) return fail(std::strerror(errno));
  return true;
}

bool WavWriter::write(const uint8_t *data, size_t size, int64_t /*timeUs*/) {
  if (mFile == nullptr) return false;
  // Written as a subtraction, so it cannot overflow. mDataBytes never passes mMaxDataBytes. With a
  // cap of 2500, two 1000-byte writes leave 500, and a third one fails.
  if (size > mMaxDataBytes - mDataBytes) {
    return fail("the 16-bit stereo PCM passes the " + std::to_string(mMaxDataBytes) + " bytes a WAV file holds");
  }
  if (std::fwrite(data, 1, size, mFile) != size) return fail(std::strerror(errno));
  mDataBytes += size;
  return true;
}

bool WavWriter::finish(uint32_t sampleRate) {
  if (mFile == nullptr) return false;
  // The cast loses nothing, because mDataBytes stays at or below kWavMaxDataBytes.
  std::vector<uint8_t> header = wavHeader(sampleRate, static_cast<uint32_t>(mDataBytes));
  if (std::fseek(mFile, 0, SEEK_SET) != 0 || std::fwrite(header.data(), 1, header.size(), mFile) != header.size() ||
      std::fflush(mFile) != 0) {
    return fail(std::strerror(errno));
  }
  // mFile is cleared before fclose so fail() cannot close it twice; that is why the temp file is
  // removed here directly.
  std::FILE *file = mFile;
  mFile = nullptr;
  if (std::fclose(file) != 0) {
    // errno is saved first because remove() may overwrite it.
    int err = errno;
    std::remove(mTempPath.c_str());
    return fail(std::strerror(err));
  }
  // The temp file sits beside mPath, so the rename replaces any older file in one step. On
  // failure, the older file is left as it was.
  if (std::rename(mTempPath.c_str(), mPath.c_str()) != 0) {
    int err = errno;
    std::remove(mTempPath.c_str());
    return fail(std::strerror(err));
  }
  return true;
}

}  // namespace omxhost
