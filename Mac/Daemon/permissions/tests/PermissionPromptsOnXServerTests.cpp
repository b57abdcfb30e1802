// The permissions window's prompts as a person sees them: on a private X server under a
// window manager (openbox), each prompt the first the window shows, and each after the one
// before it in the walk, in English and in Japanese. Every shown part of the window lies
// inside the window and inside its parent, is what the server finds at its centre (nothing
// covers it), and has the room its content needs: a wrapped text its whole height, the
// picture its size, a button its text; the window lies on the screen. The window asks for
// the size of its content and cannot be made smaller (its minimum size): each check waits
// until the server shows it at that size. Each explanation's lines, as the window lays them
// out, end between words only; and the person selects the command to type with the pointer
// and copies it with Ctrl+C, or with the context menu's Copy, through the server's input
// (XTest).

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QTextBlock>
#include <QTranslator>
#include <QWidget>
#include <QWindow>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Mac/Common/Gui/ToolkitTranslations.h"
#include "Mac/Common/Gui/WholeWordText.h"
#include "Mac/Common/tests/LineEndInsideAWord.h"
#include "Mac/Common/tests/PrivateXServer.h"
#include "Mac/Daemon/permissions/tests/PermissionsRig.h"
#include "Mac/PreferencePane/tests/XTestClick.h"
#include "Mac/PreferencePane/tests/XTestDesktop.h"
#include "Mac/PreferencePane/tests/XWindowManager.h"
#include "testing/Patience.h"

// Last: Xlib's macros clash with names above.
#include <X11/Xlib.h>

namespace agent::testing {
namespace {

using corv::testing::lineEndInsideAWord;

std::string gDisplay;         // the private X server's, empty without one
bool gWindowManaged = false;  // a window manager runs on it

std::string describe(const QWidget* widget) {
  const QRect r = widget->geometry();
  return widget->metaObject()->className() + std::string(":") + widget->objectName().toStdString() + " at " +
         std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
         std::to_string(r.height());
}

// Where the server shows the window, in the root window's coordinates (empty while it
// does not show it).
QRect placeOnTheServer(QWidget* window) {
  Display* x = XOpenDisplay(gDisplay.c_str());
  if (!x) return {};
  const auto id = static_cast<Window>(window->winId());
  XWindowAttributes attributes{};
  Window child = 0;
  int left = 0, top = 0;
  const bool shown = XGetWindowAttributes(x, id, &attributes) && attributes.map_state == IsViewable &&
                     XTranslateCoordinates(x, id, attributes.root, 0, 0, &left, &top, &child);
  XCloseDisplay(x);
  return shown ? QRect(left, top, attributes.width, attributes.height) : QRect();
}

// The window shown by the server where the window holds it to be, at the size it asked
// for (its minimum: the window manager has taken its last map, resize and move), so that
// what the server finds at a point is what the window shows there.
bool shownOnTheServer(QWidget* window) {
  const int within = static_cast<int>(corv::testing::patience().count());
  return QTest::qWaitFor(
      [&] {
        return window->windowHandle() && window->windowHandle()->isExposed() &&
               window->size() == window->minimumSize() &&
               placeOnTheServer(window) == QRect(window->mapToGlobal(QPoint(0, 0)), window->size());
      },
      within);
}

// What the window and the server say of the window's place, for a failure message.
std::string placement(QWidget* window) {
  const auto text = [](const QRect& r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
  };
  return "the window holds itself at " + text(QRect(window->mapToGlobal(QPoint(0, 0)), window->size())) +
         " (its minimum " + std::to_string(window->minimumWidth()) + "x" + std::to_string(window->minimumHeight()) +
         "), the server shows it at " + text(placeOnTheServer(window));
}

void expectItFitsItsContent(QWidget* window) {
  const QRect inWindow = window->rect();
  const QRect screen = window->screen()->geometry();
  EXPECT_TRUE(screen.contains(window->frameGeometry())) << "window at " << window->frameGeometry().x() << ","
                                                        << window->frameGeometry().y() << " "
                                                        << window->frameGeometry().width() << "x"
                                                        << window->frameGeometry().height();
  int checked = 0;
  for (QWidget* widget : window->findChildren<QWidget*>()) {
    if (!widget->isVisible()) continue;
    SCOPED_TRACE(describe(widget));
    ++checked;
    const QRect frame(widget->mapTo(window, QPoint(0, 0)), widget->size());
    EXPECT_TRUE(inWindow.contains(frame)) << "outside the window of " << inWindow.width() << "x" << inWindow.height();
    EXPECT_TRUE(widget->parentWidget()->rect().contains(widget->geometry())) << "outside its parent";
    const QPoint centre = widget->mapToGlobal(widget->rect().center());
    QWidget* found = QApplication::widgetAt(centre);
    const QRect server = placeOnTheServer(window);
    EXPECT_TRUE(found == widget || widget->isAncestorOf(found))
        << "covered by " << (found ? describe(found) : std::string("nothing of the window")) << " at "
        << centre.x() << "," << centre.y() << "; the server shows the window at " << server.x() << "," << server.y()
        << " " << server.width() << "x" << server.height();
    if (auto* label = qobject_cast<QLabel*>(widget)) {
      if (label->wordWrap()) {
        EXPECT_GE(label->height(), label->heightForWidth(label->width())) << "text cut";
      }
      const QPixmap picture = label->pixmap();
      if (!picture.isNull()) {
        EXPECT_GE(label->width(), picture.width()) << "picture cut";
        EXPECT_GE(label->height(), picture.height()) << "picture cut";
      }
    }
    if (auto* text = dynamic_cast<corv::WholeWordText*>(widget)) {
      EXPECT_GE(text->height(), text->heightForWidth(text->width())) << "text cut";
    }
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
      EXPECT_GE(button->width(), button->sizeHint().width()) << "title cut";
      EXPECT_GE(button->height(), button->minimumSizeHint().height()) << "title cut";
    }
  }
  EXPECT_GE(checked, 6) << "the window shows fewer parts than a prompt has";
}

// How a prompt comes to be the first the window shows, as the agent asks for it.
struct FirstPrompt {
  const char* name;
  int prompt;
  void (*arrange)(PermissionsRig& rig);
  bool (*request)(Controller& controller);
};
const FirstPrompt kFirstPrompts[] = {
    {"accessibility", Controller::kPromptAccessibility, [](PermissionsRig& rig) { rig.accessibility = false; },
     [](Controller& c) { return c.requestApprovalsIfNeeded(), c.showingWindow(); }},
    {"input monitoring", Controller::kPromptInputMonitoring,
     [](PermissionsRig& rig) { rig.inputMonitoring = Controller::kInputMonitoringDenied; },
     [](Controller& c) { return c.saveInputMonitoringState(), c.requestApprovalsIfNeeded(); }},
    // The settings window's request over the bus: the window shows, then takes the prompt.
    {"input monitoring for the settings window", Controller::kPromptInputMonitoring, [](PermissionsRig&) {},
     [](Controller& c) { return c.showWindow(), c.showInputMonitoringPrompt(), c.showingWindow(); }},
    {"driver extension", Controller::kPromptDriverExtension,
     [](PermissionsRig& rig) { rig.userDefaults->set(Controller::kDextApprovalRequestedKey, true); },
     [](Controller& c) { return c.requestApprovalsIfNeeded(); }},
    {"login items", Controller::kPromptLoginItems, [](PermissionsRig& rig) { rig.autostartOff = true; },
     [](Controller& c) { return c.requestLoginItemsAddedIfNeeded(); }},
};

class PermissionPromptsOnXServer : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (gDisplay.empty()) GTEST_SKIP() << "no X server (Xvfb) to show the window on";
    if (!gWindowManaged) GTEST_SKIP() << "no window manager (" << prefpane::testing::XWindowManager::kProgram
                                      << ") on the X server";
    // The toolkit's own words in the language, as the agent loads them.
    toolkitWords = corv::ToolkitTranslations::install(*QApplication::instance(), corv::Locale(GetParam()));
  }
  void TearDown() override {
    if (!toolkitWords) return;
    QCoreApplication::removeTranslator(toolkitWords);
    delete toolkitWords;
  }
  bool japanese() const { return std::string(GetParam()) != "en_US"; }
  void prepare(PermissionsRig& rig) const {
    rig.picturesFolder = CORV_PERMISSION_PICTURES_DIR;
    if (japanese()) rig.localized = shippedTexts(GetParam());
  }
  // The rig's window showing `first` on the server, asked for as the agent asks.
  Controller& showFirst(PermissionsRig& rig, const FirstPrompt& first) const {
    prepare(rig);
    first.arrange(rig);
    Controller& controller = rig.make();
    EXPECT_TRUE(first.request(controller));
    EXPECT_EQ(controller.prompt(), first.prompt);
    EXPECT_TRUE(shownOnTheServer(controller.window())) << placement(controller.window());
    return controller;
  }
  QTranslator* toolkitWords = nullptr;
};

TEST_P(PermissionPromptsOnXServer, EachPromptShownFirstHasTheRoomItsContentNeeds) {
  for (const FirstPrompt& first : kFirstPrompts) {
    SCOPED_TRACE(first.name);
    PermissionsRig rig;
    Controller& controller = showFirst(rig, first);
    if (::testing::Test::HasFailure()) return;
    expectItFitsItsContent(controller.window());
  }
}

// Nothing keeps a prompt's refusal, so no prompt offers to: the only things to tick or press
// in the window the server shows are its two buttons, OK and Cancel.
TEST_P(PermissionPromptsOnXServer, EachPromptOffersOnlyItsTwoButtons) {
  for (const FirstPrompt& first : kFirstPrompts) {
    SCOPED_TRACE(first.name);
    PermissionsRig rig;
    Controller& controller = showFirst(rig, first);
    if (::testing::Test::HasFailure()) return;
    std::vector<std::string> others;
    int buttons = 0;
    for (QAbstractButton* button : controller.window()->findChildren<QAbstractButton*>()) {
      if (!button->isVisible()) continue;
      if (button == controller.okButton() || button == controller.cancelButton())
        ++buttons;
      else
        others.push_back(describe(button) + " \"" + button->text().toStdString() + "\"");
    }
    EXPECT_EQ(buttons, 2);
    EXPECT_EQ(others, std::vector<std::string>{});
  }
}

// The walk puts the next prompt into the window that shows: it takes the next one's size.
TEST_P(PermissionPromptsOnXServer, EachPromptOfTheWalkHasTheRoomItsContentNeeds) {
  PermissionsRig rig;
  prepare(rig);
  rig.accessibility = false;
  rig.inputMonitoring = Controller::kInputMonitoringDenied;
  rig.userDefaults->set(Controller::kDextApprovalRequestedKey, true);
  Controller& controller = rig.make();
  controller.saveInputMonitoringState();
  controller.requestApprovalsIfNeeded();
  for (const int prompt :
       {Controller::kPromptAccessibility, Controller::kPromptInputMonitoring, Controller::kPromptDriverExtension}) {
    SCOPED_TRACE(prompt);
    ASSERT_EQ(controller.prompt(), prompt);
    ASSERT_TRUE(shownOnTheServer(controller.window())) << placement(controller.window());
    expectItFitsItsContent(controller.window());
    controller.cancelButton()->click();
  }
  EXPECT_FALSE(controller.showingWindow());
}

// Each prompt's explanation as the shown window lays it out: its lines give its text, and
// none ends inside a word (the unit "corvane-agent.service", the path "/dev/uinput", a
// command's "--reload"); its command, where it names one, is its last line or lines.
TEST_P(PermissionPromptsOnXServer, EachPromptsLinesEndBetweenWordsOnly) {
  for (const FirstPrompt& first : kFirstPrompts) {
    SCOPED_TRACE(first.name);
    PermissionsRig rig;
    Controller& controller = showFirst(rig, first);
    if (::testing::Test::HasFailure()) return;
    const corv::WholeWordText& explanation = *controller.informativeText();
    const QStringList lines = explanation.lines();
    EXPECT_EQ(lines.join(QString()), explanation.text());
    EXPECT_GT(lines.size(), 1) << "at " << explanation.width() << " pixels the explanation does not wrap";
    EXPECT_EQ(lineEndInsideAWord(lines), "") << "at " << explanation.width() << " pixels";
    const QString command = QString::fromStdString(Controller::commandToType(first.prompt));
    if (!command.isEmpty()) {
      EXPECT_TRUE(explanation.text().endsWith(QLatin1Char('\n') + command)) << explanation.text().toStdString();
    }
  }
}

// Where the person drags over the command, the last paragraph of the explanation: from the
// middle of its first character's left half to past the end of its last line, in the
// screen's coordinates.
std::pair<QPoint, QPoint> dragOverTheCommand(corv::WholeWordText& explanation) {
  const QTextBlock command = explanation.document()->lastBlock();
  QTextCursor first(command);
  QTextCursor last(command);
  last.movePosition(QTextCursor::EndOfBlock);
  const QRect start = explanation.cursorRect(first);
  const QRect end = explanation.cursorRect(last);
  QWidget* viewport = explanation.viewport();
  return {viewport->mapToGlobal(QPoint(start.left() + 2, start.center().y())),
          viewport->mapToGlobal(QPoint(end.right() + 8, end.center().y()))};
}

// The copy a person makes of a prompt's command: the pointer drags over it (which also makes
// it the X primary selection), Ctrl+C puts it on the clipboard; the context menu at the
// selection offers Copy, which puts it there too. What is copied is the command as typed.
TEST_P(PermissionPromptsOnXServer, ThePersonSelectsThePromptsCommandAndCopiesIt) {
  for (const FirstPrompt& first : kFirstPrompts) {
    const QString command = QString::fromStdString(Controller::commandToType(first.prompt));
    if (command.isEmpty()) continue;
    SCOPED_TRACE(first.name);
    PermissionsRig rig;
    Controller& controller = showFirst(rig, first);
    if (::testing::Test::HasFailure()) return;
    corv::WholeWordText& explanation = *controller.informativeText();
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->clear();
    clipboard->clear(QClipboard::Selection);
    const int within = static_cast<int>(corv::testing::patience().count());

    const auto [from, to] = dragOverTheCommand(explanation);
    ASSERT_TRUE(prefpane::testing::xtestDrag(gDisplay, from.x(), from.y(), to.x(), to.y())) << "no XTest";
    EXPECT_TRUE(QTest::qWaitFor([&] { return clipboard->text(QClipboard::Selection) == command; }, within))
        << "the primary selection holds \"" << clipboard->text(QClipboard::Selection).toStdString() << "\"";
    ASSERT_TRUE(prefpane::testing::xtestChord(gDisplay, {"Control_L", "c"}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return clipboard->text() == command; }, within))
        << "the clipboard holds \"" << clipboard->text().toStdString() << "\"";

    clipboard->clear();
    ASSERT_TRUE(QTest::qWaitFor([&] { return clipboard->text().isEmpty(); }, within));
    const QPoint onTheSelection = from + (to - from) / 4;
    ASSERT_TRUE(prefpane::testing::xtestRightClick(gDisplay, onTheSelection.x(), onTheSelection.y()));
    QMenu* menu = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
          return menu && menu->windowHandle() && menu->windowHandle()->isExposed();
        },
        within))
        << "no context menu";
    // Its items in the session's language: the toolkit's own words, in Japanese "コピー(&C)".
    const QString copyText = japanese() ? QStringLiteral("\u30b3\u30d4\u30fc(&C)") : QStringLiteral("&Copy");
    QAction* copy = nullptr;
    QStringList items;
    for (QAction* action : menu->actions()) {
      if (action->isSeparator()) continue;
      const QString text = action->text().section(QLatin1Char('\t'), 0, 0);
      items << text;
      if (text == copyText) copy = action;
      // Besides its key's letter, a Japanese item holds no Latin letter.
      if (japanese()) {
        EXPECT_FALSE(QString(text)
                         .remove(QRegularExpression(QStringLiteral("\\(&.\\)")))
                         .contains(QRegularExpression("[A-Za-z]")))
            << "an item in English: " << text.toStdString();
      }
    }
    ASSERT_NE(copy, nullptr) << "the context menu offers no " << copyText.toStdString() << ": "
                             << items.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(copy->isEnabled());
    const QPoint onCopy = menu->mapToGlobal(menu->actionGeometry(copy).center());
    ASSERT_TRUE(prefpane::testing::xtestClick(gDisplay, onCopy.x(), onCopy.y()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return clipboard->text() == command; }, within))
        << "after Copy the clipboard holds \"" << clipboard->text().toStdString() << "\"";
    EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }, within));
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, PermissionPromptsOnXServer, ::testing::Values("en_US", "ja_JP"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param).substr(0, 2) == "ja" ? "Japanese" : "English";
                         });

}  // namespace
}  // namespace agent::testing

int main(int argc, char** argv) {
  prefpane::testing::XTestDesktop desktop("1280x800x24");
  agent::testing::gDisplay = desktop.display();
  agent::testing::gWindowManaged = desktop.managed();
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
