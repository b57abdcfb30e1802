#pragma once
// What every option editor of this folder shares of the contract: its host (held weakly),
// its root view (owned; its size is the size it needs), and nothing to undo or stop unless
// the editor says otherwise.

#include <QObject>
#include <QPointer>
#include <QWidget>

#include "Mac/PreferencePane/Assignment/AssignmentOptionsControllerFactoryProtocol.h"

namespace prefpane {

class OptionEditorBase : public QObject, public AssignmentOptionsControllerFactoryProtocol {
 public:
  ~OptionEditorBase() override { delete view_.data(); }
  void setDelegate(AssignmentOptionsControllerDelegate* delegate) override { delegate_ = delegate; }
  AssignmentOptionsControllerDelegate* delegate() const override { return delegate_; }
  QSize requiredOptionsViewSize() override { return view_->size(); }
  QWidget* view() override { return view_; }
  void unassignAction() override {}
  void deInit() override {}

 protected:
  AssignmentOptionsControllerDelegate* delegate_ = nullptr;
  QPointer<QWidget> view_;
};

}  // namespace prefpane
