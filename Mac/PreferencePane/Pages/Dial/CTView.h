#pragma once
// The dial tab of the keyboard with the dial: a view the keyboard page places on its tab,
// which makes its own controller (CTViewController) when it is placed empty. The page
// sets itself as the hosting page once its view is built; the controller works on that
// page's settings.

#include <QPointer>
#include <QWidget>

#include <memory>

namespace prefpane {

class CTViewController;
class PaneResources;
class SlidingTabBaseViewController;

class CTView : public QWidget {
 public:
  // The controller reads the window's texts from the resources handed in.
  explicit CTView(const PaneResources& resources, QWidget* parent = nullptr);
  ~CTView() override;

  CTViewController* myViewController() const { return myViewController_.get(); }
  // The keyboard page showing the tab; it outlives its view, which it owns.
  SlidingTabBaseViewController* hostingDeviceViewController() const { return host_; }
  void setHostingDeviceViewController(SlidingTabBaseViewController* host) { host_ = host; }

 private:
  std::unique_ptr<CTViewController> myViewController_;
  SlidingTabBaseViewController* host_ = nullptr;
};

}  // namespace prefpane
