#pragma once
// One update request made whole: its defaults filled in, judged usable or not, and
// everything derived from it that names the update: the package's place on the server,
// the query, the local files.
//
// A request is usable when every name it is built from is present and is a plain name:
// no "/", "\", NUL, control character or "..", and not "."; when its server is https; and
// when it asks for a check, a download or an install. Every value goes on the wire
// lower-cased and percent-encoded, so no value can reach another resource or query key.

#include <filesystem>
#include <string>

#include "CorvMgrUpdater/RequestInfo.h"
#include "CorvMgrUpdater/UpdaterEnvironment.h"

namespace purvek {

class IPurvekRequest {
 public:
  virtual ~IPurvekRequest() = default;
  virtual const RequestInfo& getRequestInfo() const = 0;
  virtual bool isValid() const = 0;
  virtual std::string createDownloadLocation() const = 0;
  virtual std::string createQueryStringParameters() const = 0;
  virtual std::string createTargetFileName() const = 0;
  virtual std::string createTargetPath() const = 0;
  virtual std::string createCopyPath() const = 0;
};

class PurvekRequest : public IPurvekRequest {
 public:
  PurvekRequest(const RequestInfo& info, const UpdaterEnvironment& environment);

  const RequestInfo& getRequestInfo() const override { return info_; }
  bool isValid() const override;
  std::string createDownloadLocation() const override;
  std::string createQueryStringParameters() const override;
  std::string createTargetFileName() const override;
  // <downloads root>/<application name>/<target file name>; empty without a downloads root.
  std::string createTargetPath() const override;
  std::string createCopyPath() const override;

  // The folder of createTargetPath().
  std::filesystem::path downloadFolder() const;
  // Why the request is not usable (for the log); empty when it is.
  std::string invalidReason() const;

  // A name that may become a path segment or a file name.
  static bool isPlainName(const std::string& name);

 private:
  RequestInfo info_;
  std::filesystem::path downloadsRoot_;
};

}  // namespace purvek
