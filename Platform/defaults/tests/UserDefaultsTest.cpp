#include "Platform/defaults/UserDefaults.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/plist/File.h"
#include "testing/NoFreeDescriptors.h"
#include "testing/TiedChild.h"

namespace defaults {
namespace {

namespace fs = std::filesystem;
using plist::Value;

// Points HOME at a fresh temporary folder for the test's duration.
class TemporaryHome {
 public:
  TemporaryHome() {
    char pattern[] = "/tmp/defaults-home-XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    if (const char* old = std::getenv("HOME")) oldHome_ = old;
    setenv("HOME", path_.c_str(), 1);
  }
  ~TemporaryHome() {
    if (oldHome_) {
      setenv("HOME", oldHome_->c_str(), 1);
    } else {
      unsetenv("HOME");
    }
    fs::remove_all(path_);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
  std::optional<std::string> oldHome_;
};

mode_t modeOf(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
  return st.st_mode & 07777;
}

class UserDefaultsTest : public ::testing::Test {
 protected:
  fs::path folder() const { return home_.path() / ".config" / "corvane"; }
  fs::path file(const std::string& domain = "com.corvane.test") const { return folder() / (domain + ".plist"); }
  void writeFile(const std::string& content, const std::string& domain = "com.corvane.test") {
    fs::create_directories(folder());
    std::ofstream(file(domain), std::ios::binary) << content;
  }
  TemporaryHome home_;
};

TEST_F(UserDefaultsTest, StartsEmptyAndPersistsChangesToItsDomainFile) {
  UserDefaults d("com.corvane.test");
  EXPECT_EQ(d.filePath(), file());
  EXPECT_FALSE(d.contains("level"));
  EXPECT_FALSE(fs::exists(file()));

  EXPECT_TRUE(d.set("level", 3));
  EXPECT_TRUE(d.set("name", "mouse"));
  EXPECT_EQ(modeOf(folder()), 0700u);
  EXPECT_EQ(modeOf(file()), 0600u);

  auto onDisk = plist::readPropertyListFile(file());
  ASSERT_TRUE(onDisk) << onDisk.error();
  EXPECT_EQ(*onDisk, Value::dict({{"level", 3}, {"name", "mouse"}}));

  UserDefaults again("com.corvane.test");
  EXPECT_EQ(again.integerForKey("level"), 3);
  EXPECT_EQ(again.stringForKey("name"), "mouse");

  EXPECT_TRUE(again.remove("level"));
  EXPECT_FALSE(UserDefaults("com.corvane.test").contains("level"));
  // Another domain is another file.
  EXPECT_FALSE(UserDefaults("com.corvane.other").contains("name"));
}

TEST_F(UserDefaultsTest, ReadingsCoerceAsFoundationDoes) {
  UserDefaults d("com.corvane.test");
  struct Case {
    const char* key;
    Value stored;
    bool asBool;
    std::int64_t asInteger;
  };
  const Case cases[] = {
      {"true", true, true, 1},
      {"false", false, false, 0},
      {"zero", 0, false, 0},
      {"seven", 7, true, 7},
      {"negative", -2, true, -2},
      {"real", 2.75, true, 2},
      {"tiny real", 0.25, true, 0},
      {"zero real", 0.0, false, 0},
      {"YES", "YES", true, 0},
      {"yes", "yes", true, 0},
      {"true text", "true", true, 0},
      {"T", "T", true, 0},
      {"digits", "42abc", true, 42},
      {"zero text", "0", false, 0},
      {"NO", "NO", false, 0},
      {"false text", "false", false, 0},
      {"negative text", " -12", true, -12},
  };
  for (const Case& c : cases) ASSERT_TRUE(d.set(c.key, c.stored));
  UserDefaults reread("com.corvane.test");
  for (const Case& c : cases) {
    EXPECT_EQ(reread.boolForKey(c.key), c.asBool) << c.key;
    EXPECT_EQ(reread.integerForKey(c.key, -99), c.asInteger) << c.key;
  }
  // Missing keys and values without such a reading give the fallback.
  ASSERT_TRUE(d.set("data", Value(plist::Data{1})));
  EXPECT_TRUE(d.boolForKey("missing", true));
  EXPECT_EQ(d.integerForKey("missing", 5), 5);
  EXPECT_TRUE(d.boolForKey("data", true));
  EXPECT_EQ(d.integerForKey("data", 5), 5);
  EXPECT_EQ(d.doubleForKey("seven"), 7.0);
  EXPECT_EQ(d.stringForKey("seven"), std::nullopt);
}

TEST_F(UserDefaultsTest, CorruptFileIsReportedReadAsEmptyAndKeptAside) {
  const std::string garbage = "bplist00 this is not a property list";
  writeFile(garbage);
  testing::internal::CaptureStderr();
  UserDefaults d("com.corvane.test");
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find(file().string()), std::string::npos) << log;
  EXPECT_FALSE(d.contains("anything"));

  testing::internal::CaptureStderr();
  EXPECT_TRUE(d.set("fresh", true));
  testing::internal::GetCapturedStderr();
  EXPECT_TRUE(UserDefaults("com.corvane.test").boolForKey("fresh"));
  fs::path aside = file();
  aside += ".corrupt";
  std::ifstream in(aside, std::ios::binary);
  std::string kept((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(kept, garbage);
}

std::string contentOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// The pid of a process that has ended.
pid_t endedProcess() {
  const pid_t child = corv::testing::forkTied();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

TEST_F(UserDefaultsTest, ReadErrorLeavesTheFileAloneAndWritesWaitUntilItReads) {
  ASSERT_TRUE(plist::writePropertyListFile(file(), Value::dict({{"kept", 1}})));
  const std::string before = contentOf(file());
  std::optional<UserDefaults> d;
  {
    corv::testing::NoFreeDescriptors exhausted;
    ASSERT_TRUE(exhausted.active());
    d.emplace("com.corvane.test");
    EXPECT_FALSE(d->contains("kept"));
    // Served from memory; the file is neither moved aside nor replaced.
    EXPECT_FALSE(d->set("during", 2));
    EXPECT_EQ(d->integerForKey("during"), 2);
  }
  EXPECT_EQ(contentOf(file()), before);
  EXPECT_FALSE(fs::exists(file().string() + ".corrupt"));
  // Once the file reads again, a change applies to what it holds.
  EXPECT_TRUE(d->set("after", 3));
  EXPECT_EQ(UserDefaults("com.corvane.test").dictionary(), *Value::dict({{"kept", 1}, {"after", 3}}).asDict());
}

TEST_F(UserDefaultsTest, FilesReachedThroughALinkOrOfAnotherUserAreRefusedAndKept) {
  ASSERT_TRUE(plist::writePropertyListFile(home_.path() / "elsewhere.plist", Value::dict({{"planted", 1}})));
  fs::create_directories(folder());
  fs::create_symlink(home_.path() / "elsewhere.plist", file());
  const std::string target = contentOf(home_.path() / "elsewhere.plist");
  {
    UserDefaults d("com.corvane.test");
    EXPECT_FALSE(d.contains("planted"));
    EXPECT_FALSE(d.set("mine", 1));
  }
  EXPECT_TRUE(fs::is_symlink(file()));
  EXPECT_EQ(contentOf(home_.path() / "elsewhere.plist"), target);

  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
  fs::remove(file());
  ASSERT_TRUE(plist::writePropertyListFile(file(), Value::dict({{"planted", 1}})));
  ASSERT_EQ(::chown(file().c_str(), 65534, 65534), 0);
  UserDefaults d("com.corvane.test");
  EXPECT_FALSE(d.contains("planted"));
  EXPECT_FALSE(d.set("mine", 1));
  struct stat st {};
  ASSERT_EQ(::stat(file().c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
}

TEST_F(UserDefaultsTest, EveryCorruptCopyIsKept) {
  for (int i = 0; i < 3; ++i) {
    writeFile("bplist00 garbage number " + std::to_string(i));
    UserDefaults d("com.corvane.test");
    ASSERT_TRUE(d.set("fresh", i));
  }
  EXPECT_EQ(contentOf(file().string() + ".corrupt"), "bplist00 garbage number 0");
  EXPECT_EQ(contentOf(file().string() + ".corrupt.1"), "bplist00 garbage number 1");
  EXPECT_EQ(contentOf(file().string() + ".corrupt.2"), "bplist00 garbage number 2");
}

TEST_F(UserDefaultsTest, TemporaryFilesOfEndedWritersAreRemovedAndLiveOnesKept) {
  fs::create_directories(folder());
  const fs::path ended = folder() / (plist::temporaryFilePrefix("com.corvane.test.plist", endedProcess()) + "a1B2c3");
  const fs::path live = folder() / (plist::temporaryFilePrefix("com.corvane.test.plist", ::getpid()) + "d4E5f6");
  const fs::path otherDomain = folder() / (plist::temporaryFilePrefix("com.corvane.other.plist", endedProcess()) + "g7H8i9");
  for (const fs::path& p : {ended, live, otherDomain}) std::ofstream(p) << "partial";
  UserDefaults d("com.corvane.test");
  EXPECT_FALSE(fs::exists(ended));
  EXPECT_TRUE(fs::exists(live));
  EXPECT_TRUE(fs::exists(otherDomain));
}

TEST_F(UserDefaultsTest, ALooseFolderIsNarrowedAtTheNextWrite) {
  fs::create_directories(folder());
  ASSERT_EQ(::chmod(folder().c_str(), 0777), 0);
  UserDefaults d("com.corvane.test");
  ASSERT_TRUE(d.set("k", 1));
  EXPECT_EQ(modeOf(folder()), 0700u);
}

TEST_F(UserDefaultsTest, RootThatIsNotADictionaryCountsAsCorrupt) {
  ASSERT_TRUE(plist::writePropertyListFile(file(), Value::array({1, 2})));
  testing::internal::CaptureStderr();
  UserDefaults d("com.corvane.test");
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("not a dictionary"), std::string::npos) << log;
  EXPECT_TRUE(d.dictionary().empty());
}

TEST_F(UserDefaultsTest, ReadsXmlFilesWrittenByOtherTools) {
  writeFile(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
      "<key>com.corvane.vurov.logging</key><string>YES</string>"
      "<key>com.corvane.vurov.loggingLevel</key><integer>4</integer></dict></plist>");
  UserDefaults d("com.corvane.test");
  EXPECT_TRUE(d.boolForKey("com.corvane.vurov.logging"));
  EXPECT_EQ(d.integerForKey("com.corvane.vurov.loggingLevel"), 4);
}

TEST_F(UserDefaultsTest, ReloadSeesChangesFromAnotherWriter) {
  UserDefaults reader("com.corvane.test");
  UserDefaults writer("com.corvane.test");
  ASSERT_TRUE(writer.set("level", 9));
  EXPECT_FALSE(reader.contains("level"));
  reader.reload();
  EXPECT_EQ(reader.integerForKey("level"), 9);
  fs::remove(file());
  reader.reload();
  EXPECT_FALSE(reader.contains("level"));
}

TEST_F(UserDefaultsTest, SettingNullRemovesAndUnwritableValuesChangeNothing) {
  UserDefaults d("com.corvane.test");
  ASSERT_TRUE(d.set("a", 1));
  EXPECT_TRUE(d.set("a", Value()));
  EXPECT_FALSE(d.contains("a"));

  testing::internal::CaptureStderr();
  EXPECT_FALSE(d.set("bad", std::string("\xFF\xFE")));
  testing::internal::GetCapturedStderr();
  EXPECT_FALSE(d.contains("bad"));
  EXPECT_TRUE(d.set("good", 2));  // a refused value does not block later writes
  EXPECT_EQ(UserDefaults("com.corvane.test").integerForKey("good"), 2);
}

TEST_F(UserDefaultsTest, WithoutHomeValuesStayInMemory) {
  unsetenv("HOME");
  EXPECT_TRUE(UserDefaults::defaultFolder().empty());
  UserDefaults d("com.corvane.test");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(d.set("level", 2));
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("HOME"), std::string::npos) << log;
  EXPECT_EQ(d.integerForKey("level"), 2);
}

TEST_F(UserDefaultsTest, RefusesDomainsThatAreNotOneFileName) {
  for (const char* domain : {"", ".", "..", "a/b", "../escape"}) {
    EXPECT_THROW(UserDefaults{domain}, std::invalid_argument) << domain;
  }
}

TEST_F(UserDefaultsTest, ConcurrentWritersLoseNothing) {
  UserDefaults d("com.corvane.test");
  constexpr int kThreads = 4, kKeys = 25;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&d, t] {
      for (int k = 0; k < kKeys; ++k) {
        std::string key = "t" + std::to_string(t) + "k" + std::to_string(k);
        d.set(key, k);
        d.boolForKey(key);
      }
    });
  }
  for (auto& th : threads) th.join();
  UserDefaults reread("com.corvane.test");
  EXPECT_EQ(reread.dictionary().size(), static_cast<std::size_t>(kThreads * kKeys));
  EXPECT_EQ(reread.integerForKey("t3k24"), 24);
}

}  // namespace
}  // namespace defaults
