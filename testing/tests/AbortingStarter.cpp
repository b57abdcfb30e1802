// corv-test-aborting-starter HOW: starts a child that would run for ever, tied to it the way
// HOW names (spawn, spawnp, fork, qprocess), waits until the child runs its program (so it
// is tied by then), writes the child's process id and a newline on standard output (which
// the child shares), then aborts as a failed sanitizer check does.
// "corv-test-aborting-starter wait" is such a child.

#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QProcess>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "testing/Patience.h"
#include "testing/TiedChild.h"
#include "testing/TiedQProcess.h"

extern char** environ;

namespace {

pid_t startChild(const std::string& how) {
  std::string self = QCoreApplication::applicationFilePath().toStdString();
  std::string name = QCoreApplication::applicationName().toStdString();
  char wait[] = "wait";
  char* argv[] = {self.data(), wait, nullptr};
  pid_t child = -1;
  if (how == "spawn") {
    if (corv::testing::spawnTied(&child, self.c_str(), nullptr, nullptr, argv, environ) != 0) return -1;
  } else if (how == "spawnp") {
    // Found through PATH, as a program started by its name is.
    const std::string path = QCoreApplication::applicationDirPath().toStdString() + ":" + std::getenv("PATH");
    ::setenv("PATH", path.c_str(), 1);
    char* named[] = {name.data(), wait, nullptr};
    if (corv::testing::spawnpTied(&child, name.c_str(), nullptr, nullptr, named, environ) != 0) return -1;
  } else if (how == "fork") {
    child = corv::testing::forkTied();
    if (child == 0) {
      ::execv(argv[0], argv);
      ::_exit(127);
    }
  } else if (how == "qprocess") {
    // Left running: the starter aborts before it could end it.
    auto* process = new QProcess;
    corv::testing::tieToStarter(*process);
    process->start(QString::fromStdString(self), {"wait"});
    if (!process->waitForStarted(static_cast<int>(corv::testing::patience().count()))) return -1;
    child = static_cast<pid_t>(process->processId());
  }
  return child;
}

// The arguments a process runs with, one after the other.
std::string argumentsOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline");
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return all.substr(all.find('\0') + 1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: corv-test-aborting-starter spawn|spawnp|fork|qprocess|wait\n");
    return 2;
  }
  if (std::strcmp(argv[1], "wait") == 0)
    for (;;) ::pause();
  QCoreApplication application(argc, argv);
  const pid_t child = startChild(argv[1]);
  if (child <= 0) {
    std::fprintf(stderr, "corv-test-aborting-starter: no child started by %s\n", argv[1]);
    return 1;
  }
  // The child ties itself before it runs its program.
  const std::string waiting = std::string("wait") + '\0';
  if (!corv::testing::pollUntil([&] { return argumentsOf(child) == waiting; }, "the child to run its program",
                                [&] { return argumentsOf(child); }))
    return 1;
  std::printf("%d\n", static_cast<int>(child));
  std::fflush(stdout);
  ::raise(SIGABRT);
  return 0;
}
