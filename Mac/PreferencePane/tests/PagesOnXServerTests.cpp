// The device pages as a person uses them: CorvMgrDaemon as a process on private buses with
// the simulated receiver and the devices scripts/run pairs (and a mouse on its cable), the
// window on a private X server under a window manager, every step a click or a key sent
// through XTest, every result read from the agent. Each page's popups, opened and closed
// without a pick, leave the agent's settings as they were, and the one pick at the end is
// stored; each popup lies inside the window, is what a click at its centre reaches, and a
// keyboard's popup opens beside its key.

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <set>

#include "Mac/CorvUIControls/UIClock.h"
#include "Mac/Daemon/app/tests/SimulatedMouseAgent.h"
#include "Mac/PreferencePane/Pages/KeyboardWithHotspotsBaseController.h"
#include "Mac/PreferencePane/Pages/MouseWithHotspotsBaseController.h"
#include "Mac/PreferencePane/Pages/PMouseSharedBaseController.h"
#include "Mac/PreferencePane/Pages/QBGestureSync2.h"
#include "Mac/Common/Resources/ResourceKey.h"
#include "Mac/PreferencePane/Helpers/PaneResources.h"
#include "Mac/PreferencePane/Selector/DeviceSelectorController.h"
#include "Mac/PreferencePane/tests/AssignmentPopupRows.h"
#include "Mac/PreferencePane/tests/SteppedAnimationDriver.h"
#include "Mac/PreferencePane/tests/StoredChord.h"
#include "Mac/PreferencePane/tests/WindowOnRealAgent.h"
#include "Mac/PreferencePane/tests/XTestClick.h"
#include "Mac/PreferencePane/tests/XTestDesktop.h"
#include "Mac/PreferencePane/tests/XWindowManager.h"
#include "Mac/PreferencePane/Assignment/Editors/KeystrokeAssignmentViewController.h"
#include "Mac/PreferencePane/Assignment/Popup/AssignmentPopupViewController.h"
#include "Platform/desktop/Launcher.h"
#include "Platform/desktop/LeftHandedSetting.h"
#include "testing/Patience.h"

namespace prefpane::testing {
namespace {

// How long a window may take to be shown on a busy machine (the run's ceiling).
const int kExposedWithin = static_cast<int>(corv::testing::patience().count());

using namespace std::chrono_literals;

std::string gDisplay;           // the private X server's, empty without one
bool gWindowManaged = false;    // a window manager runs on it

struct Paired {
  std::uint32_t pid;
  const char* name;
  bool keyboard;
};
const Paired kPaired[] = {{0x2B030, "Simulated Mouse", false},
                          {0x6B35B, "Simulated Keyboard", true},
                          {0x6B350, "Simulated Dial Keyboard", true},
                          {0x6B353, "Simulated Touch Keyboard", true}};
constexpr Paired kCabled = {0xEB020, "Simulated Cable Mouse", false};
constexpr unsigned kCabledProductId = 0x407B;

std::vector<std::string> receiverArguments() {
  std::vector<std::string> arguments;
  int slot = 0;
  for (const Paired& p : kPaired) {
    char model[96];
    std::snprintf(model, sizeof model, "%d:0x%X:%s", slot++, static_cast<unsigned>(p.pid), p.name);
    arguments.insert(arguments.end(), {"--model", model});
  }
  char cable[96];
  std::snprintf(cable, sizeof cable, "0x%X:0x%X:%s", kCabledProductId, static_cast<unsigned>(kCabled.pid), kCabled.name);
  arguments.insert(arguments.end(), {"--cable", cable});
  return arguments;
}

// The controls' entries of a device's settings.
plist::Dictionary controlsOf(const plist::Dictionary& settings) {
  const plist::Dictionary* controls = settings.getDict("controlIDPreferences");
  return controls ? *controls : plist::Dictionary();
}

bool isOrInside(QWidget* widget, QWidget* ancestor) {
  for (; widget; widget = widget->parentWidget())
    if (widget == ancestor) return true;
  return false;
}

// The controls whose entries differ between two of a device's settings, each with its
// task before and after ("0x108: 221 -> 153"); empty when none does.
std::vector<std::string> changedControls(const plist::Dictionary& before, const plist::Dictionary& after) {
  const plist::Dictionary a = controlsOf(before), b = controlsOf(after);
  std::vector<std::string> changed;
  auto task = [](const plist::Dictionary& controls, const std::string& key) {
    const plist::Dictionary* entry = controls.getDict(key);
    return entry ? std::to_string(entry->getInteger("currentAssignment", -1)) : std::string("none");
  };
  std::set<std::string> keys;
  for (const auto& e : a) keys.insert(e.key);
  for (const auto& e : b) keys.insert(e.key);
  for (const std::string& key : keys) {
    const plist::Value* x = a.get(key);
    const plist::Value* y = b.get(key);
    if (x && y && x->describe() == y->describe()) continue;
    changed.push_back(key + ": " + task(a, key) + " -> " + task(b, key));
  }
  return changed;
}

// The window on the agent, on the X server: its clock, swap setting and link, taken out
// after the window is gone (also when an assertion ends the test early).
class PagesOnXServer : public agent::testing::SimulatedMouseAgentTest {
 protected:
  void SetUp() override {
    if (gDisplay.empty()) GTEST_SKIP() << "no X server (Xvfb) to show the window on";
    if (!gWindowManaged) GTEST_SKIP() << "no window manager (" << XWindowManager::kProgram << ") on the X server";
    SimulatedMouseAgentTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    folder = home / "hid";
    std::filesystem::create_directories(folder);
    receiver = std::make_unique<agent::testing::ControlledReceiver>(folder, receiverArguments());
    ASSERT_TRUE(receiver->ready());
    agent::testing::NotificationLog notes(session->address());
    agent = std::make_unique<agent::testing::AgentProcess>(home, session->address(), system->address(), "agent.log",
                                                            folder.string());
    ASSERT_TRUE(notes.waitFor(agent::kNotificationDaemonLaunched)) << agent->log();
    client = std::make_unique<ipc::DaemonAccessClient>(session->address());
    ASSERT_TRUE(agentListsDevices(*client, std::size(kPaired) + 1, agent::testing::kGuard)) << agent->log();
    resources = std::make_unique<PaneResources>(
        std::filesystem::path(CORV_PREFPANE_RESOURCES_DIR),
        withBuildTexts ? std::optional(corv::readResourceKeyFile(CORV_RESOURCE_KEY_FILE)) : std::nullopt,
        corv::BrandDomains{});
    window = std::make_unique<WindowOnRealAgent>(session->address(), home.path());
    window->resources = resources.get();
    window->buttonSwap = swap;
    window->clock = clock;
    ASSERT_TRUE(window->open()) << agent->log();
    QWidget* top = window->pane->mainView()->window();
    top->resize(1100, 800);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(top, kExposedWithin));
    top->activateWindow();
    ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == top; })) << "the window manager gave no focus";
  }
  void TearDown() override {
    if (window) window->pane.reset();
    window.reset();
    if (agent) {
      agent->signal(SIGTERM);
      EXPECT_EQ(agent->wait(), 0);
    }
    SimulatedMouseAgentTest::TearDown();
  }

  // Steps the window's loop, its events and animations until `done` holds (within a guard).
  bool waitFor(const std::function<bool()>& done) {
    for (auto until = std::chrono::steady_clock::now() + agent::testing::kGuard; !done();) {
      if (std::chrono::steady_clock::now() > until) return false;
      // The window's timers, its animations and its clock move on together.
      if (window) window->loop.advance(10ms);
      clock->advance(10ms);
      driver.advanceBy(10);
      // What the window let go of goes, as its event loop would delete it.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
  }
  // A click at the centre of a widget, through the X server, after the window's guard
  // against clicks that come too soon.
  void clickAt(QWidget* widget, QPoint local = {-1, -1}) {
    ASSERT_NE(widget, nullptr);
    clock->advance(1s);
    const QPoint at = widget->mapToGlobal(local.x() < 0 ? widget->rect().center() : local);
    ASSERT_TRUE(xtestClick(gDisplay, at.x(), at.y()));
    driver.advanceBy(0);
  }
  // Clicks a control, which must be what a click at its centre reaches, and returns what the
  // desktop's opener was asked to open: the launcher under the opener the window was made with.
  std::vector<std::vector<std::string>> openedByClicking(QWidget* control) {
    desktop::RecordingLauncher& launcher = window->recordedLinks.launcher;
    launcher.launches.clear();
    QWidget* at = QApplication::widgetAt(control->mapToGlobal(control->rect().center()));
    EXPECT_TRUE(isOrInside(at, control)) << "covered by " << (at ? at->metaObject()->className() : "nothing") << " "
                                         << (at ? at->objectName().toStdString() : "");
    clickAt(control);
    EXPECT_TRUE(waitFor([&] { return !launcher.launches.empty(); })) << "nothing reached the opener";
    return launcher.launches;
  }
  void typeKey(const char* key) {
    ASSERT_TRUE(xtestKey(gDisplay, key));
    driver.advanceBy(0);
  }
  QWidget* mainView() const { return window->pane->mainView(); }
  // Opens a device's page from its tile on the device selector.
  DeviceViewController* openPage(std::uint32_t pid) {
    PrefsPane& pane = *window->pane;
    if (pane.currentPageId() != kDeviceSelectorViewPid) pane.changeViewController(kDeviceSelectorViewPid);
    EXPECT_TRUE(waitFor([&] { return pane.currentPageId() == kDeviceSelectorViewPid; }));
    auto* selector = dynamic_cast<DeviceSelectorController*>(pane.currentViewController());
    if (!selector) return nullptr;
    DeviceSelectorItemView* tile = nullptr;
    EXPECT_TRUE(waitFor([&] {
      for (DeviceSelectorItemView* t : selector->deviceCollectionView()->tiles())
        if (t && t->device() && t->device()->modelId == pid && t->isVisible()) tile = t;
      return tile != nullptr;
    }));
    if (!tile) return nullptr;
    driver.settle(600);
    if (!closeNotices()) {
      ADD_FAILURE() << "a notice stays over the device selector: " << shownNotices();
      return nullptr;
    }
    clickAt(tile);
    if (!waitFor([&] { return pane.currentPageId() == pid; })) {
      QWidget* at = QApplication::widgetAt(tile->mapToGlobal(tile->rect().center()));
      ADD_FAILURE() << "the tile's click opened no page; at its centre: " << (at ? at->metaObject()->className() : "nothing")
                    << " " << (at ? at->objectName().toStdString() : "") << "; notices: " << shownNotices();
      return nullptr;
    }
    auto* page = dynamic_cast<DeviceViewController*>(pane.currentViewController());
    // The page has read the device's settings.
    waitFor([&] { return page && page->view() && page->view()->isVisible(); });
    driver.settle(600);
    return page;
  }
  // The notices the window shows (a receiver's software, a device's tour) closed as a
  // person closes them, with their cancel button (or their one button); whether none is
  // left.
  bool closeNotices() {
    ModalNotificationQueue& queue = window->pane->modalQueue();
    for (int round = 0; round < 8 && queue.isAnyModalNotificationShowing(); ++round) {
      QWidget* cancel = nullptr;
      waitFor([&] {
        const auto& shown = queue.arrayModalViewControllers();
        QWidget* sheet = shown.empty() ? nullptr : shown.front()->sheet();
        cancel = sheet && sheet->isVisible() ? sheet->findChild<QWidget*>("cancelButtonOutlet") : nullptr;
        if (sheet && sheet->isVisible() && (!cancel || !cancel->isVisible()))
          cancel = sheet->findChild<QWidget*>("OkButtonOutlet");
        return shown.empty() || (cancel && cancel->isVisible());
      });
      if (!cancel) break;
      clickAt(cancel);
      waitFor([&] {
        const auto& shown = queue.arrayModalViewControllers();
        return shown.empty() || !shown.front()->sheet() || !isOrInside(cancel, shown.front()->sheet());
      });
    }
    // The shade over the window fades out once the last notice has gone.
    waitFor([&] {
      for (QWidget* w : mainView()->window()->findChildren<QWidget*>("QBUIUnresponsiveView"))
        if (w->isVisible()) return false;
      return !queue.isAnyModalNotificationShowing();
    });
    return !queue.isAnyModalNotificationShowing();
  }
  // A button of the notice the window shows, once it shows (null when none comes).
  QWidget* noticeButton(const char* name) {
    ModalNotificationQueue& queue = window->pane->modalQueue();
    QWidget* button = nullptr;
    waitFor([&] {
      const auto& shown = queue.arrayModalViewControllers();
      QWidget* sheet = shown.empty() ? nullptr : shown.front()->sheet();
      button = sheet && sheet->isVisible() ? sheet->findChild<QWidget*>(name) : nullptr;
      return button && button->isVisible();
    });
    return button;
  }
  std::string shownNotices() {
    std::string out;
    for (const auto& sheet : window->pane->modalQueue().arrayModalViewControllers()) {
      out += typeid(*sheet).name();
      if (QWidget* w = sheet->sheet()) {
        out += w->isVisible() ? " shown:" : " hidden:";
        for (QWidget* c : w->findChildren<QWidget*>()) if (!c->objectName().isEmpty()) out += " " + c->objectName().toStdString();
      }
      out += "; ";
    }
    return out;
  }
  plist::Dictionary stored(std::uint32_t pid, std::uint32_t unit) { return client->getDeviceSettingsUnitId(pid, unit); }
  // Turns the wheel over the scrolling list that holds `row` until the row lies inside its
  // view, as a person would; whether it does.
  bool scrollIntoView(QWidget* row) {
    QAbstractScrollArea* area = nullptr;
    for (QWidget* w = row ? row->parentWidget() : nullptr; w && !area; w = w->parentWidget())
      area = qobject_cast<QAbstractScrollArea*>(w);
    if (!area) return row != nullptr;
    auto inView = [&] {
      const QRect view(area->viewport()->mapToGlobal(QPoint(0, 0)), area->viewport()->size());
      return view.contains(QRect(row->mapToGlobal(QPoint(0, 0)), row->size()));
    };
    for (int turn = 0; turn < 60 && !inView(); ++turn) {
      const QPoint centre = area->viewport()->mapToGlobal(area->viewport()->rect().center());
      const bool below = row->mapToGlobal(QPoint(0, 0)).y() > centre.y();
      if (!xtestWheel(gDisplay, centre.x(), centre.y(), below ? 1 : -1)) return false;
      const QPoint was = row->mapToGlobal(QPoint(0, 0));
      waitFor([&] { return row->mapToGlobal(QPoint(0, 0)) != was; });
      driver.settle(100);
    }
    return inView();
  }

  std::filesystem::path folder;
  std::unique_ptr<agent::testing::ControlledReceiver> receiver;
  std::unique_ptr<agent::testing::AgentProcess> agent;
  std::unique_ptr<ipc::DaemonAccessClient> client;
  // The window's resources: the build's pictures, and with `withBuildTexts` its texts too
  // (without the key every text is its key).
  bool withBuildTexts = false;
  std::unique_ptr<PaneResources> resources;
  std::shared_ptr<corv::ui::ManualUIClock> clock = std::make_shared<corv::ui::ManualUIClock>();
  std::shared_ptr<FixedLeftHandedSetting> swap = std::make_shared<FixedLeftHandedSetting>();
  SteppedAnimationDriver driver;
  std::unique_ptr<WindowOnRealAgent> window;
};

// The page's open assignment popup and the hotspots that open one.
struct PopupPage {
  std::function<AssignmentPopupViewControllerProtocol*()> popup;
  std::vector<CorvaneHotspotProtocol*> hotspots;
  std::function<std::string(CorvaneHotspotProtocol*)> controlKey;
};

PopupPage popupPageOf(DeviceViewController* page) {
  PopupPage out;
  auto key = [](const std::map<std::int64_t, std::int64_t>& map, CorvaneHotspotProtocol* h) {
    const auto found = map.find(h->HotspotTag.value_or(-1));
    char text[16];
    std::snprintf(text, sizeof text, "0x%02llx", static_cast<unsigned long long>(found == map.end() ? 0 : found->second));
    return std::string(text);
  };
  if (auto* mouse = dynamic_cast<MouseWithHotspotsBaseController*>(page)) {
    out.popup = [mouse] { return mouse->assignmentPopupViewController(); };
    for (CorvaneHotspotProtocol* h : mouse->hotspots())
      if (h->isVisible() && h->HotspotTag && mouse->dictHotspotTagToControlID.count(*h->HotspotTag))
        out.hotspots.push_back(h);
    out.controlKey = [mouse, key](CorvaneHotspotProtocol* h) { return key(mouse->dictHotspotTagToControlID, h); };
  } else if (auto* keyboard = dynamic_cast<KeyboardWithHotspotsBaseController*>(page)) {
    out.popup = [keyboard] { return keyboard->assignmentPopupViewController(); };
    // The keys' hotspots (the Fn keys' open the keyboard chooser instead).
    for (const QPointer<CorvaneHotspotProtocol>& h : keyboard->fnHotSpotArray)
      if (h && h->isVisible() && h->clickable && h->HotspotTag) out.hotspots.push_back(h.data());
    out.controlKey = [keyboard, key](CorvaneHotspotProtocol* h) { return key(keyboard->dictHotspotTagToControlID, h); };
  }
  return out;
}

TEST_F(PagesOnXServer, PopupsOpenedAndClosedWithoutAPickChangeNothingAndLieOverThePage) {
  std::vector<Paired> devices(std::begin(kPaired), std::end(kPaired));
  devices.push_back(kCabled);
  for (const Paired& device : devices) {
    SCOPED_TRACE(device.name);
    DeviceViewController* page = openPage(device.pid);
    ASSERT_NE(page, nullptr) << agent->log();
    ASSERT_TRUE(closeNotices()) << "a notice left: " << shownNotices();
    const PopupPage popups = popupPageOf(page);
    ASSERT_TRUE(popups.popup) << "a page of hotspots";
    ASSERT_FALSE(popups.hotspots.empty());
    const std::uint32_t unit = page->unitId();
    const plist::Dictionary before = stored(device.pid, unit);

    for (CorvaneHotspotProtocol* hotspot : popups.hotspots) {
      const std::string control = popups.controlKey(hotspot);
      SCOPED_TRACE(control);
      QWidget* onHotspot = QApplication::widgetAt(hotspot->mapToGlobal(hotspot->rect().center()));
      EXPECT_EQ(onHotspot, hotspot) << "covered by " << (onHotspot ? onHotspot->metaObject()->className() : "nothing")
                                    << " " << (onHotspot ? onHotspot->objectName().toStdString() : "");
      clickAt(hotspot);
      ASSERT_TRUE(waitFor([&] { return popups.popup() != nullptr; }))
          << "its popup opens; page " << page->pageClass().name() << (dynamic_cast<SlidingTabBaseViewController*>(page) && dynamic_cast<SlidingTabBaseViewController*>(page)->uiIsDisabled() ? " disabled" : " enabled")
          << (hotspot->clickable ? " clickable" : "") << "; notices: " << shownNotices();
      driver.settle(600);
      QWidget* view = popups.popup()->view();
      ASSERT_NE(view, nullptr);
      ASSERT_TRUE(view->isVisible());
      // Inside the window, above whatever the page draws, and (on a keyboard) beside its key.
      const QRect inWindow(view->mapTo(mainView(), QPoint(0, 0)), view->size());
      EXPECT_TRUE(mainView()->rect().contains(inWindow)) << "popup at " << inWindow.x() << "," << inWindow.y() << " "
                                                        << inWindow.width() << "x" << inWindow.height();
      QWidget* atCentre = QApplication::widgetAt(view->mapToGlobal(view->rect().center()));
      EXPECT_TRUE(isOrInside(atCentre, view)) << "at the popup's centre: "
                                              << (atCentre ? atCentre->metaObject()->className() : "nothing");
      if (device.keyboard) {
        const QRect key(hotspot->mapToGlobal(QPoint(0, 0)), hotspot->size());
        const QRect shown(view->mapToGlobal(QPoint(0, 0)), view->size());
        EXPECT_TRUE(shown.left() >= key.right() || shown.right() <= key.left()) << "beside its key";
      }
      EXPECT_FALSE(listedTasks(popups.popup()).empty());
      typeKey("Escape");
      ASSERT_TRUE(waitFor([&] { return popups.popup() == nullptr; })) << "Escape closes it";
      driver.settle(600);
    }

    // A question the window asks the agent on its own connection is answered after
    // everything the window sent before it: what the popups wrote, if anything, is stored.
    const std::shared_ptr<QBDaemonProxy> proxy = window->link.daemonProxy();
    ASSERT_NE(proxy, nullptr);
    proxy->getDeviceSettingsUnitId(device.pid, unit);
    EXPECT_EQ(changedControls(before, stored(device.pid, unit)), std::vector<std::string>{})
        << "opening and closing the popups changed these controls";

    // One pick, the last hotspot's first other row: it alone changes the agent's settings.
    CorvaneHotspotProtocol* last = popups.hotspots.back();
    const std::string lastControl = popups.controlKey(last);
    clickAt(last);
    ASSERT_TRUE(waitFor([&] { return popups.popup() != nullptr; }));
    driver.settle(600);
    const std::vector<std::int64_t> tasks = listedTasks(popups.popup());
    const std::int64_t was = before.getDict("controlIDPreferences")
                                 ? before.getDict("controlIDPreferences")->getDict(lastControl)
                                       ? before.getDict("controlIDPreferences")->getDict(lastControl)->getInteger(
                                             "currentAssignment", -1)
                                       : -1
                                 : -1;
    std::int64_t pick = -1;
    for (std::int64_t t : tasks)
      if (t != was && pick < 0 && t != 0) pick = t;
    ASSERT_GE(pick, 0) << ::testing::PrintToString(tasks);
    clickAt(rowOfTask(popups.popup(), pick), QPoint(6, 12));
    auto assigned = [&](const plist::Dictionary& s) {
      const plist::Dictionary* controls = s.getDict("controlIDPreferences");
      const plist::Dictionary* entry = controls ? controls->getDict(lastControl) : nullptr;
      return entry ? entry->getInteger("currentAssignment", -1) : -1;
    };
    plist::Dictionary after;
    EXPECT_TRUE(waitFor([&] { return assigned(after = stored(device.pid, unit)) == pick; }))
        << plist::Value(after).describe();
    typeKey("Escape");
    ASSERT_TRUE(waitFor([&] { return popups.popup() == nullptr; }));
    driver.settle(600);
    // The picked control's mirrors change with it.
    std::vector<std::string> changedTogether{lastControl};
    if (const plist::Dictionary* controls = before.getDict("controlIDPreferences"))
      if (const plist::Dictionary* entry = controls->getDict(lastControl))
        if (const plist::Array* mirrors = entry->getArray("replicateAssignmentToControlIds"))
          for (const plist::Value& id : *mirrors) {
            char text[16];
            std::snprintf(text, sizeof text, "0x%02llx", static_cast<unsigned long long>(id.integerOr(0)));
            changedTogether.push_back(text);
          }
    std::vector<std::string> changed = changedControls(before, after);
    std::erase_if(changed, [&](const std::string& line) {
      return std::any_of(changedTogether.begin(), changedTogether.end(),
                         [&](const std::string& k) { return line.rfind(k + ":", 0) == 0; });
    });
    EXPECT_EQ(changed, std::vector<std::string>{}) << "the pick changed other controls too";
  }
}

// Qt's warnings while a test runs, one line each.
struct QtWarnings {
  QtWarnings() {
    lines().clear();
    previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
      if (type == QtWarningMsg) lines().push_back(text.toStdString());
    });
  }
  ~QtWarnings() { qInstallMessageHandler(previous); }
  static std::vector<std::string>& lines() {
    static std::vector<std::string> kept;
    return kept;
  }
  std::size_t count(const std::string& part) const {
    return static_cast<std::size_t>(std::count_if(lines().begin(), lines().end(), [&](const std::string& l) {
      return l.find(part) != std::string::npos;
    }));
  }
  QtMessageHandler previous = nullptr;
};

TEST_F(PagesOnXServer, ATabRoundTripPutsThePictureAndItsHotspotsBack) {
  auto* page = dynamic_cast<MouseWithHotspotsBaseController*>(openPage(kPaired[0].pid));
  ASSERT_NE(page, nullptr) << agent->log();
  ASSERT_TRUE(closeNotices()) << shownNotices();
  ASSERT_NE(page->deviceImage, nullptr);
  ASSERT_NE(page->buttonRowViewOutlet, nullptr);
  auto globalRect = [](QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); };
  const QRect picture = globalRect(page->deviceImage);
  const std::vector<CorvaneHotspotProtocol*> hotspots = popupPageOf(page).hotspots;
  ASSERT_FALSE(hotspots.empty());
  std::vector<QRect> places;
  for (CorvaneHotspotProtocol* h : hotspots) places.push_back(globalRect(h));
  std::vector<QWidget*> tabs;
  for (QWidget* b : page->buttonRowViewOutlet->findChildren<CorvaneHighlightedButton*>())
    if (b->isVisible()) tabs.push_back(b);
  std::sort(tabs.begin(), tabs.end(), [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
  ASSERT_GE(tabs.size(), 2u);

  QtWarnings warnings;
  clickAt(tabs[1]);
  ASSERT_TRUE(waitFor([&] { return page->currentTabIndex == 1 && !page->uiIsDisabled(); }));
  driver.settle(1500);
  clickAt(tabs[0]);
  ASSERT_TRUE(waitFor([&] { return page->currentTabIndex == 0 && !page->uiIsDisabled(); }));
  driver.settle(1500);

  EXPECT_EQ(globalRect(page->deviceImage), picture) << "the picture is back where it was, at its size";
  EXPECT_TRUE(page->deviceImage->isVisible());
  for (std::size_t i = 0; i < hotspots.size(); ++i) {
    CorvaneHotspotProtocol* h = hotspots[i];
    SCOPED_TRACE(h->HotspotTag.value_or(-1));
    EXPECT_TRUE(h->isVisible());
    EXPECT_EQ(globalRect(h), places[i]);
    EXPECT_TRUE(picture.contains(globalRect(h))) << "on the picture";
    EXPECT_EQ(QApplication::widgetAt(h->mapToGlobal(h->rect().center())), h) << "a click reaches it";
  }
  EXPECT_EQ(warnings.count("QPainter"), 0u) << ::testing::PrintToString(QtWarnings::lines());
  // A click on a hotspot opens its popup again.
  clickAt(hotspots.front());
  EXPECT_TRUE(waitFor([&] { return page->assignmentPopupViewController() != nullptr; }));
}

TEST_F(PagesOnXServer, RestoreDefaultsAsksFirstAndOnConfirmationPutsTheModelsDefaultsBack) {
  auto* page = dynamic_cast<PMouseSharedBaseController*>(openPage(kPaired[0].pid));
  ASSERT_NE(page, nullptr) << agent->log();
  ASSERT_TRUE(closeNotices()) << shownNotices();
  const std::uint32_t unit = page->unitId();
  auto middleTask = [&] {
    const plist::Dictionary settings = stored(kPaired[0].pid, unit);
    const plist::Dictionary* controls = settings.getDict("controlIDPreferences");
    const plist::Dictionary* entry = controls ? controls->getDict("0x52") : nullptr;
    return entry ? entry->getInteger("currentAssignment", -1) : -1;
  };
  const std::int64_t byDefault = middleTask();
  ASSERT_EQ(byDefault, 58) << "the model's middle button";

  // Another task for the middle button, picked in its popup.
  CorvaneHotspotProtocol* middle = page->findHotspotWithTag(1);
  ASSERT_NE(middle, nullptr);
  clickAt(middle);
  ASSERT_TRUE(waitFor([&] { return page->assignmentPopupViewController() != nullptr; }));
  driver.settle(600);
  clickAt(rowOfTask(page->assignmentPopupViewController(), 61), QPoint(6, 12));
  ASSERT_TRUE(waitFor([&] { return middleTask() == 61; }));
  typeKey("Escape");
  ASSERT_TRUE(waitFor([&] { return page->assignmentPopupViewController() == nullptr; }));
  driver.settle(600);

  ASSERT_NE(page->restoreDefaultsButtonOutlet, nullptr);
  // Asked, and cancelled: nothing changes.
  clickAt(page->restoreDefaultsButtonOutlet);
  QWidget* cancel = noticeButton("cancelButtonOutlet");
  ASSERT_NE(cancel, nullptr) << "RESTORE DEFAULTS asks first; " << shownNotices();
  clickAt(cancel);
  ASSERT_TRUE(closeNotices());
  window->link.daemonProxy()->getDeviceSettingsUnitId(kPaired[0].pid, unit);
  EXPECT_EQ(middleTask(), 61) << "cancelled";
  // Asked, and confirmed: the model's defaults are back in the agent.
  clickAt(page->restoreDefaultsButtonOutlet);
  QWidget* confirm = noticeButton("OkButtonOutlet");
  ASSERT_NE(confirm, nullptr) << shownNotices();
  clickAt(confirm);
  EXPECT_TRUE(waitFor([&] { return middleTask() == byDefault; })) << middleTask();
}


// The point-and-scroll tab's sliders and the settings each stores.
struct SliderSetting {
  const char* slider;
  const char* key;
};
constexpr SliderSetting kSliderSettings[] = {{"trackingSpeed", "trackingSpeed"},
                                             {"scrollingSpeed", "scrollingSpeed"},
                                             {"pivexThreshold", "pivexAutoDisengage"},
                                             {"thumbwheelSensitivity", "thumbwheelSensitivity"},
                                             {"scrollForce", "currentTunableTorque"}};

QRect globalRectOf(const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); }

TEST_F(PagesOnXServer, EachPointAndScrollSliderHasItsCaptionAndStoresItsSettingInTheAgent) {
  auto* page = dynamic_cast<PMouseSharedBaseController*>(openPage(kPaired[0].pid));
  ASSERT_NE(page, nullptr) << agent->log();
  ASSERT_TRUE(closeNotices()) << shownNotices();
  const std::uint32_t unit = page->unitId();
  std::vector<QWidget*> tabs;
  for (QWidget* b : page->buttonRowViewOutlet->findChildren<CorvaneHighlightedButton*>())
    if (b->isVisible()) tabs.push_back(b);
  std::sort(tabs.begin(), tabs.end(), [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
  ASSERT_GE(tabs.size(), 2u);
  clickAt(tabs[1]);
  ASSERT_TRUE(waitFor([&] { return page->currentTabIndex == 1 && !page->uiIsDisabled(); }));
  driver.settle(1500);
  QWidget* tab = page->tabViewOutlet->widget(1);
  ASSERT_TRUE(tab && tab->isVisible());

  // Nothing on the tab overlaps anything else there, nor the page's buttons under it.
  std::vector<QWidget*> shown;
  for (QWidget* w : tab->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (w->isVisible()) shown.push_back(w);
  for (QWidget* w : {static_cast<QWidget*>(page->restoreDefaultsButtonOutlet.data()),
                     static_cast<QWidget*>(page->moreSettingsButtonOutlet.data()),
                     static_cast<QWidget*>(page->learnMoreButton.data())})
    if (w && w->isVisible()) shown.push_back(w);
  for (std::size_t i = 0; i < shown.size(); ++i)
    for (std::size_t j = i + 1; j < shown.size(); ++j)
      EXPECT_FALSE(globalRectOf(shown[i]).intersects(globalRectOf(shown[j])))
          << shown[i]->objectName().toStdString() << " overlaps " << shown[j]->objectName().toStdString();

  const QList<QSlider*> sliders = tab->findChildren<QSlider*>(Qt::FindDirectChildrenOnly);
  ASSERT_FALSE(sliders.empty());
  for (QSlider* slider : sliders) {
    SCOPED_TRACE(slider->objectName().toStdString());
    ASSERT_TRUE(slider->isVisible());
    const auto setting = std::find_if(std::begin(kSliderSettings), std::end(kSliderSettings), [&](const SliderSetting& s) {
      return slider->objectName() == s.slider;
    });
    ASSERT_NE(setting, std::end(kSliderSettings)) << "a slider whose setting the test does not know";
    // Its caption: a text on its row, left of it.
    const QRect at = globalRectOf(slider);
    QLabel* caption = nullptr;
    for (QLabel* label : tab->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
      const QRect l = globalRectOf(label);
      if (label->isVisible() && l.right() < at.left() && l.top() <= at.center().y() && l.bottom() >= at.center().y())
        caption = label;
    }
    ASSERT_NE(caption, nullptr) << "no caption beside it";
    EXPECT_FALSE(caption->text().trimmed().isEmpty());
    EXPECT_EQ(QApplication::widgetAt(at.center()), slider) << "a click reaches it";

    // A click on its right end moves it up a step; the agent holds the new value.
    const int was = slider->value();
    clickAt(slider, QPoint(slider->width() - 4, slider->height() / 2));
    ASSERT_TRUE(waitFor([&] { return slider->value() > was; })) << "the click moved it";
    const int moved = slider->value();
    plist::Dictionary settings;
    EXPECT_TRUE(waitFor([&] {
      settings = stored(kPaired[0].pid, unit);
      return settings.getInteger(setting->key, -1) == moved;
    })) << setting->key << " stays " << settings.getInteger(setting->key, -1) << ", the slider shows " << moved;
  }
}

// The maker's support address, a slash and the mouse's support page.
const std::vector<std::string> kMouseSupportPageOpened = {"xdg-open", "https://support.corvane.com/support-2B030"};

// The window with the texts as the build made them.
class PagesOnXServerWithTexts : public PagesOnXServer {
 protected:
  PagesOnXServerWithTexts() { withBuildTexts = true; }
};

TEST_F(PagesOnXServerWithTexts, LearnMoreOnTheMousePageOpensItsHelpAddressWithTheDesktopsOpener) {
  auto* page = dynamic_cast<PMouseSharedBaseController*>(openPage(kPaired[0].pid));
  ASSERT_NE(page, nullptr) << agent->log();
  ASSERT_TRUE(closeNotices()) << shownNotices();
  ASSERT_NE(page->learnMoreButton, nullptr);
  ASSERT_TRUE(page->learnMoreButton->isVisible());
  EXPECT_EQ(openedByClicking(page->learnMoreButton), std::vector<std::vector<std::string>>{kMouseSupportPageOpened});
}

// The device's support link in More Settings opens the same address as the page's LEARN MORE.
TEST_F(PagesOnXServerWithTexts, TheMoreSettingsSupportLinkOpensTheDevicesSupportAddressWithTheDesktopsOpener) {
  auto* page = dynamic_cast<PMouseSharedBaseController*>(openPage(kPaired[0].pid));
  ASSERT_NE(page, nullptr) << agent->log();
  ASSERT_TRUE(closeNotices()) << shownNotices();
  ASSERT_NE(page->moreSettingsButtonOutlet, nullptr);
  clickAt(page->moreSettingsButtonOutlet);
  QWidget* link = nullptr;
  ASSERT_TRUE(waitFor([&] {
    for (QWidget* w : QApplication::allWidgets())
      if (w->objectName() == "supportURLButtonOutlet" && w->isVisible()) link = w;
    return link != nullptr;
  })) << "the More Settings sheet shows no support link";
  driver.settle(600);
  EXPECT_EQ(openedByClicking(link), std::vector<std::vector<std::string>>{kMouseSupportPageOpened});
}

TEST_F(PagesOnXServer, TheKeystrokeEditorReopenedShowsTheChordTheAgentHolds) {
  auto* page = dynamic_cast<MouseWithHotspotsBaseController*>(openPage(kPaired[0].pid));
  ASSERT_NE(page, nullptr) << agent->log();
  ASSERT_TRUE(closeNotices()) << shownNotices();
  const std::uint32_t unit = page->unitId();
  CorvaneHotspotProtocol* middle = page->findHotspotWithTag(1);
  ASSERT_NE(middle, nullptr);
  auto popup = [&] { return dynamic_cast<assignment::AssignmentPopupViewController*>(page->assignmentPopupViewController()); };
  auto editor = [&]() -> KeystrokeAssignmentViewController* {
    return popup() ? dynamic_cast<KeystrokeAssignmentViewController*>(popup()->currentOptionsController()) : nullptr;
  };
  clickAt(middle);
  ASSERT_TRUE(waitFor([&] { return popup() != nullptr; }));
  driver.settle(600);
  QWidget* keystroke = rowOfTask(popup(), KeystrokeAssignmentViewController::kTaskId);
  ASSERT_NE(keystroke, nullptr) << ::testing::PrintToString(listedTasks(popup()));
  // The list scrolls: the wheel over it brings the row into view.
  ASSERT_TRUE(scrollIntoView(keystroke)) << "the wheel does not bring the keystroke row into view";
  clickAt(keystroke, QPoint(6, 12));
  ASSERT_TRUE(waitFor([&] { return editor() != nullptr && editor()->textFieldOutlet()->isVisible(); }))
      << "the keystroke editor opens; the popup's editor: "
      << (popup()->currentOptionsController() ? typeid(*popup()->currentOptionsController()).name() : "none")
      << "; listed " << ::testing::PrintToString(listedTasks(popup()));
  driver.settle(600);
  clickAt(editor()->textFieldOutlet());
  ASSERT_TRUE(waitFor([&] { return editor()->textFieldOutlet()->capturing(); })) << "the field records";
  ASSERT_TRUE(xtestChord(gDisplay, {"Control_L", "Shift_L", "k"}));
  auto chordStored = [](const plist::Dictionary& s) { return holdsCtrlShiftK(s, "0x52"); };
  plist::Dictionary held;
  ASSERT_TRUE(waitFor([&] { return chordStored(held = stored(kPaired[0].pid, unit)); })) << plist::Value(held).describe();
  const QString shownThen = editor()->textFieldOutlet()->stringValue();
  EXPECT_FALSE(shownThen.isEmpty());
  typeKey("Escape");
  ASSERT_TRUE(waitFor([&] { return popup() == nullptr; })) << "Escape closes the popup";
  driver.settle(600);

  // Back to the device selector and to the page again, whose settings come from the agent;
  // the editor reopened shows the chord.
  page = dynamic_cast<MouseWithHotspotsBaseController*>(openPage(kPaired[0].pid));
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(closeNotices()) << shownNotices();
  middle = page->findHotspotWithTag(1);
  ASSERT_NE(middle, nullptr);
  clickAt(middle);
  ASSERT_TRUE(waitFor([&] { return editor() != nullptr && editor()->textFieldOutlet()->isVisible(); }))
      << "the popup opens on the keystroke task's editor";
  ASSERT_TRUE(waitFor([&] { return !editor()->textFieldOutlet()->stringValue().isEmpty(); })) << "the field stays empty";
  EXPECT_EQ(editor()->textFieldOutlet()->stringValue(), shownThen);
  EXPECT_TRUE(chordStored(stored(kPaired[0].pid, unit))) << "reopening kept the chord";
}

}  // namespace
}  // namespace prefpane::testing

int main(int argc, char** argv) {
  prefpane::testing::XTestDesktop desktop("1280x1024x24");
  prefpane::testing::gDisplay = desktop.display();
  prefpane::testing::gWindowManaged = desktop.managed();
  QApplication application(argc, argv);
  // The window is connected; the agents the tests start find no display, as on a desktop
  // session they are given none, and draw whatever they draw offscreen.
  ::unsetenv("DISPLAY");
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
