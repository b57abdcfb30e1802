#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>

#include "ulsclient/EventQueue.h"
#include "ulsclient/Tunables.h"
#include "ulsclient/tests/ClientTestSupport.h"
#include "testing/TiedChild.h"

namespace uls {
namespace {

using testing::ClientTest;
using json = nlohmann::json;

class RegistryTest : public ClientTest {
 protected:
  json stored() { return json::parse(readText(registryPath())); }
  // The categories and names of the queued client records, in order.
  std::vector<std::string> queuedEvents() {
    std::vector<std::string> out;
    for (const auto& text : queue().queuedRecords()) {
      json record = json::parse(text);
      out.push_back(record.value("evcat", "") + "/" + record.value("evname", ""));
    }
    return out;
  }
};

const std::regex kUuid("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");

TEST_F(RegistryTest, FirstAccessCreatesClientIdAndLoadingWritesDefaultsInKeyOrder) {
  std::string id = registry().clientid();
  EXPECT_TRUE(std::regex_match(id, kUuid)) << id;
  EXPECT_EQ(queuedEvents(), (std::vector<std::string>{"registry/create", "app/newclientid"}));
  EXPECT_EQ(readText(registryPath()), "{\"ClientId\":\"" + id + "\"}\n");

  registry().LoadRegistryParameters();
  EXPECT_EQ(readText(registryPath()),
            "{\"ClientId\":\"" + id +
                "\",\"MaxLastUploadSeconds\":\"43200\",\"MaxLineBuf\":\"30\",\"MaxPauseSeconds\":\"7200\","
                "\"MinUploadSize\":\"1048576\",\"PhoneHomeSeconds\":\"43200\",\"TimeoutShutdownSeconds\":\"600\"}\n");
  EXPECT_EQ(tunables().maxLineBuf, 30u);
  EXPECT_EQ(tunables().maxLastUploadSeconds, 43200u);
  EXPECT_EQ(tunables().timeoutShutdownSeconds, 600u);
  EXPECT_EQ(registry().clientid(), id);  // cached: the file is not read again
}

TEST_F(RegistryTest, FileAndFolderAreKeptPrivate) {
  writeText(registryPath(), "{}");
  ::chmod(registryPath().c_str(), 0666);
  registry().clientid();
  struct stat file{}, dir{};
  ASSERT_EQ(::stat(registryPath().c_str(), &file), 0);
  ASSERT_EQ(::stat(folder().c_str(), &dir), 0);
  EXPECT_EQ(file.st_mode & 0777, 0600u);
  EXPECT_EQ(dir.st_mode & 0777, 0700u);
}

TEST_F(RegistryTest, AnExistingDataFolderIsMadePrivateAndALinkOrNoFolderIsRefused) {
  const std::filesystem::path elsewhere = root_ / "elsewhere";
  struct Case {
    const char* label;
    std::function<void(const std::filesystem::path&)> make;
    bool refused;
  };
  const Case cases[] = {
      {"open to all", [](const std::filesystem::path& p) { std::filesystem::create_directories(p); ::chmod(p.c_str(), 0777); }, false},
      {"readable by others", [](const std::filesystem::path& p) { std::filesystem::create_directories(p); ::chmod(p.c_str(), 0755); }, false},
      {"a link", [&](const std::filesystem::path& p) {
         std::filesystem::create_directories(elsewhere);
         ::chmod(elsewhere.c_str(), 0777);
         std::filesystem::create_directories(p.parent_path());
         std::filesystem::create_directory_symlink(elsewhere, p);
       }, true},
      {"a file", [](const std::filesystem::path& p) { writeText(p, "made-up"); }, true},
  };
  for (const std::filesystem::path& target : {folder(), folder().parent_path()}) {
    for (const Case& c : cases) {
      std::string label = std::string(c.label) + " at " + target.string();
      std::filesystem::remove_all(root_ / "corvane");
      std::filesystem::remove_all(elsewhere);
      renewRegistry();
      c.make(target);
      if (c.refused) {
        EXPECT_THROW(registry().clientid(), DataFolderRefused) << label;
        EXPECT_FALSE(std::filesystem::exists(elsewhere / "registry.json")) << label;
        EXPECT_FALSE(std::filesystem::exists(elsewhere / "ulsclient")) << label;
        continue;
      }
      EXPECT_NO_THROW(registry().clientid()) << label;
      for (const auto& made : {folder(), folder().parent_path()}) {
        struct stat st{};
        ASSERT_EQ(::lstat(made.c_str(), &st), 0) << label;
        EXPECT_EQ(st.st_mode & 07777, 0700u) << label << " " << made;
      }
    }
  }
}

TEST_F(RegistryTest, AnotherUsersDataFolderIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a folder to another user needs root";
  std::filesystem::create_directories(folder());
  ASSERT_EQ(::chown(folder().c_str(), 65534, 65534), 0);
  EXPECT_THROW(registry().clientid(), DataFolderRefused);
  EXPECT_FALSE(std::filesystem::exists(registryPath()));
}

TEST_F(RegistryTest, UnreadableTextsAreReportedAndReplacedAtTheNextWrite) {
  struct Case {
    std::string text;
    std::string event;
    std::string data;
  };
  const Case cases[] = {
      {"", "registry/create", ""},
      {"abc", "registry/parsefail", "abc"},
      // Read only to byte 1999: cut off, it does not parse.
      {"{\"Tags\":\"" + std::string(2100, 'x') + "\"}", "registry/parsefail", ""},
  };
  for (const Case& c : cases) {
    renew();
    seams().now = [this] { return now_; };
    writeText(registryPath(), c.text);
    registry().EnsureKey("UploadId", false);
    auto queued = queue().queuedRecords();
    ASSERT_FALSE(queued.empty()) << c.text.substr(0, 20);
    json first = json::parse(queued.front());
    EXPECT_EQ(first["evcat"].get<std::string>() + "/" + first["evname"].get<std::string>(), c.event);
    EXPECT_TRUE(first.contains("status"));
    if (!c.data.empty()) {
      EXPECT_EQ(first["data"], c.data);
    }
    if (c.text.size() > 2000) {
      EXPECT_EQ(first["data"].get<std::string>().size(), kRegistryReadLimit);
    }
    json now = stored();
    EXPECT_EQ(now.size(), 1u) << now.dump();
    EXPECT_TRUE(now.contains("UploadId"));
  }
}

TEST_F(RegistryTest, LoadingReadsNumbersAndRewritesWhatIsNoNumberAndHoldsBounds) {
  struct Case {
    const char* key;
    json stored;
    std::atomic<std::uint64_t> Tunables::*tunable;
    std::uint64_t loaded;
    json storedAfter;
  };
  const Case cases[] = {
      {"MaxLineBuf", "1", &Tunables::maxLineBuf, 2, "1"},
      {"MaxLineBuf", "x", &Tunables::maxLineBuf, 30, "30"},
      {"MaxLineBuf", "-5", &Tunables::maxLineBuf, 30, "30"},
      {"MaxLineBuf", "50000", &Tunables::maxLineBuf, 10000, "50000"},
      {"MaxLastUploadSeconds", 50000, &Tunables::maxLastUploadSeconds, 50000, 50000},
      {"MaxLastUploadSeconds", "60", &Tunables::maxLastUploadSeconds, 120, "60"},
      {"PhoneHomeSeconds", "0", &Tunables::phoneHomeSeconds, 3600, "0"},
      {"PhoneHomeSeconds", " +7200", &Tunables::phoneHomeSeconds, 7200, " +7200"},
      {"TimeoutShutdownSeconds", "10", &Tunables::timeoutShutdownSeconds, 10, "10"},
  };
  for (const Case& c : cases) {
    renew();
    writeText(registryPath(), json{{"ClientId", "made-up-client"}, {c.key, c.stored}}.dump());
    registry().LoadRegistryParameters();
    EXPECT_EQ((tunables().*c.tunable).load(), c.loaded) << c.key << " " << c.stored.dump();
    EXPECT_EQ(stored()[c.key], c.storedAfter) << c.key << " " << c.stored.dump();
  }
}

TEST_F(RegistryTest, ServerResetsWriteTheTextAndTakeOnlyPositiveNumbersWithinBounds) {
  struct Case {
    const char* key;
    std::atomic<std::uint64_t> Tunables::*tunable;
    const char* reply;
    std::uint64_t after;
  };
  const Case cases[] = {
      {"PhoneHomeSeconds", &Tunables::phoneHomeSeconds, "0", 43200},
      {"PhoneHomeSeconds", &Tunables::phoneHomeSeconds, "1", 3600},
      {"PhoneHomeSeconds", &Tunables::phoneHomeSeconds, "90000", 90000},
      {"MaxLineBuf", &Tunables::maxLineBuf, "1", 2},
      {"MaxLineBuf", &Tunables::maxLineBuf, "99999", 10000},
      {"MaxLineBuf", &Tunables::maxLineBuf, "abc", 30},
      {"MaxLastUploadSeconds", &Tunables::maxLastUploadSeconds, "5", 120},
      {"MinUploadSize", &Tunables::minUploadSize, "4096", 4096},
  };
  for (const Case& c : cases) {
    renew();
    std::filesystem::remove(registryPath());
    registry().LoadRegistryParameters();
    registry().ResetRegistry(json{{c.key, c.reply}}, c.key, c.tunable);
    EXPECT_EQ((tunables().*c.tunable).load(), c.after) << c.key << "=" << c.reply;
    EXPECT_EQ(stored()[c.key], c.reply);
  }
  std::filesystem::remove(registryPath());
  registry().LoadRegistryParameters();
  // A reply member that is not a text stops the reply's processing and touches nothing.
  EXPECT_ANY_THROW(registry().ResetRegistry(json{{"PhoneHomeSeconds", 3600}}, "PhoneHomeSeconds",
                                            &Tunables::phoneHomeSeconds));
  EXPECT_EQ(stored()["PhoneHomeSeconds"], "43200");
  // A reply without the key changes nothing.
  registry().ResetRegistry(json{{"Other", "1"}}, "MaxLineBuf", &Tunables::maxLineBuf);
  EXPECT_EQ(tunables().maxLineBuf, 30u);
}

TEST_F(RegistryTest, JitterStaysWithinItsRangeAndAboveTheBounds) {
  struct Case {
    std::uint32_t r1, r2;
    std::uint64_t lastUpload, minSize;
    std::uint64_t lastUploadAfter, minSizeAfter;
  };
  const Case cases[] = {
      {0, 0, 43200, 1048576, 42900, 1047576},
      {99, 99, 43200, 1048576, 43494, 1049556},
      {0, 0, 120, 500, 120, 0},
  };
  for (const Case& c : cases) {
    std::vector<std::uint32_t> draws{c.r1, c.r2};
    seams().random = [&draws] {
      std::uint32_t v = draws.front();
      draws.erase(draws.begin());
      return v;
    };
    tunables().maxLastUploadSeconds = c.lastUpload;
    tunables().minUploadSize = c.minSize;
    tunables().applyJitter(seams().random);
    EXPECT_EQ(tunables().maxLastUploadSeconds, c.lastUploadAfter);
    EXPECT_EQ(tunables().minUploadSize, c.minSizeAfter);
  }
}

TEST_F(RegistryTest, PauseCountsOncePerProcessAndUnpauseWithoutPauseLeavesTheFileAlone) {
  registry().clientid();
  EXPECT_TRUE(registry().Unpause());
  EXPECT_FALSE(stored().contains("PauseCount"));
  registry().Pause();
  registry().Pause();
  EXPECT_EQ(stored()["PauseCount"], "1");
  EXPECT_EQ(stored()["LastPause"], registry().utctime());
  // Another process's pause is still open.
  json r = stored();
  r["PauseCount"] = "2";
  writeText(registryPath(), r.dump());
  EXPECT_FALSE(registry().Unpause());
  EXPECT_EQ(stored()["PauseCount"], "1");
  EXPECT_TRUE(registry().Unpause());  // no pause of ours is open any more
  EXPECT_EQ(stored()["PauseCount"], "1");
}

TEST_F(RegistryTest, ReadingThreadAccessAfterStartUpIsReported) {
  registry().clientid();
  queue().queuedRecords();
  clearQueue();
  clientState().setForegroundThread(std::this_thread::get_id());
  registry().RegistryValue("Tags", false, nullptr);
  EXPECT_EQ(queuedEvents(), (std::vector<std::string>{"error/fgcallsregvalue"}));
}

TEST_F(RegistryTest, TimeStampsAndTheirDifferences) {
  std::string first = registry().utctime();
  EXPECT_EQ(first, "2023-11-14 22:13:20.000000");
  now_ += std::chrono::microseconds(1'000'123);
  std::string second = registry().utctime();
  EXPECT_EQ(second, "2023-11-14 22:13:21.000123");
  EXPECT_NEAR(epochTime(second) - epochTime(first), 1.000123, 1e-6);
  EXPECT_DOUBLE_EQ(epochTime("2023-11-14 22:13:20"), 1'700'000'000.0);
  EXPECT_LT(epochTime("yesterday"), 1.0);
}

TEST_F(RegistryTest, AnInaccessibleRegistryFailsAfterThreeAttempts) {
  std::filesystem::create_directories(registryPath());  // a folder where the file should be
  int pauses = 0;
  seams().pause = [&pauses](std::chrono::seconds d) {
    EXPECT_EQ(d, std::chrono::seconds(1));
    ++pauses;
  };
  EXPECT_THROW(registry().RegistryValue("Tags", false, nullptr), RegistryFileAccess);
  EXPECT_EQ(pauses, 2);
  // The busy flag is clear again: a later access tries the file anew.
  std::filesystem::remove(registryPath());
  EXPECT_EQ(registry().RegistryValue("Tags", false, nullptr), "");
}

TEST_F(RegistryTest, TwoProcessesCountingUnderTheLockLoseNoUpdate) {
  registry().RegistryValue("Counter", true, [](const std::string&) { return "0"; });
  constexpr int kPerProcess = 200;
  pid_t children[2];
  for (pid_t& child : children) {
    child = corv::testing::forkTied();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (int i = 0; i < kPerProcess; ++i)
        registry().RegistryValue("Counter", true,
                              [](const std::string& v) { return std::to_string(std::stoi(v) + 1); });
      ::_exit(0);
    }
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_EQ(stored()["Counter"], std::to_string(2 * kPerProcess));
}

TEST_F(RegistryTest, UuidTextOfBytes) {
  std::array<std::uint8_t, 16> bytes{0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                                     0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff};
  EXPECT_EQ(UUIDToString(bytes), "00112233-4455-6677-8899-aabbccddeeff");
}

}  // namespace
}  // namespace uls
