/*
 * Looks up installed applications through their desktop entries, by identifier or by file, and
 * gives the name to show for one. Both lookups pair the entry with its file id, and that id is the
 * key under which displayFriendlyName remembers a name.
 */
#include "Mac/Common/OtherAdditions/ApplicationBundle.h"

#include <map>
#include <mutex>

namespace corv {

std::optional<ApplicationBundle> ApplicationBundle::withIdentifier(const std::string& identifier,
                                                                   const DesktopEntryDirectories& directories) {
  if (identifier.empty()) return std::nullopt;
  auto entry = DesktopEntry::find(identifier + ".desktop", directories);
  if (!entry) return std::nullopt;
  return ApplicationBundle{identifier, std::move(*entry)};
}

std::optional<ApplicationBundle> ApplicationBundle::atPath(const std::filesystem::path& desktopFile) {
  if (desktopFile.extension() != ".desktop") return std::nullopt;
  auto entry = DesktopEntry::load(desktopFile);
  // An entry without a Type counts as no application, like one of type Link.
  if (!entry || entry->value("Type").value_or("") != "Application") return std::nullopt;
  return ApplicationBundle{desktopFile.stem().string(), std::move(*entry)};
}

}  // namespace corv

namespace CorvaneAdditions {

std::optional<std::string> displayFriendlyName(const corv::ApplicationBundle& bundle) {
  static std::mutex mutex;
  static std::map<std::string, std::string> names;
  // Held from the lookup to the insertion, since the map is shared by all threads.
  std::lock_guard lock(mutex);
  if (!bundle.identifier.empty()) {
    if (auto it = names.find(bundle.identifier); it != names.end()) return it->second;
  }
  auto name = bundle.entry.localizedValue("Name", corv::messagesLocaleName());
  if (!name || name->empty()) return std::nullopt;
  // "Notes.app" becomes "Notes"; a name that is just ".app" stays.
  if (name->size() > 4 && name->compare(name->size() - 4, 4, ".app") == 0) name->resize(name->size() - 4);
  // A missing name is not remembered, so the next call reads the entry again.
  if (!bundle.identifier.empty()) names.emplace(bundle.identifier, *name);
  return name;
}

}  // namespace CorvaneAdditions
