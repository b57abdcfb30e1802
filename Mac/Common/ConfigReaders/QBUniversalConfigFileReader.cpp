/*
 * Loads a whole file and hands back its top-level dictionary unchanged, with nullopt for every
 * failure so that QBUniversalConfigFileParser can put its defaults in place.
 */
#include "Mac/Common/ConfigReaders/QBUniversalConfigFileReader.h"

#include "Mac/Common/Utils/NSJSONSerialization+CorvaneAdditions.h"
#include "Platform/plist/File.h"

std::optional<plist::Dictionary> QBUniversalConfigFilePlistReader::readConfigFile() {
  if (filePath().empty()) return std::nullopt;
  auto bytes = plist::readFile(filePath());
  if (!bytes) return std::nullopt;
  auto value = plist::read(std::span<const std::uint8_t>(bytes.value()));
  // A well-formed file with an array at the top ends here too.
  if (!value || !value->isDict()) return std::nullopt;
  return *value->asDict();
}

std::optional<plist::Dictionary> QBUniversalConfigFileJSONReader::readConfigFile() {
  if (filePath().empty()) return std::nullopt;
  auto value = JSON::loadDictionaryFromJSONFile(filePath());
  if (!value || !value->isDict()) return std::nullopt;
  return *value->asDict();
}
