/*
 * Watches a folder of packages through one inotify descriptor read on the run loop. A map from
 * watch descriptor to folder kind and package name lets an event at any of the three levels be
 * traced to its package. Names collect in a pending list until a timer hands them on as paths. All
 * of this state is touched without a lock, so calls belong on the loop's thread.
 */
#include "Mac/Daemon/plugins/PluginFolderMonitor.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace {

// IN_CLOSE_WRITE stands in for IN_MODIFY, so a file counts as changed when its writer closes it
// and not at every write.
constexpr std::uint32_t kEntryEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE;
constexpr const char* kManifestFolder = "Manifest";
constexpr const char* kIgnoredName = ".DS_Store";

}  // namespace

PluginFolderMonitor::PluginFolderMonitor(runloop::RunLoop& loop, std::string folder, runloop::Duration latency,
                                         Changes changes, Log log)
    : loop_(loop), folder_(std::move(folder)), latency_(latency), changes_(std::move(changes)), log_(std::move(log)) {}

PluginFolderMonitor::~PluginFolderMonitor() { stop(); }

bool PluginFolderMonitor::start() {
  // Starting a running monitor again does nothing and succeeds.
  if (fd_ >= 0) return true;
  std::error_code error;
  // A folder made here is the user's alone; one that exists keeps its modes.
  if (std::filesystem::create_directories(folder_, error) && !error)
    std::filesystem::permissions(folder_, std::filesystem::perms::owner_all, error);
  fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ < 0) {
    log(0, std::string("directoryMonitor failed to create its inotify instance: ") + std::strerror(errno));
    return false;
  }
  addWatch(folder_, Kind::kFolder, "");
  if (watches_.empty()) {
    stop();
    return false;
  }
  // Listing comes after the folder's own watch, so a package created in between is still seen
  // through its event. Watching it twice does no harm: inotify returns the same descriptor for the
  // same folder. Packages found here are not reported as changes.
  for (const auto& entry : std::filesystem::directory_iterator(folder_, error))
    if (entry.is_directory(error)) watchPackage(entry.path().filename().string());
  source_ = loop_.addFd(fd_, runloop::kReadable, [this](unsigned) { readEvents(); });
  return true;
}

// The loop lets go of the descriptor before it is closed, and closing it drops the kernel's
// watches. Changes still pending are discarded unreported. It can be called repeatedly, also after
// a failed start.
void PluginFolderMonitor::stop() {
  if (source_) source_->cancel();
  source_.reset();
  if (timer_) timer_->cancel();
  timer_.reset();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  watches_.clear();
  pending_.clear();
}

void PluginFolderMonitor::addWatch(const std::string& path, Kind kind, const std::string& name) {
  const int wd = inotify_add_watch(fd_, path.c_str(), kEntryEvents | IN_ONLYDIR);
  if (wd < 0) {
    // A folder that went away again before it could be watched is no failure.
    if (errno != ENOENT && errno != ENOTDIR)
      log(0, "directoryMonitor cannot watch " + path + ": " + std::strerror(errno));
    return;
  }
  watches_[wd] = Watch{kind, name};
}

void PluginFolderMonitor::watchPackage(const std::string& name) {
  const std::string package = folder_ + "/" + name;
  // The package itself is watched first, so a "Manifest" folder missing now is noticed when it
  // appears.
  addWatch(package, Kind::kPackage, name);
  addWatch(package + "/" + kManifestFolder, Kind::kManifest, name);
}

void PluginFolderMonitor::forgetPackage(const std::string& name) {
  for (auto it = watches_.begin(); it != watches_.end();) {
    if (it->second.kind != Kind::kFolder && it->second.name == name) {
      // The removal makes the kernel queue IN_IGNORED for this descriptor; as its entry is erased
      // here, readEvents skips that event.
      inotify_rm_watch(fd_, it->first);
      it = watches_.erase(it);
    } else {
      ++it;
    }
  }
}

void PluginFolderMonitor::readEvents() {
  alignas(inotify_event) char buffer[8192];
  for (;;) {
    const ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    // The descriptor does not block, so the loop reads until nothing is left, which shows as an
    // error return.
    if (n <= 0) return;
    for (ssize_t offset = 0; offset + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
      // Events vary in length: len counts the name with its padding, so it must be added to reach
      // the next one.
      offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      // Tested before the lookup because an overflow event carries the descriptor -1, which is in
      // no entry.
      if (event->mask & IN_Q_OVERFLOW) {
        // Events were lost: every package present counts as changed.
        log(1, "directoryMonitor: events lost, looking at every package again");
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder_, error))
          changed(entry.path().filename().string());
        continue;
      }
      const auto found = watches_.find(event->wd);
      if (found == watches_.end()) continue;
      // The kernel has already dropped this watch, for instance because the folder was deleted, so
      // only the entry is left to remove.
      if (event->mask & IN_IGNORED) {
        watches_.erase(found);
        continue;
      }
      const Watch watch = found->second;
      const std::string name = event->len ? std::string(event->name) : std::string();
      if (name == kIgnoredName) continue;
      switch (watch.kind) {
        case Kind::kFolder:
          if (name.empty()) break;
          if ((event->mask & (IN_CREATE | IN_MOVED_TO)) && (event->mask & IN_ISDIR)) watchPackage(name);
          // A package moved away is no longer this folder's: its watches (which would follow
          // it under its old name) go.
          if ((event->mask & IN_MOVED_FROM) && (event->mask & IN_ISDIR)) forgetPackage(name);
          changed(name);
          break;
        case Kind::kPackage:
          if (name == kManifestFolder && (event->mask & (IN_CREATE | IN_MOVED_TO)))
            addWatch(folder_ + "/" + watch.name + "/" + kManifestFolder, Kind::kManifest, watch.name);
          changed(watch.name);
          break;
        case Kind::kManifest:
          // A write to "demo/Manifest/a.json" arrives with the name "a.json", but the watch's name
          // makes it a change of "demo".
          changed(watch.name);
          break;
      }
    }
  }
}

void PluginFolderMonitor::changed(const std::string& name) {
  if (std::find(pending_.begin(), pending_.end(), name) == pending_.end()) pending_.push_back(name);
  // A running timer is not restarted, so steady changes cannot put off the report: with a latency
  // of 200 ms, changes at 0 and 150 ms are both reported at about 200 ms.
  if (!timer_ || !timer_->active()) timer_ = loop_.addTimer(latency_, [this] { flush(); });
}

void PluginFolderMonitor::flush() {
  timer_.reset();
  std::vector<std::string> paths;
  for (const std::string& name : pending_) paths.push_back(folder_ + "/" + name);
  // Timer and list are cleared before the callback runs, so a change noted from then on starts a
  // new batch.
  pending_.clear();
  if (!paths.empty() && changes_) changes_(paths);
}

void PluginFolderMonitor::log(int level, const std::string& line) const {
  if (log_) log_(level, line);
}
