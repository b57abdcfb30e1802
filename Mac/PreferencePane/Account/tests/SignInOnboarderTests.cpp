// The sign-in introduction's onboarding host as the pane library makes it, in the real web
// engine (offscreen, sandbox off): its package is deciphered with the key of the window's
// resources, its page is told the locale of the window's texts, and it finishes loading on
// the loop it is handed.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QWidget>

#include <chrono>
#include <fstream>

#include "Mac/Common/FoundationAdditions/NSData+VoZAdditions.h"
#include "Mac/Common/tests/TempDir.h"
#include "Mac/Onboarder/QBOnboarderCore.h"
#include "Mac/PreferencePane/Account/QBSSO.h"
#include "Mac/PreferencePane/Account/SignInOnboarding.h"
#include "Mac/PreferencePane/Helpers/PaneResources.h"
#include "Mac/PreferencePane/tests/RecordedLinks.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "testing/QtAndRunLoopUntil.h"

namespace prefpane {
namespace {

namespace fs = std::filesystem;

const corv::Bytes kKey{0x3c, 0x71, 0x0e, 0xa9, 0x58, 0xd2, 0x17, 0x6b, 0xc4, 0x2f, 0x90, 0x85, 0xe3, 0x4a, 0xbd, 0x06};

void write(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

// The sign-in package with its page in its enciphered twin only, and its texts in English and
// Japanese.
void writeSignInPackage(const fs::path& resources) {
  const fs::path onboarding = resources / "Onboarding" / "SSO" / "onboarding";
  const std::string page = "<!doctype html><html><body><h1>Sign in to Quillmoor</h1></body></html>";
  auto cipher = VoZAdditions::_process1452Error(corv::Bytes(page.begin(), page.end()), kKey);
  ASSERT_TRUE(cipher);
  write(onboarding / "XX_index.lmthx", std::string(cipher->begin(), cipher->end()));
  write(onboarding / "localization/localization-en.js", "var strings = {};");
  write(onboarding / "localization/localization-ja.js", "var strings = {};");
}

class SignInOnboarder : public ::testing::Test {
 protected:
  void SetUp() override {
    // The engine runs its pages in a helper program of Qt's; without it no page loads.
    const QString helper = QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + "/QtWebEngineProcess";
    if (!QFileInfo(helper).isExecutable() && qEnvironmentVariableIsEmpty("QTWEBENGINEPROCESS_PATH"))
      GTEST_SKIP() << "the web engine's helper " << helper.toStdString() << " is not installed";
    writeSignInPackage(folder.path());
  }
  // Turns Qt's loop (the engine's answers come through it) and the handed loop on its fake
  // clock until the condition holds.
  template <class Pred>
  bool pumpUntil(Pred done) {
    return corv::testing::qtAndRunLoopUntil(loop, done);
  }

  corv::testing::TempDir folder;
  runloop::ManualRunLoop loop;
  testing::RecordedLinks links;
};

TEST_F(SignInOnboarder, ReadsTheWindowsPackageWithItsKeyInItsLocaleOnTheHandedLoop) {
  struct Case {
    const char* locale;
    bool japanese;
  };
  for (const Case& c : {Case{"ja_JP", true}, Case{"en_US", false}}) {
    SCOPED_TRACE(c.locale);
    const PaneResources resources(folder.path(), kKey, corv::BrandDomains{}, corv::Locale(c.locale));
    auto core = makeSignInOnboarder(loop, resources, links.links, nullptr);
    ASSERT_TRUE(core);
    bool loaded = false;
    // The page exists only enciphered: it opens only when the window's key deciphers it.
    ASSERT_TRUE(core->preloadForFeatureDone(QBSSO::kSignInOnboardingFeature, [&loaded] { loaded = true; }));
    const std::string fragment = core->loadedURL().fragment().toStdString();
    EXPECT_NE(fragment.find(c.japanese ? "locale=ja" : "locale=en"), std::string::npos) << fragment;
    EXPECT_EQ(fragment.find("corvanu") != std::string::npos, c.japanese) << fragment;
    // The finished load is told on the handed loop: only it and Qt's are turned here.
    EXPECT_TRUE(pumpUntil([&loaded] { return loaded; }));
  }
}

TEST_F(SignInOnboarder, WithoutAKeyTheEncipheredPageIsNotOpened) {
  const PaneResources keyless(folder.path(), std::nullopt, corv::BrandDomains{}, corv::Locale("en_US"));
  auto core = makeSignInOnboarder(loop, keyless, links.links, nullptr);
  ASSERT_TRUE(core);
  EXPECT_FALSE(core->preloadForFeatureDone(QBSSO::kSignInOnboardingFeature, [] {}));
}

}  // namespace
}  // namespace prefpane
