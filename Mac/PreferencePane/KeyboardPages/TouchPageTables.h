#pragma once
// The touch pages' controls, keys and video chapters as tables: each choice popup with its
// items, the Boolean key it writes (which items mean on), its value key with the value of
// each item, and how a stored pair reads back; each slider with its key; the keys a page
// writes, in order; and which chapter a hover zone plays, by tab, tag and a written value.

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "Platform/plist/Value.h"

namespace prefpane::keyboardpages {

// How a control's change is reported to analytics.
enum class AnalyticsValue { None, FirstItem, SecondItem, SelectedItem, SliderValue };

struct TouchChoice {
  const char* outlet;
  std::vector<const char*> items;  // English titles; empty for a slider
  const char* flagKey;             // a slider's integer key
  std::vector<int> onItems;        // the items that write the flag YES
  const char* valueKey = nullptr;
  std::vector<std::int64_t> valueOfItem;  // by item
  int offItem = 0;                        // shown while the flag is 0
  std::vector<std::pair<std::int64_t, int>> itemOfValue;  // read back: value -> item
  int otherItem = 0;                      // read back: any other value
  const char* analyticsEvent = nullptr;
  AnalyticsValue analyticsValue = AnalyticsValue::None;
  bool isSlider() const { return items.empty(); }
};

// The chapter a zone plays: constant, or by the value the page writes under `key`, with a
// natural-scrolling and a standard chapter for each value.
struct ChapterByValue {
  std::int64_t value;
  std::int64_t natural;
  std::int64_t standard;
};
struct ChapterRule {
  int tab;  // the tab's identifier: its index + 1
  int tag;
  const char* key;  // null: `constant`
  std::int64_t constant;
  std::vector<ChapterByValue> byValue;
};

struct TouchPageTable {
  const char* className;
  std::vector<const char*> tabTitles;
  std::vector<std::size_t> firstControlOfTab;  // the controls lie on the tabs in table order
  std::vector<TouchChoice> controls;
  std::vector<const char*> writtenKeys;
  std::vector<ChapterRule> chapters;
  const char* movieBaseName;
  const char* videoProductName;
};

// The item a choice shows for the stored settings (a missing key reads as 0).
int itemForStored(const TouchChoice& choice, const plist::Dictionary& settings);
// Whether the choice's item writes its flag YES.
bool itemIsOn(const TouchChoice& choice, int item);

// The touchpad settings of the keyboard with a built-in touchpad, in the order it writes them.
const std::vector<TouchChoice>& keyboardTouchpadChoices();

// The table of a touch page class, or null.
const TouchPageTable* touchPageTableNamed(const char* className);

}  // namespace prefpane::keyboardpages
