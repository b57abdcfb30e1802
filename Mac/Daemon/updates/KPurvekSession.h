#pragma once
// The parameters of one updater run. Single-valued options are kept in key order; a list
// option ("queryString") repeats once per element after them. The updater is started
// with the argument vector of GetArgumentVector, so a value with blanks, tabs or quotes,
// or an empty one, reaches it as exactly one argument; GetCommandLineArguments renders
// the same options as one text for the log.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Mac/Daemon/updates/IExternalSoftwareUpdaterSession.h"

namespace Corvane::KDeviceMgr::KUpdater {

class KPurvekSession : public IExternalSoftwareUpdaterSession {
 public:
  // The installed updater program.
  static constexpr const char* kInstalledUpdaterPath = "/usr/libexec/corvane/CorvMgrUpdater";

  // A session with "contextId" (the id), "osBit" and "osFlag" set, started as `updaterPath`.
  static std::unique_ptr<KPurvekSession> CreateInstance(std::uint32_t sessionId,
                                                        std::string updaterPath = kInstalledUpdaterPath);

  std::uint32_t GetSessionId() const override { return sessionId_; }
  std::string GetCommandLineArguments() const override;
  std::vector<std::string> GetArgumentVector() const override;
  std::string GetUpdaterPath() const override { return updaterPath_; }
  void SetParameter(const std::string& name, const std::string& value) override;
  void SetParameter(const std::string& name, const std::string& value, bool skipIfEmpty) override;
  void SetParameter(const std::string& name, const std::vector<std::string>& values) override;
  void SetParameter(const std::string& name, const std::vector<std::string>& values, bool skipIfEmpty) override;

  void SetBrand(const std::string& brand) { SetParameter("brand", brand); }
  void SetBusinessName(const std::string& name) { SetParameter("bu", name); }
  void SetApplication(const std::string& appName, const std::string& appVersion);
  void SetProduct(const std::string& prodName, const std::string& prodVersion, const std::string& prodExt);

 private:
  KPurvekSession(std::uint32_t sessionId, std::string updaterPath)
      : sessionId_(sessionId), updaterPath_(std::move(updaterPath)) {}

  // Calls `option(name, value)` for every option in command-line order.
  template <typename Option>
  void forEachOption(Option option) const;

  std::uint32_t sessionId_;
  std::string updaterPath_;
  std::map<std::string, std::string> parameters_;
  std::map<std::string, std::vector<std::string>> listParameters_;
};

}  // namespace Corvane::KDeviceMgr::KUpdater
