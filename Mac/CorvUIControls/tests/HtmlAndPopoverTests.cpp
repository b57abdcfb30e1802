// The HTML text field's page and links, and the message bubble's geometry.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTextBrowser>

#include <filesystem>
#include <fstream>

#include "Mac/CorvUIControls/CorvaneWebKitTextField.h"
#include "Mac/CorvUIControls/PopoverGeometry.h"
#include "Mac/CorvUIControls/QBPopover.h"
#include "Mac/CorvUIControls/SystemLinks.h"
#include "Mac/Common/tests/TempDir.h"
#include "Platform/desktop/Launcher.h"
#include "TableUIStrings.h"

namespace {

using corv::ui::Rect;

// Follows texts and links from input to outcome: a text and a style become an HTML page, a clicked
// link reaches a delegate or the system opener, and a message becomes a bubble beside its target.
// Clicks on links are imitated by emitting the browser's anchorClicked signal, so no mouse
// position matters. Launchers only record the command they are given, so no program starts. Where
// a field or window needs strings, they are handed over before a text or message is set.
TEST(HtmlTextPage, TemplateValues) {
  TestUIStrings scoped;
  corv::ui::HtmlTextStyle style;
  auto page = corv::ui::htmlTextPage("Hello", style, *scoped.table);
  ASSERT_TRUE(page);
  EXPECT_TRUE(page->contains("font-size: 24px")) << page->toStdString();
  EXPECT_TRUE(page->contains("line-height: 24px"));
  EXPECT_TRUE(page->contains("color: #000000"));
  EXPECT_TRUE(page->contains("font-family:'Helvetica-Bold'"));
  EXPECT_TRUE(page->contains("height: 100%;"));
  // Fractions are cut off and not rounded: 14.6 gives 14px and 20.9 gives 20px, where rounding
  // would give 15 and 21.
  style.fontSize = 14.6;
  style.lineHeight = 20.9;
  style.linkColor = QColor(1, 234, 209);
  page = corv::ui::htmlTextPage("a\r\nb", style, *scoped.table);
  EXPECT_TRUE(page->contains("font-size: 14px"));
  EXPECT_TRUE(page->contains("line-height: 20px"));
  // The colour is written as two hexadecimal digits per channel: 1 is 01, 234 is EA and 209 is D1.
  EXPECT_TRUE(page->contains("a, u, b { text-decoration: none; color: #01EAD1"));
  EXPECT_TRUE(page->contains(">a<br>b</div>"));
  // A carriage return with its line feed counts as one line break; replacing each character
  // separately would give two.
  EXPECT_EQ(page->count("<br>"), 1);
  // An empty text yields no page at all, which callers must tell apart from a blank one.
  EXPECT_FALSE(corv::ui::htmlTextPage("", style, *scoped.table));
}

class Links : public QObject, public CorvaneWebKitTextFieldLinkDelegate {
 public:
  void linkClicked(const QUrl& url) override { clicked.push_back(url); }
  std::vector<QUrl> clicked;
};

// The system opener over a launcher that records what it would start.
struct RecordedLinks {
  // The launcher has to stay above the opener: members are initialised in the order of their
  // declaration, and the opener is built from this launcher.
  desktop::RecordingLauncher launcher;
  corv::ui::SystemLinks links{launcher};
};

TEST(HtmlTextField, LinksGoToTheDelegateOnly) {
  TestUIStrings scoped;
  CorvaneWebKitTextField field;
  scoped.handTo(field);
  field.resize(300, 100);
  EXPECT_EQ(field.intrinsicContentSize(), QSizeF(0, 0));
  // The text mixes markup with a plain newline. The newline has to come back as a break tag, while
  // the link stays a link.
  field.setText("Read <a href='https://example.com/terms'>the terms</a>\nand more");
  EXPECT_GT(field.intrinsicContentSize().height(), 0);
  EXPECT_TRUE(field.text().contains("<br>"));
  const QString shown = field.shownPage();
  field.setText("");
  EXPECT_EQ(field.shownPage(), shown) << "an empty text keeps the page";

  Links links;
  field.setDelegate(&links);
  emit field.browser()->anchorClicked(QUrl("https://example.com/terms"));
  // The blank address is not passed on as a link, so the delegate's list below holds only the
  // first one.
  emit field.browser()->anchorClicked(QUrl("about:blank"));
  ASSERT_EQ(links.clicked, (std::vector<QUrl>{QUrl("https://example.com/terms")}));

  // Without a delegate a click goes nowhere.
  field.setDelegate(nullptr);
  emit field.browser()->anchorClicked(QUrl("https://example.com/terms"));
  EXPECT_EQ(links.clicked.size(), 1u);

  // The forwarder hands each link to its function.
  std::vector<QUrl> forwarded;
  CorvaneWebKitTextFieldLinkForwarder forwarder([&forwarded](const QUrl& url) { forwarded.push_back(url); });
  field.setDelegate(&forwarder);
  emit field.browser()->anchorClicked(QUrl("mailto:help@example.com"));
  EXPECT_EQ(forwarded, (std::vector<QUrl>{QUrl("mailto:help@example.com")}));
}

TEST(SystemLinks, OnlyWebAndMailLinksAndExistingPagesGoToItsLauncher) {
  RecordedLinks recorded;
  struct Case {
    const char* url;
    bool opened;
  };
  // The scheme alone is not enough: a web address without a host and a mail link without a
  // recipient are refused like the foreign schemes.
  const Case cases[] = {{"https://example.com/terms", true}, {"http://example.com", true},
                        {"mailto:help@example.com", true},    {"file:///etc/passwd", false},
                        {"javascript:alert(1)", false},       {"smb://server/share", false},
                        {"https://", false},                  {"mailto:", false}};
  for (const Case& c : cases) {
    recorded.launcher.launches.clear();
    EXPECT_EQ(recorded.links.openLink(QUrl(c.url)), c.opened) << c.url;
    // ASSERT, because the first entry is read below when a launch is expected. The zero for
    // refused links shows that they never got as far as the launcher.
    ASSERT_EQ(recorded.launcher.launches.size(), c.opened ? 1u : 0u) << c.url;
    if (c.opened) {
      // The program and the address are separate arguments, and the address arrives unchanged.
      EXPECT_EQ(recorded.launcher.launches[0], (std::vector<std::string>{"xdg-open", c.url}));
    }
  }
  // A launcher that starts nothing: not opened.
  recorded.launcher.succeeds = false;
  // The return value reports whether something was started, not merely whether the link was
  // acceptable.
  EXPECT_FALSE(recorded.links.openLink(QUrl("https://example.com/terms")));

  // A page of the program's resources: an existing file, by its absolute path.
  recorded.launcher.succeeds = true;
  recorded.launcher.launches.clear();
  const corv::testing::TempDir folder;
  const std::filesystem::path page = folder / "help.html";
  { std::ofstream(page) << "<p>help</p>"; }
  EXPECT_TRUE(recorded.links.openResourcePage(page));
  // The folder exists but is not a file, so it is refused like the missing page and the empty
  // path. The single launch expected at the end shows that none of the three reached the launcher.
  EXPECT_FALSE(recorded.links.openResourcePage(folder.path()));
  EXPECT_FALSE(recorded.links.openResourcePage(folder / "missing.html"));
  EXPECT_FALSE(recorded.links.openResourcePage({}));
  EXPECT_EQ(recorded.launcher.launches, (std::vector<std::vector<std::string>>{{"xdg-open", page.string()}}));
}

TEST(PopoverGeometry, Cases) {
  // One line 120.3 wide: w 121, h 20, bubble 157 x 40, box at (21, 10) 123 x 20.
  auto layout = corv::ui::popoverLayout({121, 20}, Rect{10, 100, 80, 30}, 0, 0);
  // The bubble adds 36 to the text's width, 121 + 36 = 157, and 20 to its height. It starts at the
  // target's right edge, 10 + 80 = 90.
  EXPECT_EQ(layout.frame.width, 157);
  EXPECT_EQ(layout.frame.height, 40);
  EXPECT_EQ(layout.frame.x, 90);
  EXPECT_EQ(layout.box, (Rect{21, 10, 123, 20}));
  // Fulcrum 0: the tops line up.
  EXPECT_EQ(layout.frame.maxY(), 130);
  // Gravity 1 beside a target whose left edge is at 300, a message 100 wide.
  layout = corv::ui::popoverLayout({100, 20}, Rect{300, 100, 80, 30}, 1, 1);
  // The bubble is placed by the width of its message, 300 - 100 = 200, and not by its own 136, so
  // its outline ends at 336.
  EXPECT_EQ(layout.frame.x, 200);
  EXPECT_EQ(layout.frame.width, 136);
  EXPECT_EQ(layout.frame.x + layout.outline.boundingRect().right(), 336);
  // Fulcrum 1 centres the bubble on the target's middle.
  EXPECT_EQ(layout.frame.midY(), 115);
  // On this side the box starts at 15 instead of 21, since the pointed end is now on the right.
  EXPECT_EQ(layout.box.x, 15);
  // Another fulcrum lines the bottoms up.
  EXPECT_EQ(corv::ui::popoverLayout({100, 20}, Rect{0, 100, 80, 30}, 2, 0).frame.y, 100);
  // Three lines of 20.
  EXPECT_EQ(corv::ui::popoverLayout({250, 60}, Rect{}, 0, 0).frame.height, 80);
}

TEST(PopoverGeometry, TextHeightAtFixedWidth) {
  corv::ui::TextAttributes attributes;
  // An empty text still takes one line of 20, and the fixed width is returned as given.
  EXPECT_EQ(corv::ui::sizeWithAttributesForFixedWidth("", attributes, std::nullopt, 120), (corv::ui::Size{120, 20}));
  EXPECT_EQ(corv::ui::sizeWithAttributesForFixedWidth("short", attributes, std::nullopt, 120).height, 20);
  const QString longText = QString("word ").repeated(60);
  EXPECT_LE(corv::ui::popoverTextWidth(longText, attributes), 250);
  const auto wrapped = corv::ui::sizeWithAttributesForFixedWidth(longText, attributes, 20.0, 250);
  EXPECT_GE(wrapped.height, 40);
  // The height is a whole number of 20-point lines. Together with the check above it shows that
  // the text wrapped onto at least two of them.
  EXPECT_EQ(std::fmod(wrapped.height, 20), 0);
}

TEST(Popover, ShowsBesideItsTargetAndIgnoresEmptyMessages) {
  TestUIStrings scoped;
  QWidget window;
  scoped.handTo(window);
  window.resize(600, 400);
  auto* target = new QWidget(&window);
  target->setGeometry(50, 50, 100, 30);
  RecordedLinks recorded;
  auto* popover = new QBPopover(recorded.links, &window);
  popover->displayMessage("", target);
  popover->displayMessage("Message", nullptr);
  // One check covers both refusals, the empty message and the missing target. The window itself is
  // never shown, so isVisible() would be false in any case; isHidden() tells the popover's own
  // state.
  EXPECT_TRUE(popover->isHidden());
  popover->displayMessage("Check the address", target);
  EXPECT_FALSE(popover->isHidden());
  // The target's right edge, 50 + 100. These are Qt's coordinates, with y growing downwards, so
  // equal tops mean equal y values.
  EXPECT_EQ(popover->x(), 150);
  EXPECT_EQ(popover->y(), 50) << "fulcrum 0: the tops line up";
  EXPECT_EQ(popover->height(), 40);
  EXPECT_EQ(popover->box()->geometry().topLeft(), QPoint(21, 10));
  const QImage image = popover->grab().toImage();
  EXPECT_EQ(image.pixelColor(popover->width() - 2, 2).rgb(), qRgb(0, 0, 0));
  // Its links open with the opener it was made with; a delegate that is not a link handler
  // keeps the popover as link handler.
  QObject plain;
  popover->setContentHandlingDelegate(&plain);
  emit popover->box()->browser()->anchorClicked(QUrl("https://example.com/help"));
  // The opener refuses this one, so the list of launches below contains only the web link.
  emit popover->box()->browser()->anchorClicked(QUrl("file:///etc/passwd"));
  EXPECT_EQ(recorded.launcher.launches, (std::vector<std::vector<std::string>>{{"xdg-open", "https://example.com/help"}}));
  popover->hide();
  EXPECT_TRUE(popover->isHidden());
}

}  // namespace
