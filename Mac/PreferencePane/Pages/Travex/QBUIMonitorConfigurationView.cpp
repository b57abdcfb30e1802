#include "Mac/PreferencePane/Pages/Travex/QBUIMonitorConfigurationView.h"

#include <QPainter>

namespace prefpane {

namespace {

const QColor kAccentCyan(1, 234, 209);
const QColor kLightGrey(130, 131, 132);
const QColor kDarkGrey(34, 36, 37);
constexpr int kBoxWidth = 120;
constexpr int kBoxHeight = 76;
constexpr int kGap = 16;

}  // namespace

QBUIMonitorConfigurationView::QBUIMonitorConfigurationView(QWidget* parent) : QWidget(parent) {
  setObjectName("monitorConfigurationView");
}

void QBUIMonitorConfigurationView::setTravexConfiguration(std::shared_ptr<QBTravexConfiguration> configuration) {
  configuration_ = std::move(configuration);
  update();
}

void QBUIMonitorConfigurationView::setEnabled(bool enabled) {
  enabled_ = enabled;
  update();
}

void QBUIMonitorConfigurationView::setHotCorners(bool hotCorners) {
  hotCorners_ = hotCorners;
  update();
}

void QBUIMonitorConfigurationView::setConnectedStateForHostIndexConnected(std::int64_t hostIndex, bool connected) {
  connected_[hostIndex] = connected;
  update();
}

bool QBUIMonitorConfigurationView::isHostConnected(std::int64_t hostIndex) const {
  const auto it = connected_.find(hostIndex);
  return it != connected_.end() && it->second;
}

void QBUIMonitorConfigurationView::setPairedHostIndex(std::int64_t index) {
  pairedHostIndex_ = index;
  update();
}

void QBUIMonitorConfigurationView::setActiveHostIndex(std::int64_t index) {
  activeHostIndex_ = index;
  update();
}

void QBUIMonitorConfigurationView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(rect(), kDarkGrey);
  if (!configuration_) return;
  int x = kGap;
  for (const auto& host : configuration_->hosts()) {
    if (!host->configured() && host->status() != 1) continue;
    const QRect box(x, (height() - kBoxHeight) / 2, kBoxWidth, kBoxHeight);
    const bool bright = enabled_ && (isHostConnected(host->hostIndex()) || host->hostIndex() == pairedHostIndex_);
    painter.setPen(QPen(host->hostIndex() == activeHostIndex_ ? kAccentCyan : kLightGrey, 2));
    painter.setBrush(bright ? kLightGrey.darker(150) : kDarkGrey);
    painter.drawRoundedRect(box, 6, 6);
    painter.setPen(bright ? Qt::white : kLightGrey);
    const QString name = host->hostName().empty() ? QString("%1").arg(host->hostIndex() + 1)
                                                  : QString::fromStdString(host->hostName());
    painter.drawText(box, Qt::AlignCenter, name);
    x += kBoxWidth + kGap;
  }
}

}  // namespace prefpane
