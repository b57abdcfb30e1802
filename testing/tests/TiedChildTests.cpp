#include "testing/TiedChild.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "testing/Patience.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// For the test's time the orphans of its children become its own children, so that it
// reads how they ended.
class OrphansComeHere {
 public:
  OrphansComeHere() { ::prctl(PR_SET_CHILD_SUBREAPER, 1); }
  ~OrphansComeHere() { ::prctl(PR_SET_CHILD_SUBREAPER, 0); }
};

// What `fd` carries up to its end (every writer gone), or nullopt when it did not end within
// the run's patience.
std::optional<std::string> readToEnd(int fd, const std::string& waitedFor) {
  std::string text;
  const auto end = std::chrono::steady_clock::now() + corv::testing::patience();
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      corv::testing::reportGaveUp(waitedFor, "what it carried: " + text);
      return std::nullopt;
    }
    pollfd ready{fd, POLLIN, 0};
    if (::poll(&ready, 1, static_cast<int>(left.count())) <= 0) continue;
    char buffer[256];
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return text;
    text.append(buffer, static_cast<std::size_t>(got));
  }
}

// The raw status of a child once it ended, or nullopt when it did not end within the run's
// patience.
std::optional<int> endOf(pid_t pid) {
  int status = 0;
  if (!corv::testing::pollUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; },
                                "process " + std::to_string(pid) + " to end"))
    return std::nullopt;
  return status;
}

std::string described(int status) {
  if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
  if (WIFEXITED(status)) return "exited with " + std::to_string(WEXITSTATUS(status));
  return "status " + std::to_string(status);
}

struct Output {
  int fds[2] = {-1, -1};
  posix_spawn_file_actions_t actions;
  Output() {
    EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  }
  ~Output() {
    posix_spawn_file_actions_destroy(&actions);
    for (int fd : fds)
      if (fd >= 0) ::close(fd);
  }
  // The reading end alone stays open in the test.
  int reader() {
    ::close(fds[1]);
    fds[1] = -1;
    return fds[0];
  }
};

// A starter that aborts leaves no child behind, however it started it: its output (shared by
// the child, as a test's output is shared by what it starts) ends at once, and the child was
// killed.
TEST(TiedChild, AChildEndsWhenItsStarterAborts) {
  for (const char* how : {"spawn", "spawnp", "fork", "qprocess"}) {
    SCOPED_TRACE(how);
    OrphansComeHere orphans;
    Output output;
    std::string program = CORV_ABORTING_STARTER, way = how;
    char* argv[] = {program.data(), way.data(), nullptr};
    pid_t starter = -1;
    ASSERT_EQ(corv::testing::spawnTied(&starter, argv[0], &output.actions, nullptr, argv, environ), 0);
    const auto text = readToEnd(output.reader(), std::string("the output of a starter by ") + how + " to end");
    const auto starterEnd = endOf(starter);
    ASSERT_TRUE(starterEnd);
    EXPECT_TRUE(WIFSIGNALED(*starterEnd) && WTERMSIG(*starterEnd) == SIGABRT) << described(*starterEnd);
    ASSERT_TRUE(text) << "the child still holds the output";
    const pid_t child = static_cast<pid_t>(std::atoi(text->c_str()));
    ASSERT_GT(child, 0) << "the starter wrote: " << *text;
    const auto childEnd = endOf(child);
    ASSERT_TRUE(childEnd);
    EXPECT_TRUE(WIFSIGNALED(*childEnd) && WTERMSIG(*childEnd) == SIGKILL) << described(*childEnd);
  }
}

// The program put in a child's place runs the child's program once it is tied, and nothing
// when its starter has gone before the tie was made (the child then belongs to another).
TEST(TiedChild, AProgramWhoseStarterHasGoneIsNotRun) {
  struct Case {
    const char* starter;
    pid_t pid;
    std::string output;
    int exitStatus;
  } cases[] = {{"this test", ::getpid(), "ran\n", 0}, {"another process", ::getppid(), "", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.starter);
    Output output;
    std::string tiedExec = CORV_TIED_EXEC, starter = std::to_string(c.pid), program = "/bin/echo", name = "echo",
                word = "ran";
    char* argv[] = {tiedExec.data(), starter.data(), program.data(), name.data(), word.data(), nullptr};
    pid_t pid = -1;
    ASSERT_EQ(::posix_spawn(&pid, argv[0], &output.actions, nullptr, argv, environ), 0);
    EXPECT_EQ(readToEnd(output.reader(), "the program's output to end"), c.output);
    const auto end = endOf(pid);
    ASSERT_TRUE(end);
    EXPECT_TRUE(WIFEXITED(*end) && WEXITSTATUS(*end) == c.exitStatus) << described(*end);
  }
}

// Once started, a child is its program, as after posix_spawn: a test reads its executable,
// or has something name it by that, at once.
TEST(TiedChild, OnReturnTheChildRunsItsProgram) {
  const fs::path sleep = fs::canonical("/bin/sleep");
  for (int round = 0; round < 20; ++round) {
    std::string name = "sleep", seconds = "60";
    char* argv[] = {name.data(), seconds.data(), nullptr};
    pid_t pid = -1;
    ASSERT_EQ(corv::testing::spawnTied(&pid, "/bin/sleep", nullptr, nullptr, argv, environ), 0);
    std::error_code error;
    const fs::path running = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    ASSERT_EQ(running, sleep) << "round " << round << ": " << error.message();
  }
}

// Callers tell a program that cannot run by the result posix_spawn gives: the tied forms
// give the same, and run the same programs with the same arguments and environment.
TEST(TiedChild, StartsAndRefusesWhatPosixSpawnStartsAndRefuses) {
  const fs::path folder = fs::temp_directory_path() / ("corv-tied-" + std::to_string(::getpid()));
  fs::create_directories(folder / "folder");
  std::ofstream(folder / "plain") << "#!/bin/sh\nexit 0\n";
  fs::permissions(folder / "plain", fs::perms(0644));
  const std::string searched = std::getenv("PATH") ? std::getenv("PATH") : "";
  struct Case {
    bool searchPath;
    std::string program;
    std::string path;  // PATH while it starts, or the test's own
    int result;
  } cases[] = {
      {false, "/bin/sh", "", 0},
      {false, "/corv-no-such-folder/sh", "", ENOENT},
      {false, (folder / "plain").string(), "", EACCES},
      {false, (folder / "folder").string(), "", EACCES},
      {true, "sh", "", 0},
      {true, "/bin/sh", "", 0},
      {true, "corv-no-such-program", "", ENOENT},
      {true, "plain", folder.string(), EACCES},
      {true, "plain", "/corv-no-such-folder:" + folder.string(), EACCES},
      {true, "folder", folder.string(), EACCES},
      {true, "", "", ENOENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.searchPath ? "searched: " : "") + c.program + (c.path.empty() ? "" : " in " + c.path));
    if (!c.path.empty()) ::setenv("PATH", c.path.c_str(), 1);
    std::string name = "sh", option = "-c", script = "printf '%s|%s|%s' \"$0\" \"$1\" \"$CORV_TIED_VALUE\"; exit 3",
                zero = "zero", one = "one two", value = "CORV_TIED_VALUE=a b";
    char* argv[] = {name.data(), option.data(), script.data(), zero.data(), one.data(), nullptr};
    char* envp[] = {value.data(), nullptr};
    struct Started {
      int result;
      std::string output;
      int status = -1;
    };
    auto start = [&](bool tied) {
      Output output;
      pid_t pid = -1;
      const auto spawn = c.searchPath ? (tied ? corv::testing::spawnpTied : ::posix_spawnp)
                                      : (tied ? corv::testing::spawnTied : ::posix_spawn);
      Started started{spawn(&pid, c.program.c_str(), &output.actions, nullptr, argv, envp), {}};
      const int reader = output.reader();
      if (started.result == 0) {
        started.output = readToEnd(reader, "the program's output to end").value_or("(did not end)");
        started.status = endOf(pid).value_or(-1);
      }
      return started;
    };
    const Started plain = start(false), tied = start(true);
    if (!c.path.empty()) ::setenv("PATH", searched.c_str(), 1);
    EXPECT_EQ(plain.result, c.result) << "posix_spawn itself";
    EXPECT_EQ(tied.result, c.result);
    if (c.result != 0) continue;
    // The program ran with the arguments and the environment it was given.
    EXPECT_EQ(tied.output, "zero|one two|a b");
    EXPECT_TRUE(WIFEXITED(tied.status) && WEXITSTATUS(tied.status) == 3) << described(tied.status);
  }
  fs::remove_all(folder);
}

}  // namespace
