#include "Mac/Common/FoundationAdditions/NSURL+CorvaneAdditions.h"

#include <algorithm>
#include <system_error>
#include <vector>

#include "Mac/Common/FoundationAdditions/NSLocale+CorvaneAdditions.h"

namespace fs = std::filesystem;

namespace CorvaneAdditions {
namespace {

std::optional<fs::path> sibling(const fs::path& base, const std::string& suffix) {
  if (!base.has_filename()) return std::nullopt;
  std::string name = base.stem().string() + "-" + suffix + base.extension().string();
  return base.parent_path() / name;
}

bool fileExists(const fs::path& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

}  // namespace

std::optional<fs::path> URLByAppendingLocaleIdentifierToLastPathComponent(const fs::path& base,
                                                                          const corv::Locale& locale) {
  auto identifier = platformNeutralLocaleIdentifier(locale);
  if (!identifier) return std::nullopt;
  return sibling(base, *identifier);
}

std::optional<fs::path> URLByAppendingGenericLocaleIdentifierToLastPathComponent(const fs::path& base,
                                                                                 const corv::Locale& locale) {
  auto identifier = platformNeutralLocaleIdentifier(locale);
  if (!identifier) return std::nullopt;
  return sibling(base, identifier->substr(0, identifier->find('_')));
}

std::optional<fs::path> URLOfExistingLocalFileByAppendingLocaleIdentifierToLastPathComponent(
    const fs::path& base, const corv::Locale& locale) {
  auto full = URLByAppendingLocaleIdentifierToLastPathComponent(base, locale);
  if (full && fileExists(*full)) return full;
  auto generic = URLByAppendingGenericLocaleIdentifierToLastPathComponent(base, locale);
  if (generic && fileExists(*generic)) return generic;
  if (generic) {
    // Listing order of the folder, made stable by sorting the names.
    std::vector<fs::path> candidates;
    std::error_code ec;
    for (fs::directory_iterator it(base.parent_path().empty() ? fs::path(".") : base.parent_path(), ec), end;
         !ec && it != end; it.increment(ec)) {
      if (it->path().extension() == base.extension()) candidates.push_back(it->path());
    }
    std::sort(candidates.begin(), candidates.end());
    const std::string wanted = generic->stem().string();
    for (const auto& candidate : candidates) {
      std::string name = candidate.filename().string();
      auto underscore = name.rfind('_');
      if (underscore != std::string::npos && name.substr(0, underscore) == wanted) {
        return base.parent_path().empty() ? candidate.filename() : candidate;
      }
    }
  }
  auto english = sibling(base, "en");
  if (english && fileExists(*english)) return english;
  return std::nullopt;
}

}  // namespace CorvaneAdditions
