/*
 * Builds the set of desktop services that the browser plug-ins work with. The loop is kept as a
 * plain pointer, so it must outlive the result, while the lookups are closures that hold what they
 * need by shared pointer and stay usable in copies of the struct. The device objects are left null
 * here for the caller to fill in.
 */
#include "Mac/Daemon/plugins/BrowserPluginServices.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "Platform/desktop/DesktopEntryExecutables.h"
#include "Mac/Daemon/plugins/X11FrontWindowTitleSource.h"

namespace agent {

BrowserPluginServices BrowserPluginServices::system(runloop::RunLoop& loop,
                                                    std::shared_ptr<clipboard::Clipboard> clipboard,
                                                    std::function<double()> secondsIdle) {
  // Checked before anything is made, because calling an empty std::function later would throw
  // std::bad_function_call far from its cause.
  if (!secondsIdle) throw std::invalid_argument("the browser plug-ins' services need the user's idle time");
  BrowserPluginServices services;
  services.loop = &loop;
  services.titles = std::make_shared<X11FrontWindowTitleSource>();
  auto executables = std::make_shared<corv::DesktopEntryExecutables>();
  services.desktopIdOfProcess = [executables](pid_t pid) -> std::optional<std::string> {
    std::error_code error;
    // With the error_code overload, a process that has ended or whose link may not be read gives
    // no id instead of an exception.
    const auto program = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
    if (error) return std::nullopt;
    return executables->applicationId(program);
  };
  services.clipboard = [clipboard = std::move(clipboard)] { return clipboard; };
  services.secondsIdle = std::move(secondsIdle);
  return services;
}

}  // namespace agent
