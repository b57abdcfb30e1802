#pragma once
// The notice that the computer must restart to finish a driver change: restart now
// (closed, 0) or later (cancelled, 1).

#include "Mac/PreferencePane/Sheets/ModalSheetViewController.h"

namespace prefpane {

class SystemRestartRequiredViewController final : public ModalSheetViewController {
 public:
  const char* className() const override { return "SystemRestartRequiredViewController"; }

 protected:
  QWidget* loadSheet() override;
};

}  // namespace prefpane
