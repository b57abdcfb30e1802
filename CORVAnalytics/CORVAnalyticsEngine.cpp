/*
 * Starts the upload client with pipes on its standard input and output, and feeds it lines from a
 * serial queue. A line passes from addEventWithDictionary through sendAnalyticsString to a queued
 * block, which picks the current child and writes to it. On the loop, watch drains the output and
 * waits for the process to end, then childEnded tells the owner. child_ names the child that gets
 * writes, while watched_ keeps each started child alive until its end has been seen; mutex_ guards
 * both.
 */
#include "CORVAnalytics/CORVAnalyticsEngine.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <thread>

#include "CORVAnalytics/CORVAnalyticsConstants.h"
#include "CORVAnalytics/EventLine.h"
#include "Platform/desktop/ChildStart.h"
#include "Platform/plist/File.h"
#include "Platform/plist/OwnFile.h"

namespace corv {

// One started client with the descriptors it owns. It is shared between the engine and a block
// that is writing, so the pipe stays open until the last of them lets go.
struct CORVAnalyticsEngine::Child {
  pid_t pid = 0;
  int writeFd = -1;
  int readFd = -1;
  int pidfd = -1;
  runloop::SourceRef endSource;
  runloop::SourceRef drainSource;
  std::atomic<bool> reaped{false};

  // The sources are cancelled before the descriptors close, since the loop would otherwise go on
  // watching numbers that the system may give to another file.
  ~Child() {
    if (endSource) endSource->cancel();
    if (drainSource) drainSource->cancel();
    for (int fd : {writeFd, readFd, pidfd})
      if (fd >= 0) ::close(fd);
    if (pid > 0 && !reaped) {
      // Its input is closed now, so it ends on its own; collect it without waiting here.
      pid_t p = pid;
      std::thread([p] { ::waitpid(p, nullptr, 0); }).detach();
    }
  }
};

namespace {

// A process that starts the client must not die of a write into a pipe whose reader has
// gone: the write fails with EPIPE instead.
void ignoreSigpipe() {
  static std::once_flag once;
  std::call_once(once, [] { std::signal(SIGPIPE, SIG_IGN); });
}

// A pipe may take only part of the text, so the rest is written from where the last write stopped.
// False can mean that part of the line has already gone out.
bool writeAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

std::vector<std::string> versionComponents(const std::string& version) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (!version.empty() && parts.size() < 3) {
    std::size_t dot = version.find('.', start);
    parts.push_back(version.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  while (parts.size() < 3) parts.push_back("0");
  return parts;
}

}  // namespace

CORVAnalyticsEngine::CORVAnalyticsEngine(std::string prefix, Host host)
    : prefix_(std::move(prefix)),
      host_(std::move(host)),
      serialQueue_(std::make_unique<runloop::SerialQueue>("com.corvane.serialQueue")) {}

CORVAnalyticsEngine::~CORVAnalyticsEngine() {
  // The queue's blocks hold the engine, so none is left when this runs.
  std::lock_guard lock(mutex_);
  child_.reset();
  watched_.clear();
}

std::shared_ptr<CORVAnalyticsEngine> CORVAnalyticsEngine::initWithApplication(const std::string& application,
                                                                              const std::string& major,
                                                                              const std::string& minor,
                                                                              const std::string& build, Host host) {
  std::shared_ptr<CORVAnalyticsEngine> engine(
      new CORVAnalyticsEngine(eventLinePrefix(application, major, minor, build), std::move(host)));
  // Cannot move into the constructor: watch calls weak_from_this, which works only once a
  // shared_ptr owns the engine.
  engine->launchApp();
  return engine;
}

std::shared_ptr<CORVAnalyticsEngine> CORVAnalyticsEngine::initWithDictionary(const plist::Dictionary& info,
                                                                             Host host) {
  return initWithApplication(info.getString(CORVAnalyticsApplicationNameKey), info.getString(CORVAnalyticsMajorVersionKey),
                             info.getString(CORVAnalyticsMinorVersionKey), info.getString(CORVAnalyticsBuildVersionKey),
                             std::move(host));
}

std::shared_ptr<CORVAnalyticsEngine> CORVAnalyticsEngine::initWithBundleInfo(const std::string& applicationName,
                                                                            const std::string& version, Host host) {
  auto parts = versionComponents(version);
  return initWithApplication(applicationName, parts[0], parts[1], parts[2], std::move(host));
}

std::string CORVAnalyticsEngine::getLogPath() const {
  if (host_.qaSettingsPath.empty()) return {};
  // Reads at most 1 MiB; any status other than Read counts as no log path.
  plist::OwnFileRead read = plist::readOwnPropertyListFile(host_.qaSettingsPath, 1 << 20);
  if (read.status != plist::OwnFileStatus::Read) return {};
  const plist::Value* value = read.value.get("analyticsLogPath");
  if (!value || !value->asString()) return {};
  std::string path = *value->asString();
  // With HOME set to /home/u, "~/logs/a.txt" becomes "/home/u/logs/a.txt".
  if (!path.empty() && path[0] == '~') {
    const char* home = std::getenv("HOME");
    path = std::string(home ? home : "") + path.substr(1);
  }
  if (path.empty()) return {};
  std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (!folder.empty()) (void)plist::makeFolders(folder);
  return path;
}

void CORVAnalyticsEngine::launchApp() {
  ignoreSigpipe();
  std::lock_guard lock(mutex_);
  // Checked under the lock, so two threads that both saw no client still start only one. Each
  // failure below returns with child_ null, and a later send tries again.
  if (child_) return;
  if (::access(host_.executablePath.c_str(), X_OK) != 0) return;

  std::string logPath = getLogPath();
  std::vector<std::string> args{host_.executablePath.string()};
  if (!logPath.empty()) {
    args.push_back("--debugout");
    args.push_back(logPath);
  }
  // These pointers lead into the strings of args, which must not change or grow until the child
  // has been started.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  int input[2], output[2];
  // Close-on-exec keeps these ends out of other children. One that inherited the write end would
  // hold it open, and the client would never see the end of its input.
  if (::pipe2(input, O_CLOEXEC) != 0) return;
  if (::pipe2(output, O_CLOEXEC) != 0) {
    ::close(input[0]);
    ::close(input[1]);
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The duplicates on descriptors 0 and 1 lose the close-on-exec flag, so they alone survive into
  // the client.
  posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
  pid_t pid = 0;
  int rc = desktop::startChild(pid, argv.data(), {.actions = &actions});
  // The child's ends are closed here on success and failure alike. A kept read end would stop
  // writes from failing after the client has gone, and a kept write end would hide the end of its
  // output.
  posix_spawn_file_actions_destroy(&actions);
  ::close(input[0]);
  ::close(output[1]);
  if (rc != 0) {
    ::close(input[1]);
    ::close(output[0]);
    return;
  }
  auto child = std::make_shared<Child>();
  child->pid = pid;
  child->writeFd = input[1];
  child->readFd = output[0];
  child->pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  ::fcntl(child->pidfd, F_SETFD, FD_CLOEXEC);
  child_ = child;
  watched_.push_back(child);
  watch(child);
}

// Called with mutex_ held, so it must not lock it. The callbacks hold weak references, because a
// child owns its sources and a strong one could keep it alive through them.
void CORVAnalyticsEngine::watch(const std::shared_ptr<Child>& child) {
  if (!host_.loop) return;
  std::weak_ptr<CORVAnalyticsEngine> weakEngine = weak_from_this();
  std::weak_ptr<Child> weakChild = child;
  runloop::RunLoop* loop = host_.loop;
  loop->perform([loop, weakEngine, weakChild] {
    auto child = weakChild.lock();
    if (!child) return;
    // The output is read only to keep the pipe from filling, which would block the client. End of
    // file or a real error stops the watch; an interrupted or empty read leaves it for the next
    // wakeup.
    child->drainSource = loop->addFd(child->readFd, runloop::kReadable | runloop::kHangup, [weakChild](unsigned) {
      auto child = weakChild.lock();
      if (!child) return;
      char buffer[4096];
      ssize_t n = ::read(child->readFd, buffer, sizeof buffer);
      if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) child->drainSource->cancel();
    });
    if (child->pidfd < 0) return;
    // A pidfd becomes readable when its process ends, so waitpid need not block. Setting reaped
    // keeps the destructor from waiting on a pid that may have been reused.
    child->endSource = loop->addFd(child->pidfd, runloop::kReadable, [weakEngine, weakChild](unsigned) {
      auto child = weakChild.lock();
      if (!child) return;
      child->endSource->cancel();
      if (::waitpid(child->pid, nullptr, WNOHANG) == child->pid) child->reaped = true;
      if (auto engine = weakEngine.lock()) engine->childEnded(child);
    });
  });
}

// If child A was forgotten after a failed write and B now runs, A's end leaves watched_ but is not
// reported. The handler is copied under the lock and called after it, so it may call back into the
// engine without deadlock.
void CORVAnalyticsEngine::childEnded(const std::shared_ptr<Child>& child) {
  if (child->drainSource) child->drainSource->cancel();
  TerminationHandler handler;
  {
    std::lock_guard lock(mutex_);
    watched_.erase(std::remove(watched_.begin(), watched_.end(), child), watched_.end());
    // The end of a child that a failed write made us forget is still reported, unless a
    // newer child runs by now.
    bool current = child_ == child || !child_;
    if (child_ == child) child_.reset();
    if (current) handler = onTerminate_;
  }
  if (handler) handler(shared_from_this());
}

// Clears child_ only if it is still the one that failed. The child remains in watched_, so its end
// is still collected.
void CORVAnalyticsEngine::writeFailed(const std::shared_ptr<Child>& child) {
  std::lock_guard lock(mutex_);
  if (child_ == child) child_.reset();
}

void CORVAnalyticsEngine::sendAnalyticsString(std::string text) {
  bool running;
  {
    std::lock_guard lock(mutex_);
    running = child_ != nullptr;
  }
  // Called outside the lock, since launchApp takes the same mutex.
  if (!running) launchApp();
  auto self = shared_from_this();
  // The block holds the engine until its line is handled, and chooses the child when it runs, not
  // when it was queued. Lines queued before a restart therefore go to the new client.
  serialQueue_->async([self, text = std::move(text)] {
    std::shared_ptr<Child> child;
    {
      std::lock_guard lock(self->mutex_);
      child = self->child_;
    }
    if (!child) return;  // no client: the line is dropped
    if (!writeAll(child->writeFd, text)) self->writeFailed(child);
  });
}

bool CORVAnalyticsEngine::addEventWithDictionary(const plist::Dictionary& event) {
  auto line = eventLine(prefix_, event);
  if (!line) return false;
  sendAnalyticsString(std::move(*line));
  // True means the line was queued; a write that fails later is not reported to the caller.
  return true;
}

// Control lines share the queue with events, so each reaches the pipe after the events sent before
// it.
void CORVAnalyticsEngine::pause() { sendAnalyticsString(".PAUSE\n"); }
void CORVAnalyticsEngine::unpause() { sendAnalyticsString(".UNPAUSE\n"); }
void CORVAnalyticsEngine::shutoff() { sendAnalyticsString(".OFF\n"); }
void CORVAnalyticsEngine::closeAnalytics() { sendAnalyticsString(".EOF\n"); }

void CORVAnalyticsEngine::setOnTerminate(TerminationHandler handler) {
  std::lock_guard lock(mutex_);
  onTerminate_ = std::move(handler);
}

pid_t CORVAnalyticsEngine::analyticsTask() const {
  std::lock_guard lock(mutex_);
  return child_ ? child_->pid : 0;
}

void CORVAnalyticsEngine::waitForWrites() {
  // The empty block runs only after the blocks queued earlier, so its return marks them done.
  serialQueue_->sync([] {});
}

}  // namespace corv
