// The web onboarding host in the real web engine: packages plain and enciphered served by
// the scheme handler (nothing deciphered on disk), the page's query read back through the
// bridge, messages sent before the bridge is up kept in order, the commands' hints and
// analytics, "navigate" limited to the maker's domains, and the sheet in the window's queue.

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <chrono>
#include <fstream>
#include <thread>

#include "Mac/Common/FoundationAdditions/NSData+VoZAdditions.h"
#include "Mac/Common/tests/TempDir.h"
#include "Mac/PreferencePane/Onboarding/QBOnboarder.h"
#include "Mac/PaneLog/PaneLog.h"
#include "Mac/PreferencePane/Sheets/ModalNotificationQueue.h"
#include "Mac/PreferencePane/tests/KeylessResources.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "testing/QtAndRunLoopUntil.h"

namespace onboarder {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const corv::Bytes kKey{0x5f, 0x3a, 0x9c, 0x27, 0xe1, 0x8b, 0x4d, 0x06, 0xa2, 0xc7, 0x5e, 0x9b, 0x31, 0xf0, 0xd8, 0xc4};
constexpr const char* kPageMarker = "Made-up presentation 7f3c";

// The template presentation: three messages before the bridge is up, then, once loaded,
// the query it was given and the width of its picture.
const std::string kIndexHtml = std::string(R"(<!doctype html><html><head><meta charset="utf-8">
<script>
for (var n = 1; n <= 3; ++n) NativeOnboarder.sendMessage(JSON.stringify({command: "early", parameters: {n: n}}));
</script>
<script src="app.js"></script></head>
<body style="background:#1a1b1c;color:#fff;font:24px sans-serif"><h1>)") + kPageMarker +
                               R"(</h1><img id="logo" src="logo.png"></body></html>)";
const std::string kAppJs = R"(window.addEventListener('load', function () {
  var values = {};
  location.hash.substring(1).split('&').forEach(function (pair) {
    var at = pair.indexOf('=');
    if (at < 0) values[decodeURIComponent(pair)] = "";
    else values[decodeURIComponent(pair.substring(0, at))] = decodeURIComponent(pair.substring(at + 1));
  });
  var logo = document.getElementById('logo');
  NativeOnboarder.sendMessage(JSON.stringify({command: "ready", parameters: {fragment: values, logo: logo.naturalWidth}}));
});)";

std::string logoPng() {
  QImage image(3, 2, QImage::Format_RGB32);
  image.fill(Qt::red);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toStdString();
}

void write(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}
void writeEnciphered(const fs::path& file, const std::string& bytes) {
  auto cipher = VoZAdditions::_process1452Error(corv::Bytes(bytes.begin(), bytes.end()), kKey);
  write(file, std::string(cipher->begin(), cipher->end()));
}

// A device or feature package in plain files or in twins only.
void writePackage(const fs::path& folder, bool enciphered) {
  const fs::path onboarding = folder / "onboarding";
  write(onboarding / "localization/localization-en.js", "var strings = {};");
  if (enciphered) {
    writeEnciphered(onboarding / "XX_index.lmthx", kIndexHtml);
    writeEnciphered(onboarding / "XX_app.sjx", kAppJs);
    writeEnciphered(onboarding / "XX_logo.gnpx", logoPng());
  } else {
    write(onboarding / "index.html", kIndexHtml);
    write(onboarding / "app.js", kAppJs);
    write(onboarding / "logo.png", logoPng());
  }
}

// Every file below `root` holding `marker`.
std::vector<fs::path> filesHolding(const fs::path& root, const std::string& marker) {
  std::vector<fs::path> found;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, error);
       it != fs::recursive_directory_iterator(); it.increment(error)) {
    if (error || !it->is_regular_file(error)) continue;
    std::ifstream in(it->path(), std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (content.find(marker) != std::string::npos) found.push_back(it->path());
  }
  return found;
}
std::vector<fs::path> listing(const fs::path& root) {
  std::vector<fs::path> out;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(root, error); it != fs::recursive_directory_iterator();
       it.increment(error))
    if (!error) out.push_back(it->path());
  return out;
}

struct Message {
  std::string command;
  std::optional<plist::Value> parameters;
};

// Stands between the browser and the core and writes down what the page sent.
struct RecordingBridge final : QBOnboarderJavascriptDelegate {
  QBOnboarderCore* core = nullptr;
  std::vector<Message> messages;
  bool processCommandFromOnboardingHTMLWithParameters(const std::string& command,
                                                      const std::optional<plist::Value>& parameters) override {
    messages.push_back({command, parameters});
    return core->processCommandFromOnboardingHTMLWithParameters(command, parameters);
  }
  const Message* find(const std::string& command) const {
    for (const Message& m : messages)
      if (m.command == command) return &m;
    return nullptr;
  }
};

struct RecordingSheetDelegate final : QBSimpleSheetDelegate {
  std::vector<std::int32_t> hints;
  void simpleSheetWillCloseNavigationHint(QBOnboarder&, std::int32_t hint) override { hints.push_back(hint); }
};

class OnboarderHost : public ::testing::Test {
 protected:
  OnboarderHost() {
    bundle.resourcesPath = resources.path();
    window.resize(1100, 760);
    window.show();
    prefpane::setPaneLogSink([this](const std::string&, unsigned, const std::string& line) { logLines.push_back(line); });
  }
  ~OnboarderHost() override {
    prefpane::setPaneLogSink({});
    sheet.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  QBOnboarderCore::Context context() {
    QBOnboarderCore::Context c;
    c.mainBundle = bundle;
    c.resourceKey = kKey;
    c.domains = {"corvane.example", "corvane.example.jp"};
    c.openLink = [this](const QUrl& url) {
      opened.push_back(url.toString().toStdString());
      return true;
    };
    c.analytics = [this](const OnboardingReport& r) { reports.push_back(r); };
    c.findDevice = [this](std::uint32_t pid) -> std::optional<QBOnboarderCore::Device> {
      if (pid == 0x4082) return QBOnboarderCore::Device{3, deviceName};
      if (pid == 0x4090) return QBOnboarderCore::Device{4, "Touchpad"};
      return std::nullopt;
    };
    c.locale = [this] { return corv::Locale(locale); };
    c.loop = &loop;
    return c;
  }
  void makeSheet() {
    sheet = QBOnboarder::onboarderWithDelegate(&sheetDelegate, &queue, prefpane::testing::keylessResources(), context());
    ASSERT_TRUE(sheet);
    bridge.core = &sheet->core();
    sheet->core().browser()->setJavascriptDelegate(&bridge);
  }
  // Turns Qt's loop (the engine's answers come through it) and the window's loop on its
  // fake clock until the condition holds.
  template <class Pred>
  bool pumpUntil(Pred done) {
    return corv::testing::qtAndRunLoopUntil(loop, done);
  }
  bool sheetShown() { return sheet && sheet->isSheetBegun(); }
  // A device package opened in a new sheet, up to the page's "ready".
  void openDevicePackage(std::uint32_t model, std::uint32_t extended, bool fallBack = false) {
    makeSheet();
    ASSERT_TRUE(sheet->openForModelIdExtendedIdInParentWindowFallBackToAnythingWithSameModelIdAnimations(
        model, extended, &window, fallBack));
    ASSERT_TRUE(pumpUntil([&] { return bridge.find("ready") && sheetShown(); })) << diagnostics();
  }
  // What the host got so far, for a failing wait.
  std::string diagnostics() {
    std::string out = "page " + sheet->core().loadedURL().toString().toStdString();
    auto& handler = sheet->core().browser()->schemeHandler();
    out += "; served " + std::to_string(handler.servedCount()) + ", refused " + std::to_string(handler.refusedCount());
    out += "; messages:";
    for (const Message& m : bridge.messages) out += " " + m.command;
    out += sheetShown() ? "; sheet shown" : "; sheet not shown";
    for (const std::string& line : logLines) out += "\n  " + line;
    return out;
  }
  void send(const std::string& json) {
    sheet->core().browser()->runJavascript(QString("NativeOnboarder.sendMessage(%1)")
                                               .arg(QString::fromStdString("'" + json + "'")));
  }
  plist::Dictionary fragmentOf(const Message& ready) {
    const plist::Dictionary* parameters = ready.parameters ? ready.parameters->asDict() : nullptr;
    const plist::Value* fragment = parameters ? parameters->get("fragment") : nullptr;
    return fragment && fragment->asDict() ? *fragment->asDict() : plist::Dictionary{};
  }

  corv::testing::TempDir resources;
  corv::Bundle bundle;
  std::string deviceName = "A&B #1 100%";
  std::string locale = "en_US";
  runloop::ManualRunLoop loop;
  QWidget window;
  prefpane::ModalNotificationQueue queue{{&loop, [this] { return &window; }, [] { return false; }, {}, {}}};
  RecordingSheetDelegate sheetDelegate;
  RecordingBridge bridge;
  std::shared_ptr<QBOnboarder> sheet;
  std::vector<std::string> opened;
  std::vector<OnboardingReport> reports;
  std::vector<std::string> logLines;
};

TEST_F(OnboarderHost, ThePageGetsItsQueryUnchangedAndItsEarlyMessagesInOrder) {
  writePackage(resources / "Onboarding/0x00004082_0x0001", false);
  ASSERT_NO_FATAL_FAILURE(openDevicePackage(0x4082, 1));

  std::vector<plist::Value> early;
  for (const Message& m : bridge.messages)
    if (m.command == "early") early.push_back(m.parameters->asDict()->get("n") ? *m.parameters->asDict()->get("n") : plist::Value());
  EXPECT_EQ(early, (std::vector<plist::Value>{plist::Value(1), plist::Value(2), plist::Value(3)}));
  EXPECT_EQ(bridge.messages.front().command, "early");

  plist::Dictionary fragment = fragmentOf(*bridge.find("ready"));
  EXPECT_EQ(fragment.getString("os"), "linux");
  EXPECT_EQ(fragment.getString("locale"), "en");
  EXPECT_EQ(fragment.getString("mouse"), "0x00004082_0x0001");
  EXPECT_EQ(fragment.getString("deviceName"), "A&B #1 100%");
  EXPECT_FALSE(fragment.get("corvanu"));
  EXPECT_EQ(reports, (std::vector<OnboardingReport>{{OnboardingReport::Step::Opened, OnboardingReport::Kind::Product,
                                                     "", 0x4082, 1}}));
  EXPECT_EQ(sheet->core().browser()->schemeHandler().twinsServedCount(), 0);
}

TEST_F(OnboarderHost, AnEncipheredPackageIsServedFromMemoryOnly) {
  writePackage(resources / "Onboarding/0x00004082", true);
  const fs::path tmp = fs::temp_directory_path();
  const auto tmpBefore = listing(tmp);
  ASSERT_NO_FATAL_FAILURE(openDevicePackage(0x4082, 1, true));

  const plist::Dictionary* ready = bridge.find("ready")->parameters->asDict();
  EXPECT_EQ(*ready->get("logo"), plist::Value(3));  // the picture came from its twin
  EXPECT_EQ(sheet->core().browser()->schemeHandler().twinsServedCount(), 3);
  EXPECT_EQ(listing(tmp), tmpBefore);
  EXPECT_EQ(filesHolding(tmp, kPageMarker), std::vector<fs::path>{});
  EXPECT_EQ(filesHolding(::getenv("HOME"), kPageMarker), std::vector<fs::path>{});
  // The fallback took the variant 0 package.
  EXPECT_EQ(sheet->core().extended(), 0u);
}

TEST_F(OnboarderHost, EachCommandClosesWithItsHintAndReports) {
  writePackage(resources / "Onboarding/0x00004082", false);
  writePackage(resources / "Onboarding/Travex", false);
  using S = OnboardingReport::Step;
  using K = OnboardingReport::Kind;
  struct Case {
    const char* command;
    std::int32_t feature;
    std::int32_t hint;
    bool completed;
    OnboardingReport closing;
  };
  const Case cases[] = {
      {"done", 0, kNavigationHintProceed, true, {S::Completed, K::Product, "", 0x4082, 0}},
      {"proceed", 0, kNavigationHintProceed, false, {S::Closed, K::Product, "", 0x4082, 0}},
      {"back", 0, kNavigationHintBack, false, {S::Closed, K::Product, "", 0x4082, 0}},
      {"close", 0, kNavigationHintClose, false, {S::Closed, K::Product, "", 0x4082, 0}},
      {"proceed", 1, kNavigationHintProceed, false, {S::Completed, K::FeatureOfProduct, "travex", 0x4082, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + (c.feature ? " (feature)" : ""));
    sheetDelegate.hints.clear();
    reports.clear();
    bridge.messages.clear();
    makeSheet();
    bool opening = c.feature
                       ? sheet->openForFeatureOfModelIdExtendedIdInParentWindowAnimations(c.feature, 0x4082, 0, &window)
                       : sheet->openForModelIdExtendedIdInParentWindowFallBackToAnythingWithSameModelIdAnimations(
                             0x4082, 0, &window);
    ASSERT_TRUE(opening);
    ASSERT_TRUE(pumpUntil([&] { return bridge.find("ready") && sheetShown(); })) << diagnostics();
    send(std::string("{\"command\":\"") + c.command + "\"}");
    ASSERT_TRUE(pumpUntil([&] { return !sheetDelegate.hints.empty() && !sheetShown(); })) << diagnostics();
    EXPECT_EQ(sheetDelegate.hints, std::vector<std::int32_t>{c.hint});
    EXPECT_EQ(sheet->completed(), c.completed);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[1], c.closing);
    EXPECT_EQ(sheet->core().parent(), nullptr);
    sheet.reset();
  }
}

TEST_F(OnboarderHost, NavigateOpensOnlyTheMakersWebPages) {
  makeSheet();
  struct Case {
    const char* url;
    bool opens;
  };
  const Case cases[] = {
      {"https://corvane.example/setup", true},
      {"http://support.corvane.example/a?b=c", true},
      {"https://www.corvane.example.jp/", true},
      {"https://evilcorvane.example/", false},
      {"https://corvane.example.evil.net/", false},
      {"file:///etc/passwd", false},
      {"mailto:help@corvane.example", false},
      {"javascript:alert(1)", false},
      {"https://", false},
      {"not a url", false},
  };
  for (const Case& c : cases) {
    opened.clear();
    bool answer = sheet->core().processCommandFromOnboardingHTMLWithParameters(
        "navigate", plist::Value(plist::Dictionary{{"url", c.url}}));
    EXPECT_EQ(answer, c.opens) << c.url;
    EXPECT_EQ(opened.size(), c.opens ? 1u : 0u) << c.url;
  }
  EXPECT_FALSE(sheet->core().processCommandFromOnboardingHTMLWithParameters("navigate", std::nullopt));
  EXPECT_FALSE(sheet->core().processCommandFromOnboardingHTMLWithParameters(
      "navigate", plist::Value(plist::Dictionary{{"url", 7}})));
  EXPECT_FALSE(sheet->core().processCommandFromOnboardingHTML("unknown"));

  // With the domains unset nothing is accepted.
  QBOnboarderCore::Context unset = context();
  unset.domains = {};
  auto core = QBOnboarderCore::core(unset);
  EXPECT_FALSE(core->processCommandFromOnboardingHTMLWithParameters(
      "navigate", plist::Value(plist::Dictionary{{"url", "https://corvane.example/"}})));
}

// The host opens its links only with the program's opener, chooses its texts in the
// program's locale and runs on the program's loop: a host made without one is refused.
TEST_F(OnboarderHost, AHostWithoutItsLinkOpenerLocaleOrLoopIsRefused) {
  const std::pair<const char*, void (*)(QBOnboarderCore::Context&)> missing[] = {
      {"link opener", [](QBOnboarderCore::Context& c) { c.openLink = {}; }},
      {"locale", [](QBOnboarderCore::Context& c) { c.locale = {}; }},
      {"loop", [](QBOnboarderCore::Context& c) { c.loop = nullptr; }},
  };
  for (const auto& [what, unset] : missing) {
    QBOnboarderCore::Context context = this->context();
    unset(context);
    EXPECT_THROW(QBOnboarderCore{std::move(context)}, std::invalid_argument) << what;
  }
  EXPECT_NO_THROW(QBOnboarderCore{context()});
}

TEST_F(OnboarderHost, NavigationsLeaveTheViewOnlyForWebAndMailAddresses) {
  makeSheet();
  QBOnboarderBrowser* browser = sheet->core().browser();
  struct Case {
    const char* url;
    bool staysInView;
    bool goesToBrowser;
  };
  const Case cases[] = {
      {"https://elsewhere.example/", false, true},
      {"mailto:help@corvane.example", false, true},
      {"file:///etc/passwd", false, false},
      {"javascript:alert(1)", false, false},
      {"corvpkg://unknown/index.html", false, false},
  };
  for (const Case& c : cases) {
    opened.clear();
    EXPECT_EQ(browser->decidePolicyForNavigation(QUrl(c.url)), c.staysInView) << c.url;
    EXPECT_EQ(opened.size(), c.goesToBrowser ? 1u : 0u) << c.url;
  }
}

TEST_F(OnboarderHost, OpensAreRefusedWithoutTheirInputsOrPackage) {
  writePackage(resources / "Onboarding/0x00004082", false);
  makeSheet();
  QBOnboarder& s = *sheet;
  EXPECT_FALSE(s.openForModelIdExtendedIdInParentWindowFallBackToAnythingWithSameModelIdAnimations(0, 0, &window));
  EXPECT_FALSE(s.openForModelIdExtendedIdInParentWindowFallBackToAnythingWithSameModelIdAnimations(0x4082, 0, nullptr));
  EXPECT_FALSE(s.openForModelIdExtendedIdInParentWindowFallBackToAnythingWithSameModelIdAnimations(0x4083, 0, &window));
  // Variant 1 without its own package: only with the fallback.
  EXPECT_FALSE(s.openForModelIdExtendedIdInParentWindowFallBackToAnythingWithSameModelIdAnimations(0x4082, 1, &window));
  EXPECT_FALSE(s.openForFeatureOfModelIdExtendedIdInParentWindowAnimations(5, 0x4082, 0, &window));
  EXPECT_FALSE(s.openForPluginInParentWindowAnimations("../../etc", &window));
  EXPECT_FALSE(s.openForPluginInParentWindowAnimations("3A1386C9-926F-4E5A-97B9-7D500DB06F51", &window));
  EXPECT_TRUE(reports.empty());
  EXPECT_TRUE(QBOnboarderCore::presentationExistsForModelIdExtendedId(0x9999, 0));
  EXPECT_FALSE(s.presentationExistsForFeature(0));
  EXPECT_TRUE(s.presentationExistsForFeature(4));
}

TEST_F(OnboarderHost, DeviceParameterByDeviceType) {
  makeSheet();
  QBOnboarderCore& core = sheet->core();
  EXPECT_EQ(core.getDeviceParamForExtendedModelId(0x4082, 0), "&mouse=0x00004082&deviceName=A%26B%20%231%20100%25");
  EXPECT_EQ(core.getDeviceParamForExtendedModelId(0x4090, 0), std::nullopt);  // a touchpad
  EXPECT_EQ(core.getDeviceParamForExtendedModelId(0x4091, 0), std::nullopt);  // not connected
}

TEST_F(OnboarderHost, AJapaneseUserGetsCorvanuAndAPluginOpensWithItsLocale) {
  const std::string plugin = "3a1386c9-926f-4e5a-97b9-7d500db06f51";
  const fs::path folder = resources / "Onboarding/Plugins" / plugin;
  write(folder / "index.html", kIndexHtml);
  write(folder / "app.js", kAppJs);
  write(folder / "logo.png", logoPng());
  write(folder / "localization/localization-ja.js", "var strings = {};");
  locale = "ja_JP";
  makeSheet();
  ASSERT_TRUE(sheet->openForPluginInParentWindowAnimations(plugin, &window));
  ASSERT_TRUE(pumpUntil([&] { return bridge.find("ready") && sheetShown(); })) << diagnostics();
  plist::Dictionary fragment = fragmentOf(*bridge.find("ready"));
  EXPECT_EQ(fragment.getString("locale"), "ja");
  EXPECT_EQ(reports, (std::vector<OnboardingReport>{{OnboardingReport::Step::Opened, OnboardingReport::Kind::Plugin,
                                                     "zoom", 0, 0}}));

  writePackage(resources / "Onboarding/SSO", false);
  bridge.messages.clear();
  auto second = QBOnboarder::onboarderWithDelegate(&sheetDelegate, &queue, prefpane::testing::keylessResources(), context());
  bridge.core = &second->core();
  second->core().browser()->setJavascriptDelegate(&bridge);
  ASSERT_TRUE(second->openForFeatureOfModelIdExtendedIdInParentWindowAnimations(4, 0x4082, 0, &window));
  ASSERT_TRUE(pumpUntil([&] { return bridge.find("ready") != nullptr; }));
  EXPECT_TRUE(fragmentOf(*bridge.find("ready")).get("corvanu"));
  EXPECT_EQ(reports.back(), (OnboardingReport{OnboardingReport::Step::Opened, OnboardingReport::Kind::Feature, "sso"}));
}

struct RecordingCoreDelegate final : QBOnboarderCoreDelegate {
  std::vector<std::int32_t> hints;
  int escapes = 0;
  void onboarderReadyForDisplay(QBOnboarderCore&) override {}
  void closeOnboarder(QBOnboarderCore&) override { ++escapes; }
  void closeOnboarderHint(QBOnboarderCore&, std::int32_t hint) override { hints.push_back(hint); }
};

TEST_F(OnboarderHost, APreloadedPresentationMovesIntoItsOwnersWindowAndClosesThroughItsDelegate) {
  writePackage(resources / "Onboarding/0x00004082", false);
  auto core = QBOnboarderCore::core(context());
  RecordingCoreDelegate owner;
  core->setDelegate(&owner);
  bridge.core = core.get();
  core->browser()->setJavascriptDelegate(&bridge);
  EXPECT_FALSE(core->preloadForFeatureDone(1, nullptr));
  EXPECT_FALSE(core->preloadForFeatureDone(0, [] {}));
  EXPECT_FALSE(core->preloadForDeviceExtendedIdFallBackToAnythingWithSameModelIdDone(0x4082, 1, false, [] {}));
  int loaded = 0;
  ASSERT_TRUE(core->preloadForDeviceExtendedIdFallBackToAnythingWithSameModelIdDone(0x4082, 1, true, [&] { ++loaded; }));
  ASSERT_TRUE(pumpUntil([&] { return loaded > 0 && bridge.find("ready"); }));
  EXPECT_EQ(core->parent(), core->preloader());
  EXPECT_FALSE(core->preloader()->isVisible());  // never on screen
  EXPECT_EQ(reports, (std::vector<OnboardingReport>{{OnboardingReport::Step::Opened, OnboardingReport::Kind::Product,
                                                     "", 0x4082, 0}}));

  EXPECT_FALSE(core->movePreloadedPresentationToParentWindow(nullptr));
  ASSERT_TRUE(core->movePreloadedPresentationToParentWindow(&window));
  EXPECT_EQ(core->view()->parentWidget(), &window);
  EXPECT_EQ(core->view()->geometry(), window.rect());
  EXPECT_EQ(core->parent(), &window);

  core->browser()->runJavascript(R"(NativeOnboarder.sendMessage('{"command":"back"}'))");
  ASSERT_TRUE(pumpUntil([&] { return !owner.hints.empty(); }));
  EXPECT_EQ(owner.hints, std::vector<std::int32_t>{kNavigationHintBack});
  EXPECT_EQ(core->parent(), nullptr);
  EXPECT_EQ(reports.back(), (OnboardingReport{OnboardingReport::Step::Closed, OnboardingReport::Kind::Product, "",
                                              0x4082, 0}));
  core->cancelOperation();  // Escape
  EXPECT_EQ(owner.escapes, 1);
}

// A sheet of the window's queue that stands for a tour's sheet.
class StandInTourSheet final : public prefpane::ModalSheetViewController {
 public:
  const char* className() const override { return "StandInTourSheet"; }
};

// A presentation opened over a sheet the window shows (a tour's tutorial over the tour)
// comes up over it at once, rather than waiting in the queue behind the sheet it lies on;
// closed, it leaves that sheet up.
TEST_F(OnboarderHost, APresentationOverAShownSheetComesUpAtOnceAndLeavesTheSheetUp) {
  writePackage(resources / "Onboarding/0x00004082", false);
  auto tour = std::make_shared<StandInTourSheet>();
  queue.scheduleModalNotificationWithViewControllerWithCompletionBlock(tour, [](QWidget*, std::int64_t, std::optional<bool>) {});
  ASSERT_TRUE(pumpUntil([&] { return tour->isSheetBegun() && tour->sheet(); }));
  makeSheet();
  ASSERT_TRUE(sheet->openForModelIdExtendedIdInParentWindowFallBackToAnythingWithSameModelIdAnimations(
      0x4082, 0, tour->sheet(), false));
  ASSERT_TRUE(pumpUntil([&] { return bridge.find("ready") && sheetShown(); })) << diagnostics();
  EXPECT_EQ(queue.queuedCount(), 0u);
  EXPECT_TRUE(queue.isModalNotificationShowingForClass<QBOnboarder>());
  EXPECT_EQ(queue.arrayModalViewControllers().size(), 2u);
  sheet->close();
  ASSERT_TRUE(pumpUntil([&] { return !sheetShown(); })) << diagnostics();
  EXPECT_TRUE(queue.isModalNotificationShowingForClass<StandInTourSheet>());
  EXPECT_TRUE(tour->isSheetBegun());
}

TEST_F(OnboarderHost, GrabOfTheOnboardingSheet) {
  writePackage(resources / "Onboarding/0x00004082", false);
  ASSERT_NO_FATAL_FAILURE(openDevicePackage(0x4082, 0));
  // Let the engine paint its first frame.
  const auto until = std::chrono::steady_clock::now() + 500ms;
  while (std::chrono::steady_clock::now() < until) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  QImage shot = window.grab().toImage();
  ASSERT_FALSE(shot.isNull());
  fs::create_directories(CORV_GRAB_DIR);
  EXPECT_TRUE(shot.save(QString(CORV_GRAB_DIR) + "/onboarding-sheet.png"));
}

}  // namespace
}  // namespace onboarder
