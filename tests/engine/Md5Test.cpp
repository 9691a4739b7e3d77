/*
 * Checks eng::Md5Hex against known digests and against OpenSSL at each length from 0 to 200 bytes.
 */
#include "engine/core/Md5.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <string>

namespace {

std::string LibraryMd5(const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  // Writes the high half of each byte first, so 0xd4 becomes "d4"; MD5's 16 bytes give 32
  // characters.
  for (unsigned int i = 0; i < length; ++i) hex += {kHex[digest[i] >> 4], kHex[digest[i] & 0xf]};
  return hex;
}

TEST(Md5, MatchesTheReferenceDigests) {
  struct Case {
    const char* text;
    const char* digest;
  };
  const Case cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const Case& c : cases) EXPECT_EQ(eng::Md5Hex(c.text), c.digest) << '"' << c.text << '"';
}

// Every length around the block and padding edges, against the system's library.
TEST(Md5, MatchesTheSystemLibraryAtEveryLengthAroundTheBlockEdges) {
  std::string text;
  // The range crosses 55 to 56 and 119 to 120, where the padding spills into another 64-byte
  // block, and 64 and 128 themselves.
  for (int n = 0; n <= 200; ++n) {
    EXPECT_EQ(eng::Md5Hex(text), LibraryMd5(text)) << "length " << n;
    // Appended after the comparison, so round n tests exactly n characters, all between '!' and
    // 'z'.
    text += static_cast<char>('!' + (n * 37) % 90);
  }
}

}  // namespace
