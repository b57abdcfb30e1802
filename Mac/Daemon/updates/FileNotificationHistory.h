#pragma once
// The agent's notice history on disk: when the user was last told about each pending
// update or asked for a device's firmware, in the section "Firmware Update Requests" of a
// property list (by default com.corvane.Brivel.notificationHistory.plist in the user's own
// suite data folder, 0700 and 0600, never shared with other users), so a request made once
// is not made again after the agent restarts. The file is read on first use; one that
// cannot be read counts as empty (logged) and is replaced by the next save. Other root
// keys of the file are kept.

#include <filesystem>
#include <optional>

#include "Mac/Daemon/updates/QBNotificationHistory.h"
#include "Platform/plist/Value.h"

class FileNotificationHistory : public QBNotificationHistory {
 public:
  static constexpr const char* kSection = "Firmware Update Requests";
  static constexpr const char* kFileName = "com.corvane.Brivel.notificationHistory.plist";

  // The file in PathUtils' Application Support folder.
  FileNotificationHistory();
  explicit FileNotificationHistory(std::filesystem::path file) : file_(std::move(file)) {}

  std::optional<Time> getLastUpdateNotification(const std::string& key) override;
  // Records now for the key and writes the file at once (atomically).
  void saveUpdateNotificationTime(const std::string& key) override;
  // Forgets the key in memory; the file keeps it until the next save.
  void removeUpdateNotification(const std::string& key);
  // Writes the whole history (atomically); a failed write is logged and the history
  // lives on in memory.
  void saveCache();

  const std::filesystem::path& filePath() const { return file_; }

 private:
  plist::Dictionary& history();

  std::filesystem::path file_;
  std::optional<plist::Dictionary> history_;
};
