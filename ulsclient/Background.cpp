#include "ulsclient/Background.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "ulsclient/ClientState.h"
#include "ulsclient/Debug.h"
#include "ulsclient/EventQueue.h"
#include "ulsclient/EventRecords.h"
#include "ulsclient/Registry.h"
#include "ulsclient/Seams.h"
#include "ulsclient/Tunables.h"

namespace uls {
namespace {

bool appendAll(int fd, const std::string& line) {
  std::size_t done = 0;
  while (done < line.size()) {
    ssize_t n = ::write(fd, line.data() + done, line.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// The file line of a queued record: its closing brace replaced by the "upload" member.
std::string fileLine(const std::string& record, const std::string& uploadId) {
  std::string line = record.substr(0, record.size() - 1);
  line += ",\"upload\":\"" + uploadId + "\"}\n";
  return line;
}

}  // namespace

double Background::nowSeconds() const { return epochTime(client_.registry.utctime()); }

void Background::passAfterWait(bool woken) {
  if (woken && !client_.queue.uploadTimerRunOut()) {
    client_.debug.line("bg checkQueue");
    checkQueue(client_.queue.takePendingLevel());
    client_.debug.line("bg return checkQueue");
  } else {
    client_.debug.line("bg wait timeout");
    if (!checkIdleUpload()) checkQueue(0);
  }
}

void Background::checkQueue(int level) {
  client_.debug.format("bg flush to file %d", level);
  EventQueue& queue = client_.queue;
  if (!queue.empty()) {
    const std::string& path = client_.state.eventsFilePath;
    // Closing the file also releases its lock, whichever way this block is left.
    std::unique_ptr<int, void (*)(int*)> file(
        new int(::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600)), [](int* fd) {
          if (*fd >= 0) ::close(*fd);
          delete fd;
        });
    const int fd = *file;
    while (!queue.empty()) {
      if (fd >= 0) {
        ::fchmod(fd, 0600);
        while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
        }
      }
      std::string uploadId = client_.registry.uploadid();
      // A line that cannot be written is lost all the same.
      queue.drain([&](const std::string& record) {
        if (fd >= 0) appendAll(fd, fileLine(record, uploadId));
      });
      if (fd >= 0) ::flock(fd, LOCK_UN);
    }
  }
  client_.debug.format("bg upload= %d", level);
  if (level == 2) checkAndUpload(true);
}

bool Background::checkIdleUpload() {
  double now = nowSeconds();
  Registry& registry = client_.registry;
  std::string last = registry.getLastUpload();
  double limit = static_cast<double>(client_.tunables.maxLastUploadSeconds.load());
  double since = std::max(last.empty() ? startTime_ : epochTime(last), lastUploadAttempt_);
  bool due = client_.queue.takeUploadTimerRunOut() || now - since > limit;
  if (due) {
    registry.refresh();
    client_.debug.line("add idle event");
    client_.queue.addDocToQueue(makeClientEvent(registry, client_.state, "force", "upload"));
    client_.debug.line("idle upload trigger");
    checkQueue(2);
    return true;
  }
  if (!phoneHomeTimeSet_) {
    lastPhoneHome_ = startTime_;
    phoneHomeTimeSet_ = true;
  }
  if (now - lastPhoneHome_ > static_cast<double>(client_.tunables.phoneHomeSeconds.load())) {
    registry.refresh();
    client_.seams.phoneHome(client_, "");
    lastPhoneHome_ = now;
  }
  return false;
}

void Background::bgthread() {
  startTime_ = nowSeconds();
  if (!phoneHomeTimeSet_) {
    lastPhoneHome_ = startTime_;
    phoneHomeTimeSet_ = true;
  }
  client_.debug.line("bg start");
  std::uint32_t seed = freshSeed();
  client_.seams.seed(seed);
  client_.debug.format("seed %u", seed);
  client_.debug.format("random: %d", static_cast<int>(client_.seams.random() % 10000));
  while (client_.state.backgroundRun) {
    client_.debug.line("bg get mutex");
    bool woken = client_.queue.waitForWake(client_.state.backgroundRun, std::chrono::seconds(10));
    client_.debug.line("bg wakeup");
    try {
      passAfterWait(woken);
    } catch (const std::exception& e) {
      // The registry could not be reached: what is queued stays for the next pass.
      client_.debug.format("bg pass failed: %s", e.what());
    }
  }
  int level = client_.queue.takeLastLevel();
  try {
    checkQueue(level);
  } catch (const std::exception& e) {
    client_.debug.format("bg last pass failed: %s", e.what());
  }
}

void Background::checkAndUpload(bool) {
  std::atomic<std::uint64_t>& interval = client_.tunables.maxLastUploadSeconds;
  if (interval < kMinLastUploadSeconds) interval = kMinLastUploadSeconds;
  const std::string& path = client_.state.eventsFilePath;
  struct stat st{};
  int err = ::stat(path.c_str(), &st) == 0 ? 0 : errno;
  client_.debug.format("file size is %lu errno %d", err ? 0ul : static_cast<unsigned long>(st.st_size), err);
  client_.debug.line("!!! UPLOAD forced !!!!");
  lastUploadAttempt_ = nowSeconds();
  if (!client_.seams.uploadNow(client_, path)) {
    client_.debug.line("upload not sent: the last upload time stays");
    return;
  }
  Registry& registry = client_.registry;
  registry.checkSetLastUpload([&registry](const std::string&) { return registry.utctime(); });
}

}  // namespace uls
