// The two side device lists the agent reads from the updater's folders: the older
// product's property list and the newer product's JSON list, and the choice of the
// newer list among a folder's names. The first input byte picks the reader.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "Mac/Daemon/devices/QBDeviceIoManager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::span<const std::uint8_t> rest(data + 1, size - 1);
  switch (data[0] % 3) {
    case 0: {
      if (auto list = QBDeviceIoManager::parseAmbrelList(rest)) {
        if (const plist::Dictionary* devices = list->getDict("devices"))
          for (const auto& entry : *devices)
            if (const plist::Dictionary* device = entry.value.asDict()) (void)device->getString("name");
      }
      break;
    }
    case 1: {
      auto keys = QBDeviceIoManager::parseNewNonBrivelList(std::string(rest.begin(), rest.end()));
      if (keys)
        for (const auto& key : *keys) (void)key.size();
      break;
    }
    default: {
      // Names separated by NUL bytes.
      std::vector<std::string> names(1);
      for (std::uint8_t byte : rest) {
        if (byte == 0)
          names.emplace_back();
        else
          names.back() += static_cast<char>(byte);
      }
      if (auto picked = QBDeviceIoManager::pickNewNonBrivelFileName(names)) {
        if (picked->find(".json.sig") != std::string::npos || picked->find("npidevices") == std::string::npos)
          __builtin_trap();
      }
      break;
    }
  }
  return 0;
}
