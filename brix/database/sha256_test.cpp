// SHA-256 against the published test vectors, whole and in uneven pieces (the same on every host's
// implementation).
#include "sha256.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace brix {
namespace {

// Lower-case hex, two digits per byte, in the form of the expected strings.
std::string Hex(const Digest& d) {
  std::string out;
  char two[3];
  for (uint8_t b : d) {
    std::snprintf(two, sizeof two, "%02x", b);
    out += two;
  }
  return out;
}

struct Vector {
  std::string message;
  const char* digest;
};

TEST(Sha256Test, PublishedVectorsWholeAndInPieces) {
  const Vector vectors[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Vector& v : vectors) {
    Sha256 whole;
    Digest d{};
    ASSERT_TRUE(whole.Update(v.message.data(), v.message.size()));
    ASSERT_TRUE(whole.Finish(d));
    EXPECT_EQ(Hex(d), v.digest) << v.message.size() << " bytes at once";

    // Pieces of 1, 2, 3, ... bytes cross every block boundary in a different place.
    Sha256 pieces;
    size_t at = 0;
    // The pieces grow 1, 2, 3 and so on, and the last one is cut to what remains; "abc" goes in as
    // "a" and "bc". For the empty message the loop never runs, so Finish sees no input.
    for (size_t n = 1; at < v.message.size(); ++n) {
      const size_t take = std::min(n, v.message.size() - at);
      ASSERT_TRUE(pieces.Update(v.message.data() + at, take));
      at += take;
    }
    Digest p{};
    ASSERT_TRUE(pieces.Finish(p));
    EXPECT_EQ(Hex(p), v.digest) << v.message.size() << " bytes in pieces";
  }
}

// Finish without any Update gives the digest of the empty message; after that the object is spent,
// so both Update and Finish return false.
TEST(Sha256Test, SpentAfterFinish) {
  Sha256 sha;
  Digest d{};
  ASSERT_TRUE(sha.Finish(d));
  EXPECT_FALSE(sha.Update("x", 1));
  EXPECT_FALSE(sha.Finish(d));
}

}  // namespace
}  // namespace brix
