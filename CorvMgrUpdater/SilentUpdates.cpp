/*
 * Keeps install records as XML attributes and updates them from an install's outcome. LogResult
 * builds a store for the request's folder, loads the file, then changes or removes the record that
 * matches the request; each change saves the whole document at once. Lookups work on copies made
 * by Read, so an edit reaches the document only through Write. LoadRecords must come before the
 * other calls, since it makes sure of the root element they search and append under.
 */
#include "CorvMgrUpdater/SilentUpdates.h"

#include <sstream>

#include "CorvMgrUpdater/ResultCodes.h"
#include "CorvMgrUpdater/UpdaterLog.h"
#include "Platform/plist/File.h"

namespace Corvane::KDeviceMgr::KUpdater::Records::SilentUpdates {
namespace {

constexpr const char* kRoot = "updates";
constexpr const char* kRecord = "request";

// The attributes in the order they are written; an empty one is left out where marked.
struct TextAttribute {
  const char* name;
  // A member pointer lets Read and Write run over the same tables, so a field has one attribute
  // name in both directions.
  std::string tagOfRecord::*field;
  bool writeEmpty;
};
struct NumberAttribute {
  const char* name;
  int tagOfRecord::*field;
};

constexpr TextAttribute kIdentity[] = {
    {"name", &tagOfRecord::name, true},
    {"version", &tagOfRecord::version, true},
    {"extension", &tagOfRecord::extension, true},
};
constexpr NumberAttribute kNumbers[] = {
    {"result", &tagOfRecord::result},
    {"status", &tagOfRecord::status},
    {"attempt", &tagOfRecord::attempt},
};
// These names are the file format: with any of them changed, "cance" included, Read would return
// empty text for that field in files already written.
constexpr TextAttribute kOptional[] = {
    {"path", &tagOfRecord::path, false},
    {"success", &tagOfRecord::success, false},
    {"cance", &tagOfRecord::cancel, false},
    {"failure", &tagOfRecord::failure, false},
};

// The comparison is exact and case-sensitive; path, status and the rest play no part, so a
// replaced record may differ in them.
bool sameIdentity(const tagOfRecord& a, const tagOfRecord& b) {
  return a.name == b.name && a.version == b.version && a.extension == b.extension;
}

}  // namespace

SilentUpdates::SilentUpdates(const std::string& recordFolder) : path_(recordFolder + "/SilentUpdates.xml") {}

void SilentUpdates::LoadRecords() {
  document_.reset();
  // A file that parses but lacks the `updates` root is discarded as well.
  if (!document_.load_file(path_.c_str()) || !Root()) {
    document_.reset();
    document_.append_child(kRoot);
  }
  // pugixml drops the declaration when parsing with its default options, so adding one after each
  // load does not produce two.
  pugi::xml_node declaration = document_.prepend_child(pugi::node_declaration);
  declaration.append_attribute("version") = "1.0";
  declaration.append_attribute("encoding") = "utf-8";
}

bool SilentUpdates::SaveRecords() {
  std::ostringstream text;
  document_.save(text, "    ", pugi::format_default, pugi::encoding_utf8);
  const std::string bytes = text.str();
  const auto written = plist::writeFileAtomically(
      path_, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  if (!written) corv::trace(updater::kJobTag, 0, "SilentUpdates::SaveRecords() - %s", written.error().c_str());
  return bool(written);
}

tagOfRecord SilentUpdates::Read(pugi::xml_node element) {
  tagOfRecord record;
  // A missing attribute reads as empty text, or as 0 for the numbers, which equals the defaults of
  // a new record.
  for (const auto& text : kIdentity) record.*text.field = element.attribute(text.name).as_string();
  for (const auto& number : kNumbers) record.*number.field = element.attribute(number.name).as_int();
  for (const auto& text : kOptional) record.*text.field = element.attribute(text.name).as_string();
  return record;
}

void SilentUpdates::Write(pugi::xml_node element, const tagOfRecord& record) {
  // Clearing first lets an optional attribute disappear once its field is empty and restores the
  // table order; attributes unknown to the tables are lost.
  element.remove_attributes();
  for (const auto& text : kIdentity) element.append_attribute(text.name) = (record.*text.field).c_str();
  for (const auto& number : kNumbers) element.append_attribute(number.name) = record.*number.field;
  for (const auto& text : kOptional)
    if (!(record.*text.field).empty()) element.append_attribute(text.name) = (record.*text.field).c_str();
}

pugi::xml_node SilentUpdates::Find(const Predicate& match) const {
  // Document order decides when several records match: the first one is returned.
  for (pugi::xml_node element = Root().child(kRecord); element; element = element.next_sibling(kRecord))
    if (match(Read(element))) return element;
  return {};
}

bool SilentUpdates::FindRecord(const Predicate& match, tagOfRecord& record) {
  const pugi::xml_node element = Find(match);
  if (!element) return false;
  record = Read(element);
  return true;
}

bool SilentUpdates::InsertRecord(const tagOfRecord& record, bool replace) {
  pugi::xml_node element = Find([&](const tagOfRecord& other) { return sameIdentity(other, record); });
  // The caller gets false both for a record that already exists and for a save that fails.
  if (element && !replace) return false;
  if (!element) element = Root().append_child(kRecord);
  Write(element, record);
  return SaveRecords();
}

bool SilentUpdates::ModifyRecord(const Predicate& match, const Modifier& modify) {
  tagOfRecord record;
  pugi::xml_node element = Find(match);
  if (!element) return false;
  record = Read(element);
  // The change stays in document_ even if the save then fails, and an altered identity is not
  // compared with the other records.
  modify(record);
  Write(element, record);
  return SaveRecords();
}

bool SilentUpdates::RemoveRecord(const Predicate& match) {
  const pugi::xml_node element = Find(match);
  if (!element) return false;
  Root().remove_child(element);
  return SaveRecords();
}

}  // namespace Corvane::KDeviceMgr::KUpdater::Records::SilentUpdates

namespace purvek::SilentUpdates {

namespace Records = Corvane::KDeviceMgr::KUpdater::Records::SilentUpdates;

void LogResult(const RequestInfo&, DownloaderResult, DownloadResult) {}

void LogResult(const RequestInfo& request, InstallResult installResult, int exitCode) {
  if (request.recordFolder.empty()) return;  // no record folder: nothing is mirrored
  Records::SilentUpdates records(request.recordFolder);
  records.LoadRecords();
  const auto ofRequest = [&](const Records::tagOfRecord& record) {
    return record.name == request.productName && record.extension == request.productExtension &&
           record.version == request.productVersion;
  };
  switch (installResult) {
    case InstallResult::Installed:
      records.RemoveRecord(ofRequest);
      return;
    case InstallResult::InProgress:
      records.ModifyRecord(ofRequest, [](Records::tagOfRecord& record) { record.status = 1; });
      return;
    case InstallResult::RequiresElevation:
    case InstallResult::Cancelled:
      return;
    default:
      // Results 8 and 9 are cancellations too.
      if (static_cast<int>(installResult) == 8 || static_cast<int>(installResult) == 9) return;
      // Nothing is added when no record matches. After a failed install with exit code 5, a
      // matching record holds status 2 and result 5.
      records.ModifyRecord(ofRequest, [&](Records::tagOfRecord& record) {
        record.status = 2;
        record.result = exitCode;
      });
  }
}

}  // namespace purvek::SilentUpdates
