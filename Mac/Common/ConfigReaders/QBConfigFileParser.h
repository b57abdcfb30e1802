#pragma once
// The campaign parser: builds the list of campaigns (the top-level one first, then each
// of "campaigns") and makes the first active release campaign current, else the last
// active campaign, else none.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Mac/Common/ConfigReaders/QBConfigFileReader.h"
#include "Platform/plist/Value.h"

class QBConfigFileParser {
 public:
  // Campaign numbers.
  enum Campaign : std::int64_t { kCampaignNone = 0, kCampaignPublicBeta = 1, kCampaignRelease = 2 };

  // configFileParser: — over a campaign reader; nothing read yet.
  static std::unique_ptr<QBConfigFileParser> configFileParser(std::unique_ptr<QBConfigFileReaderProtocol> reader);
  // configFileParserWithPlistDictionary: — over the stored form (the global settings);
  // the current campaign is chosen at once and never changes.
  static std::unique_ptr<QBConfigFileParser> configFileParserWithPlistDictionary(const plist::Dictionary& stored);

  explicit QBConfigFileParser(std::unique_ptr<QBConfigFileReaderProtocol> reader);
  explicit QBConfigFileParser(const plist::Dictionary& stored);

  // With a reader: reads and chooses again; without one: nothing.
  void updateConfigFileContent();
  void readCurrentDataFromArray(const plist::Array& campaigns);

  std::int64_t newSoftwareCampaign() const;
  bool newSoftwareCampaignStatus() const;
  // The current campaign's "devices"; none without a current campaign.
  std::optional<plist::Value> newSoftwareCampaignDevices() const;
  bool isNewSoftwareCampaignDevice(std::uint32_t modelId) const;

  const std::optional<plist::Dictionary>& currentData() const { return currentData_; }

 private:
  // Element 0 from the three values under the given keys, stopping at the first missing
  // one, then the entries of the list under `listKey`.
  void chooseFrom(const plist::Dictionary& source, const char* const keys[3], const char* listKey);

  std::unique_ptr<QBConfigFileReaderProtocol> configFileReader_;
  std::optional<plist::Dictionary> currentData_;
};
