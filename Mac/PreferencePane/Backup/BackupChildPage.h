#pragma once
// The common part of the backup pages of the More Settings sheet (the container the sheet
// lists and the child pages it shows inside itself): each is named "Backups", takes no
// state data, lets go of nothing at deInit and builds its view on first use (the page owns
// it); its view's showing and hiding by the program are the page's life cycle. Each asks the
// window through what it is made with (BackupPages over the window the shell hands down).
//
// Main thread.

#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>
#include <string>

#include "Mac/PreferencePane/Backup/BackupPages.h"
#include "Mac/PreferencePane/MoreSettings/MoreSettingsControllerProtocol.h"

namespace prefpane {

class BackupChildPage : public MoreSettingsControllerProtocol {
 public:
  // `pages`: what the page uses of the window that shows it.
  explicit BackupChildPage(BackupPages pages) : pages_(pages) {}
  ~BackupChildPage() override;
  BackupChildPage(const BackupChildPage&) = delete;
  BackupChildPage& operator=(const BackupChildPage&) = delete;

  std::string settingsItemName() const override;
  QWidget* view() override;
  void deInit() override {}
  void setStateData(const plist::Value&) override {}

 protected:
  // Fills the new view (its object name is the page's nib name).
  virtual void loadView(QWidget* view, QVBoxLayout* layout) = 0;
  virtual const char* nibName() const = 0;
  // The page is being shown (its view appears); the base does nothing.
  virtual void viewWillAppear() {}
  virtual void viewWillDisappear() {}

  // Guards the page's reply blocks: they do nothing once the page has gone.
  std::weak_ptr<bool> alive() const { return alive_; }

  // What the page uses of the window that shows it.
  const BackupPages pages_;

 private:
  class PageView;
  QPointer<QWidget> view_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace prefpane
