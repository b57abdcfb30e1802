#include "CrossPlatform/ssoutil/src/MachineIdentity.h"

#include <fstream>
#include <sstream>

#include "Platform/desktop/ComputerName.h"

namespace corv::ssoUtil {
namespace {

// Files of the DMI table and os-release are small; a larger one is not what it claims to be.
constexpr std::streamsize kLongestFile = 64 * 1024;

std::string readSmallFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return {};
  std::string text(static_cast<std::size_t>(kLongestFile), '\0');
  in.read(text.data(), kLongestFile);
  text.resize(static_cast<std::size_t>(in.gcount()));
  return text;
}

std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

std::filesystem::path under(const std::filesystem::path& root, const char* path) { return root / path; }

}  // namespace

std::string osReleaseValue(const std::string& text, const std::string& key) {
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    line = trimmed(line);
    if (!line.starts_with(key + "=")) continue;
    std::string value = line.substr(key.size() + 1);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
      const char quote = value.front();
      std::string unquoted;
      for (std::size_t i = 1; i + 1 < value.size(); ++i) {
        if (quote == '"' && value[i] == '\\' && i + 2 < value.size()) ++i;
        unquoted += value[i];
      }
      value = unquoted;
    }
    return value;
  }
  return {};
}

std::string pathComponentOf(const std::string& text) {
  std::string component = trimmed(text);
  for (char& c : component) {
    if (c == '/' || c == ':') c = '-';
  }
  return component;
}

std::string machineNameOf(const std::string& computerName, const std::string& maker, const std::string& model) {
  const std::string modelPart = pathComponentOf(model);
  if (modelPart.empty()) return {};
  return pathComponentOf(computerName) + "::" + pathComponentOf(maker) + "::" + modelPart + "::?";
}

MachineIdentity readMachineIdentity(const MachineIdentitySources& sources) {
  MachineIdentity identity;
  identity.osName = "Linux";
  std::string osRelease = readSmallFile(under(sources.root, "etc/os-release"));
  if (osRelease.empty()) osRelease = readSmallFile(under(sources.root, "usr/lib/os-release"));
  identity.osVersion = pathComponentOf(osReleaseValue(osRelease, "VERSION_ID"));
  const std::string maker = readSmallFile(under(sources.root, "sys/class/dmi/id/sys_vendor"));
  const std::string model = readSmallFile(under(sources.root, "sys/class/dmi/id/product_name"));
  const std::string computer =
      sources.computerName ? sources.computerName() : desktop::computerName(sources.hostnameBus);
  identity.machineName = machineNameOf(computer, maker, model);
  return identity;
}

}  // namespace corv::ssoUtil
