#pragma once
// The application in front on KDE Plasma (Wayland): a KWin script, loaded through KWin's
// scripting interface (org.kde.KWin /Scripting loadScript, then the script's run), calls
// back on the agent's own connection at each activated window:
//   /com/corvane/manager/ActiveWindow  com.corvane.manager.ActiveWindow.Activated(
//       s resourceClass, s desktopFileName, s pid)   (the pid as decimal text)
// A call counts only from the current owner of org.kde.KWin, and only when that connection
// is the user's own (its uid). The script is written to a file of the user's own (0600) and
// passes only what KWin knows of the window's identity.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Platform/desktop/BusForegroundSource.h"

namespace sdbus {
class IObject;
class IProxy;
}  // namespace sdbus

namespace desktop {

class KWinForegroundSource : public BusForegroundSource {
 public:
  static constexpr const char* kPluginName = "corvane-active-window";
  static constexpr const char* kObjectPath = "/com/corvane/manager/ActiveWindow";
  static constexpr const char* kInterface = "com.corvane.manager.ActiveWindow";

  struct Options {
    std::string busName;                          // the agent's name, where the script calls
    std::filesystem::path scriptFolder;           // where the script is written
    std::function<void()> afterCall;              // the connection driver's refresh
    std::function<void(const std::string&)> log;
  };
  KWinForegroundSource(sdbus::IConnection& connection, std::unique_ptr<ipc::SenderCheck> check, Options options,
                       ApplicationIdentity& identity);
  ~KWinForegroundSource() override;

  bool start(runloop::RunLoop& loop, std::function<void()> switched) override;
  void stop() override;

  // The script's text, calling `busName`.
  static std::string script(const std::string& busName);

 private:
  void load(const std::string& path);
  void take(const std::string& sender, std::string resourceClass, std::string desktopFileName, std::uint32_t pid);

  std::string busName_;
  std::filesystem::path scriptFolder_;
  std::unique_ptr<sdbus::IObject> object_;
  std::unique_ptr<sdbus::IProxy> scripting_;
  std::unique_ptr<sdbus::IProxy> script_;
  std::unique_ptr<sdbus::IProxy> bus_;
};

}  // namespace desktop
