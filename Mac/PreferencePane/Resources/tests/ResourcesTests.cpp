// The resource generator's own checks: the window's English and Japanese texts hold the same
// keys and placeholders, and corv-brivel-assets refuses a missing or malformed key or strings
// file, leaving nothing behind.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "Mac/Common/Resources/StringsFile.h"
#include "Mac/Common/tests/RunProgram.h"
#include "Mac/Common/tests/TempDir.h"
#include "Mac/PreferencePane/Resources/tests/GeneratorInputs.h"

namespace prefpane::testing {
namespace {

namespace fs = std::filesystem;
using corv::testing::runProgram;

// Reads one language's strings file from the source tree. A parse error is recorded with EXPECT
// and the table returned all the same, because ASSERT works only in functions that return void.
std::map<std::string, std::string> sourceTable(const std::string& localization) {
  std::ifstream in(stringsSource(localization));
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto parsed = corv::parseStringsFile(text);
  EXPECT_EQ(parsed.error, "") << localization;
  return parsed.table;
}

// Every text has its Japanese form, with as many values and brand names filled in.
TEST(WindowTexts, EnglishAndJapaneseHoldTheSameKeysAndPlaceholders) {
  const auto english = sourceTable("en");
  const auto japanese = sourceTable("ja");
  // Two empty tables would pass all the comparisons below, so a minimum size is asked for first.
  EXPECT_GT(english.size(), 20u);
  // Counts occurrences that do not overlap: "%@ of %@" holds "%@" twice. The token must not be
  // empty, or the search would never move on.
  auto count = [](const std::string& text, const std::string& token) {
    size_t n = 0;
    for (size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + token.size())) ++n;
    return n;
  };
  for (const auto& [key, text] : english) {
    SCOPED_TRACE(key);
    auto found = japanese.find(key);
    // ASSERT, because the next line dereferences found; the first missing key ends the test.
    ASSERT_NE(found, japanese.end());
    EXPECT_EQ(count(found->second, "%@"), count(text, "%@"));
    // Both spellings count as one brand, so a translation may change the capitals but not drop the
    // name.
    auto brands = [&](const std::string& t) { return count(t, "%CorvBrand%") + count(t, "%CORVBRAND%"); };
    EXPECT_EQ(brands(found->second), brands(text));
  }
  // The reverse direction catches Japanese keys that have no English text.
  for (const auto& [key, text] : japanese) EXPECT_TRUE(english.count(key)) << key;
}

TEST(AssetGenerator, RefusesAMissingOrMalformedKey) {
  corv::testing::TempDir dir;
  // Four digits, where a key takes 32.
  std::ofstream(dir / "short.key") << "0011\n";
  for (const char* keyFile : {"short.key", "missing.key"}) {
    const auto run = runProgram({CORV_BRIVEL_ASSETS_BINARY, "--key-file", (dir / keyFile).string(), "--resources",
                                 (dir / "out").string(), "--plain", (dir / "plain").string()});
    EXPECT_EQ(run.status, 1) << keyFile;
    EXPECT_FALSE(fs::exists(dir / "out")) << keyFile;
  }
  // An option without its value is a usage error, status 2, unlike the unusable key files above.
  EXPECT_EQ(runProgram({CORV_BRIVEL_ASSETS_BINARY, "--key-file"}).status, 2);
}

TEST(AssetGenerator, RefusesAMalformedStringsFile) {
  corv::testing::TempDir dir;
  // The key is well formed, so that the strings file is the only thing wrong in these runs.
  std::ofstream(dir / "resource.key") << hex(randomKey()) << "\n";
  std::ofstream(dir / "bad.strings") << "\"Connected\" = \"never closed;\n";
  std::ofstream(dir / "empty.strings") << "/* nothing */\n";
  for (const char* file : {"bad.strings", "empty.strings", "missing.strings"}) {
    const auto run = runProgram({CORV_BRIVEL_ASSETS_BINARY, "--key-file", (dir / "resource.key").string(), "--resources",
                                 (dir / "out").string(), "--plain", (dir / "plain").string(), "--strings", "en",
                                 (dir / file).string()});
    EXPECT_EQ(run.status, 1) << file;
    // Looks for the language's folder only; unlike the key test, this one allows "out" itself to
    // exist.
    EXPECT_FALSE(fs::exists(dir / "out/en.lproj")) << file;
  }
}

}  // namespace
}  // namespace prefpane::testing
