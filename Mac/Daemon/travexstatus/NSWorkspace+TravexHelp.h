#pragma once
// The cross-computer feature's help page in the user's browser, optionally at its
// keyboard-link or troubleshooting section. The page lies on the maker's support host, the
// one for Japan where the user's region is Japan; each host is a setting with its scheme
// (https where the setting names none).

#include <cstdint>
#include <optional>
#include <string>

#include "Mac/Common/FoundationAdditions/Locale.h"

namespace desktop {
class Launcher;
}

namespace TravexHelp {

struct SupportHosts {
  std::string host = "https://support.corvane.com";
  std::string japanHost = "https://support.corvane.co.jp";
};

// The page's address for a section (0 the page, 1 keyboard link, any other troubleshooting);
// none without a region in `locale` or a host.
std::optional<std::string> travexHelpAddress(int section, const corv::Locale& locale, const SupportHosts& hosts);

// Each opens the address with xdg-open; nothing without one. The device does not change
// the page.
void openTravexHelpForDeviceExtendedAndScrollToSection(desktop::Launcher& workspace, std::uint32_t modelId,
                                                      std::uint32_t extendedModelId, int section,
                                                      const SupportHosts& hosts,
                                                      const corv::Locale& locale = corv::Locale::current());
void openTravexHelpForDeviceExtended(desktop::Launcher& workspace, std::uint32_t modelId,
                                     std::uint32_t extendedModelId, const SupportHosts& hosts);
void openTravexKeyboardLinkHelpForDeviceExtended(desktop::Launcher& workspace, std::uint32_t modelId,
                                                 std::uint32_t extendedModelId, const SupportHosts& hosts);
void openTravexTroubleshootingHelpForDeviceExtended(desktop::Launcher& workspace, std::uint32_t modelId,
                                                    std::uint32_t extendedModelId, const SupportHosts& hosts);

}  // namespace TravexHelp
