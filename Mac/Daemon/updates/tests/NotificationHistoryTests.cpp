// The notice history on disk: what one agent run records, the next one reads.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "Mac/Daemon/updates/FileNotificationHistory.h"

namespace {

class NoticeHistoryFile : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "corv-notice-history-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    file = folder / "corvane" / "NotificationHistory.plist";
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  std::filesystem::path folder, file;
};

TEST_F(NoticeHistoryFile, ATimeSavedInOneRunIsReadInTheNext) {
  const auto before = std::chrono::system_clock::now() - std::chrono::seconds(2);
  {
    FileNotificationHistory history(file);
    EXPECT_FALSE(history.getLastUpdateNotification("VexaFirmware12.3"));
    history.saveUpdateNotificationTime("VexaFirmware12.3");
  }
  struct stat status {};
  ASSERT_EQ(::stat(file.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  FileNotificationHistory next(file);
  const auto saved = next.getLastUpdateNotification("VexaFirmware12.3");
  ASSERT_TRUE(saved);
  EXPECT_GE(*saved, before);
  EXPECT_LE(*saved, std::chrono::system_clock::now() + std::chrono::seconds(2));
  EXPECT_FALSE(next.getLastUpdateNotification("Other1.0"));
  // A second key joins the first in the same section.
  next.saveUpdateNotificationTime("Other1.0");
  FileNotificationHistory third(file);
  EXPECT_TRUE(third.getLastUpdateNotification("VexaFirmware12.3"));
  EXPECT_TRUE(third.getLastUpdateNotification("Other1.0"));
}

TEST_F(NoticeHistoryFile, AnUnreadableFileCountsAsEmptyAndIsReplaced) {
  for (const std::string text : {"<plist><dict><key>Fir", "<plist version=\"1.0\"><array/></plist>",
                                 "<plist version=\"1.0\"><dict><key>Firmware Update Requests</key><dict><key>k</key>"
                                 "<string>not a date</string></dict></dict></plist>"}) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
    FileNotificationHistory history(file);
    EXPECT_FALSE(history.getLastUpdateNotification("k")) << text;
    history.saveUpdateNotificationTime("k");
    EXPECT_TRUE(FileNotificationHistory(file).getLastUpdateNotification("k")) << text;
  }
}

}  // namespace
