/*
 * Resolves what the user typed to a desktop entry by trying ever looser matches and stopping at
 * the first hit: the exact file id, the id without regard to case, then the Name key. The looser
 * steps and the category search share one scan, which loads entry files in folder order and skips
 * those that aren't launchable.
 */
#include "Mac/Daemon/actions/ApplicationLookup.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <vector>

namespace fs = std::filesystem;

namespace {

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  // The length test must come first: std::equal reads as many characters from b as a has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

bool endsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool isLaunchable(const corv::DesktopEntry& entry) {
  return entry.value("Type").value_or("") == "Application" && entry.value("Hidden").value_or("") != "true";
}

}  // namespace

template <class Match>
std::optional<corv::DesktopEntry> ApplicationLookup::firstMatching(Match match) const {
  for (const auto& [id, file] : directories_.entries()) {
    auto entry = corv::DesktopEntry::load(file);
    if (entry && isLaunchable(*entry) && match(id, *entry)) return entry;
  }
  return std::nullopt;
}

std::optional<corv::DesktopEntry> ApplicationLookup::find(const std::string& nameOrPath) const {
  if (nameOrPath.empty()) return std::nullopt;
  // An absolute path is final: if it fails, no search by name follows.
  if (nameOrPath.front() == '/') {
    if (!endsWith(nameOrPath, ".desktop")) return std::nullopt;
    auto entry = corv::DesktopEntry::load(nameOrPath);
    if (entry && isLaunchable(*entry)) return entry;
    return std::nullopt;
  }
  if (nameOrPath.find('/') != std::string::npos) return std::nullopt;

  std::string name = nameOrPath;
  // The order matters: "Tool.app.desktop" loses ".desktop" and then ".app", leaving "Tool". A bare
  // ".app" leaves nothing and is refused below.
  if (endsWith(name, ".desktop")) name.resize(name.size() - 8);
  if (endsWith(name, ".app")) name.resize(name.size() - 4);
  if (name.empty()) return std::nullopt;

  if (auto entry = corv::DesktopEntry::find(name + ".desktop", directories_)) return entry;
  if (auto entry = firstMatching([&](const std::string& id, const corv::DesktopEntry&) {
        return equalsIgnoringCase(std::string_view(id).substr(0, id.size() - 8), name);
      }))
    return entry;
  return firstMatching([&](const std::string&, const corv::DesktopEntry& entry) {
    return equalsIgnoringCase(entry.value("Name").value_or(""), name);
  });
}

std::optional<corv::DesktopEntry> ApplicationLookup::firstOfCategory(std::string_view category) const {
  return firstMatching([&](const std::string&, const corv::DesktopEntry& entry) {
    const std::string categories = entry.value("Categories").value_or("");
    std::size_t start = 0;
    // Whole items are compared, so "Video" is not found in "AudioVideo;". The last item needs no
    // ';', as a failed find is cut back to the text's length.
    while (start <= categories.size()) {
      const std::size_t end = std::min(categories.find(';', start), categories.size());
      if (std::string_view(categories).substr(start, end - start) == category) return true;
      start = end + 1;
    }
    return false;
  });
}
