/*
 * Picks one file out of a folder by its name. The names are listed and sorted first, then tested
 * one by one, and the file itself is looked at only once its name has passed. A folder that cannot
 * be listed and one without a match give the caller the same empty result.
 */
#include "Mac/Daemon/campaigns/UpdatesFolderFiles.h"

#include <algorithm>

namespace updates_folder {

std::optional<std::vector<std::string>> listing(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::directory_iterator it(folder, error);
  if (error) return std::nullopt;
  std::vector<std::string> names;
  for (const auto& entry : it) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

bool qualifies(const std::string& name, const std::string& part, const std::string& extension) {
  const auto has = [&](const std::string& text) { return name.find(text) != std::string::npos; };
  return !has(extension + ".sig") && !has(extension + ".sigx") && has(extension) && has(part);
}

std::optional<std::filesystem::path> pick(const std::filesystem::path& folder, const std::string& part,
                                          const std::string& extension, Pick which) {
  const auto names = listing(folder);
  if (!names) return std::nullopt;
  std::optional<std::filesystem::path> chosen;
  for (const std::string& name : *names) {
    if (!qualifies(name, part, extension)) continue;
    const std::filesystem::path path = folder / name;
    std::error_code error;
    // A failed status query yields a type that is not regular, so an entry removed since the
    // listing is skipped as well.
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(path, error))) continue;
    // Each later match replaces the earlier one, so Pick::Last ends with the greatest name.
    chosen = path;
    if (which == Pick::First) break;
  }
  return chosen;
}

}  // namespace updates_folder
