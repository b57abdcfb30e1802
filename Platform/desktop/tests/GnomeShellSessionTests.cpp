// The application in front under a private headless GNOME Shell with the suite's extension:
// enabled for the user only when the user agreed, records of a foreign user's connection
// ignored, and a foot window with a known application id reported by its desktop entry.

#include <gtest/gtest.h>
#include <sdbus-c++/sdbus-c++.h>

#include <mutex>

#include "Platform/desktop/GnomeShellForegroundSource.h"
#include "Platform/desktop/tests/ConnectionOnLoop.h"
#include "Platform/desktop/tests/HeadlessGnomeShell.h"
#include "Platform/ipc/SenderCheck.h"
#include "Platform/ipc/tests/BusTestSupport.h"
#include "generated/CorvTreePaths.h"

namespace desktop {
namespace {

using testing::HeadlessGnomeShell;
using testing::waitFor;

// Checks which application the source reports as the one in front, while a real shell moves the
// focus between windows. SetUp starts the shell, then an identity lookup over its home and a loop
// on its session bus; each test calls startSource, waits for the extension's state or a log line,
// and opens a window. The source lives on the loop, and its log lines and switch count reach the
// test thread under `mutex`. This desktop entry links a window of class "notes" to the id
// org.example.Notes.
const char* const kNotes =
    "[Desktop Entry]\nType=Application\nName=Notes\nExec=foot --app-id notes\nStartupWMClass=notes\n";

class GnomeShellSession : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string why = HeadlessGnomeShell::unavailable(); !why.empty()) GTEST_SKIP() << why;
    // The shell comes first because the steps after it need its home folder and its bus address.
    shell = std::make_unique<HeadlessGnomeShell>(
        std::filesystem::path(CORV_SOURCE_DIR) / "Platform/desktop/gnome-shell/foreground-window@corvane.com",
        std::vector<std::pair<std::string, std::string>>{{"org.example.Notes.desktop", kNotes}});
    ASSERT_TRUE(shell->ready()) << "gnome-shell did not start: " << shell->logText();
    // Looks up entries in the shell's temporary home alone, so applications installed on the
    // machine cannot change the result.
    identity = std::make_unique<ApplicationIdentity>(corv::DesktopEntryDirectories{{shell->home() / ".local/share"}});
    bus = std::make_unique<testing::ConnectionOnLoop>(shell->sessionBus());
  }
  void TearDown() override {
    // `bus` is null when SetUp skipped or failed early. The source was built on the bus's
    // connection, so its release is handed to stop.
    if (bus) bus->stop([&] { source.reset(); });
  }
  // The source on the loop; `foreign`: every sender counts as another user's.
  void startSource(bool agreed, bool foreign = false) {
    // The source is built and started on the loop thread, where front() later questions it as
    // well.
    bus->onLoop([&] {
      std::unique_ptr<ipc::SenderCheck> check;
      if (foreign)
        check = std::make_unique<ipc::testing::ForeignSenderCheck>(std::vector<std::string>{});
      else
        check = std::make_unique<ipc::BusSenderCheck>(*bus->connection, bus->rearm());
      GnomeShellForegroundSource::Options options;
      options.enableExtension = agreed;
      options.afterCall = bus->rearm();
      // Called by the source while the test thread may be reading the lines, hence the lock.
      options.log = [this](const std::string& line) {
        std::lock_guard lock(mutex);
        lines.push_back(line);
      };
      source = std::make_unique<GnomeShellForegroundSource>(*bus->connection, std::move(check), std::move(options), *identity);
      ASSERT_TRUE(source->start(bus->loop, [this] {
        std::lock_guard lock(mutex);
        ++switches;
      }));
    });
  }
  static std::string describe(const std::optional<ForegroundApplication>& app) {
    if (!app) return "no application in front\n";
    return "in front: pid " + std::to_string(app->pid) + " id \"" + app->applicationId + "\" class \"" +
           app->windowClass + "\" desktop id \"" + app->bundleIdentifier + "\"\n";
  }
  std::optional<ForegroundApplication> front() {
    std::optional<ForegroundApplication> app;
    // The answer is copied out on the loop, so the caller can inspect it without touching the
    // source again.
    bus->onLoop([&] { app = source->activeApplication(); });
    return app;
  }
  int timesLogged(const std::string& part) {
    std::lock_guard lock(mutex);
    int times = 0;
    // Counts lines, not occurrences: a line that contains the text twice adds one.
    for (const auto& line : lines)
      if (line.find(part) != std::string::npos) ++times;
    return times;
  }
  bool logged(const std::string& part) { return timesLogged(part) > 0; }
  std::string logText() {
    std::lock_guard lock(mutex);
    std::string all;
    for (const auto& line : lines) all += line + "\n";
    return all;
  }
  // The focused window as the extension answers a direct question.
  std::string askedDirectly() {
    // Uses a connection of its own and no sender check, so it shows what the shell says even when
    // the source ignores it. A focused notes window gives a text with "/ notes /" in the middle,
    // between the id and the pid.
    auto probe = sdbus::createSessionBusConnectionWithAddress(shell->sessionBus());
    auto window = sdbus::createProxy(*probe, "org.gnome.Shell", "/com/corvane/ForegroundWindow");
    std::string id, cls;
    std::uint32_t pid = 0;
    window->callMethod("GetFocused").onInterface("com.corvane.ForegroundWindow").storeResultsTo(id, cls, pid);
    return "asked: " + id + " / " + cls + " / " + std::to_string(pid) + "\n";
  }
  // The extension's state as the shell tells it (1: enabled); -1 when unknown.
  int extensionState() { return shell->extensionState(GnomeShellForegroundSource::kExtensionUuid); }

  // Members are destroyed in reverse order, so the shell outlives everything that depends on its
  // bus, and the identity outlives the source that was given a reference to it.
  std::unique_ptr<HeadlessGnomeShell> shell;
  std::unique_ptr<ApplicationIdentity> identity;
  std::unique_ptr<testing::ConnectionOnLoop> bus;
  std::unique_ptr<GnomeShellForegroundSource> source;
  std::mutex mutex;
  std::vector<std::string> lines;
  int switches = 0;
};

TEST_F(GnomeShellSession, WithTheUsersConsentTheFocusedWindowIsReportedByItsDesktopEntry) {
  startSource(true);
  // The window is opened once the extension is enabled, so that the focus move happens while it
  // can be reported.
  ASSERT_TRUE(waitFor([&] { return extensionState() == 1; })) << logText() << shell->logText();
  auto notes = shell->openWindow("notes");
  // Matching the pid ties the report to this very process; the remaining fields are compared after
  // that.
  ASSERT_TRUE(waitFor([&] {
    auto app = front();
    return app && app->pid == notes->pid();
  })) << logText() << describe(front()) << askedDirectly() << shell->clientLog("notes") << shell->logText();
  const auto app = front();
  // The id is the desktop file's name without its ".desktop" ending.
  EXPECT_EQ(app->bundleIdentifier, "org.example.Notes");
  EXPECT_EQ(app->windowClass, "notes");
  EXPECT_EQ(app->path, std::filesystem::read_symlink("/proc/" + std::to_string(notes->pid()) + "/exe").string());
  std::lock_guard lock(mutex);
  // At least one, because the number of focus changes the shell reports on the way is not fixed.
  EXPECT_GE(switches, 1);
}

TEST_F(GnomeShellSession, WithoutConsentTheExtensionStaysOff) {
  startSource(false);
  // This line shows that the source has tried the extension and given up, so the checks after it
  // do not run too early.
  ASSERT_TRUE(waitFor([&] { return logged("does not answer"); })) << logText();
  EXPECT_TRUE(logged("the user has not agreed"));
  // Accepts any state but enabled, including -1 for an extension the shell knows nothing about.
  EXPECT_NE(extensionState(), 1);
  auto notes = shell->openWindow("notes");
  EXPECT_EQ(front(), std::nullopt);
}

TEST_F(GnomeShellSession, RecordsFromAnotherUsersConnectionAreIgnored) {
  // Consent is given and every sender counts as foreign, so the extension runs and the sender
  // check alone keeps the records out.
  startSource(true, true);
  ASSERT_TRUE(waitFor([&] { return extensionState() == 1; })) << logText();
  auto notes = shell->openWindow("notes");
  // The shell tells the focus move (as its extension answers anyone who asks), and the source
  // ignores that record as it did the first one.
  ASSERT_TRUE(waitFor([&] { return askedDirectly().find("/ notes /") != std::string::npos; })) << shell->logText();
  // Two ignored records are needed: the first one, and the one for the focus moving to notes.
  // Waiting for both makes the empty result below meaningful, as the source has had its chance to
  // accept them.
  ASSERT_TRUE(waitFor([&] { return timesLogged("of another user was ignored") >= 2; })) << logText();
  EXPECT_EQ(front(), std::nullopt);
  std::lock_guard lock(mutex);
  // An ignored record must not announce a switch either.
  EXPECT_EQ(switches, 0);
}

}  // namespace
}  // namespace desktop
