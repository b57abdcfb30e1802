#pragma once
// The low-battery block of a More Settings device page, built in code below the device
// information (DeviceInformationView.h).
//
// Main thread.

#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

#include "Mac/CorvUIControls/CorvaneLineViews.h"
#include "Mac/CorvUIControls/CorvaneTextFieldView.h"

namespace prefpane {
class PaneResources;
}

namespace prefpane::moresettings {

// The low-battery block: separator, title, checkbox.
struct NoticeBlockView {
  QPointer<CorvaneHorizontalLineView> notificationsHorizontalLineOutlet;
  QPointer<CorvaneTextFieldView> notificationTitleTextFieldOutlet;

  // Its title from `resources`.
  void build(const PaneResources& resources, QWidget* parent, QVBoxLayout* layout);
  void setHidden(bool hidden);
};

}  // namespace prefpane::moresettings
