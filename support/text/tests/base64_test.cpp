#include "support/text/base64.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using support::text::Base64Error;
using support::text::decode_base64;
using support::text::encode_base64;

TEST(Base64, DecodesRfc4648Vectors) {
  const std::pair<const char*, const char*> vectors[] = {
      {"", ""},
      {"Zg==", "f"},
      {"Zm8=", "fo"},
      {"Zm9v", "foo"},
      {"Zm9vYg==", "foob"},
      {"Zm9vYmE=", "fooba"},
      {"Zm9vYmFy", "foobar"},
  };
  for (const auto& [encoded, decoded] : vectors) {
    auto result = decode_base64(encoded);
    ASSERT_TRUE(result.has_value()) << encoded;
    EXPECT_EQ(*result, decoded) << encoded;
    EXPECT_EQ(encode_base64(decoded), encoded);
  }
}

TEST(Base64, DecodesFullAlphabetAndBinary) {
  auto result = decode_base64("+/+/AAD/");
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(*result, std::string("\xFB\xFF\xBF\x00\x00\xFF", 6));
  EXPECT_EQ(encode_base64(*result), "+/+/AAD/");

  std::string every_byte;
  for (int b = 0; b < 256; ++b) every_byte += static_cast<char>(b);
  for (std::size_t cut : {0u, 1u, 2u}) {
    const std::string bytes = every_byte.substr(cut);
    EXPECT_EQ(decode_base64(encode_base64(bytes)).value(), bytes) << "without the first " << cut << " bytes";
  }
}

TEST(Base64, RejectsNonCanonicalInput) {
  const std::pair<const char*, Base64Error> cases[] = {
      {"Zg", Base64Error::InvalidLength},  // padding left out
      {"Zm9", Base64Error::InvalidLength},
      {"Zg=", Base64Error::InvalidLength},
      {"Zm9v\n", Base64Error::InvalidLength},
      {"Zm9v\nZm9v", Base64Error::InvalidLength},
      {"Zm\n9v", Base64Error::InvalidLength},  // line break inside
      {"Zm9v\r\nZm", Base64Error::InvalidCharacter},
      {"Zm 9", Base64Error::InvalidCharacter},
      {"Zm9-", Base64Error::InvalidCharacter},  // URL-safe alphabet
      {"Zm9_", Base64Error::InvalidCharacter},
      {"Zh==", Base64Error::NonZeroTrailingBits},  // "f" with stray bits
      {"Zm9=", Base64Error::NonZeroTrailingBits},
      {"Z===", Base64Error::InvalidPadding},
      {"====", Base64Error::InvalidPadding},
      {"Z=g=", Base64Error::InvalidPadding},
      {"Zg==Zg==", Base64Error::InvalidPadding},  // padding in the middle
      {"e30", Base64Error::InvalidLength},
  };
  for (const auto& [encoded, error] : cases) {
    auto result = decode_base64(encoded);
    ASSERT_FALSE(result.has_value()) << encoded;
    EXPECT_EQ(result.error(), error) << encoded;
  }
}

}  // namespace
