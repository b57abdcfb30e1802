#pragma once
// "SilentUpdates.xml" in the request's record folder: one `request` element per package
// installed without the user, under the root `updates`. The updater only changes and
// removes records that are there: an install in progress is marked (status 1), a
// successful one removes its record, any other end marks it failed (status 2) with the
// package's exit code. A file that cannot be read is treated as empty; every change
// writes the whole file atomically (0600).

#include <filesystem>
#include <functional>
#include <string>

#include <pugixml.hpp>

#include "CorvMgrUpdater/Downloader.h"
#include "CorvMgrUpdater/RequestInfo.h"
#include "CorvMgrUpdater/ResultCodes.h"

namespace Corvane::KDeviceMgr::KUpdater::Records::SilentUpdates {

struct tagOfRecord {
  std::string name;
  std::string version;
  std::string extension;
  int result = 0;
  int status = 0;  // 1 install in progress, 2 install ended without success
  int attempt = 0;
  std::string path;
  std::string success;
  std::string cancel;  // written as the attribute "cance"
  std::string failure;
};

class SilentUpdates {
 public:
  using Predicate = std::function<bool(const tagOfRecord&)>;
  using Modifier = std::function<void(tagOfRecord&)>;

  // The file <recordFolder>/SilentUpdates.xml.
  explicit SilentUpdates(const std::string& recordFolder);

  const std::filesystem::path& filePath() const { return path_; }
  void LoadRecords();
  bool SaveRecords();
  // Adds the record, or with `replace` rewrites the first one of the same identity.
  bool InsertRecord(const tagOfRecord& record, bool replace);
  bool FindRecord(const Predicate& match, tagOfRecord& record);
  bool ModifyRecord(const Predicate& match, const Modifier& modify);
  bool RemoveRecord(const Predicate& match);

 private:
  pugi::xml_node Find(const Predicate& match) const;
  static tagOfRecord Read(pugi::xml_node element);
  static void Write(pugi::xml_node element, const tagOfRecord& record);
  pugi::xml_node Root() const { return document_.child("updates"); }

  std::filesystem::path path_;
  pugi::xml_document document_;
};

}  // namespace Corvane::KDeviceMgr::KUpdater::Records::SilentUpdates

namespace purvek::SilentUpdates {

// Mirrors a download's outcome: nothing.
void LogResult(const RequestInfo& request, DownloaderResult downloaderResult, DownloadResult downloadResult);
// Mirrors an install's outcome into the record of the request's product, when there is one.
void LogResult(const RequestInfo& request, InstallResult installResult, int exitCode);

}  // namespace purvek::SilentUpdates
