#pragma once
// The capsule of a host-channel row: the channel's label next to a connection icon, cyan
// for the host in use and light grey otherwise. The icon is the window's connection-state
// image for the row's bus type (connected while enabled); a keyboard without Bluetooth
// may hide it, and the label then centres in the whole capsule.

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <string>

namespace prefpane {

class PaneResources;

class HoprLabelView : public QWidget {
 public:
  static constexpr double kTextPointSize = 18;
  static constexpr double kIconHeight = 15;
  // The label's shift right of centre, making room for the icon.
  static constexpr int kIconTextShift = 10;

  // `resources`: the window's pictures, which outlive the capsule.
  explicit HoprLabelView(const PaneResources& resources, QWidget* parent = nullptr);

  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled);
  const QString& label() const { return label_; }
  void setLabel(const QString& label);
  std::int32_t busType() const { return busType_; }
  void setBusType(std::int32_t busType);
  void hideBluetoothLogo();
  bool bluetoothLogoIsHidden() const { return logoHidden_; }

  // What the capsule shows now.
  const QColor& fillColor() const { return fill_; }
  const std::string& iconName() const { return iconName_; }
  // The label's top-left corner in the capsule.
  QPoint textPosition() const { return textPosition_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void placeText();

  const PaneResources& resources_;
  bool enabled_ = true;
  bool logoHidden_ = false;
  QString label_;
  std::int32_t busType_ = 0;
  QColor fill_;
  std::string iconName_ = "bluetooth_logo";
  QFont font_;
  QPoint textPosition_;
};

}  // namespace prefpane
