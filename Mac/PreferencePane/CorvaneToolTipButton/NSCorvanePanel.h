#pragma once
// A sheet panel that always takes key focus and ends itself on Escape, unless told not to:
// its window controller cancels it on the next turn of the run loop when it has a cancel
// operation of its own, otherwise the sheet ends cancelled (return code 1). Escape with no
// page window shown is ignored.

#include <QKeyEvent>
#include <QWidget>
#include <cstdint>
#include <functional>

#include "Platform/runloop/RunLoop.h"

class NSCorvanePanel : public QWidget {
 public:
  static constexpr std::int64_t kReturnCancelled = 1;
  using PageWindow = std::function<QWidget*()>;

  // `pageWindow` finds the window of the page shown (the principal class's current page);
  // `loop` is the window's, which outlives the panel.
  NSCorvanePanel(PageWindow pageWindow, runloop::RunLoop& loop, QWidget* parent = nullptr);

  bool disableEscProcessing = false;
  // The window controller's own cancel operation, when it has one.
  std::function<void()> windowControllerCancelOperation;
  // Ends the panel's sheet on the page window with a return code.
  std::function<void(QWidget* window, std::int64_t returnCode)> endSheet;

  bool canBecomeKeyWindow() const { return true; }
  void cancelOperation();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  PageWindow pageWindow_;
  runloop::RunLoop& loop_;
};
