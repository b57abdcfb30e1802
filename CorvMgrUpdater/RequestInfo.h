#pragma once
// One update request, as the updater's command line gives it.

#include <cstdint>
#include <string>
#include <vector>

#include "CorvMgrUpdater/ResultCodeSet.h"

namespace purvek {

struct RequestInfo {
  std::string serverHost;
  std::string businessUnit;
  std::string applicationName;
  std::string applicationVersion;
  std::string brand;
  std::string productName;
  std::string productExtension;
  std::string productVersion;
  std::string osFlag;
  std::string osBit;
  std::string publicKeyPath;
  std::string userId;
  std::vector<std::string> queryStrings;
  std::string recordFolder;
  std::string copyDirectory;
  ResultCodeSet successCodes;
  ResultCodeSet cancelCodes;
  ResultCodeSet failureCodes;
  bool check = false;
  bool download = true;
  bool execute = true;
  bool overwrite = false;
  bool skipElevated = false;
  std::uint32_t contextId = 0;
  std::uint32_t messageId = 0;
  std::uint64_t window = 0;
};

}  // namespace purvek
