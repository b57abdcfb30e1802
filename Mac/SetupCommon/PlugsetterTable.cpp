/*
 * Reads the installer's JSON table into a PlugsetterTable and can move its absolute paths below
 * another root. load() passes the fields through a Reader that notes the first problem and lets
 * reading go on, so a single check at the end decides between the table and an error. placeBelow()
 * is a separate step for the caller, applied to a table that has loaded.
 */
#include "Mac/SetupCommon/PlugsetterTable.h"

#include <charconv>

#include "Mac/SetupCommon/DictionaryJSON.h"

namespace plugsetter {
namespace fs = std::filesystem;

namespace {

// Each getter returns an empty value on failure and sets `error` only when it is still empty, so
// the message names the first problem found. A returned value means nothing until `error` has been
// checked.
struct Reader {
  const nlohmann::json& object;
  std::string error;

  std::string text(const char* key) {
    auto found = object.find(key);
    // An empty text counts as missing, so no required name or path can load as "".
    if (found == object.end() || !found->is_string() || found->get_ref<const std::string&>().empty()) {
      if (error.empty()) error = std::string("\"") + key + "\" is missing or not a text";
      return {};
    }
    return found->get<std::string>();
  }
  // An absolute path without "..": the table names places, it never climbs out of them.
  fs::path absolute(const nlohmann::json& value, const std::string& what) {
    const fs::path path = value.is_string() ? fs::path(value.get<std::string>()) : fs::path();
    if (!path.is_absolute() || climbs(path)) {
      if (error.empty()) error = "\"" + what + "\" is no absolute path";
      return {};
    }
    return path;
  }
  fs::path absolute(const char* key) {
    auto found = object.find(key);
    // A missing key is passed on as JSON null, which fails the path check and gets the same
    // message as a wrong value.
    return absolute(found == object.end() ? nlohmann::json() : *found, key);
  }
  fs::path relative(const char* key) {
    const fs::path path = text(key);
    // An empty path means that text() has already noted the error.
    if (!path.empty() && (path.is_absolute() || climbs(path))) {
      if (error.empty()) error = std::string("\"") + key + "\" must be a path below the folder it is read from";
      return {};
    }
    return path;
  }
  // Compares whole path components: "/opt/../etc" climbs, while a folder named "a..b" does not.
  static bool climbs(const fs::path& path) {
    for (const fs::path& part : path) {
      if (part == "..") return true;
    }
    return false;
  }
};

}  // namespace

void PlugsetterTable::placeBelow(const fs::path& root) {
  // relative_path() drops the leading slash; without that, joining an absolute path would discard
  // `root`. "/opt/x" below "/tmp/t" becomes "/tmp/t/opt/x". A second call would put the root in
  // front again, so call this once. extensionMarker and userLightroomModule are left alone, being
  // relative to other folders.
  const auto below = [&](fs::path& path) { path = root / path.relative_path(); };
  for (fs::path* path : {&extensionManager, &extensionPackage, &extensionUnpacked, &extensionFolder, &lightroomSource,
                         &lightroomTarget}) {
    below(*path);
  }
  for (IllustratorRow& row : illustrator) {
    below(row.pluginsFolder);
    below(row.module);
  }
  for (fs::path& place : lightroomPlaces) below(place);
}

plist::Result<PlugsetterTable> PlugsetterTable::load(const fs::path& file) {
  const auto object = loadFromJSONFile(file);
  if (!object) return plist::Error{"cannot read the plug-in table " + file.string()};
  Reader read{*object, {}};
  PlugsetterTable table;
  table.owner = read.text("owner");
  table.group = read.text("group");
  const std::string mode = read.text("mode");
  unsigned parsed = 0;
  // Base 8 makes "0755" the number 493. Parsing stops at the first character that is no octal
  // digit, so the `end` check is what refuses "0759". The limit 07777 leaves room for the
  // permission bits with setuid, setgid and sticky.
  const auto [end, failed] = std::from_chars(mode.data(), mode.data() + mode.size(), parsed, 8);
  if (read.error.empty() && (failed != std::errc() || end != mode.data() + mode.size() || parsed > 07777)) {
    read.error = "\"mode\" is no octal mode: \"" + mode + "\"";
  }
  table.mode = static_cast<mode_t>(parsed);
  table.extensionManager = read.absolute("extensionManager");
  table.extensionPackage = read.absolute("extensionPackage");
  table.extensionUnpacked = read.absolute("extensionUnpacked");
  table.extensionFolder = read.absolute("extensionFolder");
  table.extensionMarker = read.relative("extensionMarker");
  table.extensionName = read.text("extensionName");
  table.lightroomSource = read.absolute("lightroomSource");
  table.lightroomTarget = read.absolute("lightroomTarget");
  table.userLightroomModule = read.relative("userLightroomModule");

  const auto modules = object->find("illustratorModules");
  const auto rows = object->find("illustrator");
  if (modules == object->end() || !modules->is_object() || rows == object->end() || !rows->is_array()) {
    if (read.error.empty()) read.error = "\"illustratorModules\" or \"illustrator\" is missing";
  } else {
    for (const nlohmann::json& row : *rows) {
      IllustratorRow parsedRow;
      // For a row that is no object, row.end() stands in for both lookups. The condition below
      // tests is_object() and the end iterators before it dereferences them, so its order matters.
      const auto year = row.is_object() ? row.find("year") : row.end();
      const auto module = row.is_object() ? row.find("module") : row.end();
      if (!row.is_object() || year == row.end() || !year->is_number_integer() || module == row.end() ||
          !module->is_string() || !modules->contains(module->get<std::string>())) {
        if (read.error.empty()) read.error = "an \"illustrator\" row needs a year, a plug-ins folder and a known module";
        break;
      }
      parsedRow.year = year->get<int>();
      // A row without "pluginsFolder" yields null here, which absolute() reports.
      parsedRow.pluginsFolder = read.absolute(row.value("pluginsFolder", nlohmann::json()), "pluginsFolder");
      // Indexing a const object needs the key to exist, which the contains() test above ensures. A
      // row with module "from2020" gets the path stored under that key.
      parsedRow.module = read.absolute((*modules)[module->get<std::string>()], "illustratorModules");
      table.illustrator.push_back(std::move(parsedRow));
    }
  }
  const auto places = object->find("lightroomPlaces");
  if (places == object->end() || !places->is_array()) {
    if (read.error.empty()) read.error = "\"lightroomPlaces\" is missing";
  } else {
    for (const nlohmann::json& place : *places) table.lightroomPlaces.push_back(read.absolute(place, "lightroomPlaces"));
  }
  if (!read.error.empty()) return plist::Error{file.string() + ": " + read.error};
  return table;
}

}  // namespace plugsetter
