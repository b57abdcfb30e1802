/*
 * Turns a campaign file on disk into a dictionary with short keys, by one route for property lists
 * and one for JSON. The property-list route renames the keys and stops at the first gap, while the
 * JSON route keeps the keys and fills gaps through verifyConfigFile. Neither route reports a
 * failed read as nullopt: callers get an empty or a default dictionary.
 */
#include "Mac/Common/ConfigReaders/QBConfigFileReader.h"

#include "Mac/Common/ConfigReaders/ConfigValueKinds.h"
#include "Mac/Common/Utils/NSJSONSerialization+CorvaneAdditions.h"
#include "Platform/plist/File.h"

plist::Dictionary QBConfigFileReader::verifyConfigFile(const std::optional<plist::Dictionary>& dictionary) {
  // Only the number of keys counts: {"a":1,"b":2,"c":3} passes unchanged, so callers cannot rely
  // on a status being there.
  if (dictionary && dictionary->size() >= 3) return *dictionary;
  plist::Dictionary result = dictionary.value_or(plist::Dictionary{});
  if (!config_values::hasValueOfItsKind(result, kCampaignKey)) result.set(kCampaignKey, std::string());
  if (!config_values::hasValueOfItsKind(result, kCampaignStatusKey)) result.set(kCampaignStatusKey, std::string());
  if (!config_values::hasValueOfItsKind(result, kCampaignDevicesKey)) result.set(kCampaignDevicesKey, plist::Dictionary{});
  return result;
}

plist::Dictionary QBConfigFilePlistReader::normalisedFromStoredForm(const plist::Dictionary& stored) {
  plist::Dictionary result;
  const std::pair<const char*, const char*> order[] = {{kCampaignKey, kPlistCampaignKey},
                                                       {kCampaignStatusKey, kPlistCampaignStatusKey},
                                                       {kCampaignDevicesKey, kPlistCampaignDevicesKey}};
  for (const auto& [key, storedKey] : order) {
    const plist::Value* value = stored.get(storedKey);
    // The order of the list decides what survives: without a status the devices are dropped even
    // if stored, and the early return leaves out "campaigns" too.
    if (!value || !config_values::isOfItsKind(key, *value)) return result;
    result.set(key, *value);
  }
  const plist::Value* campaigns = stored.get(kPlistCampaignsKey);
  result.set(kCampaignsKey, campaigns ? *campaigns : plist::Value(plist::Array{}));
  return result;
}

std::optional<plist::Dictionary> QBConfigFilePlistReader::readConfigFile() {
  auto bytes = plist::readFile(filePath());
  if (!bytes) return plist::Dictionary{};
  auto value = plist::read(std::span<const std::uint8_t>(bytes.value()));
  if (!value || !value->isDict()) return plist::Dictionary{};
  return normalisedFromStoredForm(*value->asDict());
}

std::optional<plist::Dictionary> QBConfigFileJSONReader::readConfigFile() {
  std::optional<plist::Dictionary> object;
  if (auto value = JSON::loadDictionaryFromJSONFile(filePath()); value && value->isDict()) object = *value->asDict();
  return verifyConfigFile(object);
}
