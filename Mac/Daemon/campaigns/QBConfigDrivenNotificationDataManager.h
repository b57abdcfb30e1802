#pragma once
// The settings window's campaign notice data: copies the downloaded notice data into the
// global settings and answers, for one device model, the notice's title, body, image path,
// cancel and download button texts in the user's language, and whether the notice is to
// be shown again. The parser is built on the first question and dropped after each new
// copy. Used on the main loop.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Mac/Common/ConfigReaders/QBConfigDrivenParser.h"
#include "Mac/Daemon/campaigns/CampaignGlobalSettings.h"

inline constexpr const char* kConfigDrivenNotificationDataFileName = "configdialogpackage";
inline constexpr const char* kConfigDrivenNotificationDefImageFileName = "configdialogdefaultimage";

class QBConfigDrivenNotificationDataManager {
 public:
  struct Environment {
    // The global settings are the one part every environment must be given.
    explicit Environment(CampaignGlobalSettings globalSettings) : settings(std::move(globalSettings)) {}
    CampaignGlobalSettings settings;
    std::filesystem::path updatesFolder;
    // The translated text of a key, empty without one (the key is shown then).
    std::function<std::string(const std::string&)> localized;
    std::optional<corv::Locale> locale;  // the user's unless given
  };

  explicit QBConfigDrivenNotificationDataManager(Environment environment);
  ~QBConfigDrivenNotificationDataManager();

  void downloadConfigDataFile();
  std::string titleTextForDevice(std::uint32_t modelId);
  std::string infoTextForDevice(std::uint32_t modelId);
  std::optional<std::string> imagePathForDevice(std::uint32_t modelId);
  std::string cancelButtonTextForDevice(std::uint32_t modelId);
  std::optional<std::string> okButtonTextForDevice(std::uint32_t modelId);
  bool forceShowDialogAgain();

  QBConfigDrivenParser& configParser();
  bool hasParser() const { return parser_ != nullptr; }

 private:
  // The model's entry, else the "default" one; none without either.
  std::optional<plist::Dictionary> entryForDevice(std::uint32_t modelId);
  std::string textOr(std::uint32_t modelId, const char* key, const char* defaultKey);

  Environment environment_;
  std::unique_ptr<QBConfigDrivenParser> parser_;
};
