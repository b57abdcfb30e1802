// The cross-computer tab's place in a mouse page: an empty PView, once placed, holds the
// tab's controller and content at the tab's height; a PView its page filled with children
// of its own stays as the page made it.

#include <gtest/gtest.h>

#include <QLabel>
#include <QStackedWidget>

#include "Mac/PreferencePane/Pages/Travex/PViewController.h"
#include "Mac/PreferencePane/tests/NoAgentLink.h"

namespace prefpane::testing {
namespace {

TEST(TravexPlaceholderView, AnEmptyViewMakesTheTabAtItsHeightOnceItIsPlaced) {
  NoAgentLink noAgent;
  QWidget page;
  page.resize(900, 700);
  auto* view = new PView(noAgent.link, noAgent.services.resources, &page);
  view->setGeometry(300, 10, 480, 400);
  PViewController* controller = view->myViewController();
  ASSERT_NE(controller, nullptr);
  EXPECT_EQ(view->myViewController(), controller) << "made once";
  EXPECT_EQ(view->geometry(), QRect(300, 10, 480, PView::kContentHeight));
  auto* content = view->findChild<QStackedWidget*>("travexTabs", Qt::FindDirectChildrenOnly);
  ASSERT_NE(content, nullptr);
  EXPECT_TRUE(controller->enableEdgeSwitching && content->isAncestorOf(controller->enableEdgeSwitching));
}

TEST(TravexPlaceholderView, AViewIsAlsoMadeWhenItIsFirstShown) {
  NoAgentLink noAgent;
  QWidget page;
  auto* view = new PView(noAgent.link, noAgent.services.resources, &page);
  view->setGeometry(20, 30, 640, 120);
  page.show();
  EXPECT_NE(view->findChild<QStackedWidget*>("travexTabs"), nullptr);
  EXPECT_EQ(view->geometry(), QRect(20, 30, 640, PView::kContentHeight));
  EXPECT_NE(view->myViewController(), nullptr);
}

TEST(TravexPlaceholderView, AViewWithChildrenOfItsOwnGetsNoController) {
  NoAgentLink noAgent;
  for (const bool shownFirst : {false, true}) {
    SCOPED_TRACE(shownFirst ? "shown first" : "asked first");
    QWidget page;
    auto* view = new PView(noAgent.link, noAgent.services.resources, &page);
    view->setGeometry(300, 10, 480, 400);
    auto* own = new QLabel("the page's own", view);
    if (shownFirst) page.show();
    EXPECT_EQ(view->myViewController(), nullptr);
    page.show();
    EXPECT_EQ(view->myViewController(), nullptr);
    EXPECT_EQ(view->findChildren<QWidget*>(), QList<QWidget*>{own});
    EXPECT_EQ(view->geometry(), QRect(300, 10, 480, 400));
  }
}

}  // namespace
}  // namespace prefpane::testing
