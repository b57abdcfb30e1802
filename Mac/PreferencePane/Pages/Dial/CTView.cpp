#include "Mac/PreferencePane/Pages/Dial/CTView.h"

#include "Mac/PreferencePane/Pages/Dial/CTViewController.h"

namespace prefpane {

CTView::CTView(const PaneResources& resources, QWidget* parent) : QWidget(parent) {
  myViewController_ = std::make_unique<CTViewController>(CTViewController::kNibName, resources);
  QWidget* content = myViewController_->view();
  content->setParent(this);
  resize(content->size());
}

CTView::~CTView() = default;

}  // namespace prefpane
