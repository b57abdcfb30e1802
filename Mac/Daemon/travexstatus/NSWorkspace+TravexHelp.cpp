/*
 * Works out the help page's address from the locale's region and the configured hosts, then has
 * xdg-open show it. The three shorter functions fix the section at 0, 1 or 2 and end in the one
 * that launches, using its default, current locale.
 */
#include "Mac/Daemon/travexstatus/NSWorkspace+TravexHelp.h"

#include "Platform/desktop/Launcher.h"

namespace TravexHelp {

namespace {
constexpr const char* kHelpPath = "/article/corvanetravex-help";

// The host with its scheme: https where the setting names none.
std::string withScheme(const std::string& host) {
  if (host.find("://") != std::string::npos) return host;
  return "https://" + host;
}
}  // namespace

std::optional<std::string> travexHelpAddress(int section, const corv::Locale& locale, const SupportHosts& hosts) {
  const std::string& identifier = locale.identifier();
  const auto underscore = identifier.find('_');
  // "en_US" passes with region "US"; "en" and "en_" have no region and give no address.
  if (underscore == std::string::npos || underscore + 1 >= identifier.size()) return std::nullopt;
  const std::string region = identifier.substr(underscore + 1);
  // Only a region of exactly "JP" picks japanHost. There is no falling back from one host to the
  // other: an empty chosen host gives no address, even if the other is set.
  const std::string& host = region == "JP" ? hosts.japanHost : hosts.host;
  if (host.empty()) return std::nullopt;
  std::string address = withScheme(host);
  while (!address.empty() && address.back() == '/') address.pop_back();
  address += kHelpPath;
  // The fragment comes last, after the path. Sections 2, 7 and -1 all lead to troubleshooting.
  if (section == 1)
    address += "#keyboardlink";
  else if (section != 0)
    address += "#troubleshooting";
  return address;
}

void openTravexHelpForDeviceExtendedAndScrollToSection(desktop::Launcher& workspace, std::uint32_t, std::uint32_t,
                                                      int section, const SupportHosts& hosts,
                                                      const corv::Locale& locale) {
  if (const auto address = travexHelpAddress(section, locale, hosts)) workspace.launch({"xdg-open", *address}, false);
}

void openTravexHelpForDeviceExtended(desktop::Launcher& workspace, std::uint32_t modelId, std::uint32_t extendedModelId,
                                     const SupportHosts& hosts) {
  openTravexHelpForDeviceExtendedAndScrollToSection(workspace, modelId, extendedModelId, 0, hosts);
}

void openTravexKeyboardLinkHelpForDeviceExtended(desktop::Launcher& workspace, std::uint32_t modelId,
                                                 std::uint32_t extendedModelId, const SupportHosts& hosts) {
  openTravexHelpForDeviceExtendedAndScrollToSection(workspace, modelId, extendedModelId, 1, hosts);
}

void openTravexTroubleshootingHelpForDeviceExtended(desktop::Launcher& workspace, std::uint32_t modelId,
                                                    std::uint32_t extendedModelId, const SupportHosts& hosts) {
  openTravexHelpForDeviceExtendedAndScrollToSection(workspace, modelId, extendedModelId, 2, hosts);
}

}  // namespace TravexHelp
