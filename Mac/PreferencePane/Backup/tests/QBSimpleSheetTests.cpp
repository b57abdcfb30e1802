// The simple sheet as a person uses it: Escape in it cancels it (its delegate told after it
// closed), unless its page takes Escape itself; a close with a navigation hint tells the
// delegate the hint while the sheet is still up, then closes.

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QTest>

#include "Mac/PreferencePane/Backup/QBSimpleSheet.h"

namespace prefpane {
namespace {

// A page that leaves Escape to its sheet, or takes it.
class Page final : public QBSimpleSheetChild {
 public:
  explicit Page(bool takesEscape) : view_(new View(takesEscape)) {}
  ~Page() override { delete view_; }
  QWidget* view() override { return view_; }

 private:
  struct View final : QWidget {
    explicit View(bool takes) : takes_(takes) { setFocusPolicy(Qt::StrongFocus); setFixedSize(200, 100); }
    void keyPressEvent(QKeyEvent* event) override {
      if (takes_ && event->key() == Qt::Key_Escape) {
        ++escapes;
        event->accept();
        return;
      }
      QWidget::keyPressEvent(event);
    }
    bool takes_;
    int escapes = 0;
  };
  QPointer<View> view_;
};

struct Told final : QBSimpleSheetDelegate {
  void simpleSheetWillCloseNavigationHint(QBSimpleSheet& sheet, int hint) override {
    hints.push_back(hint);
    openWhenTold = sheet.isOpen();
  }
  void simpleSheetWillCancel(QBSimpleSheet& sheet) override {
    ++cancels;
    openWhenTold = sheet.isOpen();
  }
  std::vector<int> hints;
  int cancels = 0;
  bool openWhenTold = false;
};

class SimpleSheet : public ::testing::Test {
 protected:
  void SetUp() override {
    parent.resize(600, 400);
    parent.show();
  }
  QWidget parent;
  Told told;
};

TEST_F(SimpleSheet, EscapeCancelsTheSheetAndTellsTheDelegateOnceItIsClosed) {
  auto sheet = QBSimpleSheet::simpleSheetWithDelegate(&told);
  auto page = std::make_shared<Page>(false);
  ASSERT_TRUE(sheet->openChildInParentWindowWithAnimations(page, &parent, 3));
  ASSERT_TRUE(sheet->isOpen());
  QTest::keyClick(page->view(), Qt::Key_Escape);
  EXPECT_FALSE(sheet->isOpen());
  EXPECT_EQ(told.cancels, 1);
  EXPECT_FALSE(told.openWhenTold);
  EXPECT_TRUE(told.hints.empty()) << "a cancel is no close with a hint";
  // A second Escape finds nothing to cancel.
  QTest::keyClick(page->view(), Qt::Key_Escape);
  EXPECT_EQ(told.cancels, 1);
}

TEST_F(SimpleSheet, APageThatTakesEscapeKeepsItsSheet) {
  auto sheet = QBSimpleSheet::simpleSheetWithDelegate(&told);
  auto page = std::make_shared<Page>(true);
  ASSERT_TRUE(sheet->openChildInParentWindowWithAnimations(page, &parent, 3));
  QTest::keyClick(page->view(), Qt::Key_Escape);
  EXPECT_TRUE(sheet->isOpen());
  EXPECT_EQ(told.cancels, 0);
}

TEST_F(SimpleSheet, ACloseWithAHintTellsTheHintWhileTheSheetIsUpThenCloses) {
  auto sheet = QBSimpleSheet::simpleSheetWithDelegate(&told);
  auto page = std::make_shared<Page>(false);
  ASSERT_TRUE(sheet->openChildInParentWindowWithAnimations(page, &parent, 3));
  sheet->closeWithHint(2);
  EXPECT_EQ(told.hints, std::vector<int>{2});
  EXPECT_TRUE(told.openWhenTold);
  EXPECT_FALSE(sheet->isOpen());
  sheet->closeWithHint(1);
  EXPECT_EQ(told.hints, std::vector<int>{2}) << "a closed sheet tells nothing";
  // Without a delegate a close with a hint just closes; the page can be shown anew.
  auto plain = QBSimpleSheet::simpleSheet();
  ASSERT_TRUE(plain->openChildInParentWindowWithAnimations(page, &parent, 3));
  plain->closeWithHint(0);
  EXPECT_FALSE(plain->isOpen());
  EXPECT_EQ(page->view()->parent(), nullptr);
}

}  // namespace
}  // namespace prefpane
