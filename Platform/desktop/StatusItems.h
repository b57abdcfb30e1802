#pragma once
// Small items in the desktop's panel (the menu bar's status items): a text or a named icon,
// and a menu.
//
// Implementations: StatusNotifierItems (the StatusNotifierItem protocol on the session bus)
// and RecordingStatusItems (tests).

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace desktop {

// An entry of an item's menu. Ids are the caller's: above 0 and unique in one menu.
struct MenuEntry {
  int id = 0;
  std::string label;
  bool enabled = true;
  bool visible = true;
  bool separator = false;
  std::vector<MenuEntry> children;  // a submenu
  bool operator==(const MenuEntry&) const = default;
};

struct StatusItem {
  std::string title;     // shown text (may be empty)
  std::string iconName;  // icon name of the theme (may be empty)
  std::string iconThemePath;  // a folder of the item's own icons (may be empty)
  std::vector<MenuEntry> menu;  // none: the item has no menu
  bool operator==(const StatusItem&) const = default;
};

// What the user does with an item's menu, told on the main run loop.
struct StatusItemHandlers {
  std::function<void(int entryId)> activated;
  std::function<void()> aboutToShow;  // the menu is about to open: update it now
};

class StatusItems {
 public:
  virtual ~StatusItems() = default;
  // Shows an item; its id (never 0).
  virtual std::uint32_t add(const StatusItem& item) = 0;
  // Shows an item with a menu whose use goes to `handlers`.
  virtual std::uint32_t add(const StatusItem& item, StatusItemHandlers handlers) = 0;
  // Changes a shown item (its icon, title, menu); unknown ids are ignored.
  virtual void update(std::uint32_t id, const StatusItem& item) = 0;
  // Removes a shown item; unknown ids are ignored.
  virtual void remove(std::uint32_t id) = 0;
};

class RecordingStatusItems : public StatusItems {
 public:
  std::uint32_t add(const StatusItem& item) override { return add(item, {}); }
  std::uint32_t add(const StatusItem& item, StatusItemHandlers itemHandlers) override {
    shown[++lastId_] = item;
    handlers[lastId_] = std::move(itemHandlers);
    ++additions;
    return lastId_;
  }
  void update(std::uint32_t id, const StatusItem& item) override {
    if (auto it = shown.find(id); it != shown.end()) it->second = item;
  }
  void remove(std::uint32_t id) override {
    shown.erase(id);
    handlers.erase(id);
  }

  std::map<std::uint32_t, StatusItem> shown;
  std::map<std::uint32_t, StatusItemHandlers> handlers;
  int additions = 0;

 private:
  std::uint32_t lastId_ = 0;
};

}  // namespace desktop
