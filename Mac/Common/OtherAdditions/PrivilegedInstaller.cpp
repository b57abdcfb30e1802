#include "Mac/Common/OtherAdditions/PrivilegedInstaller.h"

#include <algorithm>
#include <filesystem>

#include "Mac/Common/FoundationAdditions/PathAdditions.h"
#include "Mac/Common/OtherAdditions/Trace.h"

namespace corv {

PrivilegedInstaller::~PrivilegedInstaller() = default;

std::string installerStatusMessage(int status) {
  // pkexec's own statuses.
  if (status == 126) return "The administrator authorization was dismissed or refused.";
  if (status == 127) return "The installer could not be authorized or started.";
  if (status < 0) return "The installer could not be started.";
  return "The installer ended with status " + std::to_string(status) + ".";
}

void PrivilegedInstaller::installApplicationWithArgumentsCompletion(const std::string& applicationPath,
                                                                    const std::string& argumentText,
                                                                    Completion completion) {
  std::error_code ec;
  if (applicationPath.empty() || !std::filesystem::exists(applicationPath, ec)) {
    completion(true, std::nullopt);
    return;
  }
  const auto installer = std::filesystem::path(applicationPath) / "Contents/MacOS" / settings_.executableName;
  std::vector<std::string> arguments{installer.string()};
  for (auto& word : split(argumentText, " \t\n")) arguments.push_back(std::move(word));

  auto task = std::make_shared<Task>(settings_.pkexec, std::move(arguments));
  std::string error;
  if (!task->launch(&error)) {
    trace("Untagged", 1, "installApplication: %s", error.c_str());
    mainLoop_.perform([completion] { completion(true, InstallerError{-1, installerStatusMessage(-1)}); });
    return;
  }
  running_.push_back(task);
  mainLoop_.perform([this, task, completion] {
    task->watchTermination(mainLoop_, [this, weak = std::weak_ptr<Task>(task), completion](Task&) {
      if (auto strong = weak.lock()) finished(strong, completion);
    });
  });
}

void PrivilegedInstaller::finished(const std::shared_ptr<Task>& task, const Completion& completion) {
  const int status = task->terminationStatus().value_or(-1);
  // Dropped later on the loop: the task is still inside its own callback here.
  mainLoop_.perform([this, task] { running_.erase(std::remove(running_.begin(), running_.end(), task), running_.end()); });
  if (status == 0) {
    completion(false, std::nullopt);
  } else {
    trace("Untagged", 1, "installApplication: the installer ended with status %d", status);
    completion(true, InstallerError{status, installerStatusMessage(status)});
  }
}

}  // namespace corv
