// The window's own More Settings pages: the Bluetooth report page (send button, the report
// the agent gets over the bus, the 3 s thanks on the fake clock, its links, its one
// "loaded") and the scroll stack that shows it below a settings page once every child has
// loaded, hosted in a small sheet stand-in.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <filesystem>

#include "Mac/PreferencePane/MoreSettings/BluetoothReportViewController.h"
#include "Mac/PreferencePane/MoreSettings/ScrollStackViewController.h"
#include "Mac/PreferencePane/tests/PaneOnFakeAgent.h"

namespace prefpane::testing {
namespace {

using namespace std::chrono_literals;
using Page = BluetoothReportViewController;

void settleQt() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// A settings page that loads at once and takes no delegate, or one that takes it and
// reports only when told.
class StandInPage final : public MoreSettingsControllerProtocol {
 public:
  explicit StandInPage(bool asynchronous) : asynchronous_(asynchronous) {}
  ~StandInPage() override { delete view_.data(); }
  std::string settingsItemName() const override { return "Pointer"; }
  QWidget* view() override {
    if (!view_) {
      view_ = new QWidget;
      view_->setFixedHeight(120);
      view_->setStyleSheet("background: #303234;");
    }
    return view_;
  }
  void deInit() override { ++deInits; }
  void setStateData(const plist::Value& data) override { stateData.push_back(data); }
  bool setDelegate(MoreSettingsControllerDelegateProtocol* delegate) override {
    if (!asynchronous_) return false;
    delegate_ = delegate;
    return true;
  }
  void finishLoading() {
    if (delegate_) delegate_->viewDidFinishLoading();
  }
  int deInits = 0;
  std::vector<plist::Value> stateData;

 private:
  bool asynchronous_;
  QPointer<QWidget> view_;
  MoreSettingsControllerDelegateProtocol* delegate_ = nullptr;
};

// The part of the More Settings sheet a page sees: it lays the page's view into its
// content area and shows it.
struct SheetStandIn {
  explicit SheetStandIn(MoreSettingsControllerProtocol& page) {
    window.resize(640, 720);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page.view());
    window.setStyleSheet("background: #1a1b1c;");
    window.show();
  }
  ~SheetStandIn() {
    // The page owns its view.
    for (QWidget* child : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) child->setParent(nullptr);
  }
  QWidget window;
};

struct CountingDelegate final : MoreSettingsControllerDelegateProtocol {
  void viewDidFinishLoading() override { ++loaded; }
  int loaded = 0;
};

class BluetoothReportPage : public PaneOnFakeAgent {
 protected:
  void SetUp() override {
    PaneOnFakeAgent::SetUp();
    if (IsSkipped()) return;
    startAgent();
    ASSERT_NE(linkedProxyOf(loop, *link), nullptr);
  }
  std::shared_ptr<Page> makePage(plist::Dictionary addresses = {}) {
    return std::make_shared<Page>(pageContext(std::move(addresses)), keylessResources());
  }
  // A page's context with everything it needs: the loop, the link, the addresses, the
  // test's locale and link opener, the installed control texts.
  Page::Context pageContext(plist::Dictionary addresses = {}) {
    Page::Context context;
    context.loop = &loop;
    context.link = link.get();
    context.addresses = std::move(addresses);
    context.isJapaneseLocale = [this] { return japanese; };
    context.openLink = [this](const QUrl& url) {
      opened.push_back(url.toString().toStdString());
      return true;
    };
    context.controlTexts = installedControlTexts();
    return context;
  }
  bool japanese = false;
  std::vector<std::string> opened;
};

// The thanks text's timer runs on the window's loop, the links open the addresses for the
// window's locale with the window's opener: a page made without any of them, or without its
// controls' texts, is refused.
TEST_F(BluetoothReportPage, APageWithoutTheWindowsLoopLocaleLinkOpenerOrTextsIsRefused) {
  struct Case {
    const char* missing;
    void (*drop)(Page::Context&);
  } cases[] = {
      {"loop", [](Page::Context& c) { c.loop = nullptr; }},
      {"locale", [](Page::Context& c) { c.isJapaneseLocale = nullptr; }},
      {"link opener", [](Page::Context& c) { c.openLink = nullptr; }},
      {"control texts", [](Page::Context& c) { c.controlTexts.reset(); }},
  };
  EXPECT_NO_THROW(Page(pageContext(), keylessResources()));
  for (const Case& test : cases) {
    Page::Context context = pageContext();
    test.drop(context);
    EXPECT_THROW(Page(std::move(context), keylessResources()), std::invalid_argument) << "without its " << test.missing;
  }
}

TEST_F(BluetoothReportPage, TheSendButtonIsOnWhileABoxIsTicked) {
  auto page = makePage();
  SheetStandIn sheet(*page);
  struct Step {
    int box;
    bool enabledAfter;
  };
  const Step steps[] = {{0, true}, {0, false}, {1, true}, {2, true}, {1, true}, {2, false}};
  EXPECT_FALSE(page->sendReportButton()->isEnabled());
  for (const Step& step : steps) {
    page->checkbox(step.box)->click();
    EXPECT_EQ(page->sendReportButton()->isEnabled(), step.enabledAfter) << "after box " << step.box;
  }
}

TEST_F(BluetoothReportPage, TheTickedBoxesReachTheAgentOnceAndTheThanksStayThreeSeconds) {
  auto page = makePage();
  SheetStandIn sheet(*page);
  page->checkbox(1)->click();
  page->checkbox(2)->click();
  agent->clearCalls();
  QTest::mouseClick(page->sendReportButton(), Qt::LeftButton);
  syncWithAgent();

  auto calls = agent->recordedCalls("sendBluetoothReportWithDictionary");
  ASSERT_EQ(calls.size(), 1u);
  ASSERT_EQ(calls[0].arguments.size(), 1u);
  EXPECT_EQ(calls[0].arguments[0], plist::Value(plist::Dictionary{{"frequentlyLosesConnection", plist::Value(true)},
                                                                  {"bluetoothLag", plist::Value(true)}}));
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(page->checkbox(i)->state(), CorvaneCheckboxView::Off);
  EXPECT_FALSE(page->sendReportButton()->isEnabled());
  EXPECT_TRUE(page->thanksText()->isVisibleTo(&sheet.window));
  loop.advance(2999ms);
  EXPECT_TRUE(page->thanksText()->isVisibleTo(&sheet.window));
  loop.advance(1ms);
  EXPECT_FALSE(page->thanksText()->isVisibleTo(&sheet.window));
}

// The three problems are drawn alike: the lag box, titled through the style-honouring setter
// as well, is in the same font and size as the two boxes above it.
TEST_F(BluetoothReportPage, TheLagBoxIsDrawnInTheFontOfTheBoxesAboveIt) {
  auto page = makePage();
  SheetStandIn sheet(*page);
  const auto drawnFont = [&](size_t box) {
    const corv::ui::AttributedString title = page->checkbox(box)->shownTitle();
    EXPECT_FALSE(title.isEmpty()) << "box " << box;
    return QFontInfo(title.attributesAt(0).font.value_or(QFont()));
  };
  const QFontInfo lag = drawnFont(2);
  for (size_t box : {0, 1}) {
    const QFontInfo above = drawnFont(box);
    EXPECT_EQ(above.pixelSize(), lag.pixelSize()) << "box " << box;
    EXPECT_EQ(above.family(), lag.family()) << "box " << box;
    EXPECT_EQ(above.pixelSize(), 16) << "box " << box;
  }
}

TEST_F(BluetoothReportPage, ShownAgainItIsSetUpAnewButKeepsItsBoxes) {
  auto page = makePage();
  SheetStandIn sheet(*page);
  page->checkbox(0)->click();
  sheet.window.hide();
  sheet.window.show();
  EXPECT_EQ(page->checkbox(0)->state(), CorvaneCheckboxView::On);
  EXPECT_FALSE(page->sendReportButton()->isEnabled());
  EXPECT_TRUE(page->thanksText()->isHidden());
}

TEST_F(BluetoothReportPage, ItsLinksOpenTheConfiguredPages) {
  const plist::Dictionary addresses{
      {"bluetoothFeedbackReportArticleURL", "https://support.corvane.example/article/Brivel-Bluetooth-Feedback-Report"},
      {"bluetoothFeedbackReportArticleURLJapan",
       "https://support.corvane.example.jp/article/Brivel-Bluetooth-Feedback-Report"},
      {"productPrivacyPolicyURL", "https://www.corvane.example/legal/product-privacy-policy.html"},
      {"bluetoothTroubleshootingArticleURL", "file:///etc/passwd"},
  };
  struct Case {
    const char* link;
    bool japanese;
    std::vector<std::string> opened;
  };
  const Case cases[] = {
      {"https://support", false, {"https://support.corvane.example/article/Brivel-Bluetooth-Feedback-Report"}},
      {"https://support", true, {"https://support.corvane.example.jp/article/Brivel-Bluetooth-Feedback-Report"}},
      {"https://privacy", false, {"https://www.corvane.example/legal/product-privacy-policy.html"}},
      {"https://privacy", true, {}},  // no Japanese address set
      {"https://faq", false, {}},     // not a web address
      {"https://elsewhere", false, {}},
  };
  for (const Case& c : cases) {
    auto page = makePage(addresses);
    japanese = c.japanese;
    opened.clear();
    page->linkClicked(QUrl(c.link));
    EXPECT_EQ(opened, c.opened) << c.link << (c.japanese ? " (JP)" : "");
  }
}

TEST_F(BluetoothReportPage, TellsItsDelegateOnceAfterItsThreeTextsLoaded) {
  auto page = makePage();
  CountingDelegate delegate;
  ASSERT_TRUE(page->setDelegate(&delegate));
  SheetStandIn sheet(*page);
  settleQt();
  EXPECT_EQ(delegate.loaded, 1);
  EXPECT_TRUE(page->allWebKitTextFieldsLoaded());
  sheet.window.hide();
  sheet.window.show();
  settleQt();
  EXPECT_EQ(delegate.loaded, 1);
}

class ScrollStack : public BluetoothReportPage {};

TEST_F(ScrollStack, ShowsItsPagesOnceEveryChildThatTookItsDelegateLoaded) {
  struct Case {
    const char* name;
    bool secondAsynchronous;
    bool secondLoads;
    bool revealed;
  };
  const Case cases[] = {
      {"a plain page and the Bluetooth page", false, false, true},
      {"two loading pages", true, true, true},
      {"a page that never loads", true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScrollStackViewController stack("Settings");
    auto first = makePage();
    auto second = std::make_shared<StandInPage>(c.secondAsynchronous);
    stack.addViewController(first);
    stack.addViewController(second);
    stack.addViewController(nullptr);
    EXPECT_EQ(stack.viewControllerArray().size(), 2u);
    SheetStandIn sheet(stack);
    EXPECT_FALSE(stack.scrollView()->isVisibleTo(&sheet.window));
    settleQt();  // the Bluetooth page's texts load
    if (c.secondLoads) second->finishLoading();
    EXPECT_EQ(stack.scrollView()->isVisibleTo(&sheet.window), c.revealed);
    EXPECT_EQ(stack.spinner()->isVisibleTo(&sheet.window), !c.revealed);
    if (!c.revealed) continue;
    stack.viewDidFinishLoading();  // a late call changes nothing once counted out
    EXPECT_TRUE(stack.scrollView()->isVisibleTo(&sheet.window));
  }
}

TEST_F(ScrollStack, AStackOfPlainPagesShowsAtOnce) {
  ScrollStackViewController stack("Settings");
  stack.addViewController(std::make_shared<StandInPage>(false));
  SheetStandIn sheet(stack);
  EXPECT_TRUE(stack.scrollView()->isVisibleTo(&sheet.window));
}

TEST_F(ScrollStack, PassesStateDataAndDeInitToEveryChild) {
  ScrollStackViewController stack("Settings");
  auto a = std::make_shared<StandInPage>(false);
  auto b = std::make_shared<StandInPage>(true);
  stack.addViewController(a);
  stack.addViewController(b);
  stack.setStateData(plist::Value("device 0x4082"));
  stack.deInit();
  for (auto* page : {a.get(), b.get()}) {
    ASSERT_EQ(page->stateData.size(), 1u);
    EXPECT_EQ(page->stateData[0], plist::Value("device 0x4082"));
    EXPECT_EQ(page->deInits, 1);
  }
}

TEST_F(ScrollStack, GrabOfTheBluetoothPageBelowASettingsPage) {
  ScrollStackViewController stack("Settings");
  stack.addViewController(std::make_shared<StandInPage>(false));
  auto page = makePage();
  stack.addViewController(page);
  SheetStandIn sheet(stack);
  settleQt();
  ASSERT_TRUE(stack.scrollView()->isVisibleTo(&sheet.window));
  QImage shot = sheet.window.grab().toImage();
  ASSERT_FALSE(shot.isNull());
  std::filesystem::create_directories(CORV_GRAB_DIR);
  EXPECT_TRUE(shot.save(QString(CORV_GRAB_DIR) + "/bluetooth-report-in-scroll-stack.png"));
}

}  // namespace
}  // namespace prefpane::testing
