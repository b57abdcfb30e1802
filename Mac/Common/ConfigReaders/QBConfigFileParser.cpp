#include "Mac/Common/ConfigReaders/QBConfigFileParser.h"

#include "Mac/Common/ConfigReaders/ConfigValueKinds.h"

namespace {

constexpr const char* kFileKeys[3] = {kCampaignKey, kCampaignStatusKey, kCampaignDevicesKey};
constexpr const char* kStoredKeys[3] = {kPlistCampaignKey, kPlistCampaignStatusKey, kPlistCampaignDevicesKey};

bool isText(const plist::Dictionary& campaign, const char* key, const char* text) {
  const std::string* value = config_values::text(campaign, key);
  return value && *value == text;
}

}  // namespace

std::unique_ptr<QBConfigFileParser> QBConfigFileParser::configFileParser(
    std::unique_ptr<QBConfigFileReaderProtocol> reader) {
  return std::make_unique<QBConfigFileParser>(std::move(reader));
}

std::unique_ptr<QBConfigFileParser> QBConfigFileParser::configFileParserWithPlistDictionary(
    const plist::Dictionary& stored) {
  return std::make_unique<QBConfigFileParser>(stored);
}

QBConfigFileParser::QBConfigFileParser(std::unique_ptr<QBConfigFileReaderProtocol> reader)
    : configFileReader_(std::move(reader)) {}

QBConfigFileParser::QBConfigFileParser(const plist::Dictionary& stored) {
  chooseFrom(stored, kStoredKeys, kPlistCampaignsKey);
}

void QBConfigFileParser::updateConfigFileContent() {
  if (!configFileReader_) return;
  const plist::Dictionary read = configFileReader_->readConfigFile().value_or(plist::Dictionary{});
  chooseFrom(read, kFileKeys, kCampaignsKey);
}

void QBConfigFileParser::chooseFrom(const plist::Dictionary& source, const char* const keys[3], const char* listKey) {
  plist::Dictionary first;
  for (int i = 0; i < 3; ++i) {
    const plist::Value* value = source.get(keys[i]);
    if (!value || !config_values::isOfItsKind(kFileKeys[i], *value)) break;
    first.set(kFileKeys[i], *value);
  }
  plist::Array campaigns{plist::Value(std::move(first))};
  if (const plist::Array* more = source.getArray(listKey)) campaigns.insert(campaigns.end(), more->begin(), more->end());
  readCurrentDataFromArray(campaigns);
}

void QBConfigFileParser::readCurrentDataFromArray(const plist::Array& campaigns) {
  currentData_.reset();
  for (const plist::Value& element : campaigns) {
    // An entry that is no dictionary is no campaign.
    const plist::Dictionary* campaign = element.asDict();
    if (!campaign || !isText(*campaign, kCampaignStatusKey, "active")) continue;
    currentData_ = *campaign;
    if (isText(*campaign, kCampaignKey, "release")) break;
  }
}

std::int64_t QBConfigFileParser::newSoftwareCampaign() const {
  if (!currentData_) return kCampaignNone;
  if (isText(*currentData_, kCampaignKey, "release")) return kCampaignRelease;
  if (isText(*currentData_, kCampaignKey, "public beta")) return kCampaignPublicBeta;
  return kCampaignNone;
}

bool QBConfigFileParser::newSoftwareCampaignStatus() const {
  return currentData_ && isText(*currentData_, kCampaignStatusKey, "active");
}

std::optional<plist::Value> QBConfigFileParser::newSoftwareCampaignDevices() const {
  if (!currentData_) return std::nullopt;
  const plist::Value* devices = currentData_->get(kCampaignDevicesKey);
  if (!devices) return std::nullopt;
  return *devices;
}

bool QBConfigFileParser::isNewSoftwareCampaignDevice(std::uint32_t modelId) const {
  if (!currentData_) return false;
  const plist::Array* devices = currentData_->getArray(kCampaignDevicesKey);
  if (!devices) return false;
  for (const plist::Value& entry : *devices)
    if (config_values::hexModelId(entry) == modelId) return true;
  return false;
}
