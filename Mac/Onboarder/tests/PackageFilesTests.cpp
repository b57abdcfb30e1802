// The files of an onboarding package as the web view gets them: paths that stay inside the
// package, twins deciphered in memory, refusals for everything that climbs out.

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "Mac/Common/FoundationAdditions/NSData+VoZAdditions.h"
#include "Mac/Common/tests/TempDir.h"
#include "Mac/Onboarder/OnboarderMessage.h"
#include "Mac/Onboarder/OnboarderPackageFiles.h"

namespace onboarder {
namespace {

namespace fs = std::filesystem;
// Enciphers the fixture's twin and is also handed to the reader, so the two must stay the same
// key.
const corv::Bytes kKey(16, 0x5A);

void write(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}
corv::Bytes bytes(const std::string& text) { return corv::Bytes(text.begin(), text.end()); }

class PackageFiles : public ::testing::Test {
 protected:
  // The members below are initialised before this body runs, so `files` is built on a package
  // folder that does not exist yet; the files written here are found at the time of each read.
  PackageFiles() {
    write(package / "onboarding/index.html", "<p>plain</p>");
    auto cipher = VoZAdditions::_process1452Error(bytes("var a = 1;"), kKey);
    // A twin's name is "XX_", the base name, then the extension reversed with an "x" added: app.js
    // is stored as XX_app.sjx, and broken.png as XX_broken.gnpx.
    write(package / "onboarding/XX_app.sjx", std::string(cipher->begin(), cipher->end()));
    write(package / "onboarding/XX_broken.gnpx", "not a cipher text");
    write(folder / "secret.txt", "outside");
    fs::create_symlink(folder / "secret.txt", package / "onboarding/link.txt");
  }
  // The order of these three matters: `package` is built from `folder`, and `files` from
  // `package`.
  corv::testing::TempDir folder;
  fs::path package = folder / "Onboarding/0x00004082";
  OnboarderPackageFiles files{package, kKey};
};

TEST_F(PackageFiles, ServesPlainFilesAndTwinsDecipheredInMemory) {
  auto page = files.read("/onboarding/index.html");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->bytes, bytes("<p>plain</p>"));
  EXPECT_FALSE(page->fromTwin);
  // The same package root is meant with or without the leading slash; the page above was asked for
  // with one.
  auto script = files.read("onboarding/app.js");
  ASSERT_TRUE(script);
  EXPECT_EQ(script->bytes, bytes("var a = 1;"));
  EXPECT_TRUE(script->fromTwin);
}

TEST_F(PackageFiles, RefusesWhatLeavesThePackageAndSaysWhyOthersFail) {
  using F = OnboarderPackageFiles::Failure;
  struct Case {
    std::string path;
    F failure;
  };
  // The length 23 keeps the NUL inside the path: "onboarding/index.html" has 21 characters, then
  // come the NUL and "x". Without the length the string would end at the NUL and name a page that
  // exists. "/../../secret.txt" climbs two folders from the package to a file that does exist, so
  // its refusal is not just a failed lookup.
  const Case cases[] = {
      {"../x", F::Refused},
      {"onboarding/../../secret.txt", F::Refused},
      {"/../../secret.txt", F::Refused},
      {"onboarding/link.txt", F::Missing},  // a link out of the package is not followed
      {std::string("onboarding/index.html\0x", 23), F::Refused},
      {"", F::Refused},
      {"/", F::Refused},
      {"onboarding/none.js", F::Missing},
      {"onboarding/broken.png", F::Undecipherable},
  };
  for (const Case& c : cases) {
    // Reset for each case, so that a reason left by the case before cannot satisfy the check.
    F failure = F::None;
    EXPECT_FALSE(files.read(c.path, &failure)) << c.path;
    EXPECT_EQ(failure, c.failure) << c.path;
  }
  // Dot segments are fine while the result stays inside. No folder "sub" exists, so the path has
  // to be resolved as text before the file is looked up.
  EXPECT_TRUE(files.read("onboarding/./sub/../index.html"));
}

TEST_F(PackageFiles, WithoutAKeyTwinsAreMissing) {
  // The twin is on disk, yet without a key it counts as Missing and not as Undecipherable.
  OnboarderPackageFiles keyless(package, std::nullopt);
  OnboarderPackageFiles::Failure failure;
  EXPECT_FALSE(keyless.read("onboarding/app.js", &failure));
  EXPECT_EQ(failure, OnboarderPackageFiles::Failure::Missing);
}

TEST(PackageFileTypes, ComeFromTheExtension) {
  EXPECT_EQ(mimeTypeForFileName("index.html"), "text/html");
  EXPECT_EQ(mimeTypeForFileName("a/b/app.js"), "text/javascript");
  EXPECT_EQ(mimeTypeForFileName("logo.png"), "image/png");
  EXPECT_EQ(mimeTypeForFileName("noextension"), "application/octet-stream");
}

}  // namespace
}  // namespace onboarder

namespace onboarder {
namespace {

TEST(OnboarderMessages, AreJSONWithATextCommand) {
  struct Case {
    const char* text;
    std::optional<std::string> command;
    bool hasParameters;
  };
  const Case cases[] = {
      {R"({"command":"done"})", "done", false},
      {R"({"command":"navigate","parameters":{"url":"https://corvane.example/"}})", "navigate", true},
      {R"({"command":5})", std::nullopt, false},
      {R"(["command","done"])", std::nullopt, false},
      {R"({"parameters":{}})", std::nullopt, false},
      {"not json", std::nullopt, false},
      {"", std::nullopt, false},
  };
  for (const Case& c : cases) {
    auto message = OnboarderMessage::fromJSON(c.text);
    // A text that gives no message is compared as an empty command, so one column covers both
    // outcomes; `{"command":5}` is valid JSON but still gives none.
    EXPECT_EQ(message ? std::optional<std::string>(message->command) : std::nullopt, c.command) << c.text;
    if (message) {
      EXPECT_EQ(message->parameters.has_value(), c.hasParameters) << c.text;
    }
  }
}

}  // namespace
}  // namespace onboarder
