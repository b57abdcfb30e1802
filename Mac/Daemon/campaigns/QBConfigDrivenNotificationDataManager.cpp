/*
 * Each answer starts from configParser(), which parses a snapshot of the global settings, and most
 * go on through entryForDevice to pick the notice data of one model. Title, info and cancel texts
 * fall back to a translated built-in key, while the download button and the image may be absent.
 * Because the parser works on a snapshot, downloadConfigDataFile drops it after merging new data,
 * and the next question builds another.
 */
#include "Mac/Daemon/campaigns/QBConfigDrivenNotificationDataManager.h"

#include <cstdio>

#include "Mac/Common/ConfigReaders/QBUniversalConfigFileReader.h"
#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/campaigns/UpdatesFolderFiles.h"

namespace {

constexpr const char* kTag = "QBConfigDrivenNotificationDataManager";

// Searches from the start again after each removal, so "a.png.png" becomes "a", and an extension
// that forms only when two parts close up is removed too.
std::string withoutPngExtensions(std::string name) {
  for (auto at = name.find(".png"); at != std::string::npos; at = name.find(".png")) name.erase(at, 4);
  return name;
}

}  // namespace

QBConfigDrivenNotificationDataManager::QBConfigDrivenNotificationDataManager(Environment environment)
    : environment_(std::move(environment)) {
  corv::trace(kTag, 2, "%s", "configDrivenNotificationDataManager");
}

QBConfigDrivenNotificationDataManager::~QBConfigDrivenNotificationDataManager() {
  corv::trace(kTag, 2, "%s", "dealloc");
}

// Settings changed by others are not seen until the parser is dropped. The returned reference must
// not be kept across downloadConfigDataFile, which destroys the parser.
QBConfigDrivenParser& QBConfigDrivenNotificationDataManager::configParser() {
  if (!parser_) {
    parser_ = std::make_unique<QBConfigDrivenParser>(
        QBUniversalConfigDictionaryPlistReader::configFileReader(environment_.settings.current()), std::nullopt,
        environment_.locale);
    parser_->updateConfigFileContent();
  }
  return *parser_;
}

std::optional<plist::Dictionary> QBConfigDrivenNotificationDataManager::entryForDevice(std::uint32_t modelId) {
  char key[16];
  // The key is the model id in upper-case hexadecimal without prefix or leading zeros: 2587 gives
  // "A1B". Eight digits and the terminator fit the buffer.
  std::snprintf(key, sizeof key, "%X", unsigned(modelId));
  // Kept in a local because the pointers below lead into it; the entry found is copied out on
  // return.
  const plist::Dictionary data = configParser().configFileDictionary();
  const plist::Dictionary* notice = data.getDict(kConfigDrivenNotificationDataKey);
  const plist::Dictionary* strings = notice ? notice->getDict(kConfigDrivenNotificationStringsKey) : nullptr;
  const plist::Dictionary* entry = nullptr;
  if (strings) entry = strings->getDict(key);
  // The default entry stands in for a whole missing entry, not for single fields: a model entry
  // without a title does not take the default entry's title.
  if (strings && !entry) entry = strings->getDict(kConfigDrivenNotificationDefaultKey);
  corv::trace(kTag, 3, "dict: %s", entry ? "found" : "(null)");
  if (!entry) return std::nullopt;
  return *entry;
}

// Tries the entry's string, then the translation of `defaultKey`, then the key itself. A string
// present in the entry is used even when it is empty.
std::string QBConfigDrivenNotificationDataManager::textOr(std::uint32_t modelId, const char* key,
                                                          const char* defaultKey) {
  const auto entry = entryForDevice(modelId);
  if (entry)
    if (const plist::Value* value = entry->get(key); value && value->isString()) return *value->asString();
  const std::string translated = environment_.localized ? environment_.localized(defaultKey) : std::string();
  return translated.empty() ? defaultKey : translated;
}

std::string QBConfigDrivenNotificationDataManager::titleTextForDevice(std::uint32_t modelId) {
  return textOr(modelId, kDialogTitleKey, "ConfigDrivenTitleDefault");
}

std::string QBConfigDrivenNotificationDataManager::infoTextForDevice(std::uint32_t modelId) {
  return textOr(modelId, kDialogInfoKey, "ConfigDrivenInfoDefault");
}

std::string QBConfigDrivenNotificationDataManager::cancelButtonTextForDevice(std::uint32_t modelId) {
  return textOr(modelId, kDialogCancelButtonTitleKey, "DISMISS");
}

// Has no built-in text to fall back to, unlike the cancel button, so a caller can tell that no
// download button text was supplied.
std::optional<std::string> QBConfigDrivenNotificationDataManager::okButtonTextForDevice(std::uint32_t modelId) {
  const auto entry = entryForDevice(modelId);
  if (!entry) return std::nullopt;
  const plist::Value* value = entry->get(kDialogOKButtonTitleKey);
  if (!value || !value->isString()) return std::nullopt;
  return *value->asString();
}

std::optional<std::string> QBConfigDrivenNotificationDataManager::imagePathForDevice(std::uint32_t modelId) {
  const auto entry = entryForDevice(modelId);
  if (!entry) return std::nullopt;
  // An entry without an image name (or with an empty one) has no image of its own.
  const plist::Value* name = entry->get(kDialogImageNameKey);
  if (!name || !name->isString()) return std::nullopt;
  // The extension is taken off because the lookup below is given ".png" separately. A name that
  // was nothing but the extension ends up empty and counts as no image.
  const std::string imageName = withoutPngExtensions(*name->asString());
  if (imageName.empty()) return std::nullopt;
  corv::trace(kTag, 3, "Updates folder: %s", environment_.updatesFolder.c_str());
  const auto path = updates_folder::pick(environment_.updatesFolder, imageName, ".png", updates_folder::Pick::Last);
  corv::trace(kTag, 3, "Introduction image file path: %s for device: %X", path ? path->c_str() : "(null)",
              unsigned(modelId));
  if (!path) return std::nullopt;
  return path->string();
}

// One answer for all models, read beside the per-model strings; a missing value or one that does
// not read as a boolean gives false.
bool QBConfigDrivenNotificationDataManager::forceShowDialogAgain() {
  const plist::Dictionary data = configParser().configFileDictionary();
  const plist::Dictionary* notice = data.getDict(kConfigDrivenNotificationDataKey);
  const plist::Value* value = notice ? notice->get(kForceShowDialogAgainKey) : nullptr;
  const bool again = value && value->readBool().value_or(false);
  corv::trace(kTag, 2, "iskForceShowDialogAgain: %d", int(again));
  return again;
}

void QBConfigDrivenNotificationDataManager::downloadConfigDataFile() {
  const auto file = updates_folder::pick(environment_.updatesFolder, kConfigDrivenNotificationDataFileName, ".json",
                                         updates_folder::Pick::First);
  if (!file) return;
  // The file's dictionary is merged whole, with its own keys, and a failed read leaves the
  // settings untouched.
  if (const auto data = QBUniversalConfigFileJSONReader(file->string()).readConfigFile())
    environment_.settings.merge(*data);
  // Without this the answers would still come from the old snapshot. It is dropped after a failed
  // read too, but kept when there was no file.
  parser_.reset();
}
