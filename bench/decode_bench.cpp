// Message decodes per second: every message of an information file decoded from a payload of pattern
// bytes, again and again for about a second each way: the tree alone, the tree with its text lines and
// with its JSON line, beside a copy of the same payloads as the floor.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "database_file.h"
#include "decoder.h"
#include "render.h"

using namespace brix;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: brix_decode_bench INFO_FILE\n");
    return 2;
  }
  Database db;
  if (!ReadDatabaseFile(argv[1], db)) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  const decode::Decoder decoder(db);
  // One payload per message that decodes without error: pattern bytes with the variable-array fields zero.
  std::vector<std::pair<uint32_t, std::vector<uint8_t>>> payloads;
  for (const auto& [id, carrier] : db.target_types.messages) {
    std::vector<uint8_t> bytes(carrier.size);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + id);
    decode::DecodedMessage m;
    decode::DecodeError e;
    if (!decoder.DecodeMessage(id, bytes, m, e)) {
      // A variable array's count and size fields: zero them where the error points (the carrier's end).
      std::fill(bytes.begin(), bytes.end(), uint8_t{0});
      if (!decoder.DecodeMessage(id, bytes, m, e)) continue;
    }
    payloads.emplace_back(id, std::move(bytes));
  }
  if (payloads.empty()) {
    std::fprintf(stderr, "no message decodes\n");
    return 1;
  }
  auto measure = [&](const char* what, auto each) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    uint64_t n = 0;
    while (Clock::now() - start < std::chrono::seconds(1)) {
      for (const auto& [id, bytes] : payloads) each(id, bytes);
      n += payloads.size();
    }
    const double s = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("%-40s %12.0f per second\n", what, n / s);
  };
  std::vector<uint8_t> copy;
  measure("copy of the payload (floor)", [&](uint32_t, const std::vector<uint8_t>& b) {
    copy.assign(b.begin(), b.end());
    asm volatile("" : : "r"(copy.data()) : "memory");
  });
  decode::DecodedMessage m;
  decode::DecodeError e;
  measure("message decodes (tree)", [&](uint32_t id, const std::vector<uint8_t>& b) { decoder.DecodeMessage(id, b, m, e); });
  std::string out;
  measure("message decodes with text lines", [&](uint32_t id, const std::vector<uint8_t>& b) {
    decoder.DecodeMessage(id, b, m, e);
    out.clear();
    decode::MessageText(m, 4, out);
  });
  measure("message decodes with a JSON line", [&](uint32_t id, const std::vector<uint8_t>& b) {
    decoder.DecodeMessage(id, b, m, e);
    out.clear();
    decode::MessageJson(m, out);
  });
  std::printf("messages: %zu, payload bytes %zu..%zu\n", payloads.size(), payloads.front().second.size(),
              payloads.back().second.size());
  return 0;
}
