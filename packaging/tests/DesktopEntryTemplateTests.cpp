// The settings window's desktop entry as the build writes it from the package's template
// (cmake/DesktopEntryExec.cmake): for a program at any path (a blank, quotes, a dollar, a
// backslash, a percent) the desktop starts that very program, and desktop-file-validate
// takes the entry; so it does for the installed path and for the build tree's own entry.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Platform/desktop/DesktopEntry.h"
#include "Mac/Common/tests/RunProgram.h"
#include "Mac/Common/tests/TempDir.h"
#include "generated/CorvTreePaths.h"
#include "testing/Patience.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kTemplate = CORV_SOURCE_DIR "/packaging/files/com.corvane.Corv-Brivel.desktop.in";
constexpr const char* kWriter = CORV_SOURCE_DIR "/cmake/DesktopEntryExec.cmake";
constexpr const char* kValidator = "/usr/bin/desktop-file-validate";

// The entry the build writes for `program`, at `entry`; the writer's exit status.
int writeEntry(const fs::path& program, const fs::path& entry) {
  return corv::testing::runProgram({CORV_CMAKE_COMMAND, "-DTEMPLATE=" + std::string(kTemplate),
                                    "-DPROGRAM=" + program.string(), "-DOUTPUT=" + entry.string(), "-P", kWriter})
      .status;
}

std::string readText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// desktop-file-validate's verdict: empty when it takes the entry without a word.
std::string validatorComplaints(const fs::path& entry) {
  const corv::testing::ProgramResult validated = corv::testing::runProgram({kValidator, entry.string()});
  if (validated.status == 0 && validated.output.empty()) return {};
  return "status " + std::to_string(validated.status) + ": " + validated.output;
}

TEST(DesktopEntryTemplate, TheProgramsPathSurvivesTheExecRules) {
  corv::testing::TempDir folder;
  ASSERT_FALSE(folder.path().empty());
  const bool validator = ::access(kValidator, X_OK) == 0;
  struct Row {
    const char* what;
    fs::path program;
    const char* execWord;  // the program's word as the entry writes it; null: not checked
  };
  const Row rows[] = {
      {"the installed path", "/usr/lib/corvane/CorvBrivel", "/usr/lib/corvane/CorvBrivel"},
      {"a clone with a blank", "/tmp/corv fix/x/build/normal/Mac/PreferencePane/bin/CorvBrivel",
       "\"/tmp/corv fix/x/build/normal/Mac/PreferencePane/bin/CorvBrivel\""},
      {"quotes", "/home/dev/it's \"mine\"/CorvBrivel", "\"/home/dev/it's \\\\\"mine\\\\\"/CorvBrivel\""},
      {"a dollar and a backquote", "/srv/$HOME/`id`/CorvBrivel", "\"/srv/\\\\$HOME/\\\\`id\\\\`/CorvBrivel\""},
      {"a backslash", "/srv/back\\slash/CorvBrivel", "\"/srv/back\\\\\\\\slash/CorvBrivel\""},
      {"a percent", "/srv/100%/CorvBrivel", "/srv/100%%/CorvBrivel"},
      {"a percent and a blank", "/srv/100 %u/CorvBrivel", "\"/srv/100 %%u/CorvBrivel\""},
      {"shell characters", "/srv/a;b&c|d>e<f~g*h?i#j(k)/CorvBrivel", nullptr},
  };
  int number = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const fs::path entry = folder / ("entry-" + std::to_string(++number) + ".desktop");
    ASSERT_EQ(writeEntry(row.program, entry), 0);
    const std::string text = readText(entry);
    if (row.execWord) {
      EXPECT_NE(text.find("\nExec=" + std::string(row.execWord) + " %u\n"), std::string::npos) << text;
    }
    const auto parsed = corv::DesktopEntry::load(entry);
    ASSERT_TRUE(parsed) << text;
    const auto command = parsed->commandLine("C");
    ASSERT_TRUE(command) << text;
    EXPECT_EQ(*command, std::vector<std::string>{row.program.string()}) << text;
    if (validator) {
      EXPECT_EQ(validatorComplaints(entry), "") << text;
    }
  }
  if (!validator) GTEST_SKIP() << "desktop-file-utils is not installed: the entries were read, not validated";
}

// What the program wrote into the FIFO open at `fd`, once it closed it; what came so far
// when it did not within the run's ceiling.
std::string readFifo(int fd) {
  std::string text;
  const auto end = std::chrono::steady_clock::now() + corv::testing::patience();
  for (bool wrote = false;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    pollfd ready{fd, POLLIN, 0};
    if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0) {
      corv::testing::reportGaveUp("the launched program to write its arguments and close the FIFO",
                                  "what it wrote: " + text);
      break;
    }
    char buffer[512];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      wrote = true;
      text.append(buffer, static_cast<size_t>(n));
    } else if (n == 0 && (wrote || (ready.revents & POLLHUP))) {
      break;
    } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
      break;
    }
  }
  ::close(fd);
  return text;
}

// The desktop's own launcher starts a program in a folder with a blank from such an entry,
// the URL as its one argument.
TEST(DesktopEntryTemplate, GioLaunchesAProgramWhosePathHasABlank) {
  if (::access("/usr/bin/gio", X_OK) != 0) GTEST_SKIP() << "gio is not installed (scripts/install-deps installs it)";
  corv::testing::TempDir folder;
  ASSERT_FALSE(folder.path().empty());
  const fs::path program = folder / "corv fix" / "bin" / "CorvBrivel";
  const fs::path seen = folder / "seen";
  ASSERT_EQ(::mkfifo(seen.c_str(), 0600), 0);
  fs::create_directories(program.parent_path());
  std::ofstream(program) << "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > \"" << seen.string() << "\"\n";
  ASSERT_EQ(::chmod(program.c_str(), 0755), 0);
  const fs::path entry = folder / "com.corvane.Corv-Brivel.desktop";
  ASSERT_EQ(writeEntry(program, entry), 0);
  // Open before the launch, so that the program's writing end opens at once.
  const int fd = ::open(seen.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  const corv::testing::ProgramResult launched =
      corv::testing::runProgram({"/usr/bin/gio", "launch", entry.string(), "com.corvane.brivel://signin?code=1"});
  EXPECT_EQ(launched.status, 0) << launched.output << readText(entry);
  EXPECT_EQ(readFifo(fd), program.string() + "\ncom.corvane.brivel://signin?code=1\n") << readText(entry);
}

TEST(DesktopEntryTemplate, TheBuildTreesEntryStartsTheWindowBuiltHere) {
  const auto entry = corv::DesktopEntry::load(CORV_BUILD_DESKTOP_ENTRY);
  ASSERT_TRUE(entry) << CORV_BUILD_DESKTOP_ENTRY;
  const auto command = entry->commandLine("C");
  ASSERT_TRUE(command) << readText(CORV_BUILD_DESKTOP_ENTRY);
  EXPECT_EQ(*command, std::vector<std::string>{CORV_BRIVEL_BINARY});
  if (::access(kValidator, X_OK) != 0) GTEST_SKIP() << "desktop-file-utils is not installed: the entry was not validated";
  EXPECT_EQ(validatorComplaints(CORV_BUILD_DESKTOP_ENTRY), "");
}

}  // namespace
