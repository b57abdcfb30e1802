#pragma once
// The count badge of the add-application row: a cyan disc with the number in black. Nothing
// is drawn for 0 unless showWhenZero, nor in an empty area.

#include <QWidget>

#include <cstdint>

class QBUIBadge : public QWidget {
 public:
  explicit QBUIBadge(QWidget* parent = nullptr);

  void setNumber(std::uint64_t number);
  std::uint64_t number() const { return number_; }
  void setShowWhenZero(bool show);
  bool showWhenZero() const { return showWhenZero_; }
  // Whether the badge draws anything now.
  bool drawsSomething() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::uint64_t number_ = 0;
  bool showWhenZero_ = false;
};
