#pragma once
// The campaign-file readers: a campaign settings file (JSON as downloaded, or a
// property-list file in the stored form) read into the normalised campaign dictionary
// with the keys "campaign", "status", "devices" and "campaigns".

#include <memory>
#include <optional>
#include <string>

#include "Platform/plist/Value.h"

inline constexpr const char* kCampaignKey = "campaign";
inline constexpr const char* kCampaignStatusKey = "status";
inline constexpr const char* kCampaignDevicesKey = "devices";
inline constexpr const char* kCampaignsKey = "campaigns";

inline constexpr const char* kPlistCampaignKey = "newSoftwareCampaign";
inline constexpr const char* kPlistCampaignStatusKey = "newSoftwareCampaignStatus";
inline constexpr const char* kPlistCampaignDevicesKey = "newSoftwareCampaignDevices";
inline constexpr const char* kPlistCampaignsKey = "newSoftwareCampaigns";

class QBConfigFileReaderProtocol {
 public:
  virtual ~QBConfigFileReaderProtocol() = default;
  virtual std::optional<plist::Dictionary> readConfigFile() = 0;
};

class QBConfigFileReader : public QBConfigFileReaderProtocol {
 public:
  // initConfigFileReader:
  explicit QBConfigFileReader(std::string filePath) : filePath_(std::move(filePath)) {}
  const std::string& filePath() const { return filePath_; }
  // The base class reads nothing.
  std::optional<plist::Dictionary> readConfigFile() override { return std::nullopt; }

  // A dictionary with three or more keys as it is; otherwise the argument (an empty one
  // for none) with an empty "campaign" and "status" and an empty dictionary as "devices"
  // added where it lacks them or holds them as values of the wrong kind.
  static plist::Dictionary verifyConfigFile(const std::optional<plist::Dictionary>& dictionary);

 private:
  std::string filePath_;
};

// Reads the stored form ("newSoftwareCampaign", ...) from a property-list file.
class QBConfigFilePlistReader : public QBConfigFileReader {
 public:
  using QBConfigFileReader::QBConfigFileReader;
  static std::unique_ptr<QBConfigFilePlistReader> configFileReader(std::string filePath) {
    return std::make_unique<QBConfigFilePlistReader>(std::move(filePath));
  }
  std::optional<plist::Dictionary> readConfigFile() override;
  // The normalised dictionary of a stored-form dictionary; building stops at the first
  // missing value ("campaigns" is an empty array when missing).
  static plist::Dictionary normalisedFromStoredForm(const plist::Dictionary& stored);
};

// Reads a campaign settings file as downloaded (a JSON object).
class QBConfigFileJSONReader : public QBConfigFileReader {
 public:
  using QBConfigFileReader::QBConfigFileReader;
  static std::unique_ptr<QBConfigFileJSONReader> configFileReader(std::string filePath) {
    return std::make_unique<QBConfigFileJSONReader>(std::move(filePath));
  }
  std::optional<plist::Dictionary> readConfigFile() override;
};
