// The session's desktop from its environment, the source and workspace chosen for it, and
// the Desktop Entry id of a window.

#include <gtest/gtest.h>
#include <sdbus-c++/sdbus-c++.h>

#include <fstream>

#include "Mac/Common/tests/TempDir.h"
#include "Platform/desktop/ApplicationIdentity.h"
#include "Platform/desktop/GnomeShellForegroundSource.h"
#include "Platform/desktop/KWinForegroundSource.h"
#include "Platform/ipc/tests/PrivateBus.h"
#include "Platform/desktop/SessionDesktop.h"
#include "Platform/desktop/SwayForegroundSource.h"
#include "Platform/desktop/SwayWorkspace.h"
#include "Platform/desktop/X11ForegroundSource.h"
#include "Platform/desktop/X11Workspace.h"

namespace desktop {
namespace {

// Gives written-out session values to the code that names the desktop, then to the code that
// builds a foreground source and a workspace for it, and tells by dynamic_cast which class came
// out. The GNOME and KDE sources need a bus connection, so they are checked only where a private
// bus can be had. The last test fills two temporary data directories with Desktop Entry files and
// looks windows up in them, one directory overriding the other.
TEST(SessionDesktop, TheSessionsVariablesChooseTheDesktop) {
  // The values are the session type, the current desktop, Sway's socket, the Wayland display and
  // the X display. An X display alone means X11 only when the type is empty: with "tty" the same
  // :0 gives Unknown. Sway's socket is enough without a type or a desktop name, and wins over an X
  // display beside it. "ubuntu:GNOME" is a list separated by colons, in which GNOME is found.
  struct Row {
    SessionEnvironment session;
    SessionKind kind;
  } rows[] = {
      {{"x11", "GNOME", "", "", ":0"}, SessionKind::X11},
      {{"", "", "", "", ":0"}, SessionKind::X11},
      {{"wayland", "sway", "", "wayland-1", ""}, SessionKind::Sway},
      {{"wayland", "", "/run/user/1000/sway-ipc.sock", "wayland-1", ":0"}, SessionKind::Sway},
      {{"", "", "/run/user/1000/sway-ipc.sock", "wayland-1", ""}, SessionKind::Sway},
      {{"wayland", "ubuntu:GNOME", "", "wayland-0", ":0"}, SessionKind::GnomeWayland},
      {{"wayland", "KDE", "", "wayland-0", ":1"}, SessionKind::KdeWayland},
      {{"wayland", "Hyprland", "", "wayland-1", ":0"}, SessionKind::OtherWayland},
      {{"tty", "", "", "", ":0"}, SessionKind::Unknown},
      {{"", "", "", "", ""}, SessionKind::Unknown},
  };
  // Names are compared instead of the enum values, so that a failure prints words.
  for (const Row& row : rows)
    EXPECT_EQ(sessionKindName(row.session.kind()), std::string(sessionKindName(row.kind)))
        << row.session.sessionType << " / " << row.session.currentDesktop;
}

TEST(SessionDesktop, EachSessionGetsItsOwnSourceAndWorkspaceAndNoneFallsBackToX) {
  std::string description;
  // No directories, so no window could be named; only the class of each source matters here.
  ApplicationIdentity identity(corv::DesktopEntryDirectories{});
  const SessionEnvironment x11{"x11", "XFCE", "", "", ":5"};
  // The temporary owner lives until the end of the whole expression, so the pointer is still valid
  // when it is compared. A source of another class casts to null.
  EXPECT_NE(dynamic_cast<X11ForegroundSource*>(makeForegroundSource(x11, identity).get()), nullptr);
  EXPECT_NE(dynamic_cast<X11Workspace*>(makeWorkspace(x11).get()), nullptr);
  // Nobody listens on this socket: both objects have to be built without a compositor to talk to.
  const SessionEnvironment sway{"wayland", "sway", "/tmp/made-up.sock", "wayland-1", ":0"};
  EXPECT_NE(dynamic_cast<SwayForegroundSource*>(makeForegroundSource(sway, identity).get()), nullptr);
  EXPECT_NE(dynamic_cast<SwayWorkspace*>(makeWorkspace(sway).get()), nullptr);

  // GNOME on Wayland is reached over the session bus, through the suite's extension.
  const SessionEnvironment gnome{"wayland", "ubuntu:GNOME", "", "wayland-0", ":0"};
  EXPECT_NE(dynamic_cast<UnavailableForegroundSource*>(makeForegroundSource(gnome, identity).get()), nullptr);
  // Without a bus only this block is left out; GTEST_SKIP would drop the checks after it as well.
  if (ipc::testing::PrivateBus::unavailableReason().empty()) {
    ipc::testing::PrivateBus bus;
    auto connection = sdbus::createSessionBusConnectionWithAddress(bus.address());
    const SessionBus access{*connection, [] {}, false, {}, "com.corvane.manager.Daemon", "/tmp/corv-made-up"};
    // The choice follows the desktop, not whether the source can work yet: GNOME's own source is
    // made, and the description tells what is still lacking.
    EXPECT_NE(dynamic_cast<GnomeShellForegroundSource*>(makeForegroundSource(gnome, identity, &description, &access).get()),
              nullptr);
    EXPECT_NE(description.find("the user has not agreed"), std::string::npos) << description;
    const SessionEnvironment kde{"wayland", "KDE", "", "wayland-0", ":1"};
    EXPECT_NE(dynamic_cast<KWinForegroundSource*>(makeForegroundSource(kde, identity, &description, &access).get()), nullptr);
  }

  // A Wayland session with an X server for X clients: the X server's idea of the front is
  // not the session's.
  const SessionEnvironment other{"wayland", "Hyprland", "", "wayland-1", ":0"};
  auto source = makeForegroundSource(other, identity, &description);
  // Points into the object that source owns, so source has to stay alive for the checks below.
  auto* unavailable = dynamic_cast<UnavailableForegroundSource*>(source.get());
  ASSERT_NE(unavailable, nullptr);
  EXPECT_NE(description.find("Hyprland"), std::string::npos) << description;
  // The caller's description and the source's own reason have to be the same text.
  EXPECT_EQ(description, unavailable->reason());
  auto workspace = makeWorkspace(other);
  // The X display :0 must not lead to an X workspace either. What comes instead is an object, not
  // null, whose operations answer false.
  EXPECT_EQ(dynamic_cast<X11Workspace*>(workspace.get()), nullptr);
  EXPECT_FALSE(workspace->switchDesktopBy(1));
  EXPECT_FALSE(workspace->toggleShowingDesktop());
}

TEST(ApplicationIdentity, WindowsAreNamedByTheirDesktopEntryId) {
  corv::testing::TempDir home, system;
  // The body lands at the end of the [Desktop Entry] group, so it can add keys to it. The parent
  // folder is created from the whole id because an id such as vendor/tool.desktop lies one level
  // deeper.
  auto write = [](const std::filesystem::path& data, const std::string& id, const std::string& body) {
    std::filesystem::create_directories((data / "applications" / id).parent_path());
    std::ofstream(data / "applications" / id) << "[Desktop Entry]\nType=Application\nName=X\nExec=x\n" << body;
  };
  write(system.path(), "org.example.Notes.desktop", "");
  write(system.path(), "made-up-paint.desktop", "StartupWMClass=MadeUpPaint-bin\n");
  write(system.path(), "org.gnome.Files.desktop", "");
  write(system.path(), "sketcher.desktop", "");
  write(system.path(), "vendor/tool.desktop", "");
  write(system.path(), "gone.desktop", "");
  write(home.path(), "gone.desktop", "Hidden=true\n");  // the user removed it
  std::filesystem::create_directories(system.path() / "applications");
  std::ofstream(system.path() / "applications/link.desktop") << "[Desktop Entry]\nType=Link\nURL=x\n";
  // The order is the precedence: the home entry for "gone" hides the system's entry of the same
  // name, and its Hidden=true leaves no application at all.
  ApplicationIdentity identity(corv::DesktopEntryDirectories{{home.path(), system.path()}});

  // A class matches through StartupWMClass (MadeUpPaint-bin), without regard to case (Sketcher),
  // or as the last part of a dotted id (Files). A subfolder becomes part of the id with a dash, so
  // vendor/tool.desktop is vendor-tool. An entry of type Link is no application, and a mere
  // beginning such as "made-up" does not match made-up-paint.
  struct Row {
    const char* appId;
    const char* windowClass;
    const char* id;
  } rows[] = {
      {"org.example.Notes", "", "org.example.Notes"},
      {"org.example.Notes.desktop", "", "org.example.Notes"},
      {"", "MadeUpPaint-bin", "made-up-paint"},
      {"", "Sketcher", "sketcher"},
      {"", "Files", "org.gnome.Files"},
      {"", "vendor-tool", "vendor-tool"},
      {"", "gone", ""},
      {"link", "", ""},
      {"", "", ""},
      {"made-up", "Nothing", ""},
  };
  for (const Row& row : rows)
    EXPECT_EQ(identity.desktopEntryId(row.appId, row.windowClass), row.id) << row.appId << " / " << row.windowClass;

  // An application installed while the agent runs is found at its next window.
  EXPECT_EQ(identity.desktopEntryId("org.example.Late", ""), "");
  // Written after the same identity object has already missed this id, so an earlier miss must not
  // be kept as the final answer.
  write(home.path(), "org.example.Late.desktop", "");
  EXPECT_EQ(identity.desktopEntryId("org.example.Late", ""), "org.example.Late");
}

}  // namespace
}  // namespace desktop
