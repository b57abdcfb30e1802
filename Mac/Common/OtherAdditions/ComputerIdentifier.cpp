#include "Mac/Common/OtherAdditions/ComputerIdentifier.h"

#include <cctype>
#include <fstream>

#include "Mac/Common/FoundationAdditions/NSData+VoZAdditions.h"

namespace corv {

const std::vector<std::filesystem::path>& defaultMachineIdFiles() {
  static const std::vector<std::filesystem::path> files{"/etc/machine-id", "/var/lib/dbus/machine-id"};
  return files;
}

std::optional<std::string> computerIdentifierFromMachineId(const std::vector<std::filesystem::path>& machineIdFiles) {
  for (const auto& file : machineIdFiles) {
    std::ifstream in(file);
    std::string id;
    if (!std::getline(in, id)) continue;
    while (!id.empty() && std::isspace(static_cast<unsigned char>(id.back()))) id.pop_back();
    if (id.empty()) continue;
    if (auto digest = checksum::checksum(corv::Bytes(id.begin(), id.end()))) return digest;
  }
  return std::nullopt;
}

}  // namespace corv
