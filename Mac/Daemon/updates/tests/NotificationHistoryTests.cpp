// The notice history on disk: what one agent run records, the next one reads.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "Mac/Daemon/updates/FileNotificationHistory.h"
#include "Platform/plist/File.h"

namespace {

// Gives each test a temporary folder of its own and a history path inside it, so no test sees
// another's records.
class NoticeHistoryFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X's in place, so the pattern must be a writable string that ends
    // in them, and it holds the real folder name only after the call.
    std::string pattern = (std::filesystem::temp_directory_path() / "corv-notice-history-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    // The "corvane" folder is not made here, so a test that saves straight away also shows that
    // saving creates it.
    file = folder / "corvane" / FileNotificationHistory::kFileName;
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  std::filesystem::path folder, file;
};

TEST_F(NoticeHistoryFile, ATimeSavedInOneRunIsReadInTheNext) {
  // Dates in the file hold whole seconds, so a time saved at 5.9 s reads back as 5 s, before the
  // moment the test began. The two seconds of slack absorb this.
  const auto before = std::chrono::system_clock::now() - std::chrono::seconds(2);
  {
    FileNotificationHistory history(file);
    EXPECT_FALSE(history.getLastUpdateNotification("VexaFirmware12.3"));
    history.saveUpdateNotificationTime("VexaFirmware12.3");
  }
  struct stat status {};
  ASSERT_EQ(::stat(file.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  // A new object, so what it knows can only have come from the file.
  FileNotificationHistory next(file);
  const auto saved = next.getLastUpdateNotification("VexaFirmware12.3");
  ASSERT_TRUE(saved);
  EXPECT_GE(*saved, before);
  EXPECT_LE(*saved, std::chrono::system_clock::now() + std::chrono::seconds(2));
  EXPECT_FALSE(next.getLastUpdateNotification("Other1.0"));
  // A second key joins the first in the same section.
  next.saveUpdateNotificationTime("Other1.0");
  // Reads the file once more: finding both keys shows that the second save did not drop the first
  // key.
  FileNotificationHistory third(file);
  EXPECT_TRUE(third.getLastUpdateNotification("VexaFirmware12.3"));
  EXPECT_TRUE(third.getLastUpdateNotification("Other1.0"));
}

// The three texts fail at different depths: XML cut off in the middle, a root that is an array,
// and an entry that is a string where a date belongs. Each must read as no record and must not
// prevent a later save.
TEST_F(NoticeHistoryFile, AnUnreadableFileCountsAsEmptyAndIsReplaced) {
  for (const std::string text : {"<plist><dict><key>Fir", "<plist version=\"1.0\"><array/></plist>",
                                 "<plist version=\"1.0\"><dict><key>Firmware Update Requests</key><dict><key>k</key>"
                                 "<string>not a date</string></dict></dict></plist>"}) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
    FileNotificationHistory history(file);
    EXPECT_FALSE(history.getLastUpdateNotification("k")) << text;
    history.saveUpdateNotificationTime("k");
    // Asks a fresh object, so the answer proves that the bad file was replaced on disk and not
    // only in memory.
    EXPECT_TRUE(FileNotificationHistory(file).getLastUpdateNotification("k")) << text;
  }
}

// Starts from a handwritten file with a foreign root key and one dated entry, then follows a
// removal through three objects, each of which reads the file anew.
TEST_F(NoticeHistoryFile, RemovalAloneIsNotSavedAndOtherRootKeysSurviveASave) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file) << "<plist version=\"1.0\"><dict><key>Made-up Section</key><string>kept</string>"
                         "<key>Firmware Update Requests</key><dict><key>4082_fw_bt_2</key>"
                         "<date>2026-01-02T03:04:05Z</date></dict></dict></plist>";
  {
    FileNotificationHistory history(file);
    ASSERT_TRUE(history.getLastUpdateNotification("4082_fw_bt_2"));
    // Changes this object's memory only; with no save before the block ends, the file keeps the
    // entry.
    history.removeUpdateNotification("4082_fw_bt_2");
    EXPECT_FALSE(history.getLastUpdateNotification("4082_fw_bt_2"));
  }
  // The next run finds the key again; a save writes the removal, and keeps the other section.
  FileNotificationHistory next(file);
  EXPECT_TRUE(next.getLastUpdateNotification("4082_fw_bt_2"));
  next.removeUpdateNotification("4082_fw_bt_2");
  // Saving a different key writes out the whole section, which is how the removal just above
  // reaches the file.
  next.saveUpdateNotificationTime("b013_fw_bt_5");
  FileNotificationHistory third(file);
  EXPECT_FALSE(third.getLastUpdateNotification("4082_fw_bt_2"));
  EXPECT_TRUE(third.getLastUpdateNotification("b013_fw_bt_5"));
  // Reads the property list directly, since the key checked lies outside the section that holds
  // the notice times.
  const auto text = plist::readPropertyListFile(file);
  ASSERT_TRUE(text.ok());
  EXPECT_EQ(text.value().asDict()->getString("Made-up Section"), "kept");
}

}  // namespace
