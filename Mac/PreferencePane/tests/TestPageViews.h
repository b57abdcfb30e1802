#pragma once
// The parts of the test pages' views, made in code as a page's nib would hold them: the
// tab row with its tab buttons, the tab view with one page per tab, the side picture.

#include <QLabel>
#include <QStackedWidget>
#include <QWidget>

#include "Mac/CorvUIControls/ButtonRowView.h"
#include "Mac/PreferencePane/Pages/SlidingTabBaseViewController.h"

namespace prefpane::testing {

inline constexpr int kTestPageWidth = 900;
inline constexpr int kTestPageHeight = 520;

// A page view with `tabs` tabs; sets the page's outlets.
inline QWidget* makeTabbedPageView(SlidingTabBaseViewController& page, const char* name, int tabs) {
  auto* view = new QWidget;
  view->setObjectName(name);
  view->resize(kTestPageWidth, kTestPageHeight);
  auto* row = new ButtonRowView(view);
  row->setObjectName("buttonRow");
  row->setGeometry(300, 0, 600, 40);
  for (int i = 0; i < tabs; ++i) {
    auto* tab = new CorvaneHighlightedButton(row);
    tab->setObjectName(QString("tab%1").arg(i));
    tab->setGeometry(i * 150, 0, 150, 40);
    tab->setAttributedTitle(corv::ui::AttributedString(QString("TAB %1").arg(i)));
  }
  row->awakeFromNib();
  auto* tabView = new QStackedWidget(view);
  tabView->setObjectName("tabView");
  tabView->setGeometry(0, 40, kTestPageWidth, kTestPageHeight - 40);
  for (int i = 0; i < tabs; ++i) {
    auto* item = new QWidget;
    item->setObjectName(QString("tabItem%1").arg(i));
    tabView->addWidget(item);
  }
  auto* side = new QLabel(view);
  side->setObjectName("sideDeviceImage");
  side->setGeometry(0, 60, 240, 300);
  page.buttonRowViewOutlet = row;
  page.tabViewOutlet = tabView;
  page.sideDeviceImage = side;
  return view;
}

}  // namespace prefpane::testing
