// SHA-256 through libcrypto.
#include <openssl/evp.h>

#include "sha256.h"

namespace brix {

struct Sha256::State {
  // The context is freed by EVP_MD_CTX_free when State goes; a failed allocation leaves it null,
  // which the constructor checks before initialising.
  std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> ctx{EVP_MD_CTX_new(), EVP_MD_CTX_free};
  bool ok = false;
};

Sha256::Sha256() : state_(std::make_unique<State>()) {
  state_->ok = state_->ctx && EVP_DigestInit_ex(state_->ctx.get(), EVP_sha256(), nullptr) == 1;
}

Sha256::~Sha256() = default;

bool Sha256::Update(const void* data, size_t size) {
  state_->ok = state_->ok && EVP_DigestUpdate(state_->ctx.get(), data, size) == 1;
  return state_->ok;
}

bool Sha256::Finish(Digest& digest) {
  unsigned int length = 0;
  // A digest of another length also counts as failure. ok is cleared in every case, so the object
  // is spent after Finish.
  const bool ok = state_->ok && EVP_DigestFinal_ex(state_->ctx.get(), digest.data(), &length) == 1 &&
                  length == digest.size();
  state_->ok = false;
  return ok;
}

}  // namespace brix
