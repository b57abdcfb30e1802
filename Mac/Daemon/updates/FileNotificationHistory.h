#pragma once
// The agent's notice history on disk: when the user was last told about each pending
// update, in the section "Firmware Update Requests" of a property list (by default
// NotificationHistory.plist in the suite's data folder, 0600), so an update announced once
// is not announced again after the agent restarts. The file is read on first use; one that
// cannot be read counts as empty (logged) and is replaced by the next save.

#include <filesystem>
#include <optional>

#include "Mac/Daemon/updates/QBNotificationHistory.h"
#include "Platform/plist/Value.h"

class FileNotificationHistory : public QBNotificationHistory {
 public:
  static constexpr const char* kSection = "Firmware Update Requests";

  // The file in PathUtils' Application Support folder.
  FileNotificationHistory();
  explicit FileNotificationHistory(std::filesystem::path file) : file_(std::move(file)) {}

  std::optional<Time> getLastUpdateNotification(const std::string& key) override;
  // Records now for the key and writes the file at once (atomically).
  void saveUpdateNotificationTime(const std::string& key) override;

  const std::filesystem::path& filePath() const { return file_; }

 private:
  plist::Dictionary& history();

  std::filesystem::path file_;
  std::optional<plist::Dictionary> history_;
};
