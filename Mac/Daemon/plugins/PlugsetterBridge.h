#pragma once
// The agent's one launcher of the plug-in installer (Plugsetter), and the bridge from its
// printed results to installation results. Each installation run starts the installer
// through the elevation program (pkexec and the installer's polkit action) with an
// argument vector, reads its standard output on the loop and watches its end by a pidfd.
//
// A result line (PlugsetterLine) counts when it carries the run's notification name and a
// GUID the run asked for that has no result yet; any other line is dropped and logged.
// When the installer ends, or cannot be started, each asked GUID without a result gets
// "PlugsetterResult" -1. So every asked GUID gets exactly one result, and only results of
// an installer this bridge started reach `deliver`. Everything runs on the loop's thread.

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Platform/plist/Value.h"
#include "Platform/runloop/RunLoop.h"

namespace corv {
class Task;
}

class PlugsetterBridge {
 public:
  static constexpr std::int64_t kFailedResult = -1;

  struct Programs {
    std::string elevation = "/usr/bin/pkexec";
    std::string plugsetter = "/usr/libexec/corvane/Plugsetter";
  };
  // An installation result: the notification's name and its user info.
  using Deliver = std::function<void(const std::string& name, const plist::Dictionary& userInfo)>;
  using Log = std::function<void(int level, const std::string& line)>;

  PlugsetterBridge(runloop::RunLoop& loop, Programs programs, Deliver deliver, Log log = {});
  ~PlugsetterBridge();
  PlugsetterBridge(const PlugsetterBridge&) = delete;
  PlugsetterBridge& operator=(const PlugsetterBridge&) = delete;

  // The installer's arguments: "--install" and a GUID for each, then "--modelId" with
  // the model id as "0x%x" and "--notificationName" with the name.
  static std::vector<std::string> arguments(const std::vector<std::string>& guids, std::uint32_t modelId,
                                            const std::string& notificationName);
  // The whole argument vector a run starts: the elevation program, the installer, its arguments.
  std::vector<std::string> commandLine(const std::vector<std::string>& guids, std::uint32_t modelId,
                                       const std::string& notificationName) const;

  // Starts one run for the GUIDs; results arrive later through `deliver`.
  void install(const std::vector<std::string>& guids, std::uint32_t modelId, const std::string& notificationName);

  std::size_t runningInstallations() const { return runs_.size(); }

 private:
  struct Run;
  void readOutput(Run& run);
  void takeLine(Run& run, const std::string& line);
  void finish(Run& run, const std::string& why);
  void log(int level, const std::string& line) const;

  runloop::RunLoop& loop_;
  Programs programs_;
  Deliver deliver_;
  Log log_;
  std::list<std::unique_ptr<Run>> runs_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
