#pragma once
// A More Settings page that shows a heading and one text, both from the window's texts by
// key; the least form of the pages that have no settings of their own in this window yet.
// It takes no state data and no delegate.

#include <QPointer>
#include <QWidget>

#include <string>

#include "Mac/CorvUIControls/CorvaneTextFieldView.h"
#include "Mac/PreferencePane/MoreSettings/MoreSettingsControllerProtocol.h"

namespace prefpane {

class PaneResources;

class MoreSettingsTextPage : public MoreSettingsControllerProtocol {
 public:
  // Its texts from `resources`, which outlive the page.
  MoreSettingsTextPage(const PaneResources& resources, const char* nameKey, std::string textKey)
      : resources_(resources), nameKey_(nameKey), textKey_(std::move(textKey)) {}
  ~MoreSettingsTextPage() override;

  std::string settingsItemName() const override;
  QWidget* view() override;
  void deInit() override {}
  void setStateData(const plist::Value&) override {}

  CorvaneTextFieldView* textField() const { return textField_; }

 protected:
  void setText(const QString& text);

 private:
  const PaneResources& resources_;
  const char* nameKey_;
  std::string textKey_;
  QPointer<QWidget> view_;
  QPointer<CorvaneTextFieldView> textField_;
};

}  // namespace prefpane
