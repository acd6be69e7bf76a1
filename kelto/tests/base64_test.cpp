/*
 * Checks Base64 encoding and decoding against known pairs, then checks that decoding answers an
 * empty optional for malformed text.
 */
#include "models/base64.h"

#include <gtest/gtest.h>

namespace kelto::models {
namespace {

std::vector<std::uint8_t> bytes_of(std::string_view text) {
  return {text.begin(), text.end()};
}

TEST(Base64, MatchesTheStandardsTestVectorsBothWays) {
  const std::pair<std::string_view, std::string_view> vectors[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [plain, encoded] : vectors) {
    EXPECT_EQ(encode_base64(bytes_of(plain)), encoded);
    EXPECT_EQ(decode_base64(encoded), bytes_of(plain)) << encoded;
  }
  // Includes a zero byte and bytes above 0x7F, and its encoding contains a plus sign, which the
  // text vectors never produce.
  const std::vector<std::uint8_t> binary{0x00, 0xFF, 0x10, 0xFB, 0xEF};
  EXPECT_EQ(encode_base64(binary), "AP8Q++8=");
  EXPECT_EQ(decode_base64("AP8Q++8="), binary);
}

TEST(Base64, RejectsTextThatIsNotPaddedStandardBase64) {
  // Covers missing, excess and misplaced padding, the URL-safe characters - and _, a trailing
  // space, and non-ASCII bytes.
  for (std::string_view bad : {"Zg", "Zg=", "Z===", "====", "Zm9v=", "Zg=a", "Zm-v", "Zm_v", "Zm9 ",
                               "Zg==Zg==", "\xff\xff\xff\xff"}) {
    EXPECT_FALSE(decode_base64(bad).has_value()) << bad;
  }
}

}  // namespace
}  // namespace kelto::models
