#pragma once
// The confirmation before a page restores its default settings: the panel's own text, or
// the message it is given; RESTORE (closed, 0) or CANCEL (cancelled, 1).

#include <optional>

#include "Mac/PreferencePane/Notices/ConfirmationPanelViewController.h"

namespace prefpane {

class RestoreDefaultsPanelViewController final : public ConfirmationPanelViewController {
 public:
  static constexpr const char* kDefaultNibName = "RestoreDefaultsPanel";
  explicit RestoreDefaultsPanelViewController(const PaneResources& resources, std::string nibName = kDefaultNibName)
      : ConfirmationPanelViewController(resources, std::move(nibName), "RESTORE") {}
  const char* className() const override { return "RestoreDefaultsPanelViewController"; }

  void setMessageText(const QString& text) { messageText_ = text; }
  const std::optional<QString>& messageText() const { return messageText_; }

 protected:
  QString shownText() const override { return messageText_ ? *messageText_ : nibText(); }

 private:
  std::optional<QString> messageText_;
};

}  // namespace prefpane
