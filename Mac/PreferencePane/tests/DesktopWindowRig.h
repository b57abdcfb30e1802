#pragma once
// The settings window as a person meets it, for process tests: CorvMgrDaemon on private
// buses with the simulated receiver holding the devices scripts/run pairs; a private X
// server with a window manager (openbox); the window started from the build tree's desktop
// entry. The test reads the window's layout through its layout probe (the host's
// CORV_BRIVEL_LAYOUT_PROBE: a report per request file), clicks, hovers and types through XTest,
// and reads results from the agent.

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Platform/desktop/DesktopEntry.h"
#include "Mac/Common/tests/PrivateXServer.h"
#include "Mac/Daemon/app/tests/SimulatedMouseAgent.h"
#include "Mac/PreferencePane/tests/DesktopProcess.h"
#include "Mac/PreferencePane/tests/XTestClick.h"
#include "Mac/PreferencePane/tests/XWindowShot.h"
#include "Platform/ipc/DaemonAccessClient.h"
#include "generated/CorvTreePaths.h"
#include "testing/TiedChild.h"

extern char** environ;

namespace prefpane::testing {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

inline constexpr const char* kWindowManager = "/usr/bin/openbox";
inline constexpr const char* kWindowTitle = "Corvane Brivel";
inline constexpr const char* kLineBuffered = "/usr/bin/stdbuf";
// The onboarding presentation's view (a web page over the window).
inline constexpr const char* kPresentation = "QBOnboarderCore";

// The simulator's device arguments in scripts/run: each --device, --model, --variant and
// --cable with its value,
// from the simulator's command line (up to its first line without a continuation).
inline std::vector<std::string> devicesScriptsRunPairs() {
  const std::string script = readText(fs::path(CORV_SOURCE_DIR) / "scripts/run");
  const std::size_t start = script.find("\"$simulator\" --dir");
  if (start == std::string::npos) return {};
  std::size_t end = start;
  while ((end = script.find('\n', end)) != std::string::npos && end > 0 && script[end - 1] == '\\') ++end;
  const std::string command = script.substr(start, end == std::string::npos ? std::string::npos : end - start);
  std::vector<std::string> arguments;
  const std::regex option(R"re(--(device|model|variant|cable) (?:"([^"]*)"|(\S+)))re");
  for (auto it = std::sregex_iterator(command.begin(), command.end(), option); it != std::sregex_iterator(); ++it) {
    arguments.push_back("--" + (*it)[1].str());
    arguments.push_back((*it)[2].matched ? (*it)[2].str() : (*it)[3].str());
  }
  return arguments;
}

// One widget of a layout report.
struct ProbedWidget {
  QJsonObject o;
  QString className() const { return o["class"].toString(); }
  QString name() const { return o["name"].toString(); }
  QString text() const { return o["text"].toString(); }
  static QRect rect(const QJsonValue& v) {
    const QJsonArray a = v.toArray();
    return a.size() == 4 ? QRect(a[0].toInt(), a[1].toInt(), a[2].toInt(), a[3].toInt()) : QRect();
  }
  QRect frame() const { return rect(o["frame"]); }
  QRect parentFrame() const { return rect(o["parentFrame"]); }
  QRect visible() const { return rect(o["visible"]); }
  // The opacity it is drawn with (0 once faded out), and whether any of it is seen.
  double opacity() const { return o["opacity"].toDouble(1.0); }
  bool seen() const { return !visible().isEmpty() && opacity() > 0.0; }
  QPoint centre() const {
    const QJsonArray a = o["centre"].toArray();
    return a.size() == 2 ? QPoint(a[0].toInt(), a[1].toInt()) : QPoint();
  }
  bool reachable() const { return o["reachable"].toBool(); }
  QString at() const { return o["at"].toString(); }
  std::string describe() const {
    const QRect f = frame();
    return (className() + ":" + name() + " \"" + text() + "\"").toStdString() + " at " + std::to_string(f.x()) + "," +
           std::to_string(f.y()) + " " + std::to_string(f.width()) + "x" + std::to_string(f.height());
  }
};

// The settings window's top-level in a report.
struct ProbedWindow {
  QJsonObject o;
  QRect geometry() const { return ProbedWidget::rect(o["geometry"]); }
  QSize minimumSize() const {
    const QJsonArray a = o["minimumSize"].toArray();
    return a.size() == 2 ? QSize(a[0].toInt(), a[1].toInt()) : QSize();
  }
  std::vector<ProbedWidget> widgets() const {
    std::vector<ProbedWidget> all;
    for (const QJsonValue& v : o["widgets"].toArray()) all.push_back({v.toObject()});
    return all;
  }
  // The shown widgets of that class (and name, when given), in report order.
  std::vector<ProbedWidget> find(const QString& className, const QString& name = {}) const {
    std::vector<ProbedWidget> found;
    for (const ProbedWidget& w : widgets())
      if (w.className() == className && (name.isEmpty() || w.name() == name) && !w.visible().isEmpty())
        found.push_back(w);
    return found;
  }
  std::optional<ProbedWidget> named(const QString& name) const {
    for (const ProbedWidget& w : widgets())
      if (w.name() == name && !w.visible().isEmpty()) return w;
    return std::nullopt;
  }
};

// The picture with the rectangles `parts` (cut to it) blanked out.
inline WindowPicture withoutParts(WindowPicture picture, const std::vector<QRect>& parts) {
  for (QRect part : parts) {
    part &= QRect(0, 0, picture.width, picture.height);
    for (int y = part.top(); y <= part.bottom(); ++y)
      for (int x = part.left(); x <= part.right(); ++x) picture.pixels[static_cast<std::size_t>(y * picture.width + x)] = 0;
  }
  return picture;
}

// The agent with scripts/run's devices, the X server with its window manager, and the
// window from its desktop entry (started by open()).
class DesktopWindowRig {
 public:
  explicit DesktopWindowRig(ipc::testing::PrivateBus::Users sessionUsers = ipc::testing::PrivateBus::Users::kOwnerOnly)
      : sessionUsers_(sessionUsers) {}
  ~DesktopWindowRig() {
    window.reset();
    client.reset();
    if (agentProcess) {
      agentProcess->signal(SIGTERM);
      agentProcess->wait();
    }
  }

  // Why the machine cannot hold the rig, or empty.
  static std::string unavailableReason() {
    if (auto why = ipc::testing::DbusMockTemplate::unavailableReason(); !why.empty()) return why;
    if (!fs::exists(corv::testing::kXvfb)) return "Xvfb is not installed";
    if (!fs::exists(kWindowManager)) return "openbox (the tests' window manager) is not installed";
    return {};
  }

  // The agent listing every device of scripts/run, and the desktop; false (with the reason
  // in `failure`) when one does not come up.
  bool startAgentAndDesktop() {
    devices = devicesScriptsRunPairs();
    devices.insert(devices.end(), moreDevices.begin(), moreDevices.end());
    // A device paired with its link down (":down") is listed once its link comes up.
    std::ptrdiff_t paired = 0;
    for (std::size_t i = 0; i + 1 < devices.size(); ++i)
      if ((devices[i] == "--model" || devices[i] == "--device" || devices[i] == "--cable") &&
          !devices[i + 1].ends_with(":down"))
        ++paired;
    if (paired < 2) return fail("scripts/run pairs no devices the test can read");
    fs::create_directories(home / "hid");
    receiver = std::make_unique<agent::testing::ControlledReceiver>(home / "hid", devices);
    if (!receiver->ready()) return fail("the simulated receiver did not start");
    buses = std::make_unique<agent::testing::AgentBuses>(sessionUsers_);
    if (beforeAgent && !beforeAgent(buses->session.address())) return fail("what the agent needs did not start");
    notes = std::make_unique<agent::testing::NotificationLog>(buses->session.address());
    agentProcess = std::make_unique<agent::testing::AgentProcess>(home, buses->session.address(), buses->system.address(),
                                                                  "agent.log", (home / "hid").string());
    if (!notes->waitFor(agent::kNotificationDaemonLaunched)) return fail("the agent did not start: " + agentProcess->log());
    client = std::make_unique<ipc::DaemonAccessClient>(buses->session.address());
    pairedCount = static_cast<std::size_t>(paired);
    if (!waitFor([&] { return client->getDeviceInfoList().size() >= pairedCount; }))
      return fail("the agent did not list the devices: " + agentProcess->log());
    display = std::make_unique<corv::testing::PrivateXServer>("1600x1200x24");
    if (display->name().empty()) return fail("Xvfb did not start");
    return startDesktopFor(buses->session.address(), buses->system.address(), display->name());
  }

  // The desktop for a window on an agent the test started itself: the window manager on
  // that X server, the window (open()) on those buses. False (with the reason in `failure`)
  // when the desktop does not come up.
  bool startDesktopFor(std::string sessionAddress, std::string systemAddress, std::string displayName) {
    sessionAddress_ = std::move(sessionAddress);
    systemAddress_ = std::move(systemAddress);
    displayName_ = std::move(displayName);
    fs::create_directories(home / "wm");
    windowManager = std::make_unique<DesktopProcess>(
        std::vector<std::string>{kWindowManager}, std::vector<std::string>{"DISPLAY=" + displayName_, "HOME=" + (home / "wm").string()},
        home / "wm.out");
    x = std::make_unique<XWindowShot>(displayName_);
    if (!x->connected()) return fail("no connection to the X server");
    if (!waitFor([&] { return x->windowManagerRuns(); })) return fail("openbox did not start: " + readText(home / "wm.out"));
    writeWindowLogSettings(home.path());
    return true;
  }

  // The window from the build tree's desktop entry; true once it is viewable.
  bool open() {
    const auto command = desktopEntryCommand();
    if (!command) return false;
    fs::create_directories(home / "probe");
    fs::remove(home / "probe/layout.json");
    fs::remove(home / "probe/request");
    ++starts_;
    // Its log line by line, so that a test that ends it early still reads it whole.
    window = std::make_unique<DesktopProcess>(*command, windowSettings(), windowOutput());
    if (!window->running()) return fail("the window did not start");
    sequence_ = 0;
    if (!waitFor([&] { return (xWindow = x->findViewableWindow(kWindowTitle)) != 0; }))
      return fail("the window did not show: " + readText(windowOutput()));
    return true;
  }

  // The desktop entry started again while the window runs, as a person starts it a second
  // time (or the desktop does, with `arguments`, say a browser's redirect): that start's exit
  // status (-1 when it did not end); its output in `again.out`.
  int startAgain(const std::vector<std::string>& arguments = {}) {
    auto command = desktopEntryCommand();
    if (!command) return -1;
    command->insert(command->end(), arguments.begin(), arguments.end());
    DesktopProcess again(*command, windowSettings(), home / "again.out");
    return again.running() ? again.waitForExit() : -1;
  }

  // The desktop entry's command line (behind the line buffering), or nullopt with the reason.
  std::optional<std::vector<std::string>> desktopEntryCommand() {
    const auto entry = corv::DesktopEntry::find("com.corvane.Corv-Brivel.desktop",
                                                corv::DesktopEntryDirectories{{fs::path(CORV_BINARY_DIR) / "share"}});
    if (!entry) {
      fail("no desktop entry in the build tree");
      return std::nullopt;
    }
    auto command = entry->commandLine("C");
    if (!command || command->empty()) {
      fail("the desktop entry has no command");
      return std::nullopt;
    }
    if (fs::exists(kLineBuffered)) command->insert(command->begin(), {kLineBuffered, "-oL"});
    return command;
  }

  // The environment the window starts in.
  std::vector<std::string> windowSettings() const {
    std::vector<std::string> settings{"DISPLAY=" + displayName_, "HOME=" + home.path().string(),
                                      "DBUS_SESSION_BUS_ADDRESS=" + sessionAddress_,
                                      "DBUS_SYSTEM_BUS_ADDRESS=" + systemAddress_, "QT_QPA_PLATFORM=xcb",
                                      "CORV_PREFPANE_RESOURCES=" + std::string(CORV_PREFPANE_RESOURCES_DIR),
                                      "CORV_RESOURCE_KEY_FILE=" + std::string(CORV_RESOURCE_KEY_FILE),
                                      "CORV_BRIVEL_LAYOUT_PROBE=" + (home / "probe").string(), "LANG=en_US.UTF-8",
                                      "LC_ALL=", "LC_MESSAGES="};
    if (::geteuid() == 0 && webEngineSandboxOffForRoot) settings.push_back("QTWEBENGINE_DISABLE_SANDBOX=1");
    // The test's own settings in place of the rig's of the same names.
    for (const std::string& own : windowEnvironment) {
      const std::string name = own.substr(0, own.find('=') + 1);
      std::erase_if(settings, [&](const std::string& s) { return s.rfind(name, 0) == 0; });
      settings.push_back(own);
    }
    // Under AddressSanitizer: no leak detection (the X platform's libraries leave their
    // allocations at exit), the line buffering's preloaded library ahead of the runtime, and
    // no check of delete's size: the web engine's own code frees some objects through a base
    // of another size (reported inside libQt6WebEngineCore alone, when a presentation shows).
    // Keyed on the build, not on ASAN_OPTIONS: a bare ctest of the tree sets none.
#if defined(__SANITIZE_ADDRESS__)
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    settings.push_back(std::string("ASAN_OPTIONS=") + (sanitizer && *sanitizer ? std::string(sanitizer) + ":" : "") +
                       "detect_leaks=0:verify_asan_link_order=0:new_delete_type_mismatch=0");
#endif
    return settings;
  }

  // The agent, the desktop and the window on its device selector with a tile for every
  // device, the first start's notices closed; false (with the reason in `failure`) otherwise.
  bool startOnSelector() {
    if (!startAgentAndDesktop() || !open()) return false;
    if (!probeUntil([&](const ProbedWindow& w) { return w.find("prefpane::DeviceSelectorItemView").size() == pairedCount; }))
      return fail("the selector does not list every device: " + windowLog());
    return dismissNotices();
  }

  // The window's layout now (the next report after the request), or nullopt (at once when
  // the window's process has ended).
  std::optional<ProbedWindow> probe() {
    if (!window || !window->running()) return std::nullopt;
    const fs::path report = home / "probe/layout.json";
    const int asked = ++sequence_;
    std::ofstream(home / "probe/request.new") << asked << "\n";
    fs::rename(home / "probe/request.new", home / "probe/request");
    std::optional<ProbedWindow> found;
    waitFor([&] {
      if (!window->running()) return true;
      QFile file(QString::fromStdString(report.string()));
      if (!file.open(QIODevice::ReadOnly)) return false;
      const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
      if (root["sequence"].toInt() != asked) return false;
      shownWindows_.clear();
      for (const QJsonValue& w : root["windows"].toArray()) {
        shownWindows_.push_back(ProbedWindow{w.toObject()});
        if (w.toObject()["title"].toString() == kWindowTitle) found = ProbedWindow{w.toObject()};
      }
      return true;
    });
    return found;
  }
  // Every top-level window of the window's process the last report held: the settings
  // window and what it opened over it (popup lists, tool windows).
  const std::vector<ProbedWindow>& shownWindows() const { return shownWindows_; }

  // Probes until the condition holds on a report (within the guard, and no longer than the
  // window's process runs); the last report.
  std::optional<ProbedWindow> probeUntil(const std::function<bool(const ProbedWindow&)>& condition) {
    std::optional<ProbedWindow> last;
    waitFor([&] {
      last = probe();
      return (last && condition(*last)) || !window || !window->running();
    });
    return last && condition(*last) ? last : std::nullopt;
  }

  // The screen once it has stopped changing (the same picture three grabs in a row), or
  // an empty picture.
  WindowPicture settledScreen() {
    WindowPicture picture;
    int unchanged = 0;
    waitFor([&] {
      const WindowPicture now = x->grabScreen();
      unchanged = !now.pixels.empty() && now == picture ? unchanged + 1 : 0;
      picture = now;
      return unchanged >= 2;
    });
    return unchanged >= 2 ? picture : WindowPicture{};
  }

  // The screen once it has stopped changing outside `moving` (screen rectangles of what moves
  // by design, a playing animation), or an empty picture.
  WindowPicture settledScreenBeside(const std::vector<QRect>& moving) {
    WindowPicture picture, still;
    int unchanged = 0;
    waitFor([&] {
      const WindowPicture now = x->grabScreen();
      WindowPicture nowStill = withoutParts(now, moving);
      unchanged = !now.pixels.empty() && nowStill == still ? unchanged + 1 : 0;
      picture = now;
      still = std::move(nowStill);
      return unchanged >= 2;
    });
    return unchanged >= 2 ? picture : WindowPicture{};
  }

  // The screen at rest outside `moving`: it settles the same on both sides of a probe (a
  // window that was busy answering goes on with its fades afterwards), waited for up to the
  // guard, which only a hang reaches. The screen with the probe's report; nothing when the
  // window answers no probe or the screen keeps changing.
  struct ScreenAtRest {
    WindowPicture screen;
    ProbedWindow window;
  };
  std::optional<ScreenAtRest> screenAtRest(const std::vector<QRect>& moving = {}) {
    std::optional<ScreenAtRest> rested;
    waitFor([&] {
      const WindowPicture before = settledScreenBeside(moving);
      auto report = probe();
      if (!report) return true;
      WindowPicture now = settledScreenBeside(moving);
      if (now.pixels.empty() || withoutParts(now, moving) != withoutParts(before, moving)) return false;
      rested = ScreenAtRest{std::move(now), std::move(*report)};
      return true;
    });
    return rested;
  }

  // The picture of the window as shown, once it holds still, into
  // <build>/Testing/screenshots/<name>.png; false (with the reason in `failure`) when it
  // never holds still or cannot be grabbed or written.
  bool screenshot(const std::string& name) {
    WindowPicture picture;
    int unchanged = 0;
    const bool still = waitFor([&] {
      const WindowPicture now = x->grab(shownWindow());
      unchanged = !now.pixels.empty() && now == picture ? unchanged + 1 : 0;
      picture = now;
      return unchanged >= 3;
    });
    if (picture.pixels.empty()) return fail("the window cannot be grabbed for " + name);
    if (!still) return fail("the window does not hold still for " + name);
    QImage image(picture.width, picture.height, QImage::Format_ARGB32);
    for (int row = 0; row < picture.height; ++row)
      for (int column = 0; column < picture.width; ++column)
        image.setPixel(column, row, picture.pixels[static_cast<std::size_t>(row * picture.width + column)]);
    const fs::path folder = fs::path(CORV_BINARY_DIR) / "Testing/screenshots";
    fs::create_directories(folder);
    if (!image.save(QString::fromStdString((folder / (name + ".png")).string())))
      return fail("the picture " + name + " cannot be written");
    return true;
  }

  // Closes the notices and tours a first start or a first visit shows, each with its cancel
  // or close button as a person would (its only button when it has neither; Escape for a
  // presentation, whose buttons are its page's), once the window has grown to its full
  // height (notices wait for that), until the window's queue has none left; whether it has.
  // With `untilPresentation`, a presentation is left shown and ends the round.
  bool dismissNotices(bool untilPresentation = false) {
    if (!waitFor([&] { return windowLog().find("===> PrefsPane animation has ended.") != std::string::npos; }))
      return fail("the window did not settle: " + windowLog());
    auto settled = [&] {
      const std::string log = windowLog();
      const auto shown = log.rfind("[PrefsPane addModalNotificationWithViewController");
      const auto empty = log.rfind("No queued modal sheet requested at this time.");
      // A presentation still loading (a first visit's tour) joins the queue once loaded.
      const auto loading = log.rfind("-- about to open URL: ");
      return empty != std::string::npos && (shown == std::string::npos || empty > shown) &&
             (loading == std::string::npos || (shown != std::string::npos && shown > loading));
    };
    for (int round = 0; round < 8; ++round) {
      std::optional<ProbedWidget> button;
      bool presentation = false;
      const auto now = probeUntil([&](const ProbedWindow& w) {
        for (const char* name : {"cancelButtonOutlet", "closeButton", "OkButtonOutlet"})
          if (!button) button = w.named(name);
        presentation = !button && w.named(kPresentation).has_value();
        return button || presentation || (w.find("prefpane::QBUIUnresponsiveView").empty() && settled());
      });
      if (!now) return fail("a shade stays without a notice on it: " + windowLog());
      if (presentation) {
        if (untilPresentation) return shownWindow() != 0;
        key("Escape");
        if (!probeUntil([](const ProbedWindow& w) { return !w.named(kPresentation); }))
          return fail("Escape does not close the presentation: " + windowLog());
        continue;
      }
      if (!button) return shownWindow() != 0;
      std::vector<std::string> texts;
      for (const ProbedWidget& w : now->widgets())
        if (w.seen() && !w.o["underShade"].toBool() && !w.text().trimmed().isEmpty()) texts.push_back(w.text().toStdString());
      noticesClosed.push_back(std::move(texts));
      click(*button);
      const QString name = button->name();
      if (!probeUntil([&](const ProbedWindow& w) { return !w.named(name) || w.named(name)->centre() != button->centre(); }))
        return fail("a click on " + button->describe() + " does not close its notice: " + windowLog());
    }
    return fail("notices keep coming");
  }

  // Where a presentation's page has its main button (NEXT, and on its last page the button
  // that ends it): the last of its bottom row, 40 high, 32 above the bottom, 40 in from the
  // right, at least 120 wide.
  static QPoint presentationMainButton(const ProbedWidget& view) {
    const QPoint origin = view.centre() - view.frame().center();
    return origin + QPoint(view.frame().right() - 100, view.frame().bottom() - 52);
  }
  // Goes through the presentation shown page by page with its main button until it leaves;
  // whether it left (the reason in `failure` when not).
  bool finishPresentation() {
    for (int page = 0; page < 8; ++page) {
      if (settledScreen().pixels.empty()) return fail("the presentation's page does not hold still");
      const auto now = probe();
      if (!now) return fail("the window answers no probe");
      const auto view = now->named(kPresentation);
      if (!view) return true;
      click(presentationMainButton(*view));
    }
    if (!probeUntil([](const ProbedWindow& w) { return !w.named(kPresentation); }))
      return fail("the presentation stays after 8 pages: " + windowLog());
    return true;
  }

  // A logging xdg-open first on the window's PATH (set before open()); the addresses it was
  // asked to open, in order, are browserOpens().
  void logBrowserOpens() {
    const fs::path folder = home / "browser";
    fs::create_directories(folder);
    std::ofstream(folder / "xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"$(dirname \"$0\")/opened.log\"\n";
    fs::permissions(folder / "xdg-open", fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    windowEnvironment.push_back("PATH=" + folder.string() + ":" + (path && *path ? path : "/usr/bin:/bin"));
  }
  std::vector<std::string> browserOpens() const {
    std::vector<std::string> opened;
    std::istringstream lines(readText(home / "browser/opened.log"));
    for (std::string line; std::getline(lines, line);)
      if (!line.empty()) opened.push_back(line);
    return opened;
  }

  bool click(const ProbedWidget& widget) { return click(widget.centre()); }
  bool click(QPoint at) { return xtestClick(displayName_, at.x(), at.y()); }
  bool hover(const ProbedWidget& widget) { return xtestMove(displayName_, widget.centre().x(), widget.centre().y()); }
  bool key(const std::string& keysym) { return xtestKey(displayName_, keysym); }
  bool chord(const std::vector<std::string>& keysyms) { return xtestChord(displayName_, keysyms); }
  // The wheel over a widget, `steps` notches (down when positive).
  bool wheel(const ProbedWidget& widget, int steps) {
    return xtestWheel(displayName_, widget.centre().x(), widget.centre().y(), steps);
  }
  // The close a person makes (the window manager's close), behind every click made before.
  void close() { x->closeThroughWindowManager(shownWindow()); }
  // The window's X window now (the one it was first shown in, unless it was made again).
  unsigned long shownWindow() {
    if (const unsigned long now = x->findViewableWindow(kWindowTitle)) xWindow = now;
    return xWindow;
  }

  fs::path windowOutput() const { return home / ("window-" + std::to_string(starts_) + ".out"); }
  std::string windowLog() const { return readText(windowOutput()); }
  const std::string& failure() const { return failure_; }

  corv::testing::TempDir home;
  // Settings ("NAME=value") the window starts with besides or in place of the rig's.
  std::vector<std::string> windowEnvironment;
  // Each notice dismissNotices closed with a button, in order: the texts shown above the
  // window's shade as it was clicked.
  std::vector<std::vector<std::string>> noticesClosed;
  // Run as root, the window's web engine gets its sandbox switched off (it refuses root).
  bool webEngineSandboxOffForRoot = true;
  std::vector<std::string> devices;
  // Devices paired besides scripts/run's (the simulator's arguments, "--model" and its
  // value), set before startAgentAndDesktop().
  std::vector<std::string> moreDevices;
  // Starts what the agent is to find on its session bus (the address given) when it starts,
  // a keyring say; false when that does not come up. Set before startAgentAndDesktop().
  std::function<bool(const std::string& sessionAddress)> beforeAgent;
  std::size_t pairedCount = 0;
  std::unique_ptr<agent::testing::ControlledReceiver> receiver;
  std::unique_ptr<agent::testing::AgentBuses> buses;
  std::unique_ptr<agent::testing::NotificationLog> notes;
  std::unique_ptr<agent::testing::AgentProcess> agentProcess;
  std::unique_ptr<ipc::DaemonAccessClient> client;
  std::unique_ptr<corv::testing::PrivateXServer> display;
  std::unique_ptr<DesktopProcess> windowManager;
  std::unique_ptr<XWindowShot> x;
  std::unique_ptr<DesktopProcess> window;
  unsigned long xWindow = 0;

 private:
  bool fail(std::string why) {
    failure_ = std::move(why);
    return false;
  }

  ipc::testing::PrivateBus::Users sessionUsers_;
  // The buses and the X server the window is started on.
  std::string sessionAddress_, systemAddress_, displayName_;
  int sequence_ = 0;
  std::vector<ProbedWindow> shownWindows_;
  int starts_ = 0;
  std::string failure_;
};

// What a person would find wrong in the window's layout: a widget cut by its parent, a text
// cut by its own box, a control covered by another widget, the window smaller than its
// content. Widgets in a
// scroll area's viewport scroll and are not cut; controls under a sheet's shade are covered
// on purpose.
inline std::vector<std::string> layoutFaults(const ProbedWindow& window) {
  std::vector<std::string> faults;
  const QRect geometry = window.geometry();
  if (geometry.width() < window.minimumSize().width() || geometry.height() < window.minimumSize().height())
    faults.push_back("the window is smaller than its content needs");
  const QRect inside(QPoint(0, 0), geometry.size());
  for (const ProbedWidget& w : window.widgets()) {
    // A shade lies a little below the window's top, over all the rest: the window cuts it.
    if (w.o["inScrollArea"].toBool() || w.className() == "prefpane::QBUIUnresponsiveView") continue;
    // Shown with a size but nowhere in sight (laid out beyond its parent or the window): a
    // person never sees it.
    if (w.visible().isEmpty()) {
      if (!w.frame().isEmpty()) faults.push_back("shown out of sight: " + w.describe());
      continue;
    }
    if (!inside.contains(w.frame())) faults.push_back("outside the window: " + w.describe());
    else if (!w.parentFrame().contains(w.frame())) faults.push_back("cut by its parent: " + w.describe());
    if (w.o.contains("textFits") && !w.o["textFits"].toBool()) faults.push_back("its text is cut: " + w.describe());
    const bool control = w.o["button"].toBool() || w.o["slider"].toBool() || w.className() == "DeviceSelectorItemView";
    if (control && w.o["enabled"].toBool() && !w.reachable() && !w.o["underShade"].toBool())
      faults.push_back("covered by " + w.at().toStdString() + ": " + w.describe());
  }
  return faults;
}

// The process's variable, away for the test and back after it.
class VariableAway {
 public:
  explicit VariableAway(const char* name) : name_(name) {
    if (const char* value = std::getenv(name)) saved_ = value;
    ::unsetenv(name);
  }
  ~VariableAway() {
    if (saved_) ::setenv(name_, saved_->c_str(), 1);
  }

 private:
  const char* name_;
  std::optional<std::string> saved_;
};

// A cross-computer configuration in the form the agent keeps: three host slots, only this
// computer's (the third) paired, the feature off.
inline plist::Dictionary thisComputerAlone() {
  plist::Array hosts;
  for (std::int64_t index = 0; index < 3; ++index)
    hosts.push_back(plist::Value::dict({{"host_index", index},
                                        {"status", index == 2 ? 1 : 0},
                                        {"configured", index == 2},
                                        {"revision", 1},
                                        {"bridges", plist::Array{}},
                                        {"keyboards_device_info", plist::Array{}}}));
  const plist::Dictionary global{{"enabled", 0},
                                 {"clipboard_sync", 1},
                                 {"hot_corner_enabled", 0},
                                 {"ctrl_key_enabled", 0},
                                 {"global_revision", 1},
                                 {"linked_keyboard_device_id", plist::Value(0u)},
                                 {"linked_keyboard_unit_id", plist::Value(0u)}};
  return plist::Dictionary{{"global_settings", plist::Value(global)}, {"hostsinfos", hosts}};
}

// The lines, one a row, for a failure's message.
inline std::string joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& line : lines) all += "  " + line + "\n";
  return all;
}

// The shown buttons of the window whose text, trimmed, is `title` (letter case aside).
inline std::vector<ProbedWidget> shownButtonsTitled(const ProbedWindow& window, const QString& title) {
  std::vector<ProbedWidget> found;
  for (const ProbedWidget& w : window.widgets())
    if (w.o["button"].toBool() && !w.visible().isEmpty() && w.text().trimmed().compare(title, Qt::CaseInsensitive) == 0)
      found.push_back(w);
  return found;
}

// The widgets described, one a row, for a failure's message.
inline std::string described(const std::vector<ProbedWidget>& widgets) {
  std::string all;
  for (const ProbedWidget& w : widgets) all += "  " + w.describe() + "\n";
  return all;
}

// The selector's tile of the device with that name (its accessible name).
inline std::optional<ProbedWidget> tileOf(const ProbedWindow& window, const std::string& name) {
  for (const ProbedWidget& tile : window.find("prefpane::DeviceSelectorItemView"))
    if (tile.o["accessibleName"].toString().toStdString() == name) return tile;
  return std::nullopt;
}

// The name scripts/run gives the device of a product id, or "".
inline std::string nameOf(const std::vector<std::string>& arguments, std::uint32_t pid) {
  char id[16];
  std::snprintf(id, sizeof id, ":0x%X:", pid);
  for (const std::string& argument : arguments)
    if (const std::size_t at = argument.find(id); at != std::string::npos) return argument.substr(at + std::strlen(id));
  return {};
}

// From the selector: the device's page (its notices closed), its More Settings and the side
// item with that text; the window once the item's page is up, or nullopt.
inline std::optional<ProbedWindow> openMoreSettingsItem(DesktopWindowRig& rig, const std::string& deviceName,
                                                        const QString& item) {
  if (!rig.dismissNotices()) return std::nullopt;
  const auto selector = rig.probeUntil([&](const ProbedWindow& w) { return tileOf(w, deviceName).has_value(); });
  if (!selector || !rig.click(*tileOf(*selector, deviceName))) return std::nullopt;
  if (!rig.probeUntil([](const ProbedWindow& w) { return w.named("moreSettings").has_value(); }) || !rig.dismissNotices())
    return std::nullopt;
  const auto page = rig.probeUntil([](const ProbedWindow& w) { return w.named("moreSettings").has_value(); });
  if (!page || !rig.click(*page->named("moreSettings"))) return std::nullopt;
  std::optional<ProbedWidget> side;
  rig.probeUntil([&](const ProbedWindow& w) {
    for (const ProbedWidget& widget : w.widgets())
      if (widget.o["button"].toBool() && widget.text() == item && widget.reachable()) side = widget;
    return side.has_value();
  });
  if (!side || !rig.click(*side)) return std::nullopt;
  return rig.probe();
}

}  // namespace prefpane::testing
