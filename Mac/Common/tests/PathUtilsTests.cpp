// The suite's folders from the environment: the XDG base folders when they are absolute,
// the home's standard folders otherwise, the Desktop from user-dirs.dirs. (The agent's
// resources are found by the running agent: see its log-collection test.)

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "Mac/Common/OtherAdditions/PathUtils.h"
#include "Mac/Common/tests/TempDir.h"

namespace {

namespace fs = std::filesystem;

// Sets or clears a variable for the test's length.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name);
  }
  ~ScopedVariable() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(PathUtils, DataCacheAndLogFoldersFollowTheEnvironment) {
  corv::testing::TempDir folder;
  const std::string home = (folder / "home").string();
  const std::string data = (folder / "data").string();
  const std::string cache = (folder / "cache").string();
  struct Case {
    const char* what;
    std::optional<std::string> dataHome, cacheHome;
    std::string support, cacheFolder;
  } cases[] = {
      {"unset", std::nullopt, std::nullopt, home + "/.local/share", home + "/.cache/corvane"},
      {"absolute", data, cache, data, cache + "/corvane"},
      {"empty", std::string(), std::string(), home + "/.local/share", home + "/.cache/corvane"},
      {"relative: ignored", std::string("data"), std::string("cache"), home + "/.local/share", home + "/.cache/corvane"},
  };
  ScopedVariable homeVariable("HOME", home);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedVariable dataVariable("XDG_DATA_HOME", c.dataHome);
    ScopedVariable cacheVariable("XDG_CACHE_HOME", c.cacheHome);
    EXPECT_EQ(PathUtils::GetUserApplicationSupportFolder(), fs::path(c.support));
    EXPECT_EQ(PathUtils::GetApplicationSupportFolder(), fs::path(c.support) / "corvane");
    EXPECT_EQ(PathUtils::GetDeviceDataFolder(), fs::path(c.support) / "corvane" / "DeviceData");
    EXPECT_EQ(PathUtils::GetUpdatesFolder(), fs::path(c.support) / "corvane" / "Updates");
    EXPECT_EQ(PathUtils::GetCacheFolder(), fs::path(c.cacheFolder));
    EXPECT_EQ(PathUtils::GetLogsFolder(), fs::path(home) / ".local/state/corvane/xlog_corvane");
  }
  // The key comes with the package, whatever the environment says.
  EXPECT_EQ(PathUtils::GetUpdaterPublicKeyFile(), fs::path("/usr/share/corvane/updater-public-key.pem"));
}

TEST(PathUtils, DesktopIsTheUsersDirsEntryElseTheHomesDesktop) {
  corv::testing::TempDir folder;
  const fs::path home = folder / "home";
  const fs::path config = folder / "config";
  fs::create_directories(config);
  ScopedVariable homeVariable("HOME", home.string());
  ScopedVariable configVariable("XDG_CONFIG_HOME", config.string());
  struct Case {
    const char* line;
    fs::path desktop;
  } cases[] = {
      {nullptr, home / "Desktop"},
      {"XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"", home / "Schreibtisch"},
      {"XDG_DESKTOP_DIR=\"/srv/desk\"", "/srv/desk"},
      {"XDG_DESKTOP_DIR=\"relative\"", home / "Desktop"},
      {"XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"", home / "Desktop"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line ? c.line : "no file");
    fs::remove(config / "user-dirs.dirs");
    if (c.line) std::ofstream(config / "user-dirs.dirs") << "# written by xdg-user-dirs-update\n" << c.line << "\n";
    EXPECT_EQ(PathUtils::GetDesktopFolder(), c.desktop);
  }
}

}  // namespace
