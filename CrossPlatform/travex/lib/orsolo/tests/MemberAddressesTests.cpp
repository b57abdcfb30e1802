// The addresses the host's peers were met at, kept in a file of a folder of the test's own
// as the application keeps them: read back at the next start (as met before those met
// since), bounded, written with mode 0600, and a file that cannot be read, or entries that
// are no address, taken as nothing. Where each peer host was last met is kept alike, in a
// file of its own shape.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CrossPlatform/travex/lib/orsolo/src/LastMetAddresses.h"
#include "CrossPlatform/travex/lib/orsolo/src/MemberAddresses.h"
#include "CrossPlatform/travex/lib/orsolo/tests/LogLines.h"
#include "Platform/log/PlatformLog.h"
#include "Platform/plist/File.h"
#include "Platform/plist/PropertyList.h"
#include "testing/FileModes.h"

namespace corvane::orsolo {
namespace {

std::string Address(size_t n) { return "10.231." + std::to_string(n / 250) + "." + std::to_string(1 + n % 250); }

class MemberAddressesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LayerLog::SetSink(log);
    std::string pattern = (std::filesystem::temp_directory_path() / "orsolo-members-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    file = folder / MemberAddressEntry::kFileName;
  }
  void TearDown() override {
    std::filesystem::remove_all(folder);
    LayerLog::SetSink(nullptr);
  }

  std::shared_ptr<testing::LogLines> log = std::make_shared<testing::LogLines>();
  std::filesystem::path folder;
  std::filesystem::path file;
};

TEST_F(MemberAddressesTest, TheAddressesMetAreKnownAgainAfterARestart) {
  {
    MemberAddresses before;
    before.KeepIn(file);
    before.Note(Address(1));
    before.Note(Address(2));
    before.Note(Address(1));
  }
  EXPECT_EQ(corv::testing::permissionBits(file), 0600);

  MemberAddresses restarted;
  EXPECT_FALSE(restarted.Holds(Address(1)));
  // One met since the start, before the file was read: it stays the newest.
  restarted.Note(Address(3));
  restarted.KeepIn(file);
  for (size_t n : {1, 2, 3}) EXPECT_TRUE(restarted.Holds(Address(n))) << n;
  EXPECT_FALSE(restarted.Holds(Address(4)));

  // Filled to the bound: the one met longest ago (2, then 1) goes first, 3 last.
  for (size_t n = 4; n < 4 + MemberAddressEntry::kMaxEntries - 2; ++n) restarted.Note(Address(n));
  EXPECT_FALSE(restarted.Holds(Address(2)));
  EXPECT_TRUE(restarted.Holds(Address(1)));
  restarted.Note(Address(1000));
  EXPECT_FALSE(restarted.Holds(Address(1)));
  EXPECT_TRUE(restarted.Holds(Address(3)));

  MemberAddresses again;
  again.KeepIn(file);
  EXPECT_FALSE(again.Holds(Address(2)));
  EXPECT_FALSE(again.Holds(Address(1)));
  EXPECT_TRUE(again.Holds(Address(3)));
  EXPECT_TRUE(again.Holds(Address(1000)));
  EXPECT_EQ(log->Count("member addresses"), 0u);
}

// A file an earlier run wrote (host ids as data, addresses as text, the one met longest
// ago first) is read back, malformed entries skipped, and written again in the same shape.
TEST_F(MemberAddressesTest, WhereEachHostWasLastMetIsReadAndWrittenInTheFilesShape) {
  const std::filesystem::path hostsFile = folder / LastMetAddressEntry::kFileName;
  auto entry = [](const std::string& hostId, plist::Value address) {
    plist::Dictionary fields;
    fields.set("hostId", plist::Data(hostId.begin(), hostId.end()));
    fields.set("address", std::move(address));
    return plist::Value(std::move(fields));
  };
  plist::Array earlier{entry("host-b", plist::Value(Address(1))), entry("host-c", plist::Value(Address(2))),
                       entry("host-d", plist::Value(int64_t{7})), plist::Value(Address(3))};
  ASSERT_TRUE(plist::writePropertyListFile(hostsFile, plist::Value(std::move(earlier)), plist::Format::Binary));

  LastMetAddresses lastMet;
  lastMet.KeepIn(hostsFile);
  EXPECT_EQ(log->Count("Ignored 2 malformed peer host addresses in "), 1u);
  EXPECT_EQ(lastMet.Find("host-b"), std::optional<std::string>(Address(1)));
  EXPECT_EQ(lastMet.Find("host-c"), std::optional<std::string>(Address(2)));
  EXPECT_FALSE(lastMet.Find("host-d").has_value());
  // host-b met elsewhere now: it goes last, with its new address.
  lastMet.Note("host-b", Address(4));
  EXPECT_EQ(corv::testing::permissionBits(hostsFile), 0600);

  auto bytes = plist::readFile(hostsFile, LastMetAddressEntry::kMaxFileSize);
  ASSERT_TRUE(bytes);
  auto written = plist::read(std::span<const uint8_t>(*bytes));
  ASSERT_TRUE(written);
  EXPECT_EQ(*written, plist::Value(plist::Array{entry("host-c", plist::Value(Address(2))),
                                                entry("host-b", plist::Value(Address(4)))}));
}

TEST_F(MemberAddressesTest, AFileThatCannotBeReadOrEntriesThatAreNoAddressAreTakenAsNothing) {
  const struct {
    const char* name;
    std::string bytes;  // the file; empty: written as a list below
    const char* line;
  } cases[] = {
      {"not a property list", "not a property list at all", "Ignoring the member addresses in "},
      {"no array", "<plist><dict/></plist>", "Ignoring the member addresses in "},
      {"entries that are no address", "", "Ignored 3 malformed member addresses in "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.bytes.empty()) {
      plist::Array entries{plist::Value(Address(1)), plist::Value(int64_t{7}), plist::Value(std::string()),
                           plist::Value(std::string(MemberAddressEntry::kMaxAddressLength + 1, '1'))};
      ASSERT_TRUE(plist::writePropertyListFile(file, plist::Value(std::move(entries))));
    } else {
      std::ofstream(file, std::ios::binary | std::ios::trunc) << c.bytes;
    }
    MemberAddresses addresses;
    addresses.KeepIn(file);
    EXPECT_EQ(log->Count(c.line), 1u);
    EXPECT_EQ(addresses.Holds(Address(1)), c.bytes.empty());
    // It is written afresh at the next address met.
    addresses.Note(Address(2));
    MemberAddresses restarted;
    restarted.KeepIn(file);
    EXPECT_TRUE(restarted.Holds(Address(2)));
    log = std::make_shared<testing::LogLines>();
    LayerLog::SetSink(log);
  }
}

// A kept file that is no file to read (a FIFO, a link to an endless device, one far past
// the bound, a folder) is said once in the agent's own log too: the layer's log is off
// unless asked for.
TEST_F(MemberAddressesTest, AKeptFileThatIsNoFileToReadIsSaidOnceInTheAgentsLog) {
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> make;
  };
  const Case cases[] = {
      {"a FIFO", [](const std::filesystem::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }},
      {"a link to /dev/zero",
       [](const std::filesystem::path& at) { std::filesystem::create_symlink("/dev/zero", at); }},
      {"200 MB",
       [](const std::filesystem::path& at) {
         std::ofstream(at, std::ios::binary) << "x";
         std::filesystem::resize_file(at, 200u << 20);
       }},
      {"a folder", [](const std::filesystem::path& at) { std::filesystem::create_directory(at); }},
  };
  std::mutex mutex;
  std::vector<std::string> agentLines;
  platform_log::setSink([&](platform_log::Level level, std::string_view, std::string_view message) {
    std::lock_guard lock(mutex);
    if (level <= platform_log::Level::Warning) agentLines.emplace_back(message);
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(file);
    c.make(file);
    {
      std::lock_guard lock(mutex);
      agentLines.clear();
    }
    MemberAddresses addresses;
    addresses.KeepIn(file);
    EXPECT_FALSE(addresses.Holds(Address(1)));
    EXPECT_EQ(log->Count("Ignoring the member addresses in "), 1u);
    std::lock_guard lock(mutex);
    ASSERT_EQ(agentLines.size(), 1u) << ::testing::PrintToString(agentLines);
    EXPECT_EQ(agentLines[0].rfind("Ignoring the member addresses in '" + file.string() + "': ", 0), 0u)
        << agentLines[0];
    log = std::make_shared<testing::LogLines>();
    LayerLog::SetSink(log);
  }
  platform_log::setSink(nullptr);
}

}  // namespace
}  // namespace corvane::orsolo
