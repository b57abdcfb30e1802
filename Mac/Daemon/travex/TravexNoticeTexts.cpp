#include "Mac/Daemon/travex/TravexNoticeTexts.h"

#include <string_view>

namespace travex_notice_texts {
namespace {

struct Text {
  std::string_view key;
  std::string_view english;
};

constexpr Text kTexts[] = {
    {"HostConnectedNotificationTitle", "Computer added"},
    {"HostConnected", "%@ now shares your mouse and keyboard."},
    {"TRAVEX_DISABLED_NOTIFICATION_TITLE", "Cross-computer control is off"},
    {"TRAVEX_DISABLED_NOTIFICATION_BODY",
     "Your mouse is charging on its USB cable. Unplug it to move between your computers again."},
    {"TRAVEX_DISABLED_NOTIFICATION_CLOSE", "Close"},
};

}  // namespace

std::string text(const device_strings::Lookup& texts, const std::string& key, const std::string& argument) {
  std::string result = texts(key);
  if (result.empty())
    for (const Text& entry : kTexts)
      if (entry.key == key) result = entry.english;
  if (result.empty()) result = key;
  if (auto at = result.find("%@"); at != std::string::npos) result.replace(at, 2, argument);
  return result;
}

}  // namespace travex_notice_texts
