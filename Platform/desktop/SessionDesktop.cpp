#include "Platform/desktop/SessionDesktop.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string_view>

#include "Platform/desktop/GnomeShellForegroundSource.h"
#include "Platform/desktop/KWinForegroundSource.h"
#include "Platform/desktop/SwayForegroundSource.h"
#include "Platform/ipc/SenderCheck.h"
#include "Platform/desktop/KWinWorkspace.h"
#include "Platform/desktop/SwayWorkspace.h"
#include "Platform/desktop/X11ForegroundSource.h"
#include "Platform/desktop/X11Workspace.h"

namespace desktop {
namespace {

std::string variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string lowered(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return text;
}

// True when one of the colon-separated names is `name` (letter case aside).
bool namesDesktop(const std::string& desktops, std::string_view name) {
  const std::string all = lowered(desktops);
  std::size_t start = 0;
  while (start <= all.size()) {
    const std::size_t end = std::min(all.find(':', start), all.size());
    if (std::string_view(all).substr(start, end - start) == name) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

const char* sessionKindName(SessionKind kind) {
  switch (kind) {
    case SessionKind::X11: return "X11";
    case SessionKind::Sway: return "sway";
    case SessionKind::GnomeWayland: return "GNOME on Wayland";
    case SessionKind::KdeWayland: return "KDE Plasma on Wayland";
    case SessionKind::OtherWayland: return "Wayland";
    case SessionKind::Unknown: return "unknown";
  }
  return "unknown";
}

SessionEnvironment SessionEnvironment::fromEnvironment() {
  return SessionEnvironment{variable("XDG_SESSION_TYPE"), variable("XDG_CURRENT_DESKTOP"), variable("SWAYSOCK"),
                            variable("WAYLAND_DISPLAY"), variable("DISPLAY")};
}

SessionKind SessionEnvironment::kind() const {
  const std::string type = lowered(sessionType);
  const bool wayland = type == "wayland" || (type.empty() && !waylandDisplay.empty());
  if (type == "x11" || (!wayland && type != "tty" && !display.empty())) return SessionKind::X11;
  if (!wayland) return SessionKind::Unknown;
  if (!swaySocket.empty() || namesDesktop(currentDesktop, "sway")) return SessionKind::Sway;
  if (namesDesktop(currentDesktop, "gnome")) return SessionKind::GnomeWayland;
  if (namesDesktop(currentDesktop, "kde")) return SessionKind::KdeWayland;
  return SessionKind::OtherWayland;
}

std::unique_ptr<ForegroundSource> makeForegroundSource(const SessionEnvironment& session, ApplicationIdentity& identity,
                                                       std::string* description, const SessionBus* bus) {
  const SessionKind kind = session.kind();
  auto describe = [&](std::string text) {
    if (description) *description = std::move(text);
  };
  switch (kind) {
    case SessionKind::X11:
      describe("the X server's active window (EWMH)");
      return std::make_unique<X11ForegroundSource>(session.display, identity);
    case SessionKind::Sway:
      describe("sway's IPC (" + (session.swaySocket.empty() ? std::string("no SWAYSOCK") : session.swaySocket) + ")");
      return std::make_unique<SwayForegroundSource>(session.swaySocket, identity);
    case SessionKind::GnomeWayland:
      if (!bus) break;
      describe(std::string("GNOME Shell's foreground window extension (") +
               (bus->gnomeExtensionAgreed ? "enabled at the user's word" : "not enabled: the user has not agreed") + ")");
      return std::make_unique<GnomeShellForegroundSource>(
          bus->connection, std::make_unique<ipc::BusSenderCheck>(bus->connection, bus->afterCall),
          GnomeShellForegroundSource::Options{bus->gnomeExtensionAgreed, bus->afterCall, bus->log}, identity);
    case SessionKind::KdeWayland:
      if (!bus) break;
      describe("KWin's active window, through a KWin script calling " + bus->agentBusName);
      return std::make_unique<KWinForegroundSource>(
          bus->connection, std::make_unique<ipc::BusSenderCheck>(bus->connection, bus->afterCall),
          KWinForegroundSource::Options{bus->agentBusName, bus->scriptFolder, bus->afterCall, bus->log}, identity);
    case SessionKind::OtherWayland:
    case SessionKind::Unknown:
      break;
  }
  std::string reason = std::string("a ") + sessionKindName(kind) + " session (XDG_SESSION_TYPE \"" +
                       session.sessionType + "\", XDG_CURRENT_DESKTOP \"" + session.currentDesktop +
                       "\") has no source of the window in front";
  describe(reason);
  return std::make_unique<UnavailableForegroundSource>(std::move(reason));
}

std::shared_ptr<Workspace> makeWorkspace(const SessionEnvironment& session) {
  switch (session.kind()) {
    case SessionKind::X11: return std::make_shared<X11Workspace>(session.display);
    case SessionKind::Sway: return std::make_shared<SwayWorkspace>(session.swaySocket);
    case SessionKind::KdeWayland: return std::make_shared<KWinWorkspace>();
    case SessionKind::GnomeWayland:
    case SessionKind::OtherWayland:
    case SessionKind::Unknown: break;
  }
  return std::make_shared<NoWorkspace>();
}

}  // namespace desktop
