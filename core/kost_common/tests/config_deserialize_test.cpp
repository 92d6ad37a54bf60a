#include "kost_common/config_deserialize.hpp"

#include <gtest/gtest.h>

#include "support/json/error.hpp"
#include "support/json/messages.hpp"

namespace {

using kost_common::ConfigDeserializeError;
using support::json::Error;
using support::json::ErrorCode;

Error at(Error error, std::size_t line, std::size_t column) {
  error.line = line;
  error.column = column;
  return error;
}

struct DisplayCase {
  const char* name;
  std::string path;
  Error error;
  std::string expected;
};

TEST(ConfigDeserializeError, DisplayFramesByCategoryAndPath) {
  const DisplayCase cases[] = {
      {"missing field at root", ".", at(support::json::missing_field("version"), 1, 2),
       "Invalid configuration: missing field `version` at line 1 column 2"},
      {"wrong type with path", "process.timeout", at(support::json::invalid_type("string \"5\"", "u32"), 3, 20),
       "Invalid configuration at `process.timeout`: invalid type: string \"5\", expected u32 at line 3 column 20"},
      {"plain value is echoed", "network.proxy.url", at(Error::data("invalid value: x"), 2, 9),
       "Invalid configuration at `network.proxy.url`: invalid value: x at line 2 column 9"},
      {"secret value withheld", "network.networkProxyPassword", at(Error::data("invalid value: hunter2"), 4, 7),
       "Invalid configuration at `network.networkProxyPassword`: invalid secret value at line 4 column 7"},
      {"secret without position", "authToken", Error::data("bad hunter2"),
       "Invalid configuration at `authToken`: invalid secret value"},
      {"syntax", ".", Error::syntax(ErrorCode::EofWhileParsingObject, 1, 12),
       "Invalid JSON syntax: EOF while parsing an object at line 1 column 12"},
      {"trailing characters", ".", Error::syntax(ErrorCode::TrailingCharacters, 1, 5),
       "Invalid JSON syntax: trailing characters at line 1 column 5"},
      {"io", ".", Error{support::json::Category::Io, ErrorCode::Message, "read failed", 0, 0},
       "Unable to read JSON configuration: read failed"},
      {"root type mismatch", ".", at(support::json::invalid_type("integer `5`", "struct Request"), 1, 1),
       "Invalid configuration: invalid type: integer `5`, expected a configuration object at line 1 column 1"},
      {"root type mismatch without position", ".", support::json::invalid_type("null", "struct Request"),
       "Invalid configuration: invalid type: null, expected a configuration object"},
      {"struct named below root is kept", "process", at(support::json::invalid_type("null", "struct Process"), 1, 5),
       "Invalid configuration at `process`: invalid type: null, expected struct Process at line 1 column 5"},
      {"control characters escaped", "env.a\nb", at(Error::data("invalid value: \"x\ty\""), 1, 3),
       "Invalid configuration at `env.a\\nb`: invalid value: \"x\\ty\" at line 1 column 3"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ConfigDeserializeError::from_path_error(c.path, c.error).display(), c.expected) << c.name;
  }
}

TEST(ConfigDeserializeError, RootPathBecomesNoPath) {
  EXPECT_FALSE(ConfigDeserializeError::from_path_error(".", Error::data("x")).path.has_value());
  EXPECT_EQ(ConfigDeserializeError::from_path_error("a[0]", Error::data("x")).path, "a[0]");
}

TEST(IsSecretPath, MatchesWordsAndUserComponent) {
  const std::pair<const char*, bool> cases[] = {
      {"authToken", true},
      {"network.proxy.PASSWORD", true},
      {"a.clientSecret.b", true},
      {"credentials[2]", true},
      {"x.apiKey", true},
      {"awsAccessKey", true},
      {"privateKeyPath", true},
      {"sshPassphrase", true},
      {"dbPwd", true},
      {"bearerHeader", true},
      {"azureSasKey", true},
      {"connectionString", true},
      {"user", true},
      {"proxy.User", true},
      {"users[0].USER", true},
      {"username", false},
      {"users", false},
      {"x-api-key", false},
      {"keychainAccess", false},
      {"network.proxy.url", false},
      {"allow[0]", false},
      {"tok[token]", false},  // text after "[" is cut away
  };
  for (const auto& [path, secret] : cases) {
    EXPECT_EQ(kost_common::config_deserialize::is_secret_path(path), secret) << path;
  }
}

}  // namespace
