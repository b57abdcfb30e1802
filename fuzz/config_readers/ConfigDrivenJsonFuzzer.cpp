// A downloaded config-driven notice data file, merged as it is and reduced to a language:
// every model entry is a dictionary under an upper-case key afterwards.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>

#include "Mac/Common/ConfigReaders/QBConfigDrivenParser.h"
#include "Mac/Common/Utils/NSJSONSerialization+CorvaneAdditions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto value = CorvaneAdditions::JSONObjectWithString(std::string(reinterpret_cast<const char*>(data), size));
  if (!value || !value->isDict()) return 0;
  for (const char* locale : {"de_DE", "pt_BR", ""}) {
    QBConfigDrivenParser parser(QBUniversalConfigDictionaryPlistReader::configFileReader(*value->asDict()),
                                std::nullopt, corv::Locale(locale));
    parser.updateConfigFileContent();
    const plist::Dictionary result = parser.configFileDictionary();
    const plist::Dictionary* notice = result.getDict(kConfigDrivenNotificationDataKey);
    const plist::Dictionary* strings = notice ? notice->getDict(kConfigDrivenNotificationStringsKey) : nullptr;
    if (!strings) continue;
    for (const auto& [key, entry] : *strings) {
      if (!entry.isDict()) __builtin_trap();
      if (key == kConfigDrivenNotificationDefaultKey) continue;
      for (char c : key)
        if (std::islower(static_cast<unsigned char>(c))) __builtin_trap();
    }
  }
  return 0;
}
