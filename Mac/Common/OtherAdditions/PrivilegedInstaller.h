#pragma once
// Runs an application bundle's installer with administrator rights. On Linux that is
// polkit's pkexec, which asks for an administrator's password through the desktop's
// authentication agent; the installer and its switches go to it as an argument vector
// (posix_spawn, never a shell).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Mac/Common/OtherAdditions/Task.h"
#include "Platform/runloop/RunLoop.h"

namespace corv {

struct InstallerSettings {
  // The installer inside the bundle: <bundle>/Contents/MacOS/<executableName>.
  std::string executableName = "corvane-installer";
  std::string pkexec = "/usr/bin/pkexec";
};

// Why an installation failed.
struct InstallerError {
  int status = 0;  // the exit status; -1 when nothing could be started
  std::string message;
};

class PrivilegedInstaller {
 public:
  // failed, and the error when there is one.
  using Completion = std::function<void(bool failed, std::optional<InstallerError> error)>;

  explicit PrivilegedInstaller(runloop::RunLoop& mainLoop, InstallerSettings settings = {})
      : mainLoop_(mainLoop), settings_(std::move(settings)) {}
  ~PrivilegedInstaller();

  // Returns at once. An empty or missing bundle path calls completion (YES, no error) at
  // once; otherwise the installer runs with the argument text's blank-separated switches
  // (the caller's own, never outside input) and completion runs on the main loop when it
  // has ended: NO and no error for status 0, else YES with the error.
  void installApplicationWithArgumentsCompletion(const std::string& applicationPath, const std::string& argumentText,
                                                 Completion completion);

  const InstallerSettings& settings() const { return settings_; }

 private:
  void finished(const std::shared_ptr<Task>& task, const Completion& completion);

  runloop::RunLoop& mainLoop_;
  InstallerSettings settings_;
  std::vector<std::shared_ptr<Task>> running_;
};

// The text of an installer's exit status under pkexec.
std::string installerStatusMessage(int status);

}  // namespace corv
