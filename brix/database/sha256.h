// SHA-256 (FIPS 180-2) over data given in pieces: libcrypto on POSIX hosts, the system's CNG provider
// (BCrypt) on Windows. Both give the same digests, so check files move between the two builds.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace brix {

using Digest = std::array<uint8_t, 32>;

class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  // False when the hash could not be set up or took an error; every later call then fails too.
  bool Update(const void* data, size_t size);
  // The digest of everything given so far; the object is spent afterwards.
  bool Finish(Digest& digest);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace brix
