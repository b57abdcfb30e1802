// A paste that receives another computer's data is reported to the analytics: each paste
// of a data type that gets bytes with its type, its size and the transfer that brought it,
// and each file or folder once its transfer ends; a paste that gets nothing is not.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Mac/Common/Analytics/tests/QBAnalyticsTestRig.h"
#include "Mac/Daemon/clipboard/tests/TwoComputersRig.h"
#include "Platform/clipboard/FileUriList.h"

namespace tp {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Puts recording analytics behind host-b of the two-computer rig: its paste callback passes type,
// size and transfer id on to the recorder. Each test copies on A, pastes on B, runs the loop and
// then compares what pastes() reads back from the recorded events.
class PasteAnalytics : public testing::TwoComputers {
 protected:
  void SetUp() override {
    TwoComputers::SetUp();
    corv::CORVAnalytics::Environment environment;
    environment.settings.groupId = "com.example.suite";
    environment.settings.applicationId = "com.example.agent";
    environment.settings.configHome = dir / "analytics" / "config";
    environment.settings.dataHome = dir / "analytics" / "data";
    environment.settings.masterOptInFolder = dir / "analytics" / "etc";
    environment.mainLoop = &loop;
    environment.notifications = &center;
    analytics = std::make_unique<corv::testing::RecordingQBAnalytics>(environment);
    // The rig's own host-b goes first. Assigning over it would build the second host-b while the
    // first was still on the same network, since the old object is destroyed only after the new
    // one exists.
    b.reset();
    // As the agent reports them.
    b = std::make_unique<testing::Computer>(
        network, "host-b", loop, dir, nullptr,
        [this](const std::string& type, std::uint64_t size, const std::string& transfer) {
          analytics->pasteboardDataReceivedOfTypeSizeTransfer(type, size, plist::Value(transfer));
        });
    loop.runUntilIdle();
  }
  // The reverse of SetUp: b's callback uses analytics, and analytics was given the address of the
  // loop, so each goes before what it depends on.
  void TearDown() override {
    b.reset();
    analytics.reset();
    TwoComputers::TearDown();
  }

  // The received pastes reported: type, size and the transfer.
  std::vector<std::tuple<std::string, std::string, std::string>> pastes() const {
    // Keeps the order of recording and skips events of other names. The size is compared as
    // decimal text, because it is read from the event as a string.
    std::vector<std::tuple<std::string, std::string, std::string>> found;
    for (const plist::Dictionary& event : analytics->events)
      if (event.getString("evname") == "paste")
        found.emplace_back(event.getString("evdata"), event.getString("evstatus"), event.getString("evgroup"));
    return found;
  }
  // at(0) throws when B has no transfer, so this may be called only after a paste has started one.
  std::string transferOfB() const { return b->manager->source().transferTransactions().at(0)->transferId(); }

  // Declared before analytics, which was given its address, so that it is also destroyed after it.
  ipc::InProcessNotificationCenter center;
  std::unique_ptr<corv::testing::RecordingQBAnalytics> analytics;
};

TEST_F(PasteAnalytics, EachPasteOfDataIsReportedWithItsTypeSizeAndTransfer) {
  copyOnAAndMoveToB({{"UTF8_STRING", "hello from A"}, {"image/png", testing::picture(3000)}});
  // Copying and offering alone must report nothing; only a paste does.
  EXPECT_TRUE(pastes().empty());
  auto text = paste(*b, "UTF8_STRING");
  loop.runUntilIdle();
  ASSERT_TRUE(text->data);
  auto image = paste(*b, "image/png");
  loop.runUntilIdle();
  ASSERT_TRUE(image->data);
  // Both expected entries carry this one id, so the text and the image must come through the same
  // transfer. "hello from A" has 12 bytes, and UTF8_STRING is reported as text/plain.
  const std::string transfer = transferOfB();
  EXPECT_EQ(pastes(), (std::vector<std::tuple<std::string, std::string, std::string>>{
                          {"text/plain", "12", transfer}, {"image/png", "3000", transfer}}));
}

TEST_F(PasteAnalytics, APasteThatGetsNothingIsNotReported) {
  copyOnAAndMoveToB({{"UTF8_STRING", "never fetched"}});
  // Cut off only after the offer has reached B, so that the paste starts and then fails to get its
  // bytes.
  network.unreachable.insert("host-a");
  auto text = paste(*b, "UTF8_STRING");
  loop.runUntilIdle();
  ASSERT_TRUE(text->answered);
  EXPECT_FALSE(text->data);
  EXPECT_TRUE(pastes().empty());
}

TEST_F(PasteAnalytics, AFolderIsReportedOnceItsTransferEnds) {
  const fs::path copied = dir / "on-a" / "Folder";
  fs::create_directories(copied / "inner");
  std::ofstream(copied / "one.txt") << "first file";
  std::ofstream(copied / "inner" / "two.txt") << "second";
  copyOnAAndMoveToB({{"text/uri-list", clipboard::uriListFromPaths({copied.string()})}});
  auto files = paste(*b, "text/uri-list");
  settle();
  ASSERT_TRUE(files->data);
  // One entry for the whole folder, not one for each file: 10 bytes of "first file" and 6 of
  // "second" give 16, and the inner folder adds nothing.
  EXPECT_EQ(pastes(), (std::vector<std::tuple<std::string, std::string, std::string>>{
                          {"file", "16", transferOfB()}}));
}

}  // namespace
}  // namespace tp
