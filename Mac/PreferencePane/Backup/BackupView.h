#pragma once
// One row of the restore sheet's backup list: a radio button titled with the backup's
// computer, a second line (the computer's model or "This computer"), the date, the row's
// background colour and an invisible button over the whole row.

#include <QAbstractButton>
#include <QPointer>

#include "Mac/CorvUIControls/CorvaneTextFieldView.h"
#include "Mac/PreferencePane/Backup/ColorView.h"
#include "Mac/PreferencePane/Controls/CorvaneRadioboxView.h"

namespace prefpane {

class BackupView final : public ColorView {
 public:
  static constexpr const char* kIdentifier = "backup";
  explicit BackupView(QWidget* parent = nullptr);

  CorvaneRadioboxView* name() const { return name_; }
  CorvaneTextFieldView* iron() const { return iron_; }
  CorvaneTextFieldView* when() const { return when_; }
  ColorView* highlight() { return this; }
  QAbstractButton* button() const { return button_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QPointer<CorvaneRadioboxView> name_;
  QPointer<CorvaneTextFieldView> iron_;
  QPointer<CorvaneTextFieldView> when_;
  QPointer<QAbstractButton> button_;
};

}  // namespace prefpane
