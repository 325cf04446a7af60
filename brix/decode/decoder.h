// The host-side decoder of what a handset logs: message payloads, protocol-stack trace arguments and
// layer-1 trace captures, read with the records of an information file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "database.h"

namespace brix::decode {

// A problem in the decoded bytes, at a byte offset of the input.
struct DecodeError {
  uint64_t offset = 0;
  std::string text;
};

struct NamedValue;

// One decoded value of a message payload.
struct Value {
  enum class Kind { kSigned, kUnsigned, kFloat, kEnum, kPointer, kList, kObject };
  Kind kind = Kind::kUnsigned;
  int64_t s = 0;
  uint64_t u = 0;  // also an enum's number and a pointer's address
  double f = 0;
  std::string name;  // the enumerator of an enum value; empty when none matches
  std::vector<Value> items;  // a list; a variable array's elements beside its pointer
  bool has_items = false;    // a pointer that carries the elements of a variable array
  std::vector<NamedValue> members;  // an object
};

struct NamedValue {
  std::string name;
  Value value;
};

struct DecodedMessage {
  uint32_t id = 0;
  std::string name;     // the message enumerator; empty when the enum has none for the id
  std::string carrier;  // the carrier type's name
  uint32_t carrier_size = 0;
  Value fields;  // an object
  std::vector<const L1PointGroup*> validations;  // the validations of this message id
};

struct DecodedPsTrace {
  const PsTrace* trace = nullptr;
  std::string module;  // the module's name; empty when the module table lacks it
  std::string text;    // the display text with its arguments
  std::vector<std::string> args;  // each argument as printed
};

struct DecodedL1Trace {
  uint64_t offset = 0;  // of the trace's opening word in the capture
  uint8_t buffer = 0;   // 0 task, 1 ISR
  const L1Module* module = nullptr;
  const L1Message* message = nullptr;
  std::string text;  // the display text with its arguments
  std::vector<std::string> args;  // each argument as shown, padded to its width
  std::vector<std::string> texts;  // unpadded, for the arguments shown as text (strings, characters)
  std::vector<int64_t> numbers;    // the value of each argument (a string's index)
  std::vector<bool> arg_is_text;   // arguments shown as text rather than numbers
  std::vector<const L1PointGroup*> validations;  // validations that name this message
};

class Decoder {
 public:
  explicit Decoder(const Database& db);

  // A message id written as a number or as its enumerator's name; nothing when neither.
  std::optional<uint32_t> MessageId(std::string_view text) const;
  // A trace id written as a number or as the trace's name.
  std::optional<uint32_t> TraceId(std::string_view text) const;

  // Decodes the payload of message `id`. False with `error` when the id has no carrier or the bytes do
  // not fit it (too few, left over, a variable array that does not match its size field).
  bool DecodeMessage(uint32_t id, std::span<const uint8_t> bytes, DecodedMessage& out, DecodeError& error) const;
  // Formats the argument bytes of trace `id` as the firmware's printf does.
  bool DecodePsTrace(uint32_t id, std::span<const uint8_t> bytes, DecodedPsTrace& out, DecodeError& error) const;

  // Decodes one layer-1 trace whose record (opening word, bytes, padding) starts `bytes`; offsets in
  // errors count from `base`. The record's framing has been checked by the capture reader.
  bool DecodeL1Trace(std::span<const uint8_t> record, uint64_t base, DecodedL1Trace& out, DecodeError& error) const;

  bool big_endian() const { return big_endian_; }
  const Database& database() const { return db_; }

 private:
  const Database& db_;
  bool big_endian_ = false;
};

// The capture of layer-1 traces: records of a 4-byte opening word (0xA5, the buffer 0 or 1, the u16 count
// n of header and argument bytes in the target's byte order), the n bytes, then 0xFA up to a multiple of 4.
inline constexpr uint8_t kCaptureSync = 0xA5;
inline constexpr uint8_t kCapturePad = 0xFA;

// Reads a capture from a stream in pieces and hands each complete record to `on_record`, each framing
// fault to `on_error`; never holds more than one buffer of the stream. After a word that opens no record
// it searches on, byte by byte, for the next that does; a record cut short by the end of the stream ends
// the capture.
class CaptureReader {
 public:
  explicit CaptureReader(bool big_endian) : big_endian_(big_endian) {}

  // Feeds the next bytes of the stream; `last` marks its end.
  template <class OnRecord, class OnError>
  void Feed(std::span<const uint8_t> bytes, bool last, OnRecord on_record, OnError on_error);

  uint64_t records() const { return records_; }

 private:
  // The length of the record at `p` (at least 4 bytes there), or 0 when no record opens there.
  size_t RecordLength(const uint8_t* p) const {
    if (p[0] != kCaptureSync || p[1] > 1) return 0;
    const size_t n = big_endian_ ? (size_t(p[2]) << 8 | p[3]) : (size_t(p[3]) << 8 | p[2]);
    return 4 + (n + 3) / 4 * 4;
  }

  bool big_endian_;
  std::vector<uint8_t> pending_;  // bytes of an unfinished record
  uint64_t offset_ = 0;           // stream offset of pending_[0]
  uint64_t records_ = 0;
  bool skipping_ = false;         // inside bytes that open no record
  uint64_t skip_start_ = 0;
};

template <class OnRecord, class OnError>
void CaptureReader::Feed(std::span<const uint8_t> bytes, bool last, OnRecord on_record, OnError on_error) {
  // Work on the pending bytes followed by the new ones without copying the new ones when nothing is pending.
  std::span<const uint8_t> data = bytes;
  if (!pending_.empty()) {
    pending_.insert(pending_.end(), bytes.begin(), bytes.end());
    data = pending_;
  }
  size_t at = 0;
  auto end_skip = [&](uint64_t where) {
    if (skipping_) {
      on_error(DecodeError{skip_start_, "no trace record starts here; skipped " + std::to_string(where - skip_start_) +
                                            " bytes to the next one"});
      skipping_ = false;
    }
  };
  while (data.size() - at >= 4) {
    const size_t length = RecordLength(&data[at]);
    if (length == 0) {
      if (!skipping_) {
        skipping_ = true;
        skip_start_ = offset_ + at;
      }
      at += 1;
      continue;
    }
    if (data.size() - at < length) break;
    end_skip(offset_ + at);
    ++records_;
    on_record(data.subspan(at, length), offset_ + at);
    at += length;
  }
  if (last) {
    const size_t rest = data.size() - at;
    if (skipping_ && rest >= 4) end_skip(offset_ + at);  // a record opens there, cut short
    if (skipping_) {
      on_error(DecodeError{skip_start_, "no trace record starts here; " + std::to_string(offset_ + data.size() - skip_start_) +
                                            " bytes to the end of the capture skipped"});
      skipping_ = false;
    } else if (rest != 0 && rest < 4) {
      on_error(DecodeError{offset_ + at, "truncated trace record: " + std::to_string(rest) +
                                             " bytes left, an opening word takes 4"});
    } else if (rest != 0) {
      on_error(DecodeError{offset_ + at, "truncated trace record: it takes " + std::to_string(RecordLength(&data[at])) +
                                             " bytes, " + std::to_string(rest) + " left"});
    }
    offset_ += data.size();
    pending_.clear();
    return;
  }
  // Keep the unfinished record for the next call.
  std::vector<uint8_t> rest(data.begin() + static_cast<ptrdiff_t>(at), data.end());
  offset_ += at;
  pending_ = std::move(rest);
}

}  // namespace brix::decode
