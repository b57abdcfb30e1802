#include "ulsclient/EventQueue.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

#include "ulsclient/ClientState.h"
#include "ulsclient/Debug.h"
#include "ulsclient/EventRecords.h"
#include "ulsclient/Registry.h"
#include "ulsclient/Seams.h"
#include "ulsclient/Tunables.h"

namespace uls {
namespace {

std::mutex queueMutex;
std::deque<std::string> eventQueue;

std::mutex notifyMutex;
std::condition_variable notifyCondition;
int pendingLevel = 0;

// Times of the background thread, seconds since 1970.
double startTime = 0;
double lastPhoneHome = 0;
bool phoneHomeTimeSet = false;
// The last upload tried by this process, sent or not (0: none): an upload that was not
// sent is tried again one interval later, not at every pass.
double lastUploadAttempt = 0;

// Set by runOutUploadTimer(): the next pass takes the idle-upload interval as passed.
std::atomic<bool> uploadTimerRunOut{false};

double nowSeconds() { return epochTime(Upload::utctime()); }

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

void bgPassAfterWait(bool woken, const ClientSettings& settings) {
  if (woken && !uploadTimerRunOut.load()) {
    debugline("bg checkQueue");
    int level;
    {
      std::lock_guard lock(notifyMutex);
      level = pendingLevel;
      pendingLevel = 0;
    }
    checkQueue(level, settings);
    debugline("bg return checkQueue");
  } else {
    debugline("bg wait timeout");
    if (!checkIdleUpload(settings)) checkQueue(0, settings);
  }
}

}  // namespace

std::string compactJson(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool addDocToQueue(const nlohmann::json& record) {
  std::string text;
  try {
    text = compactJson(record);
  } catch (const nlohmann::json::exception&) {
    return false;
  }
  addToQueue(text);
  return true;
}

void addToQueue(const std::string& text) {
  if (text.empty()) return;
  std::size_t length;
  {
    std::lock_guard lock(queueMutex);
    eventQueue.push_back(text);
    length = eventQueue.size();
  }
  debugstreamline("fg linebuffer: %d", static_cast<int>(length));
  if (length > MAXLINEBUF) flushToFile(0);
}

void flushToFile(int level) {
  if (level < 2) {
    std::unique_lock lock(notifyMutex, std::try_to_lock);
    if (!lock.owns_lock()) {
      debugline("fg failed to lock");
      return;
    }
    if (pendingLevel == 0) pendingLevel = 1;
    notifyCondition.notify_one();
    return;
  }
  std::lock_guard lock(notifyMutex);
  pendingLevel = level;
  notifyCondition.notify_one();
}

void finishBackground(int level) {
  std::lock_guard lock(notifyMutex);
  if (level != 0) pendingLevel = level;
  notifyCondition.notify_one();
}

void checkQueue(int level, const ClientSettings& settings) {
  debugstreamline("bg flush to file %d", level);
  bool empty;
  {
    std::lock_guard lock(queueMutex);
    empty = eventQueue.empty();
  }
  if (!empty) {
    const std::string& path = clientState().eventsFilePath;
    // Closing the file also releases its lock, whichever way this block is left.
    std::unique_ptr<int, void (*)(int*)> file(
        new int(::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600)), [](int* fd) {
          if (*fd >= 0) ::close(*fd);
          delete fd;
        });
    const int fd = *file;
    for (;;) {
      {
        std::lock_guard lock(queueMutex);
        if (eventQueue.empty()) break;
      }
      if (fd >= 0) {
        ::fchmod(fd, 0600);
        while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
        }
      }
      std::string uploadId = Upload::uploadid();
      {
        std::lock_guard lock(queueMutex);
        debugline("bg lock queue");
        while (!eventQueue.empty()) {
          if (fd >= 0) appendAll(fd, fileLine(eventQueue.front(), uploadId));
          eventQueue.pop_front();  // a line that cannot be written is lost all the same
        }
      }
      if (fd >= 0) ::flock(fd, LOCK_UN);
    }
  }
  debugstreamline("bg upload= %d", level);
  if (level == 2) checkAndUpload(true, settings);
}

bool checkIdleUpload(const ClientSettings& settings) {
  double now = nowSeconds();
  std::string last = Upload::getLastUpload();
  double limit = static_cast<double>(MAXLASTUPLOADSECONDS.load());
  double since = std::max(last.empty() ? startTime : epochTime(last), lastUploadAttempt);
  bool due = uploadTimerRunOut.exchange(false) || now - since > limit;
  if (due) {
    Upload::refresh();
    debugline("add idle event");
    addDocToQueue(makeClientEvent("force", "upload"));
    debugline("idle upload trigger");
    checkQueue(2, settings);
    return true;
  }
  if (!phoneHomeTimeSet) {
    lastPhoneHome = startTime;
    phoneHomeTimeSet = true;
  }
  if (now - lastPhoneHome > static_cast<double>(PHONEHOMESECONDS.load())) {
    Upload::refresh();
    seams().phoneHome(settings, "");
    lastPhoneHome = now;
  }
  return false;
}

void bgthread(const ClientSettings& settings) {
  startTime = nowSeconds();
  if (!phoneHomeTimeSet) {
    lastPhoneHome = startTime;
    phoneHomeTimeSet = true;
  }
  debugline("bg start");
  std::uint32_t seed = freshSeed();
  seedRandom(seed);
  debugstreamline("seed %u", seed);
  debugstreamline("random: %d", static_cast<int>(seams().random() % 10000));
  while (clientState().backgroundRun) {
    debugline("bg get mutex");
    bool woken;
    {
      std::unique_lock lock(notifyMutex);
      debugline("bg wait for");
      // A stop asked for before this pass took the lock is not waited for.
      woken = !clientState().backgroundRun ||
              seams().waitForWake(notifyCondition, lock, std::chrono::seconds(10));
    }
    debugline("bg wakeup");
    try {
      bgPassAfterWait(woken, settings);
    } catch (const std::exception& e) {
      // The registry could not be reached: what is queued stays for the next pass.
      debugstreamline("bg pass failed: %s", e.what());
    }
  }
  int level = 1;
  {
    std::lock_guard lock(notifyMutex);
    if (pendingLevel >= 2) {
      level = pendingLevel;
      debugline("bg requested upload before termination");
    }
    pendingLevel = 0;
  }
  try {
    checkQueue(level, settings);
  } catch (const std::exception& e) {
    debugstreamline("bg last pass failed: %s", e.what());
  }
}

std::vector<std::string> queuedRecords() {
  std::lock_guard lock(queueMutex);
  return {eventQueue.begin(), eventQueue.end()};
}

int pendingFlushLevel() {
  std::lock_guard lock(notifyMutex);
  return pendingLevel;
}

void checkAndUpload(bool, const ClientSettings& settings) {
  if (MAXLASTUPLOADSECONDS < kMinLastUploadSeconds) MAXLASTUPLOADSECONDS = kMinLastUploadSeconds;
  const std::string& path = clientState().eventsFilePath;
  struct stat st{};
  int err = ::stat(path.c_str(), &st) == 0 ? 0 : errno;
  debugstreamline("file size is %lu errno %d", err ? 0ul : static_cast<unsigned long>(st.st_size), err);
  debugline("!!! UPLOAD forced !!!!");
  lastUploadAttempt = nowSeconds();
  if (!seams().uploadNow(settings, path)) {
    debugline("upload not sent: the last upload time stays");
    return;
  }
  Upload::checkSetLastUpload([](const std::string&) { return Upload::utctime(); });
}

void runOutUploadTimer() {
  uploadTimerRunOut = true;
  std::lock_guard lock(notifyMutex);
  notifyCondition.notify_one();
}

void resetQueueForTests() {
  {
    std::lock_guard lock(queueMutex);
    eventQueue.clear();
  }
  std::lock_guard lock(notifyMutex);
  pendingLevel = 0;
  startTime = 0;
  lastPhoneHome = 0;
  phoneHomeTimeSet = false;
  lastUploadAttempt = 0;
  uploadTimerRunOut = false;
}

}  // namespace uls
