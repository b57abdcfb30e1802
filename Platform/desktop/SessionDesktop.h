#pragma once
// Which desktop the user's session runs, from the session's environment, and the
// foreground source and workspace commands that fit it:
//   XDG_SESSION_TYPE=x11 (or no Wayland display but an X one)   X11 (EWMH)
//   a Wayland session with SWAYSOCK, or XDG_CURRENT_DESKTOP sway sway's IPC
//   a Wayland session of GNOME (XDG_CURRENT_DESKTOP)             the suite's GNOME Shell extension
//   a Wayland session of KDE Plasma                              a KWin script
//   any other Wayland session                                    none: the log says so
// An X11 source is never used on a Wayland session: the X server there only knows the
// windows of X clients, so it would report a stale or wrong application in front.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "Platform/desktop/ForegroundSource.h"
#include "Platform/desktop/Workspace.h"

namespace desktop {
class ApplicationIdentity;
}

namespace sdbus {
class IConnection;
}

namespace desktop {

enum class SessionKind { X11, Sway, GnomeWayland, KdeWayland, OtherWayland, Unknown };

const char* sessionKindName(SessionKind kind);

struct SessionEnvironment {
  std::string sessionType;     // XDG_SESSION_TYPE
  std::string currentDesktop;  // XDG_CURRENT_DESKTOP ("ubuntu:GNOME")
  std::string swaySocket;      // SWAYSOCK
  std::string waylandDisplay;  // WAYLAND_DISPLAY
  std::string display;         // DISPLAY

  static SessionEnvironment fromEnvironment();
  SessionKind kind() const;
};

// A source for a session that has no way to tell the window in front: start() fails and
// reason() says why.
class UnavailableForegroundSource : public ForegroundSource {
 public:
  explicit UnavailableForegroundSource(std::string reason) : reason_(std::move(reason)) {}
  bool start(runloop::RunLoop&, std::function<void()>) override { return false; }
  void stop() override {}
  std::optional<ForegroundApplication> activeApplication() override { return std::nullopt; }
  const std::string& reason() const { return reason_; }

 private:
  std::string reason_;
};

// What a source that speaks to the session's desktop over the bus needs: the agent's
// connection to the session bus (driven on the loop its sources start on) and whether the
// user agreed to the suite's GNOME Shell extension being enabled.
struct SessionBus {
  sdbus::IConnection& connection;
  std::function<void()> afterCall;                    // the connection driver's refresh
  bool gnomeExtensionAgreed = false;
  std::function<void(const std::string&)> log;        // the sources' lines
  std::string agentBusName;                           // where KWin's script calls back
  std::filesystem::path scriptFolder;                 // where that script is written
};

// The session's foreground source, naming windows' applications through `identity` (which
// outlives it); `description` (when given) tells which, for the log. Without `bus`, the
// desktops that are reached over the bus have none.
std::unique_ptr<ForegroundSource> makeForegroundSource(const SessionEnvironment& session, ApplicationIdentity& identity,
                                                       std::string* description = nullptr,
                                                       const SessionBus* bus = nullptr);
// The session's workspace commands; a session without any has a workspace that answers
// false to every request.
std::shared_ptr<Workspace> makeWorkspace(const SessionEnvironment& session);

// A desktop without workspace requests.
class NoWorkspace : public Workspace {
 public:
  bool toggleShowingDesktop() override { return false; }
  bool switchDesktopBy(int) override { return false; }
};

}  // namespace desktop
