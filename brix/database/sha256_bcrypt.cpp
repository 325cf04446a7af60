// SHA-256 through the Windows CNG provider (BCrypt).
#include <windows.h>
#include <bcrypt.h>

#include <algorithm>
#include <limits>

#include "sha256.h"

namespace brix {

struct Sha256::State {
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  BCRYPT_HASH_HANDLE hash = nullptr;
  bool ok = false;

  ~State() {
    if (hash) BCryptDestroyHash(hash);
    if (algorithm) BCryptCloseAlgorithmProvider(algorithm, 0);
  }
};

Sha256::Sha256() : state_(std::make_unique<State>()) {
  // The hash object's memory is left to the provider (null buffer), which Windows 7 and later allow.
  state_->ok = BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&state_->algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0)) &&
               BCRYPT_SUCCESS(BCryptCreateHash(state_->algorithm, &state_->hash, nullptr, 0, nullptr, 0, 0));
}

Sha256::~Sha256() = default;

bool Sha256::Update(const void* data, size_t size) {
  // BCryptHashData takes at most 4 GiB - 1 bytes per call.
  const auto* bytes = static_cast<const UCHAR*>(data);
  while (state_->ok && size > 0) {
    const ULONG piece = static_cast<ULONG>(std::min<size_t>(size, std::numeric_limits<ULONG>::max()));
    state_->ok = BCRYPT_SUCCESS(BCryptHashData(state_->hash, const_cast<UCHAR*>(bytes), piece, 0));
    bytes += piece;
    size -= piece;
  }
  return state_->ok;
}

bool Sha256::Finish(Digest& digest) {
  const bool ok = state_->ok && BCRYPT_SUCCESS(BCryptFinishHash(state_->hash, digest.data(),
                                                                static_cast<ULONG>(digest.size()), 0));
  state_->ok = false;
  return ok;
}

}  // namespace brix
