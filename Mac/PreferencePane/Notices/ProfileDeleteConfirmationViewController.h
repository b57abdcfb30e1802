#pragma once
// The confirmation before an application profile is deleted: the panel's text with the
// application's name filled in (none: the empty string); DELETE (closed, 0) or CANCEL
// (cancelled, 1).

#include "Mac/PreferencePane/Notices/ConfirmationPanelViewController.h"

namespace prefpane {

class ProfileDeleteConfirmationViewController final : public ConfirmationPanelViewController {
 public:
  explicit ProfileDeleteConfirmationViewController(const PaneResources& resources)
      : ConfirmationPanelViewController(resources, "ProfileDeleteConfirmation", "DELETE") {}
  const char* className() const override { return "ProfileDeleteConfirmationViewController"; }

  void setAppName(const QString& name) { appName_ = name; }
  const QString& appName() const { return appName_; }

 protected:
  QString shownText() const override {
    QString text = nibText();
    return text.replace(QStringLiteral("%@"), appName_);
  }

 private:
  QString appName_;
};

}  // namespace prefpane
