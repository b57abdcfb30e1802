// A downloaded campaign settings file: read as the JSON campaign reader reads it, then
// chosen by the campaign parser.
#include <cstddef>
#include <cstdint>
#include <string>

#include "CampaignChecks.h"
#include "Mac/Common/ConfigReaders/QBConfigFileReader.h"
#include "Mac/Common/Utils/NSJSONSerialization+CorvaneAdditions.h"

namespace {

struct TextReader final : QBConfigFileReaderProtocol {
  std::optional<plist::Dictionary> object;
  std::optional<plist::Dictionary> readConfigFile() override { return QBConfigFileReader::verifyConfigFile(object); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto value = CorvaneAdditions::JSONObjectWithString(std::string(reinterpret_cast<const char*>(data), size));
  auto reader = std::make_unique<TextReader>();
  if (value && value->isDict()) reader->object = *value->asDict();
  auto parser = QBConfigFileParser::configFileParser(std::move(reader));
  parser->updateConfigFileContent();
  checkChosenCampaign(*parser);
  return 0;
}
