#pragma once
// "PendingUpdates.xml" in the Updates folder: one `request` element per pending update
// under the root `pending`. The file is read once (again after a failed read) and the
// document in memory is the truth afterwards; every change writes the whole file
// atomically (0600). Records that may not be acted on (see IsUsableRecord) are passed
// over by finds, pops and iterations, with a log line. Not for two threads at once.

#include <filesystem>
#include <functional>
#include <pugixml.hpp>

#include "Mac/Daemon/updates/PendingUpdateRecord.h"

namespace Corvane::KDeviceMgr::KUpdater::Records::PendingUpdates {

class PendingUpdates {
 public:
  using Predicate = std::function<bool(const tagOfRecord&)>;
  using Modifier = std::function<void(tagOfRecord&)>;

  // The file in PathUtils' Updates folder.
  PendingUpdates();
  // The file in `updatesFolder` (the bare name when it is empty).
  explicit PendingUpdates(std::filesystem::path updatesFolder);
  virtual ~PendingUpdates() = default;

  const std::filesystem::path& filePath() const { return path_; }

  // Reads the file unless the last read succeeded.
  void LoadRecords();
  // true when the file was written.
  bool SaveRecords();
  // Adds the record, or with `replace` rewrites the record of the same identity in
  // place; false when it is there and `replace` is false, or when the file was not written.
  bool InsertRecord(const tagOfRecord& record, bool replace);
  // The first record `match` holds for, changed by `modify` and written back.
  bool ModifyRecord(const Predicate& match, const Modifier& modify);
  // Removes the first record `match` holds for.
  bool RemoveRecord(const Predicate& match);
  // Takes out the first record; true also when the file could not be written.
  bool PopRecord(tagOfRecord& record);
  // Forward iteration over the records `match` holds for (all with an empty one).
  bool FirstRecord(tagOfRecord& record, const Predicate& match = {});
  bool NextRecord(tagOfRecord& record, const Predicate& match = {});

 private:
  pugi::xml_node FindRecord(const Predicate& match);
  // false without an element, or for a record that may not be acted on (logged).
  bool ReadRecord(pugi::xml_node element, tagOfRecord& record) const;
  // From `element` on, the first usable record `match` holds for; the element or none.
  pugi::xml_node Seek(pugi::xml_node element, tagOfRecord& record, const Predicate& match) const;
  static void SetAttribute(pugi::xml_node element, const char* name, const std::string& value, bool writeEmpty);
  static void SetAttribute(pugi::xml_node element, const char* name, int value);
  pugi::xml_node Root() const { return document_.child("pending"); }

  pugi::xml_document document_;
  pugi::xml_parse_status loadStatus_ = pugi::status_file_not_found;
  pugi::xml_node cursor_;
  std::filesystem::path updatesFolder_;
  std::filesystem::path path_;
};

}  // namespace Corvane::KDeviceMgr::KUpdater::Records::PendingUpdates
