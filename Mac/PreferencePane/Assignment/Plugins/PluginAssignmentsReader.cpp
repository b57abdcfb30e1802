/*
 * Builds the list of tasks a plug-in offers for one control by joining two of its manifests. The
 * profile path leads to the plug-in's GUID, the GUID to both manifest files, and the control's
 * record in the defaults to categories of task names. Each name is then looked up in the tools
 * manifest for its numeric id and in the translation files for its text. A failure before the
 * categories are reached gives up the whole list, whereas a bad category or task is skipped by
 * itself.
 */
#include "Mac/PreferencePane/Assignment/Plugins/PluginAssignmentsReader.h"

#include <cstdio>

#include "Mac/PreferencePane/Assignment/PluginLocalizedStringReader.h"
#include "Mac/Common/Utils/FoldedWildcardPattern.h"
#include "Mac/PreferencePane/Assignment/Plugins/PluginFiles.h"
#include "Mac/PaneLog/PaneLog.h"
#include "Mac/PreferencePane/Helpers/PaneResources.h"

namespace prefpane {

namespace {
constexpr const char* kTag = "Untagged";

// Null covers a missing record, a missing key and a value that is not a string, so callers need
// one test.
const std::string* stringIn(const plist::Value* record, const char* key) {
  const plist::Value* value = record ? record->get(key) : nullptr;
  return value ? value->asString() : nullptr;
}

// A control id written in hexadecimal, with or without "0x".
std::optional<std::uint32_t> hexadecimalId(const std::string& text) {
  // More than two characters are required before a prefix is dropped, so a bare "0x" fails at its
  // "x". "0xC4" and "c4" both give 12 * 16 + 4 = 196, and the limit of eight digits keeps the sum
  // within 32 bits.
  std::size_t at = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X') ? 2 : 0;
  if (at >= text.size() || text.size() - at > 8) return std::nullopt;
  std::uint32_t id = 0;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (digit < 0) return std::nullopt;
    id = id * 16 + static_cast<std::uint32_t>(digit);
  }
  return id;
}

std::optional<plist::Value> manifest(PluginFiles& files, std::uint32_t modelId, const char* name,
                                     const std::string& guid) {
  // A manifest whose top level is not a dictionary counts as absent, so the lookups that follow
  // can rely on keys.
  const std::optional<std::string> path = files.manifestPath(modelId, name, guid);
  if (!path) return std::nullopt;
  paneLog(kTag, 3, "Parsing manifest: %s", path->c_str());
  std::optional<plist::Value> parsed = PluginFiles::readJsonFile(*path);
  if (!parsed || !parsed->isDict()) return std::nullopt;
  return parsed;
}
}  // namespace

PluginAssignmentsReader::PluginAssignmentsReader(std::uint32_t modelId, std::uint32_t controlId,
                                                 std::string currentProfilePath, PluginFiles& files,
                                                 PluginLocalizedStringReader& texts, const PaneResources& resources)
    : modelId_(modelId), controlId_(controlId), profilePath_(std::move(currentProfilePath)), files_(files),
      texts_(texts), resources_(resources) {}

const plist::Dictionary* PluginAssignmentsReader::taskInfoFromNameWithDictionary(const std::string& name,
                                                                                const plist::Value& tools) {
  const plist::Value* tasks = tools.get("tasks");
  if (!tasks) return nullptr;
  if (!tasks->isArray()) {
    paneLog(kTag, 0, "Couldn't parse tasks array. Exception: %s", "\"tasks\" is not an array");
    return nullptr;
  }
  // The pattern is built once from the wanted name and tried on the records in order; the first
  // match wins. The pointer returned points into the manifest, which must outlive it.
  const corv::FoldedWildcardPattern pattern(name);
  for (const plist::Value& record : *tasks->asArray()) {
    const std::string* taskName = stringIn(&record, "name");
    if (taskName && pattern.matches(*taskName)) return record.asDict();
  }
  return nullptr;
}

const plist::Dictionary* PluginAssignmentsReader::controlRecord(const plist::Value& defaults, std::uint32_t controlId) {
  // The wheel's rotation has its own record outside the list of control ids, hence the separate
  // path.
  if (controlId == kThumbwheelRotation) {
    const plist::Value* wheel = defaults.get("thumbwheel");
    const plist::Value* rotate = wheel ? wheel->get("rotate") : nullptr;
    return rotate ? rotate->asDict() : nullptr;
  }
  const plist::Value* controls = defaults.get("control_ids");
  if (!controls || !controls->asArray()) return nullptr;
  for (const plist::Value& record : *controls->asArray()) {
    const std::string* id = stringIn(&record, "id");
    // An id that is not hexadecimal parses to nullopt, which equals no control id, so such a
    // record is passed over.
    if (id && hexadecimalId(*id) == controlId) return record.asDict();
  }
  return nullptr;
}

std::optional<plist::Array> PluginAssignmentsReader::arrayAssignments() const {
  const std::optional<std::string> guid = files_.pluginGUIDForApplicationPath(profilePath_);
  if (!guid) {
    paneLog(kTag, 3, "There is no plugin for: %s", profilePath_.c_str());
    return std::nullopt;
  }
  // The manifests live in locals for the whole call because the control and task records below are
  // pointers into them.
  const std::optional<plist::Value> defaults = manifest(files_, modelId_, "defaults.json", *guid);
  if (!defaults) return std::nullopt;
  const std::optional<plist::Value> tools = manifest(files_, modelId_, "tools.json", *guid);
  if (!tools) return std::nullopt;
  const plist::Dictionary* control = controlRecord(*defaults, controlId_);
  if (!control) {
    paneLog(kTag, 0, "-- could not obtain info for control id: %d", static_cast<int>(controlId_));
    return std::nullopt;
  }
  paneLog(kTag, 3, "-- obtained defaults information for control id: %d", static_cast<int>(controlId_));
  const plist::Array* categories = control->getArray("task_categories");
  if (!categories) {
    paneLog(kTag, 0, "-- no task_categories info found for control id: %d", static_cast<int>(controlId_));
    return std::nullopt;
  }
  plist::Array result;
  for (const plist::Value& category : *categories) {
    const std::string* categoryId = stringIn(&category, "category_id");
    const plist::Value* tasks = category.get("tasks");
    if (!categoryId || !tasks || !tasks->asArray()) continue;
    paneLog(kTag, 3, "-- processing category: %s", categoryId->c_str());
    for (const plist::Value& taskName : *tasks->asArray()) {
      if (!taskName.asString()) continue;
      const std::string& name = *taskName.asString();
      paneLog(kTag, 3, "     -- task %s", name.c_str());
      const plist::Dictionary* info = taskInfoFromNameWithDictionary(name, *tools);
      const plist::Value* macId = info ? info->get("mac_id") : nullptr;
      const std::optional<std::int64_t> id = macId && macId->isNumber() ? macId->readInteger() : std::nullopt;
      // The range test comes before the narrowing, so the cast to 32 bits loses nothing; a
      // negative or larger id is treated as missing.
      if (!id || *id < 0 || *id > 0xFFFFFFFF) {
        paneLog(kTag, 0, "     -- missing task ID for %s", name.c_str());
        continue;
      }
      const std::uint32_t taskId = static_cast<std::uint32_t>(*id);
      paneLog(kTag, 3, "     -- task ID: %d", static_cast<int>(taskId));
      const std::string reference = *guid + ":" + name;
      // Eight digits, the prefix and the terminator take 11 bytes, so 16 are enough. The key is a
      // mere label here, since the texts come back keyed by the reference.
      char key[16];
      std::snprintf(key, sizeof key, "0x%x", taskId);
      const std::optional<plist::Dictionary> texts =
          texts_.readLocalizedTextsFromTaskMappings(plist::Dictionary{{key, reference}}, files_);
      const std::string text = texts ? texts->getString(reference, "Unknown") : "Unknown";
      paneLog(kTag, 3, "     -- localized name: %s", text.c_str());
      result.push_back(plist::Dictionary{{"taskId", static_cast<std::int64_t>(taskId)},
                                         {"localizedTaskName", text},
                                         {"category", *categoryId},
                                         {"categoryIndex", 0},
                                         {"localizedCategoryName", resources_.XlocalizedStringForKey(*categoryId)}});
    }
  }
  // An empty array is possible and differs from nullopt: the control is described, but none of its
  // tasks could be used.
  return result;
}

}  // namespace prefpane
