// The campaign settings as stored in the global settings file: the property list read,
// normalised, and chosen by the campaign parser.
#include <cstddef>
#include <cstdint>
#include <span>

#include "CampaignChecks.h"
#include "Mac/Common/ConfigReaders/QBConfigFileReader.h"
#include "Platform/plist/PropertyList.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto value = plist::read(std::span<const std::uint8_t>(data, size));
  if (!value || !value->isDict()) return 0;
  const plist::Dictionary& stored = *value->asDict();
  const plist::Dictionary normalised = QBConfigFilePlistReader::normalisedFromStoredForm(stored);
  if (normalised.size() > 4) __builtin_trap();
  checkChosenCampaign(*QBConfigFileParser::configFileParserWithPlistDictionary(stored));
  return 0;
}
