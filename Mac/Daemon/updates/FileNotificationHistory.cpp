#include "Mac/Daemon/updates/FileNotificationHistory.h"

#include <cmath>

#include "Mac/Common/OtherAdditions/PathUtils.h"
#include "Mac/Daemon/updates/UpdaterClientLog.h"
#include "Platform/plist/File.h"
#include "Platform/plist/PropertyList.h"

namespace {

// The history holds a few dates per product; a much larger file is none of ours.
constexpr std::size_t kMaxHistorySize = 1024 * 1024;

}  // namespace

FileNotificationHistory::FileNotificationHistory()
    : file_(PathUtils::GetApplicationSupportFolder().empty()
                ? std::filesystem::path()
                : PathUtils::GetApplicationSupportFolder() / kFileName) {}

plist::Dictionary& FileNotificationHistory::history() {
  if (history_) return *history_;
  history_.emplace();
  if (file_.empty()) return *history_;
  std::error_code error;
  if (!std::filesystem::exists(file_, error)) return *history_;
  const auto bytes = plist::readFile(file_, kMaxHistorySize);
  if (!bytes) {
    UPDATER_CLIENT_LOG(0, "FileNotificationHistory - %s counts as empty: %s", file_.c_str(), bytes.error().c_str());
    return *history_;
  }
  const auto value = plist::read(std::span<const std::uint8_t>(*bytes));
  if (value && value->isDict()) {
    history_ = *value->asDict();
  } else {
    UPDATER_CLIENT_LOG(0, "FileNotificationHistory - %s counts as empty: %s", file_.c_str(),
                       value ? "no dictionary" : value.error().c_str());
  }
  return *history_;
}

std::optional<QBNotificationHistory::Time> FileNotificationHistory::getLastUpdateNotification(const std::string& key) {
  const plist::Dictionary* section = history().getDict(kSection);
  const plist::Value* date = section ? section->get(key) : nullptr;
  const std::optional<plist::Date> when = date ? date->asDate() : std::nullopt;
  if (!when || !std::isfinite(when->unixTime())) return std::nullopt;
  const auto since = std::chrono::duration<double>(when->unixTime());
  return Time(std::chrono::duration_cast<Time::duration>(since));
}

void FileNotificationHistory::saveUpdateNotificationTime(const std::string& key) {
  plist::Dictionary& all = history();
  plist::Dictionary section = all.getDict(kSection) ? *all.getDict(kSection) : plist::Dictionary();
  const double now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  section.set(key, plist::Date::fromUnixTime(now));
  all.set(kSection, std::move(section));
  saveCache();
}

void FileNotificationHistory::removeUpdateNotification(const std::string& key) {
  plist::Dictionary& all = history();
  const plist::Dictionary* found = all.getDict(kSection);
  if (!found) return;
  plist::Dictionary section = *found;
  section.remove(key);
  all.set(kSection, std::move(section));
}

void FileNotificationHistory::saveCache() {
  plist::Dictionary& all = history();
  if (file_.empty()) return;
  const auto bytes = plist::write(plist::Value(all), plist::Format::Xml);
  if (!bytes) {
    UPDATER_CLIENT_LOG(0, "FileNotificationHistory - %s not written: %s", file_.c_str(), bytes.error().c_str());
    return;
  }
  if (const auto written = plist::writeFileAtomically(file_, *bytes); !written)
    UPDATER_CLIENT_LOG(0, "FileNotificationHistory - %s not written: %s", file_.c_str(), written.error().c_str());
}
