#pragma once
// A screen-arrangement editor of its own for tests: configurations built from a short
// description of hosts and bridges, a delegate that records what the editor tells it, the
// lines the editor logs, and pointer events sent to its tiles.

#include <QApplication>
#include <QMouseEvent>

#include <memory>
#include <string>
#include <vector>

#include "Mac/PreferencePane/Pages/Travex/QBUIMonitorConfigurationView.h"
#include "Mac/PaneLog/PaneLog.h"
#include "Mac/PreferencePane/tests/NoAgentLink.h"
#include "Mac/PreferencePane/tests/SteppedAnimationDriver.h"

namespace prefpane::testing {

struct BridgeLayout {
  const char* edge;
  std::int64_t target;
};
struct HostLayout {
  std::int64_t index;
  const char* name;
  std::vector<BridgeLayout> bridges;
  bool configured = true;
  std::int64_t status = 1;
  int monitors = 1;
};

inline std::shared_ptr<QBTravexConfiguration> configurationOf(const std::vector<HostLayout>& hosts) {
  plist::Array infos;
  for (const HostLayout& h : hosts) {
    plist::Array bridges, monitors;
    for (const BridgeLayout& b : h.bridges)
      bridges.push_back(plist::Value::dict({{"edge", b.edge}, {"target_host_index", b.target}}));
    for (int m = 0; m < h.monitors; ++m) monitors.push_back(plist::Value::dict({{"width", 1920}, {"height", 1080}}));
    infos.push_back(plist::Value::dict({{"host_index", h.index},
                                        {"host_name", h.name},
                                        {"status", h.status},
                                        {"configured", h.configured},
                                        {"revision", 3},
                                        {"monitors", plist::Value(std::move(monitors))},
                                        {"bridges", plist::Value(std::move(bridges))}}));
  }
  return std::make_shared<QBTravexConfiguration>(plist::Dictionary{
      {"global_settings", plist::Value::dict({{"enabled", 1}})}, {"hostsinfos", plist::Value(std::move(infos))}});
}

// "edge:target" of each bridge of the host, in order, e.g. "right:1 top:2".
inline std::string bridgesOf(const QBTravexHost& host) {
  std::string out;
  for (const auto& b : host.bridges()) out += (out.empty() ? "" : " ") + b->edge() + ":" + std::to_string(b->targetHostIndex());
  return out;
}

struct RecordingDelegate : QBUIMonitorConfigurationViewDelegate {
  std::uint32_t model = 0x4082;
  int starts = 0, deletes = 0, adds = 0;
  std::vector<plist::Dictionary> ends;  // the configuration handed over, serialized then
  void monitorDragDidStart(QBTravexHost*) override { ++starts; }
  void monitorDragDidEndWithUpdatedConfiguration(QBTravexHost*, QBTravexConfiguration& c) override {
    ends.push_back(c.serialization(0).value_or(plist::Dictionary{}));
  }
  void onDeleteHostClicked(QBTravexHost&) override { ++deletes; }
  void onAddHostClicked() override { ++adds; }
  std::uint32_t modelId() const override { return model; }
  corv::QBAnalytics* analytics() const override { return recorder; }
  corv::QBAnalytics* recorder = nullptr;  // where the tiles' commands are recorded
};

struct LogLines {
  std::vector<std::pair<unsigned, std::string>> lines;
  LogLines() {
    setPaneLogSink([this](const std::string&, unsigned level, const std::string& line) { lines.emplace_back(level, line); });
  }
  ~LogLines() { setPaneLogSink({}); }
  bool has(unsigned level, const std::string& part) const {
    for (const auto& [l, text] : lines)
      if (l == level && text.find(part) != std::string::npos) return true;
    return false;
  }
};

class ArrangementRig {
 public:
  static constexpr int kWidth = 720;
  static constexpr int kHeight = 500;

  // An editor whose tiles read the agent's preferences through `link` (by default one
  // reaching no agent).
  // (Not delegating: the link handed on must be a member already made.)
  ArrangementRig() : view(noAgent.link, keylessResources()) { place(); }
  explicit ArrangementRig(const QBUIDaemonInterface& link) : view(link, keylessResources()) { place(); }
  void take(const std::vector<HostLayout>& hosts) {
    configuration = configurationOf(hosts);
    view.setTravexConfiguration(configuration);
    driver.settle(400);
  }
  std::shared_ptr<QBTravexHost> host(std::int64_t index) const {
    for (const auto& h : configuration->hosts())
      if (h->hostIndex() == index) return h;
    return nullptr;
  }
  PHostView* tile(std::int64_t index) const { return view.viewFromHost(host(index).get()); }

  // Pointer events in the editor's widget coordinates, delivered to the tile.
  static void send(PHostView* tile, QEvent::Type type, QPoint inView, Qt::MouseButtons buttons) {
    const QPointF local = QPointF(inView - tile->pos());
    QMouseEvent event(type, local, tile->mapToGlobal(local), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(tile, &event);
  }
  // Presses in the tile's middle and moves the pointer by each offset in turn, y up.
  QPoint press(PHostView* tile) {
    pointer = tile->geometry().center();
    send(tile, QEvent::MouseButtonPress, pointer, Qt::LeftButton);
    return pointer;
  }
  void moveBy(PHostView* tile, QPointF unflippedDelta) {
    pointer += QPoint(qRound(unflippedDelta.x()), -qRound(unflippedDelta.y()));
    send(tile, QEvent::MouseMove, pointer, Qt::LeftButton);
  }
  void release(PHostView* tile) { send(tile, QEvent::MouseButtonRelease, pointer, Qt::NoButton); }

  SteppedAnimationDriver driver;
  RecordingDelegate delegate;
  NoAgentLink noAgent;  // the agent's preferences: none
  QBUIMonitorConfigurationView view;
  std::shared_ptr<QBTravexConfiguration> configuration;
  QPoint pointer;

 private:
  void place() {
    view.setDelegate(&delegate);
    view.resize(kWidth, kHeight);
    view.show();
  }
};

}  // namespace prefpane::testing
