#pragma once
// One segment of the emoji picker's group tab bar: a borderless button showing the picture
// N, N_Selected while selected, N_Hover while hovered (not while selected or disabled).

#include <QPushButton>
#include <QString>

#include <string>

namespace prefpane {
class PaneResources;
}

class CorvaneEmojiTabBarButtonView : public QPushButton {
 public:
  // The pictures come from `resources`, which outlive the button.
  explicit CorvaneEmojiTabBarButtonView(const prefpane::PaneResources& resources, QWidget* parent = nullptr);

  const std::string& imageName() const { return imageName_; }
  void setImageName(const std::string& name);
  bool isSelected() const { return selected_; }
  void setSelected(bool selected);
  void setHovered(bool hovered);
  void setEnabledState(bool enabled);
  void setBackgroundColor(const QColor& color);
  // The name of the picture shown ("N", "N_Selected" or "N_Hover"); empty before any.
  const std::string& shownImageName() const { return shownImage_; }

 private:
  void showPicture(const std::string& picture);
  void showSelectionImage();

  const prefpane::PaneResources& resources_;
  std::string imageName_;
  std::string shownImage_;
  bool selected_ = false;
};
