#pragma once
// A More Settings page that stacks several pages in one scrolling view (a device's settings
// page with the Bluetooth report page below it). The stack stays hidden behind a spinner
// until every child that took the stack as its delegate has reported that it loaded; a
// child that never reports leaves it hidden.
//
// Main thread.

#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "Mac/CorvUIControls/CorvaneProgressIndicator.h"
#include "Mac/PreferencePane/MoreSettings/MoreSettingsControllerProtocol.h"

namespace prefpane {

class ScrollStackViewController : public MoreSettingsControllerProtocol, public MoreSettingsControllerDelegateProtocol {
 public:
  explicit ScrollStackViewController(std::string settingsItemName);
  ~ScrollStackViewController() override;

  // Appends a child page (nothing for none) and makes the stack its delegate where it takes one.
  void addViewController(std::shared_ptr<MoreSettingsControllerProtocol> controller);

  // MoreSettingsControllerProtocol
  std::string settingsItemName() const override { return settingsItemName_; }
  QWidget* view() override;
  void deInit() override;
  void setStateData(const plist::Value& stateData) override;

  // MoreSettingsControllerDelegateProtocol
  void viewDidFinishLoading() override;

  // Shown: scrolled back to the top.
  void viewWillAppear();

  QScrollArea* scrollView() const { return scrollView_; }
  QWidget* stackView() const { return stackView_; }
  CorvaneProgressIndicator* spinner() const { return spinner_; }
  int numberOfViewControllerDelegates() const { return numberOfViewControllerDelegates_; }
  int numberOfViewLoadedEventsReceived() const { return numberOfViewLoadedEventsReceived_; }
  const std::vector<std::shared_ptr<MoreSettingsControllerProtocol>>& viewControllerArray() const {
    return viewControllerArray_;
  }

 private:
  void loadView();
  void viewDidLoad();

  std::string settingsItemName_;
  std::vector<std::shared_ptr<MoreSettingsControllerProtocol>> viewControllerArray_;
  QPointer<QWidget> view_;
  QPointer<QScrollArea> scrollView_;
  QPointer<QWidget> stackView_;
  QPointer<QVBoxLayout> stackLayout_;
  QPointer<CorvaneProgressIndicator> spinner_;
  int numberOfViewControllerDelegates_ = 0;
  int numberOfViewLoadedEventsReceived_ = 0;
};

}  // namespace prefpane
