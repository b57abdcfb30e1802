// The arrangement editor's work: a configuration of three computers in a row taken (the
// grid built from the bridges, the tiles re-bound and moved), and one step of a drag of the
// middle computer past the point where it detaches (hole filling, squeeze test, bridge
// update).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>

#include "Mac/PreferencePane/Pages/Travex/QBUIMonitorConfigurationView.h"
#include "Mac/PreferencePane/tests/NoAgentLink.h"

namespace {

using namespace prefpane;

std::shared_ptr<QBTravexConfiguration> threeInARow() {
  auto host = [](std::int64_t index, const char* name, plist::Array bridges) {
    return plist::Value::dict({{"host_index", index}, {"host_name", name}, {"status", 1}, {"configured", true},
                               {"monitors", plist::Value::array({plist::Value::dict({{"width", 1920}, {"height", 1080}})})},
                               {"bridges", plist::Value(std::move(bridges))}});
  };
  auto bridge = [](const char* edge, std::int64_t target) {
    return plist::Value::dict({{"edge", edge}, {"target_host_index", target}});
  };
  return std::make_shared<QBTravexConfiguration>(plist::Dictionary{
      {"global_settings", plist::Value::dict({{"enabled", 1}})},
      {"hostsinfos", plist::Value::array({host(0, "Alder", {bridge("right", 1)}),
                                          host(1, "Birch", {bridge("left", 0), bridge("right", 2)}),
                                          host(2, "Cedar", {bridge("left", 1)})})}});
}

void send(QWidget* tile, QEvent::Type type, QPoint inTile, Qt::MouseButtons buttons) {
  QMouseEvent event(type, QPointF(inTile), tile->mapToGlobal(QPointF(inTile)), Qt::LeftButton, buttons, Qt::NoModifier);
  QApplication::sendEvent(tile, &event);
}

void BM_SetTravexConfigurationThreeHosts(benchmark::State& state) {
  prefpane::testing::NoAgentLink noAgent;
  QBUIMonitorConfigurationView view(noAgent.link, noAgent.services.resources);
  view.resize(620, 310);
  for (auto _ : state) {
    view.setTravexConfiguration(threeInARow());
    benchmark::DoNotOptimize(view.travexHostViewList().size());
  }
}
BENCHMARK(BM_SetTravexConfigurationThreeHosts)->Unit(benchmark::kMicrosecond);

void BM_OneDragStep(benchmark::State& state) {
  prefpane::testing::NoAgentLink noAgent;
  QBUIMonitorConfigurationView view(noAgent.link, noAgent.services.resources);
  view.resize(620, 310);
  view.setTravexConfiguration(threeInARow());
  PHostView* middle = view.travexHostViewList().at(1);
  const QPoint centre = middle->rect().center();
  send(middle, QEvent::MouseButtonPress, centre, Qt::LeftButton);
  // Up and down by a tile's height, one step a pass: the tile follows the pointer.
  int dy = -80;
  for (auto _ : state) {
    send(middle, QEvent::MouseMove, middle->rect().center() + QPoint(0, dy), Qt::LeftButton);
    dy = -dy;
  }
  send(middle, QEvent::MouseButtonRelease, middle->rect().center(), Qt::NoButton);
}
BENCHMARK(BM_OneDragStep)->Unit(benchmark::kMicrosecond);

}  // namespace
