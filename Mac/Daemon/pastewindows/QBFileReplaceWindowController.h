#pragma once
// The question of a paste that meets a file already at the paste location: replace it,
// keep both, or stop the paste. One conflict at a time, the head of the clipboard session's
// queue; the window opens centred on the pointer and, for the rest of one paste operation,
// stays where the user put it. It follows the queue by itself once made.

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "Mac/Common/FoundationAdditions/NSString+Branded.h"
#include "Mac/Daemon/pastewindows/PasteSessionViews.h"

class QLabel;
class QPoint;
class QPushButton;
class QWidget;

namespace agent {

// Where the question window stands for one paste operation.
struct QBFileReplaceWindowOrigin {
  int x = 0;
  int y = 0;
};

class QBFileReplaceWindowController {
 public:
  struct Environment {
    // The pointer's position on the screen.
    std::function<QPoint()> pointerPosition;
    // A text of the agent's strings by key; empty: none.
    std::function<std::string(const std::string& key)> localized;
  };

  // `domains`: the brand's web domains the question is branded with.
  static std::unique_ptr<QBFileReplaceWindowController> newFileReplaceWindowControllerWithSessionManager(
      PasteConflictQueue& sessionManager, Environment environment, corv::BrandDomains domains);
  ~QBFileReplaceWindowController();
  QBFileReplaceWindowController(const QBFileReplaceWindowController&) = delete;
  QBFileReplaceWindowController& operator=(const QBFileReplaceWindowController&) = delete;

  void resolveConflict();
  void onReplace();
  void onKeepBoth();
  void onStop();

  // The question for a file: "PFileReplaceMessage" with the file's name.
  std::string questionFor(const std::string& conflictName) const;

  bool showApplyAll() const { return showApplyAll_; }
  const std::shared_ptr<PasteConflict>& conflictInfo() const { return conflictInfo_; }
  const std::map<std::string, QBFileReplaceWindowOrigin>& originsDict() const { return originsDict_; }
  QWidget* window() const { return window_.get(); }
  QLabel* displayText() const { return displayText_; }
  QPushButton* replaceButton() const { return replaceButton_; }
  QPushButton* keepBothButton() const { return keepBothButton_; }
  QPushButton* stopButton() const { return stopButton_; }

 private:
  QBFileReplaceWindowController(PasteConflictQueue& sessionManager, Environment environment,
                                corv::BrandDomains domains);
  void conflictQueueChanged();
  void answer(void (PasteConflict::*resolution)());

  PasteConflictQueue& sessionManager_;
  Environment environment_;
  const corv::BrandDomains domains_;
  std::shared_ptr<PasteConflict> conflictInfo_;
  bool showApplyAll_ = false;
  std::map<std::string, QBFileReplaceWindowOrigin> originsDict_;
  std::unique_ptr<QWidget> window_;
  QLabel* displayText_ = nullptr;
  QPushButton* replaceButton_ = nullptr;
  QPushButton* keepBothButton_ = nullptr;
  QPushButton* stopButton_ = nullptr;
  std::shared_ptr<void> observation_;
};

}  // namespace agent
