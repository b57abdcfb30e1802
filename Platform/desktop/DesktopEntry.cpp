#include "Platform/desktop/DesktopEntry.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string_view>

namespace fs = std::filesystem;

namespace corv {

namespace {

constexpr std::string_view kGroup = "[Desktop Entry]";
constexpr std::size_t kMaxEntrySize = 1 << 20;  // a desktop entry is a few KB
constexpr int kMaxSearchDepth = 8;

std::string trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return std::string(text.substr(first, last - first + 1));
}

// The escapes of string values: \s \n \t \r \\.
std::string unescapeValue(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    switch (text[++i]) {
      case 's': out += ' '; break;
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case '\\': out += '\\'; break;
      default: out += '\\'; out += text[i]; break;  // kept for the Exec rules
    }
  }
  return out;
}

std::vector<fs::path> splitDirectories(const char* list) {
  std::vector<fs::path> out;
  if (!list) return out;
  std::string_view rest(list);
  while (!rest.empty()) {
    std::string_view piece = rest.substr(0, rest.find(':'));
    rest.remove_prefix(std::min(rest.size(), piece.size() + 1));
    if (!piece.empty() && piece.front() == '/') out.emplace_back(piece);
  }
  return out;
}

// Exec splitting: arguments separated by blanks; inside double quotes a backslash
// escapes " ` $ and \.
std::optional<std::vector<std::string>> splitExec(std::string_view exec) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false;
  for (std::size_t i = 0; i < exec.size(); ++i) {
    const char c = exec[i];
    if (c == '"') {
      inWord = true;
      for (++i;; ++i) {
        if (i >= exec.size()) return std::nullopt;  // unterminated quote
        if (exec[i] == '"') break;
        if (exec[i] == '\\' && i + 1 < exec.size() && std::string_view("\"`$\\").find(exec[i + 1]) != std::string_view::npos)
          ++i;
        word += exec[i];
      }
    } else if (c == ' ' || c == '\t' || c == '\n') {
      if (inWord) words.push_back(std::move(word));
      word.clear();
      inWord = false;
    } else {
      // Reserved characters must be quoted.
      if (std::string_view("\t\n'\\><~|&;$*?#()`").find(c) != std::string_view::npos) return std::nullopt;
      word += c;
      inWord = true;
    }
  }
  if (inWord) words.push_back(std::move(word));
  return words;
}

std::optional<fs::path> findInTree(const fs::path& folder, const std::string& id, const std::string& prefix, int depth) {
  std::error_code ec;
  const fs::path direct = folder / (id.substr(prefix.size()));
  if (fs::is_regular_file(direct, ec)) return direct;
  if (depth >= kMaxSearchDepth) return std::nullopt;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_directory(ec)) continue;
    const std::string name = it->path().filename().string();
    const std::string nested = prefix + name + "-";
    if (id.compare(0, nested.size(), nested) != 0) continue;
    if (auto found = findInTree(it->path(), id, nested, depth + 1)) return found;
  }
  return std::nullopt;
}

}  // namespace

DesktopEntryDirectories DesktopEntryDirectories::fromEnvironment() { return fromEnvironment("/"); }

DesktopEntryDirectories DesktopEntryDirectories::fromEnvironment(const fs::path& root) {
  DesktopEntryDirectories out;
  if (const char* dataHome = std::getenv("XDG_DATA_HOME"); dataHome && *dataHome == '/') {
    out.dataDirectories.emplace_back(dataHome);
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    out.dataDirectories.push_back(fs::path(home) / ".local/share");
  }
  auto system = splitDirectories(std::getenv("XDG_DATA_DIRS"));
  if (system.empty()) system = {"/usr/local/share", "/usr/share"};
  for (const auto& folder : system) out.dataDirectories.push_back(root / folder.relative_path());
  return out;
}

namespace {

constexpr int kMaxEntryDepth = 8;

// The desktop files under one applications folder, in file-name order, with their ids.
std::vector<std::pair<std::string, fs::path>> entriesUnder(const fs::path& folder) {
  std::vector<std::pair<std::string, fs::path>> found;
  std::error_code ec;
  fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    if (it.depth() >= kMaxEntryDepth) it.disable_recursion_pending();
    const fs::path& path = it->path();
    const std::string name = path.filename().string();
    if (name.size() <= 8 || name.compare(name.size() - 8, 8, ".desktop") != 0 || !it->is_regular_file(ec)) continue;
    std::string id = path.lexically_relative(folder).string();
    std::replace(id.begin(), id.end(), '/', '-');
    found.emplace_back(id, path);
  }
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace

std::vector<std::pair<std::string, fs::path>> DesktopEntryDirectories::entries() const {
  std::vector<std::pair<std::string, fs::path>> all;
  std::set<std::string> seen;
  for (const fs::path& data : dataDirectories)
    for (auto& [id, file] : entriesUnder(data / "applications"))
      if (seen.insert(id).second) all.emplace_back(std::move(id), std::move(file));
  return all;
}

std::optional<DesktopEntry> DesktopEntry::find(const std::string& desktopFileId, const DesktopEntryDirectories& directories) {
  if (desktopFileId.empty() || desktopFileId.find('/') != std::string::npos || desktopFileId.front() == '.')
    return std::nullopt;
  for (const auto& data : directories.dataDirectories) {
    // The first folder that has the id decides, even when that entry is hidden.
    if (auto file = findInTree(data / "applications", desktopFileId, "", 0)) {
      auto entry = load(*file);
      if (!entry || entry->value("Type").value_or("") != "Application" || entry->value("Hidden") == "true")
        return std::nullopt;
      return entry;
    }
  }
  return std::nullopt;
}

std::optional<DesktopEntry> DesktopEntry::load(const fs::path& file) {
  std::error_code ec;
  const auto size = fs::file_size(file, ec);
  if (ec || size > kMaxEntrySize) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text(static_cast<std::size_t>(size), '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  return parse(text, file);
}

std::optional<DesktopEntry> DesktopEntry::parse(std::string_view text, fs::path file) {
  DesktopEntry entry;
  entry.file_ = std::move(file);
  bool inGroup = false, sawGroup = false;
  std::istringstream lines{std::string(text)};
  for (std::string raw; std::getline(lines, raw);) {
    const std::string line = trim(raw);
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[') {
      if (sawGroup && inGroup) break;  // only the [Desktop Entry] group counts
      inGroup = line == kGroup;
      if (!sawGroup && !inGroup) return std::nullopt;  // it must come first
      sawGroup = true;
      continue;
    }
    if (!inGroup) continue;
    const auto equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string key = trim(std::string_view(line).substr(0, equals));
    if (key.empty() || entry.values_.count(key)) continue;  // the first occurrence counts
    entry.values_.emplace(key, trim(std::string_view(line).substr(equals + 1)));
  }
  if (!sawGroup) return std::nullopt;
  return entry;
}

std::optional<std::string> DesktopEntry::value(const std::string& key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return unescapeValue(it->second);
}

std::optional<std::string> DesktopEntry::localizedValue(const std::string& key, std::string_view posixLocale) const {
  // lang_COUNTRY.ENCODING@MODIFIER
  std::string name(posixLocale);
  std::string modifier;
  if (auto at = name.find('@'); at != std::string::npos) {
    modifier = name.substr(at + 1);
    name.erase(at);
  }
  if (auto dot = name.find('.'); dot != std::string::npos) name.erase(dot);
  std::string lang = name, country;
  if (auto underscore = name.find('_'); underscore != std::string::npos) {
    lang = name.substr(0, underscore);
    country = name.substr(underscore + 1);
  }
  std::vector<std::string> candidates;
  if (!lang.empty() && lang != "C" && lang != "POSIX") {
    if (!country.empty() && !modifier.empty()) candidates.push_back(lang + "_" + country + "@" + modifier);
    if (!country.empty()) candidates.push_back(lang + "_" + country);
    if (!modifier.empty()) candidates.push_back(lang + "@" + modifier);
    candidates.push_back(lang);
  }
  for (const auto& locale : candidates)
    if (auto found = value(key + "[" + locale + "]")) return found;
  return value(key);
}

std::optional<std::vector<std::string>> DesktopEntry::commandLine(std::string_view posixLocale) const {
  auto exec = value("Exec");
  if (!exec) return std::nullopt;
  auto words = splitExec(*exec);
  if (!words || words->empty()) return std::nullopt;
  std::vector<std::string> argv;
  for (const auto& word : *words) {
    // A field code standing alone may become no argument or two.
    if (word == "%f" || word == "%F" || word == "%u" || word == "%U" || word == "%d" || word == "%D" ||
        word == "%n" || word == "%N" || word == "%v" || word == "%m")
      continue;
    if (word == "%i") {
      if (auto icon = value("Icon"); icon && !icon->empty()) {
        argv.push_back("--icon");
        argv.push_back(*icon);
      }
      continue;
    }
    std::string expanded;
    for (std::size_t i = 0; i < word.size(); ++i) {
      if (word[i] != '%' || i + 1 == word.size()) {
        expanded += word[i];
        continue;
      }
      switch (word[++i]) {
        case '%': expanded += '%'; break;
        case 'c': expanded += localizedValue("Name", posixLocale).value_or(""); break;
        case 'k': expanded += file_.string(); break;
        default: break;  // other codes inside a word expand to nothing
      }
    }
    argv.push_back(std::move(expanded));
  }
  if (argv.empty()) return std::nullopt;
  return argv;
}

std::string messagesLocaleName() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (const char* value = std::getenv(name); value && *value) return value;
  return "C";
}

}  // namespace corv
