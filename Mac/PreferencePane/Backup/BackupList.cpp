#include "Mac/PreferencePane/Backup/BackupList.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>
#include <QTimeZone>

#include <algorithm>

#include "Mac/Common/FoundationAdditions/NSNumber+CORVAdditions.h"
#include "Mac/Common/Utils/NSJSONSerialization+CorvaneAdditions.h"
#include "Mac/PaneLog/PaneLog.h"

namespace prefpane::BackupList {

namespace {
constexpr const char* kTag = "MoreSettingsBackupsOverview";

// The path's components: platform, version, computer id, model, serial, time, then the
// machine name's three "::"-ended parts (name, maker, model) or anything else.
enum Group {
  kPlatform = 1,
  kVersion,
  kComputer,
  kModel,
  kSerial,
  kTime,
  kComputerName,
  kComputerMaker,
  kComputerModel,
  kOtherName
};

const QRegularExpression& pathPattern() {
  static const QRegularExpression pattern(
      R"(^/([^/]*)/([^/]*)/([^/]*)/([^/]*)/([^/]*)/([^/]*)/(?:(?:([^\:]*)\:\:([^\:]*)\:\:([^\:]*)\:\:)|(.*)))");
  return pattern;
}

// "yyyyMMdd'T'HHmmss'Z'" in UTC; none unless the text is exactly that.
std::optional<plist::Date> backupTime(const QString& text) {
  if (text.size() != 16 || text[8] != 'T' || text[15] != 'Z') return std::nullopt;
  for (int i = 0; i < 15; ++i)
    if (i != 8 && !text[i].isDigit()) return std::nullopt;
  const QDate date = QDate::fromString(text.left(8), "yyyyMMdd");
  const QTime time = QTime::fromString(text.mid(9, 6), "HHmmss");
  if (!date.isValid() || !time.isValid()) return std::nullopt;
  const QDateTime when(date, time, QTimeZone::utc());
  return plist::Date::fromUnixTime(static_cast<double>(when.toSecsSinceEpoch()));
}

std::string orUnknown(const QString& text, const Names& names) {
  return text.isEmpty() ? names.unknown : text.toStdString();
}

double whenOf(const plist::Value& entry) {
  const plist::Dictionary* d = entry.asDict();
  const plist::Value* when = d ? d->get("when") : nullptr;
  const auto date = when ? when->asDate() : std::nullopt;
  return date ? date->secondsSinceReferenceDate : 0;
}
}  // namespace

std::optional<plist::Dictionary> entryFromPath(const std::string& path, std::uint32_t modelId, const Names& names) {
  const QString text = QString::fromStdString(path);
  const QRegularExpressionMatch match = pathPattern().match(text);
  if (!match.hasMatch()) return std::nullopt;
  const QString model = match.captured(kModel);
  const auto modelNumber = CORVAdditions::numberWithHex(model.toStdString());
  if (static_cast<std::uint32_t>(modelNumber.value_or(0)) != modelId) return std::nullopt;
  const QString platform = match.captured(kPlatform);
  if (platform.toLower() != kPlatformName) {
    paneLog(kTag, 3, "-- skipping a backup of platform %s", platform.toStdString().c_str());
    return std::nullopt;
  }
  // A serial that is no hexadecimal number would leave the entry without one.
  const QString serialText = match.captured(kSerial);
  const auto serial = CORVAdditions::numberWithHex(serialText.toStdString());
  if (serialText.isEmpty() || !serial) return std::nullopt;
  const auto when = backupTime(match.captured(kTime));
  if (!when) return std::nullopt;
  QString computerName = match.captured(kComputerName);
  if (computerName.endsWith(".local")) computerName.chop(6);
  plist::Dictionary computer{
      {"name", orUnknown(computerName, names)},
      {"model", orUnknown(match.captured(kComputerModel), names)},
      {"identifier", match.captured(kComputer).toStdString()},
      {"system", plist::Dictionary{{"name", platform.toStdString()}, {"version", match.captured(kVersion).toStdString()}}},
  };
  return plist::Dictionary{
      {"computer", std::move(computer)},
      {"Device", plist::Dictionary{{"model", model.toStdString()}, {"serial", static_cast<std::int64_t>(*serial)}}},
      {"when", *when},
      {"path", path},
  };
}

std::optional<plist::Array> entriesFromPathList(const std::string& json, std::uint32_t modelId, const Names& names) {
  if (json.empty()) return std::nullopt;
  const auto parsed = CorvaneAdditions::JSONObjectWithString(json);
  const plist::Array* paths = parsed ? parsed->asArray() : nullptr;
  if (!paths || paths->empty()) return std::nullopt;
  plist::Array entries;
  for (const plist::Value& value : *paths) {
    const std::string* path = value.asString();
    if (!path) continue;
    if (auto entry = entryFromPath(*path, modelId, names)) entries.emplace_back(std::move(*entry));
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [](const plist::Value& a, const plist::Value& b) { return whenOf(a) > whenOf(b); });
  return entries;
}

const plist::Dictionary* selectedEntry(const plist::Array& entries) {
  for (const plist::Value& value : entries)
    if (const plist::Dictionary* entry = value.asDict(); entry && entry->getBool("selected")) return entry;
  return nullptr;
}

void selectOnly(plist::Array& entries, std::size_t index) {
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (entries[i].asDict()) entries[i].set("selected", i == index);
}

}  // namespace prefpane::BackupList
