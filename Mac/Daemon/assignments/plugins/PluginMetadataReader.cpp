/*
 * Answers questions about a plug-in's tasks by walking parsed JSON documents that the reader
 * keeps. The manifest source turns a name into text, parse() turns the text into a dictionary
 * document, and the lookups walk it through helpers that accept null, so a gap at any level ends
 * in the 0, empty or not-found answer. "defaults.json" and "tools.json" are loaded together on
 * first need, "info.json" separately by the one lookup that uses it. Task pointers lead into these
 * stored documents and are good only as long as the reader.
 */
#include "Mac/Daemon/assignments/plugins/PluginMetadataReader.h"

#include <glib.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Common/Utils/NSJSONSerialization+CorvaneAdditions.h"
#include "Mac/Daemon/features/QBFeatureServices.h"

namespace {

constexpr const char* kTag = "PluginMetadataReader";
constexpr std::uint32_t kThumbwheelControlId = 0xFF01;

// Null in gives null out, so a chain such as "thumbwheel" then "rotate" needs no check between its
// steps.
const plist::Dictionary* dictIn(const plist::Dictionary* dictionary, std::string_view key) {
  return dictionary ? dictionary->getDict(key) : nullptr;
}
const plist::Array* arrayIn(const plist::Dictionary* dictionary, std::string_view key) {
  return dictionary ? dictionary->getArray(key) : nullptr;
}
const std::string* stringIn(const plist::Dictionary* dictionary, std::string_view key) {
  const plist::Value* value = dictionary ? dictionary->get(key) : nullptr;
  return value ? value->asString() : nullptr;
}

// Case folded, diacritics dropped: "Zoom Ávant" and "zoom avant" fold alike.
std::string folded(const std::string& text) {
  bool ascii = true;
  for (unsigned char c : text) ascii &= c < 0x80;
  if (ascii) {
    std::string lower = text;
    for (char& c : lower) c = static_cast<char>(g_ascii_tolower(c));
    return lower;
  }
  // Decomposition splits "Á" into "A" and a combining mark; the loop drops the mark, and case
  // folding then gives "a".
  gchar* decomposed = g_utf8_normalize(text.data(), static_cast<gssize>(text.size()), G_NORMALIZE_NFD);
  if (!decomposed) return text;  // not UTF-8: compared byte for byte
  GString* bare = g_string_sized_new(text.size());
  for (const gchar* p = decomposed; *p; p = g_utf8_next_char(p)) {
    const gunichar c = g_utf8_get_char(p);
    if (!g_unichar_ismark(c)) g_string_append_unichar(bare, c);
  }
  gchar* casefolded = g_utf8_casefold(bare->str, static_cast<gssize>(bare->len));
  std::string result(casefolded);
  g_free(casefolded);
  g_string_free(bare, TRUE);
  g_free(decomposed);
  return result;
}

std::optional<std::string> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return text.str();
}

}  // namespace

// The GUID is copied into the delegated constructor because the body still needs it for the
// lambda. The lambda holds its own model id and GUID, not the reader, and looks the path up at
// each call.
PluginMetadataReader::PluginMetadataReader(std::uint32_t modelId, std::string pluginGUID)
    : PluginMetadataReader(modelId, pluginGUID, {}) {
  source_ = [modelId, guid = std::move(pluginGUID)](const std::string& name) -> std::optional<std::string> {
    const auto path = QBFeatureServices::shared().manifestFilePath(modelId, name, guid);
    if (!path) return std::nullopt;
    corv::trace(kTag, 3, "Parsing manifest: %s", path->c_str());
    return readFile(*path);
  };
}

PluginMetadataReader::PluginMetadataReader(std::uint32_t modelId, std::string pluginGUID, ManifestSource source)
    : modelId_(modelId), guid_(std::move(pluginGUID)), source_(std::move(source)) {}

std::optional<plist::Value> PluginMetadataReader::parse(const std::string& manifestName) {
  auto text = source_ ? source_(manifestName) : std::nullopt;
  if (!text) {
    corv::trace(kTag, 3, "-- couldn't read manifest %s.", manifestName.c_str());
    return std::nullopt;
  }
  auto document = CorvaneAdditions::JSONObjectWithString(*text);
  // A document whose top level is not a dictionary, such as a list, counts as unreadable, so
  // callers may use asDict() on a stored document.
  if (!document || !document->isDict()) {
    corv::trace(kTag, 3, "-- couldn't read manifest %s.", manifestName.c_str());
    return std::nullopt;
  }
  return document;
}

void PluginMetadataReader::parseManifestsIfNeeded() {
  if (parsed_) return;
  // Marks the attempt, not its success: a manifest that failed to load is not tried again by this
  // reader.
  parsed_ = true;
  defaults_ = parse("defaults.json");
  tools_ = parse("tools.json");
}

const plist::Array* PluginMetadataReader::tasks() const {
  return tools_ ? arrayIn(tools_->asDict(), "tasks") : nullptr;
}

std::optional<std::int64_t> PluginMetadataReader::numberOf(const plist::Value* value) {
  if (!value) return std::nullopt;
  if (auto integer = value->asInt64()) return integer;
  if (auto flag = value->asBool()) return *flag ? 1 : 0;
  if (value->isReal()) {
    const double real = *value->asReal();
    // The bounds lie just inside the 64-bit range, where the cast is defined; 2.9 gives 2 and -2.9
    // gives -2.
    if (std::isfinite(real) && real > -9.2e18 && real < 9.2e18) return static_cast<std::int64_t>(real);
  }
  return std::nullopt;
}

bool PluginMetadataReader::namesMatch(const std::string& a, const std::string& b) {
  return a == b || folded(a) == folded(b);
}

std::int32_t PluginMetadataReader::defaultTaskIdForControlId(std::uint32_t controlId) {
  parseManifestsIfNeeded();
  const plist::Dictionary* defaults = defaults_ ? defaults_->asDict() : nullptr;
  const std::string* taskName = nullptr;
  if (controlId == kThumbwheelControlId) {
    taskName = stringIn(dictIn(dictIn(defaults, "thumbwheel"), "rotate"), "default_task");
  } else if (const plist::Array* controls = arrayIn(defaults, "control_ids")) {
    char id[16];
    // Ids are compared as text without leading zeros: control 0x5b matches an entry written
    // "0x5B", control 10 one written "0xa".
    std::snprintf(id, sizeof id, "0x%x", controlId);
    for (const auto& element : *controls) {
      const std::string* entryId = stringIn(element.asDict(), "id");
      if (entryId && namesMatch(*entryId, id)) {
        taskName = stringIn(element.asDict(), "default_task");
        break;
      }
    }
  }
  if (!taskName) return 0;
  if (const plist::Array* all = tasks()) {
    for (const auto& element : *all) {
      const std::string* name = stringIn(element.asDict(), "name");
      if (!name || !namesMatch(*name, *taskName)) continue;
      const auto id = numberOf(element.asDict()->get("mac_id"));
      // The first task of that name decides; if its "mac_id" is no number, later tasks of the same
      // name are not tried.
      return id ? static_cast<std::int32_t>(*id) : 0;
    }
  }
  return 0;
}

bool PluginMetadataReader::enumerateMacTasksWithBlock(const std::function<void(const plist::Dictionary&)>& block) {
  parseManifestsIfNeeded();
  if (const plist::Array* all = tasks()) {
    for (const auto& element : *all) {
      const plist::Dictionary* task = element.asDict();
      if (task && numberOf(task->get("mac_id"))) block(*task);
    }
  }
  // True even when no task was passed to the block.
  return true;
}

// Does not load anything itself, so callers run parseManifestsIfNeeded() first. The ids are
// compared in 64 bits: a "mac_id" of 4294967369 does not match task 73, although its low 32 bits
// do.
const plist::Dictionary* PluginMetadataReader::taskWithMacId(std::int32_t taskId) const {
  if (const plist::Array* all = tasks()) {
    for (const auto& element : *all) {
      const plist::Dictionary* task = element.asDict();
      const auto id = task ? numberOf(task->get("mac_id")) : std::nullopt;
      if (id && *id == taskId) return task;
    }
  }
  return nullptr;
}

std::int64_t PluginMetadataReader::getIntMacParamForTaskWithNameFound(std::int32_t taskId, const std::string& name,
                                                                      bool* found) {
  if (found) *found = false;
  parseManifestsIfNeeded();
  if (const plist::Array* parameters = arrayIn(taskWithMacId(taskId), "mac_params")) {
    for (const auto& element : *parameters) {
      const std::string* parameterName = stringIn(element.asDict(), "name");
      // Parameter names must match exactly, unlike control and task names, and the first match
      // decides even when its value is unusable.
      if (!parameterName || *parameterName != name) continue;
      const auto value = numberOf(element.asDict()->get("value"));
      if (!value) return 0;
      if (found) *found = true;
      return *value;
    }
  }
  return 0;
}

std::string PluginMetadataReader::getStringMacParamWithNameFound(const std::string& name, bool* found) {
  if (found) *found = false;
  if (!infoParsed_) {
    // Set before parsing, so a failed read of "info.json" is not repeated.
    infoParsed_ = true;
    info_ = parse("info.json");
  }
  const plist::Array* parameters = info_ ? arrayIn(dictIn(info_->asDict(), "info"), "mac_params") : nullptr;
  if (!parameters) return {};
  for (const auto& element : *parameters) {
    const std::string* parameterName = stringIn(element.asDict(), "name");
    if (!parameterName || *parameterName != name) continue;
    const std::string* value = stringIn(element.asDict(), "value");
    if (!value) return {};
    if (found) *found = true;
    return *value;
  }
  return {};
}
