/*
 * Lays out the shared parts of a keyboard page at fixed positions and gives them the object names
 * they are found by. Widgets are owned by their Qt parents; the lists returned hold QPointers,
 * which turn null when a widget is deleted. makeKeyboardPageView comes first, since the rows need
 * a tab to go into.
 */
#include "Mac/PreferencePane/KeyboardPages/KeyboardPageView.h"

#include <QStackedWidget>

#include "Mac/CorvUIControls/ButtonRowView.h"
#include "Mac/PreferencePane/Helpers/PaneStrings.h"

namespace prefpane::keyboardpages {

namespace {
constexpr int kTabRowHeight = 40;
constexpr int kTabWidth = 150;
}  // namespace

QWidget* makeKeyboardPageView(SlidingTabBaseViewController& page, const char* name, int width, int height,
                              const std::vector<const char*>& tabTitles) {
  // Made without a parent, so the caller has to take ownership; everything below hangs from it.
  auto* view = new QWidget;
  view->setObjectName(name);
  view->resize(width, height);
  auto* row = new ButtonRowView(view);
  row->setObjectName("buttonRow");
  const int rowWidth = kTabWidth * static_cast<int>(tabTitles.size());
  // Right-aligned with a margin of 20: three tabs in a view 900 wide give a row 450 wide starting
  // at 430.
  row->setGeometry(width - rowWidth - 20, 0, rowWidth, kTabRowHeight);
  int i = 0;
  for (const char* title : tabTitles) {
    auto* tab = new CorvaneHighlightedButton(row);
    tab->setObjectName(QString("tab%1").arg(i));
    tab->setGeometry(i * kTabWidth, 0, kTabWidth, kTabRowHeight);
    tab->setAttributedTitle(
        corv::ui::AttributedString(paneLocalizedString(page.resources(), title)));
    ++i;
  }
  // Called once the buttons exist, the order that nib loading keeps.
  row->awakeFromNib();
  auto* tabView = new QStackedWidget(view);
  tabView->setObjectName("tabView");
  tabView->setGeometry(0, kTabRowHeight, width, height - kTabRowHeight);
  // One item per title, so a button and its tab share an index.
  for (std::size_t t = 0; t < tabTitles.size(); ++t) {
    auto* item = new QWidget;
    item->setObjectName(QString("tabItem%1").arg(t));
    tabView->addWidget(item);
  }
  page.buttonRowViewOutlet = row;
  page.tabViewOutlet = tabView;
  return view;
}

std::vector<QPointer<HoplineRow>> makeChannelRows(const PaneResources& resources, QWidget& tab, int count) {
  std::vector<QPointer<HoplineRow>> rows;
  for (int i = 0; i < count; ++i) {
    auto* row = new HoplineRow(resources, &tab);
    row->setObjectName(QString("hoplineRow%1Outlet").arg(i + 1));
    // Tops run 40, 110, 180, which leaves 26 between rows 44 high. Names count from 1, positions
    // from 0.
    row->setGeometry(340, 40 + 70 * i, 520, 44);
    rows.emplace_back(row);
  }
  return rows;
}

std::vector<QPointer<QLabel>> makeChannelLights(QWidget& view, int count, int y) {
  std::vector<QPointer<QLabel>> lights;
  for (int i = 0; i < count; ++i) {
    auto* light = new QLabel(&view);
    light->setObjectName(QString("b%1LEDOutlet").arg(i + 1));
    light->setGeometry(120 + 60 * i, y, 20, 6);
    lights.emplace_back(light);
  }
  return lights;
}

}  // namespace prefpane::keyboardpages
