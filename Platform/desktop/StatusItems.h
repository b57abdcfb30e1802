#pragma once
// Small items in the desktop's panel (the menu bar's status items): a text or a named icon.
//
// Implementations: StatusNotifierItems (the StatusNotifierItem protocol on the session bus)
// and RecordingStatusItems (tests).

#include <cstdint>
#include <map>
#include <string>

namespace desktop {

struct StatusItem {
  std::string title;     // shown text (may be empty)
  std::string iconName;  // icon name of the theme (may be empty)
  bool operator==(const StatusItem&) const = default;
};

class StatusItems {
 public:
  virtual ~StatusItems() = default;
  // Shows an item; its id (never 0).
  virtual std::uint32_t add(const StatusItem& item) = 0;
  // Removes a shown item; unknown ids are ignored.
  virtual void remove(std::uint32_t id) = 0;
};

class RecordingStatusItems : public StatusItems {
 public:
  std::uint32_t add(const StatusItem& item) override {
    shown[++lastId_] = item;
    ++additions;
    return lastId_;
  }
  void remove(std::uint32_t id) override { shown.erase(id); }

  std::map<std::uint32_t, StatusItem> shown;
  int additions = 0;

 private:
  std::uint32_t lastId_ = 0;
};

}  // namespace desktop
