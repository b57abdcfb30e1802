// Costs of the styled controls, each beside a floor of the same Qt work without our code:
// finding the sheet of a widget ten levels deep (floor: the same walk reading the
// property), and building and laying out a 200-item popup list (floor: 200 plain
// buttons with the same titles).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPushButton>
#include <cstdlib>
#include <memory>
#include <vector>

#include "Mac/CorvUIControls/CorvanePopupView.h"
#include "Mac/CorvUIControls/QBStyleSheet.h"

namespace {

void ensureApplication() {
  static int argc = 1;
  static char name[] = "uicontrols_bench";
  static char* argv[] = {name, nullptr};
  static std::unique_ptr<QApplication> application = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return std::make_unique<QApplication>(argc, argv);
  }();
}

// A chain of eleven widgets; the top one names the sheet.
struct Chain {
  QWidget top;
  QWidget* leaf = &top;
  Chain() {
    top.setProperty(QBStyleSheet::kStyleSheetKeyProperty, QStringLiteral("modalSheetStyleSheet"));
    for (int level = 0; level < 10; ++level) leaf = new QWidget(leaf);
  }
};

void BM_SheetLookupTenDeep(benchmark::State& state) {
  ensureApplication();
  Chain chain;
  for (auto _ : state) benchmark::DoNotOptimize(QBStyleSheet::styleSheetForView(chain.leaf));
}
BENCHMARK(BM_SheetLookupTenDeep);

void BM_SheetLookupTenDeepFloor(benchmark::State& state) {
  ensureApplication();
  Chain chain;
  for (auto _ : state) {
    QVariant found;
    for (const QWidget* w = chain.leaf; w; w = w->parentWidget()) {
      found = w->property(QBStyleSheet::kStyleSheetKeyProperty);
      if (found.isValid()) break;
    }
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_SheetLookupTenDeepFloor);

QStringList twoHundredItems() {
  QStringList items;
  for (int i = 0; i < 200; ++i) items << QStringLiteral("Application number %1").arg(i);
  return items;
}

void BM_PopupListOf200Items(benchmark::State& state) {
  ensureApplication();
  const QStringList items = twoHundredItems();
  for (auto _ : state) {
    CorvanePopupView list(corv::ui::Rect{0, 0, 120, 30}, items, std::nullopt, std::nullopt, "CorvText-Regular", 15,
                          6, 550, {}, {}, QColor(0, 0, 0), "Application number 3");
    benchmark::DoNotOptimize(list.width());
  }
}
BENCHMARK(BM_PopupListOf200Items)->Unit(benchmark::kMicrosecond);

void BM_PopupListOf200ItemsFloor(benchmark::State& state) {
  ensureApplication();
  const QStringList items = twoHundredItems();
  for (auto _ : state) {
    QWidget container;
    for (const QString& item : items) {
      auto* button = new QPushButton(item, &container);
      benchmark::DoNotOptimize(button->sizeHint());
    }
  }
}
BENCHMARK(BM_PopupListOf200ItemsFloor)->Unit(benchmark::kMicrosecond);

}  // namespace
