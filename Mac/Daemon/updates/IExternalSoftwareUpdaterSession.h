#pragma once
// One run of the updater: its id, the program and the options it is started with.

#include <cstdint>
#include <string>
#include <vector>

namespace Corvane::KDeviceMgr::KUpdater {

class IExternalSoftwareUpdaterSession {
 public:
  virtual ~IExternalSoftwareUpdaterSession() = default;
  virtual std::uint32_t GetSessionId() const = 0;
  // The options as one display text ("/name value " per option), for the log only.
  virtual std::string GetCommandLineArguments() const = 0;
  // The options as the updater receives them: "/name" and its value, each one argument.
  virtual std::vector<std::string> GetArgumentVector() const = 0;
  virtual std::string GetUpdaterPath() const = 0;
  virtual void SetParameter(const std::string& name, const std::string& value) = 0;
  virtual void SetParameter(const std::string& name, const std::string& value, bool skipIfEmpty) = 0;
  virtual void SetParameter(const std::string& name, const std::vector<std::string>& values) = 0;
  virtual void SetParameter(const std::string& name, const std::vector<std::string>& values, bool skipIfEmpty) = 0;
};

}  // namespace Corvane::KDeviceMgr::KUpdater
