#pragma once
// The notice that the computer must restart to finish a driver change: restart now
// (closed, 0) or later (cancelled, 1).

#include "Mac/PreferencePane/Sheets/ModalSheetViewController.h"

namespace prefpane {

class PaneResources;

class SystemRestartRequiredViewController final : public ModalSheetViewController {
 public:
  explicit SystemRestartRequiredViewController(const PaneResources& resources) : resources_(resources) {}
  const char* className() const override { return "SystemRestartRequiredViewController"; }

 protected:
  QWidget* loadSheet() override;

 private:
  const PaneResources& resources_;
};

}  // namespace prefpane
