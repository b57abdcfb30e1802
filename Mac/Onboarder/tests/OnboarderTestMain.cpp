// Entry point of the web onboarding tests: the web engine offscreen with its sandbox off
// (the tests may run as root, where the engine's sandbox cannot start), a private HOME and
// TMPDIR of the run's own so the tests can see what the engine writes, and the package
// scheme registered before the application is made.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <QApplication>
#include <filesystem>
#include <string>

#include "Mac/Onboarder/OnboarderScheme.h"

#if defined(__SANITIZE_ADDRESS__)
// The web engine (Chromium inside Qt) frees some of its objects with a sized delete of
// another size and keeps caches (its own and fontconfig's) for the process's life: its own
// doings, not this suite's.
extern "C" const char* __asan_default_options() { return "new_delete_type_mismatch=0"; }
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libQt6WebEngineCore.so\nleak:libfontconfig.so\n";
}
#endif

namespace {
std::string privateFolder(const char* pattern) {
  std::string path = (std::filesystem::temp_directory_path() / pattern).string();
  if (!::mkdtemp(path.data())) return {};
  ::chmod(path.c_str(), 0700);
  return path;
}
}  // namespace

int main(int argc, char** argv) {
  const std::string home = privateFolder("corv-onboarder-home-XXXXXX");
  const std::string tmp = privateFolder("corv-onboarder-tmp-XXXXXX");
  ::setenv("HOME", home.c_str(), 1);
  ::setenv("TMPDIR", tmp.c_str(), 1);
  ::setenv("XDG_RUNTIME_DIR", home.c_str(), 1);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
  ::setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-zygote", 1);
  onboarder::registerOnboarderScheme();
  int code;
  {
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    code = RUN_ALL_TESTS();
  }
  std::error_code ignored;
  std::filesystem::remove_all(home, ignored);
  std::filesystem::remove_all(tmp, ignored);
  return code;
}
