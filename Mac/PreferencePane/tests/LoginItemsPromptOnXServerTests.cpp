// The window's own login-items prompt as a person sees it: on a private X server under a
// window manager, in English and in Japanese. Its explanation's lines end between words
// only (never inside the unit "corvane-agent.service" or the command to type), at the
// width the shown prompt has and at every width it could be given; and the person copies
// the command from it with the pointer and Ctrl+C (XTest).

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QTextBlock>
#include <QWindow>

#include <memory>
#include <string>

#include "Mac/Common/Gui/WholeWordText.h"
#include "Mac/Common/tests/LineEndInsideAWord.h"
#include "Mac/PreferencePane/Helpers/QBUserPermissionsWindowController.h"
#include "Mac/PreferencePane/tests/BuildWindowTexts.h"
#include "Mac/PreferencePane/tests/XTestClick.h"
#include "Mac/PreferencePane/tests/XTestDesktop.h"
#include "testing/Patience.h"

namespace prefpane::testing {
namespace {

using corv::testing::lineEndInsideAWord;

std::string gDisplay;         // the private X server's, empty without one
bool gWindowManaged = false;  // a window manager runs on it

class LoginItemsPromptOnXServer : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (gDisplay.empty()) GTEST_SKIP() << "no X server (Xvfb) to show the prompt on";
    if (!gWindowManaged) GTEST_SKIP() << "no window manager (" << XWindowManager::kProgram << ") on the X server";
  }
  // The prompt shown by the server over a window of its own, as the pane shows it over the
  // settings window; its explanation found.
  corv::WholeWordText* show(const BuildWindowTexts& texts) {
    window_ = std::make_unique<QWidget>();
    window_->resize(900, 600);
    window_->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get(), static_cast<int>(corv::testing::patience().count())))
        << "the window is not shown";
    prompt_ = QBUserPermissionsWindowController::showLoginItemsPrompt(texts.resources(), window_.get());
    auto* explanation = dynamic_cast<corv::WholeWordText*>(prompt_->findChild<QTextEdit*>("explanation"));
    EXPECT_NE(explanation, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return prompt_->windowHandle() && prompt_->windowHandle()->isExposed(); },
                                static_cast<int>(corv::testing::patience().count())))
        << "the prompt is not shown";
    return explanation;
  }
  void TearDown() override {
    if (prompt_) prompt_->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    window_.reset();
  }

  std::unique_ptr<QWidget> window_;
  QPointer<QDialog> prompt_;
};

TEST_P(LoginItemsPromptOnXServer, TheExplanationsLinesEndBetweenWordsOnly) {
  BuildWindowTexts texts(GetParam());
  corv::WholeWordText* explanation = show(texts);
  ASSERT_NE(explanation, nullptr);
  ASSERT_FALSE(::testing::Test::HasFailure());
  const QString text = explanation->text();
  ASSERT_TRUE(text.contains(QStringLiteral("corvane-agent.service"))) << text.toStdString();
  const QStringList shown = explanation->lines();
  EXPECT_EQ(shown.join(QString()), text);
  EXPECT_GT(shown.size(), 1) << "at " << explanation->width() << " pixels the explanation does not wrap";
  EXPECT_EQ(lineEndInsideAWord(shown), "") << "as shown, " << explanation->width() << " pixels wide";
  EXPECT_GE(explanation->height(), explanation->heightForWidth(explanation->width())) << "text cut";
  // Every width it could be given, from none to twice the shown one.
  for (int width = 0; width <= 2 * explanation->width(); width += 4) {
    const QStringList lines = explanation->linesAt(width);
    ASSERT_EQ(lines.join(QString()), text) << "at width " << width;
    const std::string inside = lineEndInsideAWord(lines);
    ASSERT_EQ(inside, "") << "at width " << width;
  }
}

// A drag over the command (the explanation's last paragraph) and Ctrl+C copy it as typed.
TEST_P(LoginItemsPromptOnXServer, ThePersonCopiesTheCommandFromIt) {
  BuildWindowTexts texts(GetParam());
  corv::WholeWordText* explanation = show(texts);
  ASSERT_NE(explanation, nullptr);
  ASSERT_FALSE(::testing::Test::HasFailure());
  const QString command = QStringLiteral("systemctl --user enable --now corvane-agent.service");
  QTextCursor first(explanation->document()->lastBlock());
  QTextCursor last = first;
  last.movePosition(QTextCursor::EndOfBlock);
  const QRect start = explanation->cursorRect(first);
  const QRect end = explanation->cursorRect(last);
  const QPoint from = explanation->viewport()->mapToGlobal(QPoint(start.left() + 2, start.center().y()));
  const QPoint to = explanation->viewport()->mapToGlobal(QPoint(end.right() + 8, end.center().y()));
  QClipboard* clipboard = QApplication::clipboard();
  clipboard->clear();
  const int within = static_cast<int>(corv::testing::patience().count());
  ASSERT_TRUE(xtestDrag(gDisplay, from.x(), from.y(), to.x(), to.y())) << "no XTest";
  ASSERT_TRUE(QTest::qWaitFor([&] { return explanation->textCursor().hasSelection(); }, within)) << "nothing selected";
  ASSERT_TRUE(xtestChord(gDisplay, {"Control_L", "c"}));
  EXPECT_TRUE(QTest::qWaitFor([&] { return clipboard->text() == command; }, within))
      << "the clipboard holds \"" << clipboard->text().toStdString() << "\"";
}

INSTANTIATE_TEST_SUITE_P(Languages, LoginItemsPromptOnXServer, ::testing::Values("en_US", "ja_JP"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param).substr(0, 2) == "ja" ? "Japanese" : "English";
                         });

}  // namespace
}  // namespace prefpane::testing

int main(int argc, char** argv) {
  prefpane::testing::XTestDesktop desktop("1280x800x24");
  prefpane::testing::gDisplay = desktop.display();
  prefpane::testing::gWindowManaged = desktop.managed();
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
