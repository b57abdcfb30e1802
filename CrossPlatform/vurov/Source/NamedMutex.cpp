#include "CrossPlatform/vurov/Source/NamedMutex.h"

#include <sys/ipc.h>
#include <sys/sem.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "CrossPlatform/vurov/Source/RuntimeLog.h"

namespace {

constexpr const char* kTag = "NamedMutex";
constexpr std::string_view kFolderPrefix = "vurov_semaphore_";
constexpr std::string_view kNamePrefix = "corv_vxr_";
constexpr int kProjectId = 'a';
// Keys of one folder tried at most when other users hold sets under the first ones.
constexpr int kProjectIds = 16;
// The set: the lock itself, and the count of processes using it (above its first 1).
constexpr int kLockSemaphore = 0;
constexpr int kUsersSemaphore = 1;
constexpr int kSetSize = 2;
constexpr int kReadyRetries = 10;
constexpr auto kReadyWait = std::chrono::milliseconds(500);
constexpr std::string_view kSanitized = "&/<>\\|:";

union semun {
  int val;
  semid_ds* buf;
  unsigned short* array;
};

// The executable of a process, for the trace lines of a waiting lock.
std::string processPath(pid_t pid) {
  char buffer[4096];
  std::string link = "/proc/" + std::to_string(pid) + "/exe";
  ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer - 1);
  if (n <= 0) return {};
  return std::string(buffer, static_cast<size_t>(n));
}

// Creates the rendezvous folder private to the user, or checks the one there: a
// real folder (no link) of ours, made 0700. The process umask is never touched.
bool prepareFolder(const std::string& path) {
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
    VUROV_TRACE(kTag, 0, "Could not create folder %s!  errno=%d", path.c_str(), errno);
    return false;
  }
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) {
    VUROV_TRACE(kTag, 0, "Refusing semaphore folder %s: not a folder of this user", path.c_str());
    errno = EACCES;
    return false;
  }
  if ((st.st_mode & 07777) != 0700 && ::chmod(path.c_str(), 0700) != 0) {
    VUROV_TRACE(kTag, 0, "Could not restrict folder %s!  errno=%d", path.c_str(), errno);
    return false;
  }
  return true;
}

// $XDG_RUNTIME_DIR when it is a real folder of this user that nobody else may write.
std::string sessionRuntimeFolder() {
  const char* folder = std::getenv("XDG_RUNTIME_DIR");
  if (!folder || folder[0] != '/') return {};
  struct stat st {};
  if (::lstat(folder, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 022) != 0) {
    VUROV_TRACE(kTag, 1, "Not using XDG_RUNTIME_DIR %s: not a private folder of this user", folder);
    return {};
  }
  return folder;
}

// A set of this process's: removed at its normal end when no other process uses it.
struct UsedSet {
  int semid;
  std::string folder;
};

class UsedSets {
 public:
  static UsedSets& instance() {
    // Never destroyed before the exit handler has run.
    static UsedSets* sets = [] {
      auto* made = new UsedSets;
      std::atexit([] { UsedSets::instance().release(); });
      return made;
    }();
    return *sets;
  }

  void add(int semid, const std::string& folder) {
    std::lock_guard lock(m_mutex);
    forgetParentsSets();
    for (const UsedSet& used : m_sets)
      if (used.semid == semid) return;
    // Counted once per process; undone by the system when the process is killed.
    sembuf join{kUsersSemaphore, 1, SEM_UNDO};
    if (::semop(semid, &join, 1) == 0) m_sets.push_back({semid, folder});
  }

 private:
  // A child process inherits its parent's list, not its counts: it starts over.
  void forgetParentsSets() {
    if (m_pid == ::getpid()) return;
    m_pid = ::getpid();
    m_sets.clear();
  }

  void release() {
    std::lock_guard lock(m_mutex);
    forgetParentsSets();
    for (const UsedSet& used : m_sets) {
      sembuf leave{kUsersSemaphore, -1, static_cast<short>(SEM_UNDO | IPC_NOWAIT)};
      if (::semop(used.semid, &leave, 1) != 0) continue;
      // The last user when the count is back at its first 1: take it to 0 and remove.
      sembuf last[] = {{kUsersSemaphore, -1, IPC_NOWAIT}, {kUsersSemaphore, 0, IPC_NOWAIT}};
      if (::semop(used.semid, last, 2) != 0) continue;
      ::semctl(used.semid, 0, IPC_RMID);
      ::rmdir(used.folder.c_str());
    }
    m_sets.clear();
  }

  std::mutex m_mutex;
  pid_t m_pid = ::getpid();
  std::vector<UsedSet> m_sets;
};

}  // namespace

int initsem(key_t key, int count) {
  int semid = ::semget(key, count, IPC_CREAT | IPC_EXCL | 0600);
  if (semid >= 0) {
    VUROV_TRACE(kTag, 3, "initsem: we got the semaphore first (key = 0x%x)", static_cast<unsigned>(key));
    for (int i = 0; i < count; ++i) {
      sembuf op{static_cast<unsigned short>(i), 1, 0};
      if (::semop(semid, &op, 1) == -1) {
        int err = errno;
        VUROV_TRACE(kTag, 1, "initsem: semop %d 1 failed with errno %d", i, err);
        ::semctl(semid, 0, IPC_RMID);
        errno = err;
        return -1;
      }
    }
  } else {
    if (errno != EEXIST) {
      int err = errno;
      VUROV_TRACE(kTag, 1, "initsem: semget IPC_CREAT failed with errno %d", err);
      errno = err;
      return -1;
    }
    VUROV_TRACE(kTag, 3, "initsem: semaphore has already been created (key = 0x%x)", static_cast<unsigned>(key));
    semid = ::semget(key, count, 0);
    if (semid < 0) {
      int err = errno;
      VUROV_TRACE(kTag, 1, "initsem: semget failed with errno %d", err);
      errno = err;
      return -1;
    }
    // Wait for the creator to make the set ready (its first operation sets sem_otime),
    // and take only a set that belongs to this user.
    bool ready = false;
    for (int attempt = 0; attempt < kReadyRetries && !ready; ++attempt) {
      semid_ds ds{};
      semun arg{};
      arg.buf = &ds;
      if (::semctl(semid, count - 1, IPC_STAT, arg) == -1) {
        VUROV_TRACE(kTag, 1, "initsem: semctl %d IPC_STAT failed with errno %d", semid, errno);
      } else {
        if (ds.sem_perm.uid != ::getuid() || ds.sem_perm.cuid != ::getuid()) {
          VUROV_TRACE(kTag, 0, "initsem: semaphore %d (key = 0x%x) belongs to another user, refusing it", semid,
                      static_cast<unsigned>(key));
          errno = EACCES;
          return -1;
        }
        if (ds.sem_otime != 0) {
          VUROV_TRACE(kTag, 3, "  -- semaphore %d (key = 0x%x) is ready to use!", semid, static_cast<unsigned>(key));
          ready = true;
          break;
        }
      }
      VUROV_TRACE(kTag, 3, "  -- semaphore %d (key = 0x%x) is not ready yet. Waiting for it to be initialized.", semid,
                  static_cast<unsigned>(key));
      std::this_thread::sleep_for(kReadyWait);
    }
    if (!ready) {
      VUROV_TRACE(kTag, 1, "initsem: semctl %d sem_otime still 0 after %d retries", semid, kReadyRetries);
      errno = ETIME;
      return -1;
    }
  }
  int value = ::semctl(semid, 0, GETVAL);
  VUROV_TRACE(kTag, 3, "initsem: semval %d = %d", semid, value);
  if (value == 0) {
    int pid = ::semctl(semid, 0, GETPID);
    VUROV_TRACE(kTag, 3, "initsem: GETPID %d = %d", semid, pid);
    if (std::string path = processPath(pid); !path.empty()) VUROV_TRACE(kTag, 3, "initsem: PID %d path = %s", pid, path.c_str());
  }
  return semid;
}

NamedMutex::NamedMutex(const std::string& name, int32_t, bool lockFlag) : m_lockFlag(lockFlag) {
  if (name.empty()) return;
  init(name);
  if (m_lockFlag) lock();
}

NamedMutex::~NamedMutex() {
  if (m_lockFlag) unlock();
}

std::string NamedMutex::sanitize(const std::string& name) {
  std::string out = name;
  for (char& c : out)
    if (kSanitized.find(c) != std::string_view::npos) c = '_';
  return out;
}

std::string NamedMutex::runtimeFolder() {
  if (std::string session = sessionRuntimeFolder(); !session.empty()) return session;
  // Each candidate is tried in the same order by every process of the user, so all of
  // them agree on the first one that is usable.
  std::vector<std::string> candidates = {"/tmp/corvane-" + std::to_string(::getuid())};
  if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
    const std::string cache = std::string(home) + "/.cache";
    candidates.push_back(cache + "/corvane/run");
    ::mkdir(cache.c_str(), 0700);
    ::mkdir((cache + "/corvane").c_str(), 0700);
  }
  for (const std::string& candidate : candidates)
    if (prepareFolder(candidate)) return candidate;
  return {};
}

std::string NamedMutex::rendezvousPath(const std::string& name) {
  const std::string folder = runtimeFolder();
  if (folder.empty()) return {};
  return folder + "/" + std::string(kFolderPrefix) + std::to_string(::getuid()) + "_" + std::string(kNamePrefix) +
         sanitize(name);
}

void NamedMutex::init(const std::string& name) {
  VUROV_TRACE(kTag, 3, "Mutex name: %s", name.c_str());
  std::string prefixed = std::string(kNamePrefix) + sanitize(name);
  VUROV_TRACE(kTag, 3, "Sanitized mutex name: %s", prefixed.c_str());
  std::string path = rendezvousPath(name);
  VUROV_TRACE(kTag, 3, "initializing semaphore name: %s", path.c_str());
  if (path.empty() || path.size() >= PATH_MAX || !prepareFolder(path)) return;
  for (int project = kProjectId; project < kProjectId + kProjectIds; ++project) {
    key_t key = ::ftok(path.c_str(), project);
    if (key == -1) {
      VUROV_TRACE(kTag, 0, "Could not allocate key for system V semaphore!  errno=%d", errno);
      return;
    }
    m_semid = initsem(key, kSetSize);
    if (m_semid != -1) {
      UsedSets::instance().add(m_semid, path);
      return;
    }
    // Another user's set under this key (or a set of another shape): the next key.
    if (errno != EACCES && errno != EINVAL && errno != ETIME) break;
  }
  VUROV_TRACE(kTag, 0, "Could not allocate system V semaphore!  errno=%d", errno);
}

bool NamedMutex::lock() {
  if (m_semid == -1) {
    VUROV_TRACE(kTag, 0, "m_semid != -1");
    errno = EINVAL;
    return false;
  }
  if (m_held) return true;
  int value = ::semctl(m_semid, 0, GETVAL);
  if (value == 0) {
    int pid = ::semctl(m_semid, 0, GETPID);
    VUROV_TRACE(kTag, 3, "already locked GETPID %d = %d", m_semid, pid);
    if (std::string path = processPath(pid); !path.empty()) VUROV_TRACE(kTag, 3, "PID %d path = %s", pid, path.c_str());
  }
  VUROV_TRACE(kTag, 3, "NamedMutex::lock() semid %d waiting for lock, semval=%d", m_semid, value);
  sembuf op{kLockSemaphore, -1, SEM_UNDO};
  int rc;
  do {
    rc = ::semop(m_semid, &op, 1);
  } while (rc == -1 && errno == EINTR);
  if (rc == -1) {
    int err = errno;
    VUROV_TRACE(kTag, 1, "semop -1 failed with errno %d", err);
    errno = err;
    return false;
  }
  m_held = true;
  VUROV_TRACE(kTag, 3, "NamedMutex::lock() semid %d locked, semval = %d", m_semid, ::semctl(m_semid, 0, GETVAL));
  return true;
}

bool NamedMutex::unlock() {
  // Releasing a lock this object does not hold would raise the semaphore above 1
  // and let two holders in.
  if (m_semid == -1 || !m_held) return false;
  sembuf op{kLockSemaphore, 1, SEM_UNDO};
  bool ok = ::semop(m_semid, &op, 1) == 0;
  if (!ok) {
    VUROV_TRACE(kTag, 1, "semop 1 failed with errno %d", errno);
  } else {
    m_held = false;
  }
  VUROV_TRACE(kTag, 3, "NamedMutex::unlock() semid %d semval = %d", m_semid, ::semctl(m_semid, 0, GETVAL));
  return ok;
}
