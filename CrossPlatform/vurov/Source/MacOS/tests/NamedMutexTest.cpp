#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/sem.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <optional>
#include <vector>

#include "CrossPlatform/vurov/Source/NamedMutex.h"
#include "testing/TiedChild.h"

namespace {

constexpr uid_t kNobody = 65534;

// A name of this test run, with characters that sanitizing replaces.
std::string uniqueName(const char* what) {
  static std::atomic<int> counter{0};
  return std::string("test:") + what + "/" + std::to_string(::getpid()) + "|" + std::to_string(counter++);
}

int semaphoreOf(const std::string& name) {
  key_t key = ::ftok(NamedMutex::rendezvousPath(name).c_str(), 'a');
  return key == -1 ? -1 : ::semget(key, 1, 0);
}

int value(int semid) { return ::semctl(semid, 0, GETVAL); }

// Removes the set and the folder a test made.
struct Cleanup {
  std::string name;
  ~Cleanup() {
    int id = semaphoreOf(name);
    if (id >= 0) ::semctl(id, 0, IPC_RMID);
    ::rmdir(NamedMutex::rendezvousPath(name).c_str());
  }
};

TEST(NamedMutex, NamesDifferingOnlyInSanitizedCharactersShareOneLock) {
  EXPECT_EQ(NamedMutex::sanitize("a&b/c<d>e\\f|g:h"), "a_b_c_d_e_f_g_h");
  EXPECT_EQ(NamedMutex::rendezvousPath("dev/1:2"), NamedMutex::rendezvousPath("dev|1&2"));
  EXPECT_NE(NamedMutex::rendezvousPath("dev/1:2").find("_" + std::to_string(::getuid()) + "_corv_vxr_dev_1_2"),
            std::string::npos);
  std::string name = uniqueName("share");
  Cleanup cleanup{name};
  std::string twin = name;
  for (char& c : twin)
    if (c == ':') c = '<';
  NamedMutex a(name, 0, false), b(twin, 0, false);
  ASSERT_NE(a.semid(), -1);
  EXPECT_EQ(a.semid(), b.semid());
}

TEST(NamedMutex, FolderIsPrivateAndTheSetIsTheUsersOwn) {
  std::string name = uniqueName("perm");
  Cleanup cleanup{name};
  std::string path = NamedMutex::rendezvousPath(name);
  ASSERT_EQ(::mkdir(path.c_str(), 0777), 0);
  ::chmod(path.c_str(), 0777);
  NamedMutex m(name, 0, false);
  ASSERT_NE(m.semid(), -1);
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  semid_ds ds{};
  ASSERT_EQ(::semctl(m.semid(), 0, IPC_STAT, &ds), 0);
  EXPECT_EQ(ds.sem_perm.mode & 0777, 0600u);
  EXPECT_EQ(ds.sem_perm.uid, ::getuid());
  EXPECT_EQ(value(m.semid()), 1);
}

TEST(NamedMutex, ScopedFormHoldsFromConstructionToDestruction) {
  std::string name = uniqueName("scoped");
  Cleanup cleanup{name};
  int id;
  {
    NamedMutex m(name, 0, true);
    id = m.semid();
    ASSERT_NE(id, -1);
    EXPECT_TRUE(m.held());
    EXPECT_EQ(value(id), 0);
  }
  EXPECT_EQ(value(id), 1);
}

TEST(NamedMutex, WithoutTheFlagDestructionDoesNotFreeAndUnlockFreesOnlyWhatIsHeld) {
  std::string name = uniqueName("manual");
  Cleanup cleanup{name};
  int id;
  {
    NamedMutex m(name, 0, false);
    id = m.semid();
    EXPECT_FALSE(m.unlock());  // nothing held: the value must not rise above 1
    EXPECT_EQ(value(id), 1);
    EXPECT_TRUE(m.lock());
  }
  EXPECT_EQ(value(id), 0);
}

TEST(NamedMutex, RendezvousIsInThePrivateRuntimeFolder) {
  char pattern[] = "/tmp/namedmutex-runtime-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::string runtime = pattern;
  const char* old = std::getenv("XDG_RUNTIME_DIR");
  const std::string saved = old ? old : "";
  ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  EXPECT_EQ(NamedMutex::rendezvousPath("dev").rfind(runtime + "/vurov_semaphore_", 0), 0u);
  // A runtime folder others may write is not used; the fallback is the user's own.
  ::chmod(runtime.c_str(), 0777);
  const std::string fallback = NamedMutex::rendezvousPath("dev");
  EXPECT_EQ(fallback.rfind(runtime, 0), std::string::npos) << fallback;
  EXPECT_EQ(fallback.rfind("/tmp/vurov_semaphore_", 0), std::string::npos) << fallback;
  struct stat st {};
  ASSERT_EQ(::lstat(NamedMutex::runtimeFolder().c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, ::getuid());
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  if (old) {
    ::setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
  } else {
    ::unsetenv("XDG_RUNTIME_DIR");
  }
  ::rmdir(runtime.c_str());
}

TEST(NamedMutex, AProcessThatEndsRemovesTheSetsAndFoldersNoOneElseUses) {
  // `users` other processes keep the lock in use while a child that used it ends.
  for (bool otherUser : {false, true}) {
    SCOPED_TRACE(otherUser);
    std::string name = uniqueName("ends");
    Cleanup cleanup{name};
    std::optional<NamedMutex> beside;
    if (otherUser) beside.emplace(name, 0, false);
    pid_t child = corv::testing::forkTied();
    ASSERT_GE(child, 0);
    if (child == 0) {
      NamedMutex used(name, 0, true);
      std::exit(used.held() ? 0 : 1);  // a normal end: exit handlers run
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    struct stat st {};
    EXPECT_EQ(semaphoreOf(name) >= 0, otherUser);
    EXPECT_EQ(::stat(NamedMutex::rendezvousPath(name).c_str(), &st) == 0, otherUser);
  }
}

TEST(NamedMutex, FailedWaitIsAFailureNotAHeldLock) {
  NamedMutex none("", 0, true);
  EXPECT_EQ(none.semid(), -1);
  EXPECT_FALSE(none.lock());
  EXPECT_FALSE(none.held());

  std::string name = uniqueName("removed");
  Cleanup cleanup{name};
  NamedMutex m(name, 0, false);
  ASSERT_NE(m.semid(), -1);
  ASSERT_EQ(::semctl(m.semid(), 0, IPC_RMID), 0);
  EXPECT_FALSE(m.lock());
  EXPECT_FALSE(m.held());
}

TEST(NamedMutex, HolderKilledWithSigkillReleasesTheLock) {
  std::string name = uniqueName("killed");
  Cleanup cleanup{name};
  NamedMutex mine(name, 0, false);
  ASSERT_NE(mine.semid(), -1);
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t child = corv::testing::forkTied();
  ASSERT_GE(child, 0);
  if (child == 0) {
    NamedMutex held(name, 0, true);
    char c = held.held() ? 'y' : 'n';
    [[maybe_unused]] auto n = ::write(ready[1], &c, 1);
    for (;;) ::pause();
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  EXPECT_EQ(c, 'y');
  EXPECT_EQ(value(mine.semid()), 0);  // held by the child
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(value(mine.semid()), 1);
  EXPECT_TRUE(mine.lock());
  EXPECT_TRUE(mine.unlock());
  ::close(ready[0]);
  ::close(ready[1]);
}

class OtherUser : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  }
};

// Makes, as another user, a set under the key of `path` and project `project`, of `count`
// semaphores with `mode` (the other user cannot see the folder, but may guess its keys).
void plantForeignSet(const std::string& path, int project, int count, int mode) {
  const key_t key = ::ftok(path.c_str(), project);
  ASSERT_NE(key, -1);
  pid_t child = corv::testing::forkTied();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(2);
    int id = ::semget(key, count, IPC_CREAT | IPC_EXCL | mode);
    sembuf up{0, 1, 0};
    ::_exit(id >= 0 && ::semop(id, &up, 1) == 0 ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(OtherUser, AnotherUsersSetsAreRefusedAndTheLockStillWorks) {
  std::string name = uniqueName("foreign-set");
  Cleanup cleanup{name};
  std::string path = NamedMutex::rendezvousPath(name);
  ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
  // Sets planted under the folder's first keys: readable by all, private, of another shape.
  plantForeignSet(path, 'a', 2, 0666);
  plantForeignSet(path, 'b', 2, 0600);
  plantForeignSet(path, 'c', 1, 0666);
  std::vector<int> planted;
  for (int project : {'a', 'b', 'c'}) planted.push_back(::semget(::ftok(path.c_str(), project), 0, 0));
  NamedMutex m(name, 0, false), other(name, 0, false);
  ASSERT_NE(m.semid(), -1);
  for (int id : planted) EXPECT_NE(m.semid(), id);
  EXPECT_EQ(other.semid(), m.semid());  // both step to the same key
  semid_ds ds{};
  ASSERT_EQ(::semctl(m.semid(), 0, IPC_STAT, &ds), 0);
  EXPECT_EQ(ds.sem_perm.uid, ::getuid());
  EXPECT_TRUE(m.lock());
  EXPECT_EQ(value(other.semid()), 0);
  EXPECT_TRUE(m.unlock());
  for (int id : planted)
    if (id >= 0) ::semctl(id, 0, IPC_RMID);
  ::semctl(m.semid(), 0, IPC_RMID);
}

TEST_F(OtherUser, AnotherUsersFolderIsRefused) {
  std::string name = uniqueName("foreign-folder");
  Cleanup cleanup{name};
  std::string path = NamedMutex::rendezvousPath(name);
  ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
  ASSERT_EQ(::chown(path.c_str(), kNobody, kNobody), 0);
  NamedMutex m(name, 0, false);
  EXPECT_EQ(m.semid(), -1);
  EXPECT_EQ(semaphoreOf(name), -1);  // no set was made for it
}

}  // namespace
