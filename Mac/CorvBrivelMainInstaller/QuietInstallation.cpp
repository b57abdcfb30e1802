#include "Mac/CorvBrivelMainInstaller/QuietInstallation.h"

#include <algorithm>
#include <cctype>

namespace setup {

bool hasArgument(const std::vector<std::string>& arguments, const std::string& name) {
  return std::find(arguments.begin(), arguments.end(), name) != arguments.end();
}

InstallerMode installerMode(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return InstallerMode::None;
  return hasArgument(arguments, "--quiet") ? InstallerMode::Quiet : InstallerMode::Interactive;
}

bool isLocaleIdentifier(const std::string& identifier) {
  if (identifier.size() < 2 || identifier.size() > 32) return false;
  if (!std::isalpha(static_cast<unsigned char>(identifier[0]))) return false;
  return std::all_of(identifier.begin(), identifier.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_'; });
}

QuietInstallation::QuietInstallation(runloop::RunLoop& loop, InstallerCore& core, SetupLog log, Quit quit)
    : loop_(loop), core_(core), log_(std::move(log)), quit_(std::move(quit)) {}

void QuietInstallation::start(const std::vector<std::string>& arguments, const std::filesystem::path& folder) {
  for (const SwitchKey& entry : kSwitchKeys) {
    core_.settings().set(entry.switchName, !hasArgument(arguments, entry.switchName));
  }
  // Every path ends in the completion, refusals included.
  core_.install(folder, [this](int status) {
    log_.toSystem(status != 0 ? "CorvBrivel Installer: installer returned failure."
                              : "CorvBrivel Installer: installer returned success.");
    status_ = status;
    loop_.perform([this] { processDone(); });
  });
}

void QuietInstallation::processDone() {
  log_.toSystem("CorvBrivel Installer: processDone.");
  quitTimer_ = loop_.addTimer(kQuietQuitDelay, [this] { quitInstaller(); });
}

void QuietInstallation::quitInstaller() {
  log_.toSystem("CorvBrivel Installer: quitInstaller.");
  quit_(status_ < 0 ? 1 : status_);
}

}  // namespace setup
