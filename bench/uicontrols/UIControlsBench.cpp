// Costs of the styled controls, each beside a floor of the same Qt work without our code:
// finding the sheet of a widget ten levels deep (floor: the same walk reading the
// property), building and laying out a 200-item popup list (floor: 200 plain buttons with
// the same titles), painting a rounded button (floor: a plain push button of the same
// size), and a keystroke's text (floor: the 151-entry name table built from literals
// without look-ups, as often as the keystroke needs it).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPushButton>
#include <cstdlib>
#include <memory>
#include <vector>

#include "Mac/CorvUIControls/CorvanePopupView.h"
#include "Mac/CorvUIControls/CorvaneRoundedButtonView.h"
#include "Mac/CorvUIControls/HIDUtils.h"
#include <QImage>
#include <QPainter>
#include <map>
#include "Mac/CorvUIControls/QBStyleSheet.h"
#include "Mac/CorvUIControls/InstalledResources.h"
#include "Mac/CorvUIControls/UIStrings.h"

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

void BM_RoundedButtonPaint(benchmark::State& state) {
  ensureApplication();
  CorvaneRoundedButtonView button(QStringLiteral("mainButtonStyleSheet"));
  button.resize(140, 32);
  button.setTitle(QStringLiteral("Continue"));
  QImage canvas(140, 32, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    button.render(&canvas);
    benchmark::DoNotOptimize(canvas.bits());
  }
}
BENCHMARK(BM_RoundedButtonPaint)->Unit(benchmark::kMicrosecond);

void BM_RoundedButtonPaintFloor(benchmark::State& state) {
  ensureApplication();
  QPushButton button(QStringLiteral("CONTINUE"));
  button.resize(140, 32);
  QImage canvas(140, 32, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    button.render(&canvas);
    benchmark::DoNotOptimize(canvas.bits());
  }
}
BENCHMARK(BM_RoundedButtonPaintFloor)->Unit(benchmark::kMicrosecond);

void BM_KeystrokeText(benchmark::State& state) {
  ensureApplication();
  const corv::ui::PlistStringTables product(QString::fromUtf8(corv::ui::kInstalledResourcesFolder), corv::BrandDomains{});
  for (auto _ : state)
    benchmark::DoNotOptimize(HIDUtils::getDisplayedKeyCombinationWithModifiersWithKeyHIDCode(product, {227, 225}, 4));
}
BENCHMARK(BM_KeystrokeText)->Unit(benchmark::kMicrosecond);

void BM_KeystrokeTextFloor(benchmark::State& state) {
  for (auto _ : state) {
    std::map<std::int32_t, QString> names;
    for (std::int32_t usage = 0; usage < 151; ++usage) names[usage] = QString::fromLatin1("Key name");
    benchmark::DoNotOptimize(names[4] + QStringLiteral(" + ") + names[5] + QStringLiteral(" + ") + names[6]);
  }
}
BENCHMARK(BM_KeystrokeTextFloor)->Unit(benchmark::kMicrosecond);

}  // namespace
