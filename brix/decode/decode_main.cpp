// brix-decode: turns what a handset logs back into messages and traces with the information file.
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "check_file.h"
#include "database_file.h"
#include "decoder.h"
#include "host.h"
#include "render.h"

namespace brix::decode {
namespace {

// Decodes what a handset logged, using an information file: one message payload as a tree of
// fields, one protocol-stack trace's argument bytes, or a whole capture of layer-1 trace records,
// written as text or as JSON lines. Run sorts the arguments and loads the Database, checking it
// against a check file beside it when there is one. It then builds one Decoder over it and either
// hands the input to DecodeL1 or reads the whole payload with ReadPayload and decodes it once.
// Rendered text collects in an Output and is flushed before each error line, so standard output
// and standard error stay in order. The exit status is 0 only when every decode succeeded.
constexpr const char* kUsage =
    "Usage: brix-decode [--json] INFO msg ID [FILE|-]    the payload of message ID as a tree of fields\n"
    "       brix-decode [--json] INFO ps ID [FILE|-]     the argument bytes of protocol-stack trace ID\n"
    "       brix-decode [--json] INFO l1 [CAPTURE|-]     a capture of layer-1 traces, one trace per line\n"
    "ID is a number (decimal or 0x hex) or its name; without FILE, or with -, the bytes come from standard\n"
    "input. --json, anywhere on the line, writes one JSON object per line.\n";

// A payload larger than this is no message of any firmware; it is refused rather than held.
constexpr size_t kMaxPayload = size_t{64} << 20;

// Collects rendered text and writes it to stdout in large chunks; the destructor writes whatever
// is left, so Run's text reaches stdout when its Output goes out of scope at return.
class Output {
 public:
  ~Output() { Flush(); }
  std::string& text() { return text_; }
  // Writes only once 65536 bytes have piled up, so a long capture never holds much more than that
  // in memory.
  void MaybeFlush() {
    if (text_.size() >= (1 << 16)) Flush();
  }
  void Flush() {
    if (!text_.empty()) std::fwrite(text_.data(), 1, text_.size(), stdout);
    text_.clear();
  }

 private:
  std::string text_;
};

// Flushes stdout first so that anything the C stream already holds appears before the error when
// both streams go to one terminal; text still held in an Output must be flushed by the caller.
void Error(const std::string& where, const std::string& text) {
  std::fflush(stdout);
  std::fprintf(stderr, "Error: %s: %s\n", where.c_str(), text.c_str());
}

// Gives messages such as "Error: standard input: byte 12: ..." with the offset the decoder
// reports.
void ByteError(const std::string& input, const DecodeError& e) {
  Error(input, "byte " + std::to_string(e.offset) + ": " + e.text);
}

// Opens FILE or standard input ("-" or no name) for binary reading.
std::FILE* OpenInput(const std::string& name) {
  // On Windows stdin starts in text mode, which would rewrite line-end bytes of a binary payload;
  // binary mode keeps every byte.
  if (name == "-") {
#ifdef _WIN32
    _setmode(_fileno(stdin), _O_BINARY);
#endif
    return stdin;
  }
  return host::OpenFile(name, "rb");
}

// Reads the whole input in 64 KiB pieces, appending to bytes; on failure the error is already
// reported and false returned. Standard input is read but never closed.
bool ReadPayload(const std::string& name, std::vector<uint8_t>& bytes) {
  std::FILE* f = OpenInput(name);
  if (!f) {
    Error(name, "cannot open the file");
    return false;
  }
  uint8_t buffer[1 << 16];
  size_t got;
  bool ok = true;
  while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
    // Checked before appending, so bytes never exceeds kMaxPayload: a payload of exactly 64 MiB is
    // accepted, one byte more is refused.
    if (bytes.size() + got > kMaxPayload) {
      Error(name, "byte " + std::to_string(kMaxPayload) + ": the payload is larger than " + std::to_string(kMaxPayload) +
                      " bytes");
      ok = false;
      break;
    }
    bytes.insert(bytes.end(), buffer, buffer + got);
  }
  // fread returns 0 both at end of file and on a read error; ferror tells them apart.
  if (ok && std::ferror(f)) {
    Error(name, "cannot read the file");
    ok = false;
  }
  if (f != stdin) std::fclose(f);
  return ok;
}

bool LoadDatabase(const std::string& path, Database& db) {
  std::ifstream in(host::FilePath(path), std::ios::binary);
  if (!in) {
    Error(path, "cannot open the information file");
    return false;
  }
  std::string why;
  if (!ReadDatabase(in, db, &why)) {
    Error(path, "not a readable information file: " + why);
    return false;
  }
  // A check file beside it must still hold the file's digest.
  Digest stored{}, actual{};
  // A mismatch is reported only when the check file exists, both it and the digest are read
  // (status 0), and the two differ; a check file that cannot be read or a digest that cannot be
  // computed lets loading succeed.
  if (host::Host::Current().Exists(CheckFileName(path)) && ReadCheckFile(path, stored) == 0 &&
      ComputeDigest(path, actual) == 0 && stored != actual) {
    Error(path, "the information file does not match its check file " + CheckFileName(path));
    return false;
  }
  return true;
}

// Streams the capture through a CaptureReader in 1 MiB reads; each framed record is decoded and
// rendered at once. A bad record or bad framing is reported and counted but reading continues, so
// good records after damage still print; the status is 1 if any error occurred.
int DecodeL1(const Decoder& decoder, const std::string& name, bool json) {
  std::FILE* f = OpenInput(name);
  const std::string label = name == "-" ? "standard input" : name;
  if (!f) {
    Error(name, "cannot open the capture");
    return 1;
  }
  Output out;
  CaptureReader reader(decoder.big_endian());
  DecodedL1Trace trace;
  uint64_t errors = 0;
  // Flushes pending output before the error, so the error follows the lines of the records before
  // it.
  auto on_error = [&](const DecodeError& e) {
    out.Flush();
    ByteError(label, e);
    ++errors;
  };
  auto on_record = [&](std::span<const uint8_t> record, uint64_t offset) {
    DecodeError e;
    if (!decoder.DecodeL1Trace(record, offset, trace, e)) {
      on_error(e);
      return;
    }
    if (json) L1TraceJson(trace, out.text());
    else L1TraceText(trace, out.text());
    out.MaybeFlush();
  };
  std::vector<uint8_t> buffer(1 << 20);
  for (;;) {
    const size_t got = std::fread(buffer.data(), 1, buffer.size(), f);
    // fread returns less than asked only at end of file or on an error, so only then is the final
    // flag passed and the reader may report an incomplete trailing record. A capture of exactly 1
    // MiB ends with one more read of 0 bytes, fed as an empty final piece.
    const bool last = got < buffer.size();
    reader.Feed(std::span<const uint8_t>(buffer.data(), got), last && (std::feof(f) || std::ferror(f)), on_record, on_error);
    if (last && (std::feof(f) || std::ferror(f))) break;
  }
  const bool read_error = std::ferror(f) != 0;
  if (f != stdin) std::fclose(f);
  if (read_error) {
    out.Flush();
    Error(label, "cannot read the capture");
    return 1;
  }
  return errors == 0 ? 0 : 1;
}

// --json is dropped wherever it appears; what is left is INFO, the mode, then ID and FILE. For
// example "INFO --json msg 0x7 p.bin" leaves {INFO, msg, 0x7, p.bin}: four entries with an ID, so
// it is accepted.
int Run(std::vector<std::string> args) {
  bool json = false;
  std::vector<std::string> rest;
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--json") json = true;
    else rest.push_back(args[i]);
  }
  // Help is given only when it is the sole remaining argument.
  if (rest.size() == 1 && (rest[0] == "--help" || rest[0] == "-h")) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  const bool with_id = rest.size() >= 2 && (rest[1] == "msg" || rest[1] == "ps");
  const bool l1 = rest.size() >= 2 && rest[1] == "l1";
  // msg and ps take 3 or 4 entries (ID, optional FILE); l1 takes 2 or 3. Anything else prints the
  // usage to stderr with status 1.
  if (!((with_id && (rest.size() == 3 || rest.size() == 4)) || (l1 && (rest.size() == 2 || rest.size() == 3)))) {
    std::fputs(kUsage, stderr);
    return 1;
  }
  Database db;
  if (!LoadDatabase(rest[0], db)) return 1;
  const Decoder decoder(db);
  if (l1) return DecodeL1(decoder, rest.size() == 3 ? rest[2] : "-", json);

  const std::string input = rest.size() == 4 ? rest[3] : "-";
  const std::string label = input == "-" ? "standard input" : input;
  const bool msg = rest[1] == "msg";
  // The ID is resolved through the loaded database, as a number or by name; an empty result means
  // neither matched.
  const auto id = msg ? decoder.MessageId(rest[2]) : decoder.TraceId(rest[2]);
  if (!id) {
    Error(rest[0], std::string(msg ? "no message " : "no protocol-stack trace ") + rest[2] + " in the information file");
    return 1;
  }
  std::vector<uint8_t> bytes;
  if (!ReadPayload(input, bytes)) return 1;
  Output out;
  DecodeError e;
  if (msg) {
    DecodedMessage m;
    if (!decoder.DecodeMessage(*id, bytes, m, e)) {
      ByteError(label, e);
      return 1;
    }
    if (json) MessageJson(m, out.text());
    else MessageText(m, db.target_types.description.pointer_size, out.text());
  } else {
    DecodedPsTrace t;
    if (!decoder.DecodePsTrace(*id, bytes, t, e)) {
      ByteError(label, e);
      return 1;
    }
    if (json) PsTraceJson(t, out.text());
    else PsTraceText(t, out.text());
  }
  // out's destructor writes the rendered text as Run returns.
  return 0;
}

}  // namespace
}  // namespace brix::decode

// Any std::exception from console setup, argument reading or decoding becomes one error line and
// status 1.
int main(int argc, char** argv) {
  try {
    brix::host::PrepareConsole();
    const int status = brix::decode::Run(brix::host::CommandLineArguments(argc, argv));
    std::fflush(stdout);
    return status;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "Error: %s\n", e.what());
    return 1;
  }
}
