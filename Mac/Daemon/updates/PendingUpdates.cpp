#include "Mac/Daemon/updates/PendingUpdates.h"

#include <sstream>

#include "Mac/Common/OtherAdditions/PathUtils.h"
#include "Mac/Daemon/updates/UpdaterClientLog.h"
#include "Platform/plist/File.h"

namespace Corvane::KDeviceMgr::KUpdater::Records::PendingUpdates {

namespace {
constexpr const char* kFileName = "PendingUpdates.xml";
constexpr const char* kRoot = "pending";
constexpr const char* kRecord = "request";
// Far above what a list of pending updates holds.
constexpr std::size_t kMaxFileSize = 4 * 1024 * 1024;

// The attributes of a record in the order a new element gets them ("force" comes last):
// a text (written even when empty, or only when not) or a number.
struct Field {
  const char* attribute;
  std::string tagOfRecord::*text;
  std::int32_t tagOfRecord::*number;
  bool writeEmpty;
};
constexpr Field kFields[] = {
    {"name", &tagOfRecord::name, nullptr, true},
    {"version", &tagOfRecord::version, nullptr, true},
    {"extension", &tagOfRecord::extension, nullptr, true},
    {"result", nullptr, &tagOfRecord::result, true},
    {"rank", nullptr, &tagOfRecord::rank, true},
    {"status", nullptr, &tagOfRecord::status, true},
    {"attempt", nullptr, &tagOfRecord::attempt, true},
    {"path", &tagOfRecord::path, nullptr, false},
    {"success", &tagOfRecord::success, nullptr, false},
    {"cancel", &tagOfRecord::cancel, nullptr, false},
    {"failure", &tagOfRecord::failure, nullptr, false},
};
constexpr const char* kForce = "force";
}  // namespace

PendingUpdates::PendingUpdates() : PendingUpdates(PathUtils::GetUpdatesFolder()) {}

PendingUpdates::PendingUpdates(std::filesystem::path updatesFolder)
    : updatesFolder_(std::move(updatesFolder)),
      path_(updatesFolder_.empty() ? std::filesystem::path(kFileName) : updatesFolder_ / kFileName) {}

void PendingUpdates::LoadRecords() {
  if (loadStatus_ == pugi::status_ok) return;
  cursor_ = {};
  document_.reset();
  auto bytes = plist::readFile(path_, kMaxFileSize);
  if (bytes) {
    loadStatus_ = document_.load_buffer(bytes->data(), bytes->size(), pugi::parse_default | pugi::parse_declaration,
                                        pugi::encoding_auto).status;
    if (loadStatus_ != pugi::status_ok)
      UPDATER_CLIENT_LOG(0, "PendingUpdates::LoadRecords() - %s does not parse; its records are not used",
                         path_.c_str());
  } else {
    loadStatus_ = pugi::status_file_not_found;
  }
  if (!Root()) {
    document_.reset();
    document_.append_child(kRoot);
    pugi::xml_node declaration = document_.prepend_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "utf-8";
  }
}

bool PendingUpdates::SaveRecords() {
  std::ostringstream text;
  document_.save(text, "    ", pugi::format_default, pugi::encoding_utf8);
  const std::string bytes = text.str();
  auto written = plist::writeFileAtomically(
      path_, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  if (!written) UPDATER_CLIENT_LOG(0, "PendingUpdates::SaveRecords() - %s", written.error().c_str());
  return bool(written);
}

void PendingUpdates::SetAttribute(pugi::xml_node element, const char* name, const std::string& value,
                                  bool writeEmpty) {
  if (!writeEmpty && value.empty()) return;
  pugi::xml_attribute attribute = element.attribute(name);
  if (!attribute) attribute = element.append_attribute(name);
  attribute.set_value(value.c_str());
}

void PendingUpdates::SetAttribute(pugi::xml_node element, const char* name, int value) {
  SetAttribute(element, name, std::to_string(value), true);
}

bool PendingUpdates::ReadRecord(pugi::xml_node element, tagOfRecord& record) const {
  if (!element) return false;
  for (const Field& field : kFields) {
    const pugi::xml_attribute attribute = element.attribute(field.attribute);
    if (field.text)
      record.*field.text = attribute.value();
    else
      record.*field.number = attribute.as_int();
  }
  record.force = element.attribute(kForce).as_bool();
  std::string why;
  if (!IsUsableRecord(record, updatesFolder_, &why)) {
    UPDATER_CLIENT_LOG(0, "PendingUpdates::ReadRecord() - a pending record is skipped: %s", why.c_str());
    return false;
  }
  return true;
}

pugi::xml_node PendingUpdates::Seek(pugi::xml_node element, tagOfRecord& record, const Predicate& match) const {
  for (; element; element = element.next_sibling(kRecord)) {
    tagOfRecord read;
    if (ReadRecord(element, read) && (!match || match(read))) {
      record = read;
      return element;
    }
  }
  return {};
}

pugi::xml_node PendingUpdates::FindRecord(const Predicate& match) {
  if (!match) throw std::bad_function_call();
  LoadRecords();
  if (loadStatus_ != pugi::status_ok) return {};
  tagOfRecord record;
  return Seek(Root().child(kRecord), record, match);
}

bool PendingUpdates::InsertRecord(const tagOfRecord& record, bool replace) {
  LoadRecords();
  pugi::xml_node element = FindRecord([&record](const tagOfRecord& r) { return r.sameIdentity(record); });
  if (element && !replace) return false;
  if (!element) element = Root().append_child(kRecord);
  for (const Field& field : kFields) {
    if (field.text)
      SetAttribute(element, field.attribute, record.*field.text, field.writeEmpty);
    else
      SetAttribute(element, field.attribute, record.*field.number);
  }
  SetAttribute(element, kForce, record.force ? 1 : 0);
  return SaveRecords();
}

bool PendingUpdates::ModifyRecord(const Predicate& match, const Modifier& modify) {
  tagOfRecord record;
  if (!ReadRecord(FindRecord(match), record)) return false;
  modify(record);
  return InsertRecord(record, true);
}

bool PendingUpdates::RemoveRecord(const Predicate& match) {
  pugi::xml_node element = FindRecord(match);
  if (!element) return false;
  cursor_ = {};
  if (!Root().remove_child(element)) return false;
  return SaveRecords();
}

bool PendingUpdates::PopRecord(tagOfRecord& record) {
  LoadRecords();
  if (loadStatus_ != pugi::status_ok) return false;
  pugi::xml_node element = Seek(Root().child(kRecord), record, {});
  if (!element) return false;
  cursor_ = {};
  Root().remove_child(element);
  SaveRecords();
  return true;
}

bool PendingUpdates::FirstRecord(tagOfRecord& record, const Predicate& match) {
  if (!cursor_) LoadRecords();
  cursor_ = loadStatus_ == pugi::status_ok ? Seek(Root().child(kRecord), record, match) : pugi::xml_node();
  return bool(cursor_);
}

bool PendingUpdates::NextRecord(tagOfRecord& record, const Predicate& match) {
  if (!cursor_) return false;
  cursor_ = Seek(cursor_.next_sibling(kRecord), record, match);
  return bool(cursor_);
}

}  // namespace Corvane::KDeviceMgr::KUpdater::Records::PendingUpdates
