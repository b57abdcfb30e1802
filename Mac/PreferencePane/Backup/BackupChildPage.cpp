#include "Mac/PreferencePane/Backup/BackupChildPage.h"

#include <QHideEvent>
#include <QShowEvent>

#include "Mac/CorvUIControls/UIStrings.h"

namespace prefpane {

// The page's view: its appearing and disappearing (shown or hidden by the program, not by
// the window system) are the page's life cycle.
class BackupChildPage::PageView final : public QWidget {
 public:
  explicit PageView(BackupChildPage& page) : page_(&page) {}
  void detach() { page_ = nullptr; }

 protected:
  void showEvent(QShowEvent* event) override {
    QWidget::showEvent(event);
    if (page_ && !event->spontaneous()) page_->viewWillAppear();
  }
  void hideEvent(QHideEvent* event) override {
    QWidget::hideEvent(event);
    if (page_ && !event->spontaneous()) page_->viewWillDisappear();
  }

 private:
  BackupChildPage* page_;
};

BackupChildPage::~BackupChildPage() {
  *alive_ = false;
  if (view_) static_cast<PageView*>(view_.data())->detach();
  delete view_.data();
}

std::string BackupChildPage::settingsItemName() const { return pages_.localized("Backups").toStdString(); }

QWidget* BackupChildPage::view() {
  if (!view_) {
    auto* view = new PageView(*this);
    view->setObjectName(nibName());
    corv::ui::UIStrings::attach(*view, pages_.controlTexts());
    auto* layout = new QVBoxLayout(view);
    layout->setAlignment(Qt::AlignTop);
    view_ = view;
    loadView(view, layout);
  }
  return view_;
}

}  // namespace prefpane
