#pragma once
// A sheet whose content is not a sheet window of its own (a web presentation, the account
// sheet): activating it runs its creation block, which builds and shows that content.
// Its return codes are the reverse of the base's: closing reports 1, cancelling 0.

#include <functional>

#include "Mac/PreferencePane/Sheets/ModalSheetViewController.h"

namespace prefpane {

class ModalSheetViewControllerGenericWrapper : public ModalSheetViewController {
 public:
  explicit ModalSheetViewControllerGenericWrapper(std::function<void()> creationBlock)  // initWithBlock
      : creationBlock_(std::move(creationBlock)) {}
  ~ModalSheetViewControllerGenericWrapper() override;
  const char* className() const override { return "ModalSheetViewControllerGenericWrapper"; }

  void activateSheetWithCompletionBlockWithParentWindow(CompletionBlock completion, QWidget* parent) override;
  void closeSheet() override;
  void cancelSheet() override;
  void deActivateSheetWithCompletionBlock(CompletionBlock completion) override;
  void sheetDidEndReturnCodeContextInfo(QWidget* sheet, std::int64_t returnCode, std::optional<bool> context) override;

 private:
  std::function<void()> creationBlock_;
};

}  // namespace prefpane
