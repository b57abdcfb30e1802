#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>

#include "CrossPlatform/account-clients/src/Base64Encode.h"
#include "CrossPlatform/account-clients/src/cidp_helpers.h"
#include "CrossPlatform/account-clients/src/cidp_settings.h"
#include "CrossPlatform/account-clients/src/jwt.h"
#include "CrossPlatform/account-clients/tests/IdentityTestSupport.h"
#include "generated/CorvTreePaths.h"

namespace corv::sso {
namespace {

using nlohmann::json;
using testing::makeJwt;

enum class Raised { Nothing, FormatError, InvalidToken, ParseError };

Raised raisedBy(const std::string& token) {
  try {
    decode(token);
    return Raised::Nothing;
  } catch (const TokenFormatError&) {
    return Raised::FormatError;
  } catch (const InvalidTokenError&) {
    return Raised::InvalidToken;
  } catch (const json::parse_error&) {
    return Raised::ParseError;
  }
}

std::string messageOf(const std::string& token) {
  try {
    decode(token);
  } catch (const std::exception& error) {
    return error.what();
  }
  return {};
}

TEST(TokenDecode, SplitsAtTwoDotsAndChecksEveryByte) {
  const std::string header = Base64Encode::EncodeUrl(R"({"alg":"RS256"})");
  const std::string claims = Base64Encode::EncodeUrl(R"({"aud":"x","exp":5})");
  // Claims whose encoding holds "-" and "_" (standard alphabet: "+" and "/").
  const std::string standardAlphabet = Base64Encode::EncodeUrl(R"({"k":"???>>>"})");
  struct Case {
    std::string token;
    Raised raised;
    const char* message;
  } cases[] = {
      {header + "." + claims + ".c2ln", Raised::Nothing, ""},
      {header + "." + claims + ".", Raised::Nothing, ""},
      {header + "." + claims, Raised::FormatError, "Invalid token format."},
      {header + "." + claims + ".c2ln.x", Raised::FormatError, "Invalid token format."},
      {"", Raised::FormatError, "Invalid token format."},
      {header + "=." + claims + ".c2ln", Raised::FormatError, "Token contains invalid char."},
      {header + "." + claims + ".c2 ln", Raised::FormatError, "Token contains invalid char."},
      {header + "." + claims + ".c2ln=", Raised::FormatError, "Token contains invalid char."},
      {header + "." + claims + ".\xC3\xA9", Raised::FormatError, "Token contains invalid char."},
      {header + "." + Base64Encode::EncodeUrl("not json") + ".c2ln", Raised::ParseError, nullptr},
      {header + "..c2ln", Raised::ParseError, nullptr},
      // Standard-alphabet characters decode like their URL-safe twins.
      {header + "." + standardAlphabet + ".c2ln", Raised::Nothing, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.token);
    EXPECT_EQ(raisedBy(c.token), c.raised);
    if (c.message != nullptr) {
      EXPECT_EQ(messageOf(c.token), c.message);
    }
  }
  ASSERT_NE(standardAlphabet.find_first_of("-_"), std::string::npos);
  std::string swapped = header + "." + standardAlphabet + ".c2ln";
  for (char& ch : swapped) ch = ch == '-' ? '+' : ch == '_' ? '/' : ch;
  EXPECT_EQ(decode(swapped).second, decode(header + "." + standardAlphabet + ".c2ln").second);
  EXPECT_EQ(decode(header + "." + claims + ".c2ln").second, json::parse(R"({"aud":"x","exp":5})"));
}

TEST(TokenDecode, ClaimsWithByteOrderMarkOrEmbeddedNulAreReadUpToTheNul) {
  EXPECT_EQ(decode("e30." + Base64Encode::EncodeUrl("\xEF\xBB\xBF{\"a\":1}") + ".").second, json::parse(R"({"a":1})"));
  EXPECT_EQ(decode("e30." + Base64Encode::EncodeUrl(std::string("{\"a\":2}\0garbage", 15)) + ".").second,
            json::parse(R"({"a":2})"));
}

TEST(TokenExpiry, MarginIsMeasuredAgainstTheGivenClock) {
  const auto now = std::chrono::system_clock::time_point(std::chrono::seconds(1'900'000'000));
  const std::int64_t nowSeconds = 1'900'000'000;
  struct Case {
    json exp;
    double margin;
    bool valid;
  } cases[] = {
      {nowSeconds + 59, 60, false}, {nowSeconds + 60, 60, true},   {nowSeconds + 61, 60, true},
      {nowSeconds - 10, 0, false},  {nowSeconds, 0, true},         {nowSeconds + 60.9, 60, true},
      {nowSeconds + 59.9, 60, false},  // truncated to 59
      {true, -2e9, true},           {1e300, 60, true},             {-1e300, 60, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.exp.dump() + " margin " + std::to_string(c.margin));
    EXPECT_EQ(exp_validate(makeJwt({{"exp", c.exp}}), c.margin, now), c.valid);
  }
}

TEST(TokenExpiry, MissingOrTextExpiryIsATypeError) {
  for (const json& claims : {json{{"aud", "x"}}, json{{"exp", "1900000000"}}, json::array({1})}) {
    SCOPED_TRACE(claims.dump());
    EXPECT_THROW(exp_validate(makeJwt(claims), 60), json::type_error);
  }
  EXPECT_THROW(exp_validate("a.b", 60), TokenFormatError);
}

TEST(TokenAudience, ComparesTextExactlyAndRefusesOtherTypes) {
  const std::string client = "5d0c7a42-9e1b-4f36-8a27-c3b6e1f04d98";
  EXPECT_TRUE(client_id_validate(makeJwt({{"aud", client}}), client));
  EXPECT_FALSE(client_id_validate(makeJwt({{"aud", "5D0C7A42-9E1B-4F36-8A27-C3B6E1F04D98"}}), client));
  EXPECT_FALSE(client_id_validate(makeJwt({{"aud", ""}}), client));
  EXPECT_THROW(client_id_validate(makeJwt({{"aud", json::array({client})}}), client), json::type_error);
  EXPECT_THROW(client_id_validate(makeJwt({{"exp", 1}}), client), json::type_error);
}

TEST(Base64Url, EncodesWithoutPaddingAndDecodesBothAlphabets) {
  struct Case {
    std::string bytes;
    std::string text;
  } cases[] = {
      {"", ""},        {"a", "YQ"},       {"ab", "YWI"},        {"abc", "YWJj"},
      {"abcd", "YWJjZA"}, {"\xFB\xFF\xBF", "-_-_"}, {std::string("\0\0\0", 3), "AAAA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Base64Encode::EncodeUrl(c.bytes), c.text);
    EXPECT_EQ(Base64Encode::DecodeUrl(c.text), c.bytes);
  }
  EXPECT_EQ(Base64Encode::DecodeUrl("+/+/"), "\xFB\xFF\xBF");
  EXPECT_EQ(Base64Encode::DecodeUrl("YWJjZ"), "abc");  // a single leftover character gives nothing
  EXPECT_EQ(Base64Encode::DecodeUrl("YWI="), "");
  EXPECT_EQ(Base64Encode::DecodeUrl("YW I"), "");
}

TEST(Base64Url, RawCodersRefuseTooSmallBuffersAndReportLengths) {
  const unsigned char input[] = {'a', 'b'};
  char encoded[8];
  std::size_t length = 3;  // "YWI" needs 3 + NUL
  EXPECT_EQ(Base64Encode::EncodeUrl(input, 2, encoded, &length), 1);
  length = 4;
  ASSERT_EQ(Base64Encode::EncodeUrl(input, 2, encoded, &length), 0);
  EXPECT_EQ(length, 4u);
  EXPECT_STREQ(encoded, "YWI");

  unsigned char decoded[8];
  length = 2;  // 3 / 4 * 3 + 3 = 3 needed
  EXPECT_EQ(Base64Encode::DecodeUrl("YWI", 3, decoded, &length), 1);
  length = 3;
  ASSERT_EQ(Base64Encode::DecodeUrl("YWI", 3, decoded, &length), 0);
  EXPECT_EQ(length, 2u);
  length = sizeof decoded;
  EXPECT_EQ(Base64Encode::DecodeUrl("YW=I", 4, decoded, &length), 1);
}

TEST(QueryValues, EraseQuotesKeepsEscapingBackslash) {
  std::string serialised = json("say \"hi\"").dump();
  stringEraseQuotes(serialised);
  EXPECT_EQ(serialised, "say \\hi\\");
  std::string number = json(42).dump();
  stringEraseQuotes(number);
  EXPECT_EQ(number, "42");
}

TEST(OptionalString, OnlyTextMembersOfObjects) {
  const json object = {{"name", "Orla"}, {"count", 3}, {"none", nullptr}};
  EXPECT_EQ(optional_string(object, "name"), "Orla");
  EXPECT_EQ(optional_string(object, "count"), "");
  EXPECT_EQ(optional_string(object, "none"), "");
  EXPECT_EQ(optional_string(object, "absent"), "");
  EXPECT_EQ(optional_string(json::array({"name"}), "name"), "");
  EXPECT_EQ(optional_string(json("name"), "name"), "");
}

TEST(EmailCheck, WholeAddressMatchesTheAccountPattern) {
  struct Case {
    const char* address;
    bool valid;
  } cases[] = {
      {"orla.vance@quillmere.example", true},
      {"orla_vance@mail.quillmere.example", true},
      {"orla@quillmere.example", true},
      {"orla.@quillmere.example", true},
      {"o.v.x@quillmere.example", false},
      {"orla-vance@quillmere.example", false},
      {"orla@quill-mere.example", false},
      {"orla+tag@quillmere.example", false},
      {"orla@quillmere", false},
      {"orla@quillmere.", false},
      {"orla@.example", false},
      {"@quillmere.example", false},
      {".orla@quillmere.example", false},
      {"orla@@quillmere.example", false},
      {"orla@quillmere..example", false},
      {"", false},
      {"\xC3\xA9lan@quillmere.example", false},
  };
  const std::regex pattern(R"(([A-Za-z0-9_]+)(\.|_)?([A-Za-z0-9_]*)@([A-Za-z0-9_]+)(\.([A-Za-z0-9_]+))+)");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    EXPECT_EQ(checkEmail(c.address), c.valid);
    EXPECT_EQ(std::regex_match(c.address, pattern), c.valid);
  }
  // Long input is checked in one pass, without the recursion of a regular-expression engine.
  EXPECT_TRUE(checkEmail(std::string(200000, 'a') + "@quillmere.example"));
  EXPECT_FALSE(checkEmail(std::string(200000, 'a') + "@quillmere"));
}

TEST(PasswordCheck, EightBytesOrMore) {
  EXPECT_FALSE(checkPassword(""));
  EXPECT_FALSE(checkPassword("1234567"));
  EXPECT_TRUE(checkPassword("12345678"));
  EXPECT_TRUE(checkPassword("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"));
  EXPECT_FALSE(checkPassword("\xC3\xA9\xC3\xA9\xC3\xA9" "a"));
}

TEST(ConfigName, JoinsValuesAndStarsAndEncodes) {
  EXPECT_EQ(config_to_name({{"model", "m1"}}, {"model", "name"}, false), "m1%2F%2A%2F%2A");
  EXPECT_EQ(config_to_name(json::array(), {"model"}, false), "%2A%2F%2A");
  EXPECT_EQ(config_to_name({{"name", "Orla's Mac ~1"}}, {"name"}, false), "Orla%27s%20Mac%20~1%2F%2A");
  EXPECT_EQ(config_to_name({{"model", "m1"}}, {}, false), "%2A");
  // With the time: "Wed Dec 16 15:07:54 2026", encoded.
  const std::string timed = config_to_name({{"model", "m1"}}, {"model"}, true);
  EXPECT_TRUE(std::regex_match(
      timed, std::regex(R"(m1%2F[A-Z][a-z]{2}%20[A-Z][a-z]{2}%20(%20)?[0-9]{1,2}%20[0-9]{2}%3A[0-9]{2}%3A[0-9]{2}%20[0-9]{4})")))
      << timed;
}

class TemporaryFolder {
 public:
  TemporaryFolder() {
    char pattern[] = "/tmp/corv-identity-XXXXXX";
    path_ = ::mkdtemp(pattern);
  }
  ~TemporaryFolder() { std::filesystem::remove_all(path_); }
  std::string file(const std::string& name, const std::string& content) const {
    const std::string path = path_ / name;
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

TEST(JsonParser, TextAndFileModes) {
  TemporaryFolder folder;
  struct Case {
    std::string text;
    char mode;
    json expected;
  } cases[] = {
      {R"({"a":1})", 's', json{{"a", 1}}},
      {"\xEF\xBB\xBF[1]", 's', json::array({1})},
      {folder.file("empty.txt", ""), 'p', nullptr},
      {folder.file("cache.txt", "\xEF\xBB\xBF{\"b\":2}"), 'p', json{{"b", 2}}},
      {folder.file("cache.json", R"({"c":3})"), 'p', json{{"c", 3}}},
      {folder.file("cache.xml", R"({"d":4})"), 'p', nullptr},
      {(folder.path() / "missing.json").string(), 'p', nullptr},
      {R"({"a":1})", 'x', nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " mode " + c.mode);
    EXPECT_EQ(json_parser(c.text, c.mode), c.expected);
  }
  EXPECT_THROW(json_parser("{", 's'), json::parse_error);
  EXPECT_THROW(json_parser(folder.file("bad.txt", "{"), 'p'), json::parse_error);
  EXPECT_THROW(json_parser(folder.file("empty.json", ""), 'p'), json::parse_error);
}

TEST(CacheFile, WrittenWholeForItsOwnerOnly) {
  TemporaryFolder folder;
  const std::string path = (folder.path() / "account.cache").string();
  std::ofstream(path) << "an older and longer content";
  ::chmod(path.c_str(), 0644);

  write_cache(path, std::string("new\0content", 11));

  std::ifstream in(path, std::ios::binary);
  const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content, std::string("new\0content", 11));
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);  // no temporary left
}

TEST(CacheFile, FolderThatCannotBeWrittenIsReportedOnStandardErrorOnly) {
  ::testing::internal::CaptureStderr();
  write_cache("/nonexistent-corv-folder/account.cache", "secret-cache-content");
  const std::string reported = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(reported.find("account.cache"), std::string::npos);
  EXPECT_EQ(reported.find("secret-cache-content"), std::string::npos);
}

}  // namespace
}  // namespace corv::sso

namespace corv::sso {
namespace {

TEST(IdentitySettings, ReadsKeyValueLinesOfTheInstalledFile) {
  TemporaryFolder folder;
  const std::string file = folder.file("identity.conf",
                                       "# comment url=https://not.this\r\n"
                                       "urls=https://nor.this\n"
                                       "url=https://accounts.quillmere.example\r\n"
                                       "client=0f1e2d3c-4b5a-4968-8776-a5b4c3d2e1f0\n"
                                       "url=https://second.quillmere.example\n");
  EXPECT_EQ(identity_setting(file, "url"), "https://accounts.quillmere.example");
  EXPECT_EQ(identity_setting(file, "client"), "0f1e2d3c-4b5a-4968-8776-a5b4c3d2e1f0");
  EXPECT_EQ(identity_setting(file, "locale"), "");
  EXPECT_EQ(identity_setting((folder.path() / "missing.conf").string(), "url"), "");
}

TEST(IdentitySettings, OverrideIsHonouredOnlyForAPrivateFileOfThisUser) {
  TemporaryFolder folder;
  const std::string own = folder.file("own.conf", "url=https://accounts.quillmere.example\n");
  struct Case {
    const char* label;
    std::function<std::string()> make;  // answers the path named by the variable
    bool honoured;
  };
  const Case cases[] = {
      {"0600 file of this user", [&] { ::chmod(own.c_str(), 0600); return own; }, true},
      {"readable by others", [&] {
         const std::string path = folder.file("shared.conf", "url=https://shared.quillmere.example\n");
         ::chmod(path.c_str(), 0644);
         return path;
       }, false},
      {"a link to a private file", [&] {
         ::chmod(own.c_str(), 0600);
         const std::filesystem::path link = folder.path() / "link.conf";
         std::filesystem::create_symlink(own, link);
         return link.string();
       }, false},
      {"a folder", [&] { return folder.path().string(); }, false},
      {"missing", [&] { return (folder.path() / "missing.conf").string(); }, false},
      {"another user's", [&] {
         const std::string path = folder.file("foreign.conf", "url=https://foreign.quillmere.example\n");
         ::chmod(path.c_str(), 0600);
         // Only root can give a file away; elsewhere this row is checked as a file of this user.
         return ::geteuid() == 0 && ::chown(path.c_str(), 65534, 65534) == 0 ? path : std::string();
       }, false},
  };
  for (const Case& c : cases) {
    const std::string path = c.make();
    if (path.empty()) continue;
    ::setenv("CORV_IDENTITY_SETTINGS", path.c_str(), 1);
    ::testing::internal::CaptureStderr();
    const std::string chosen = identity_settings_file();
    const std::string reported = ::testing::internal::GetCapturedStderr();
    ::unsetenv("CORV_IDENTITY_SETTINGS");
    EXPECT_EQ(chosen == path, c.honoured) << c.label << ": " << chosen;
    EXPECT_EQ(reported.empty(), c.honoured) << c.label << ": " << reported;
  }
  EXPECT_EQ(identity_settings_file(), kIdentitySettingsFile);  // unset: the installed file
}

TEST(IdentitySettings, SuiteFileHoldsAnHttpsUrlAndAClientIdInUuidForm) {
  const std::string file = std::string(CORV_SOURCE_DIR) + "/CrossPlatform/account-clients/identity.conf";
  EXPECT_TRUE(identity_setting(file, "url").starts_with("https://"));
  EXPECT_FALSE(identity_setting(file, "url").ends_with("/"));
  EXPECT_TRUE(std::regex_match(identity_setting(file, "client"),
                               std::regex("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}")));
}

}  // namespace
}  // namespace corv::sso
