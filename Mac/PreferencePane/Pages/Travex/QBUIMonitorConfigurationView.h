#pragma once
// The screen-arrangement editor of the cross-computer tab: one box per host channel of the
// configuration, the paired (this) computer and the active one marked, connected hosts
// drawn bright. It tells its delegate when a drag of a host starts and ends, and when the
// user asks to delete a host or add one.

#include <QWidget>

#include <cstdint>
#include <map>
#include <memory>

#include "Mac/PreferencePane/Pages/Travex/QBTravexConfiguration.h"

namespace prefpane {

class QBUIMonitorConfigurationViewDelegate {
 public:
  virtual ~QBUIMonitorConfigurationViewDelegate() = default;
  virtual void monitorDragDidStart(QBTravexHost* host) = 0;
  virtual void monitorDragDidEndWithUpdatedConfiguration(QBTravexHost* host, QBTravexConfiguration& configuration) = 0;
  virtual void onDeleteHostClicked(QBTravexHost& host) = 0;
  virtual void onAddHostClicked() = 0;
};

class QBUIMonitorConfigurationView : public QWidget {
 public:
  explicit QBUIMonitorConfigurationView(QWidget* parent = nullptr);

  void setTravexConfiguration(std::shared_ptr<QBTravexConfiguration> configuration);
  QBTravexConfiguration* travexConfiguration() const { return configuration_.get(); }
  void setEnabled(bool enabled);
  bool isEnabled() const { return enabled_; }
  void setHotCorners(bool hotCorners);
  bool hotCorners() const { return hotCorners_; }
  void setConnectedStateForHostIndexConnected(std::int64_t hostIndex, bool connected);
  bool isHostConnected(std::int64_t hostIndex) const;
  void setPairedHostIndex(std::int64_t index);
  std::int64_t pairedHostIndex() const { return pairedHostIndex_; }
  void setActiveHostIndex(std::int64_t index);  // -1: no host highlighted
  std::int64_t activeHostIndex() const { return activeHostIndex_; }
  void setDelegate(QBUIMonitorConfigurationViewDelegate* delegate) { delegate_ = delegate; }
  QBUIMonitorConfigurationViewDelegate* delegate() const { return delegate_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::shared_ptr<QBTravexConfiguration> configuration_;
  QBUIMonitorConfigurationViewDelegate* delegate_ = nullptr;
  std::map<std::int64_t, bool> connected_;
  std::int64_t pairedHostIndex_ = -1;
  std::int64_t activeHostIndex_ = -1;
  bool enabled_ = true;
  bool hotCorners_ = false;
};

}  // namespace prefpane
