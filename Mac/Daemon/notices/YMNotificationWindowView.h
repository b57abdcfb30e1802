#pragma once
// A notice window's content: picture, heading, body text and close widget over the
// rounded, translucent background of the notice's style. Made from one of the fixed
// layouts a notice's title selects.

#include <QLabel>
#include <QPixmap>
#include <QWidget>
#include <string>

namespace agent {

class YMNotificationWindowController;

class YMNotificationWindowView : public QWidget {
 public:
  // The layout by name; an unknown one makes an empty view.
  YMNotificationWindowView(YMNotificationWindowController& controller, const std::string& layout);

  void setStyle(const std::string& style);
  void setImage(const QPixmap* image);  // ignores none
  void setTitle(const std::string& text);
  void setInformation(const std::string* text);  // ignores none
  void setClickable(bool clickable) { clickable_ = clickable; }
  void setWillClose(bool willClose) { willClose_ = willClose; }
  bool isHilited() const { return hilited_; }
  bool willClose() const { return willClose_; }
  QLabel* iconView() const { return fIconView; }
  QLabel* titleField() const { return fTitleField; }
  QLabel* informationField() const { return fInformationField; }
  QWidget* closeWidget() const { return fCloseWidget; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  YMNotificationWindowController& controller_;
  std::string _style;
  QWidget* fCloseWidget = nullptr;
  QLabel* fIconView = nullptr;
  QLabel* fTitleField = nullptr;
  QLabel* fInformationField = nullptr;
  bool clickable_ = false;
  bool hilited_ = false;
  bool willClose_ = false;
};

}  // namespace agent
