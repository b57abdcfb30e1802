#pragma once
// The mouse and trackball page classes of the window as one table: a row per class, each
// naming its parent row and giving only what it answers itself; a class answers what its
// row leaves out as its parent does, up to the framework base the chain starts on. A
// resolved row is what the class answers: its product ids (registered and accepted), device
// types, more-settings page, cross-computer tab, side-picture places, creation properties,
// hotspot map and order, UI properties, and what its page does with labels and popups.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Platform/plist/Value.h"

namespace prefpane::mousepages {

// The framework base a chain of rows starts on.
enum class PageBase { MouseWithHotspots, PMouseShared, PMouseSharedWithColvet };

// The behaviour class that makes a row's pages.
enum class Behaviour { Basic, AppButton, DpiSwitch, ButtonAction, LinkedPair, Flagship, Newest };

// How a page of the linked mouse-and-keyboard pair handles its default and Fn group buttons:
// as its framework base does; the linked pair's way (arriving from a linked keyboard's page
// opens the Fn group, the first return to the mouse tab after that keeps it, a linked
// keyboard arriving shows the buttons); or never showing them (the default group at every
// arrival, the buttons hidden at load, on tab changes and when a keyboard arrives).
enum class GroupButtons { Base, LinkedPair, DefaultOnly };

// When a page shows the new-software campaign's notice as it slides on: never, always, only
// for its class's own (first registered) model id, or as its guided tour decides.
enum class SlideOnNotice { Never, Always, OwnModelOnly, ByTour };

// Which device types a class serves.
enum class DeviceTypes { Mouse, Trackball, MouseOrKeyboard, Any };

// Which product ids a class serves: its listed ids, or a rule over the id.
using PidRule = bool (*)(std::uint32_t pid);

// `imageLeadingSpaceForTabIndex:`: `named` for the tab `namedTab`, `other` for every other tab.
struct SideImagePlaces {
  std::int64_t namedTab = 0;
  double named = 0;
  double other = 0;
  double forTab(std::int64_t index) const { return index == namedTab ? named : other; }
};

// A gesture editor's button indicator: its gesture-settings control id and offsets.
struct ButtonIndicator {
  std::uint32_t gestureSettingsControlId;
  std::int64_t dx;
  std::int64_t dy;
};

struct PageUIProperties {
  enum Kind { None, Empty, Filled } kind = None;
  std::string learnMoreAboutGestures;
  std::string mouseDiagramImageName;
  std::vector<ButtonIndicator> mouseButtonIndicators;
};

// The support-page suffix: one text for every variant, or one per variant (entry 0 the
// fallback).
struct SupportSuffix {
  std::optional<std::string> single;
  std::vector<std::string> perVariant;
};

struct CreationPropertiesRow {
  std::string nib;
  // Per variant: index = extended model id. An empty secondary list: no side picture.
  std::vector<std::string> main;
  std::vector<std::string> secondary;
  std::vector<std::string> selector;
  std::optional<double> selectorScaling;
  std::vector<std::string> borderColours;  // per variant, "#rrggbb"
  std::optional<SupportSuffix> support;
  std::optional<double> restoreImageOffset;
};

// Which label shows a hotspot's assignment: the side label for the listed tags and for
// every tag from `sideFrom` on, the top label for the others.
struct LabelRule {
  std::set<std::int64_t> sideTags;
  std::optional<std::int64_t> sideFrom;
  bool isSide(std::int64_t tag) const { return sideTags.count(tag) > 0 || (sideFrom && tag >= *sideFrom); }
};

// Where the assignment popup opens: at a fixed x, or at the x of the label of the hotspot's
// tag (the framework's place).
struct PopupOrigin {
  std::optional<double> fixedX;
};

struct MousePageRow {
  const char* name = nullptr;
  const char* parent = nullptr;  // a row's name, or null for a chain's first row
  std::optional<PageBase> base;  // the first row's framework base
  std::optional<Behaviour> behaviour;
  std::vector<std::uint32_t> registered;  // the class's own registrations, in order; never inherited
  std::optional<std::set<std::uint32_t>> acceptedIds;
  PidRule acceptsRule = nullptr;  // over the id, in place of the listed ids
  std::optional<DeviceTypes> types;
  std::optional<bool> bluetoothSupported;
  std::optional<std::string> moreSettingsNibName;
  std::optional<std::string> moreSettingsClass;
  std::optional<bool> travexSupported;  // after resolution: nullopt = the class does not answer
  std::optional<SideImagePlaces> sideImage;
  std::optional<CreationPropertiesRow> creation;
  std::optional<std::map<std::int64_t, std::int64_t>> hotspotMap;
  std::optional<std::vector<std::int64_t>> hotspotOrder;
  std::optional<PageUIProperties> ui;
  std::optional<bool> showSwapButtonsCheckbox;
  std::optional<PopupOrigin> popupOrigin;
  std::optional<LabelRule> labels;
  // Tags from this one on are Fn-and-gesture hotspots; none: the page has no Fn paths.
  std::optional<std::int64_t> fnLimit;
  // From the Fn limit on only the popup class changes (the label and the popup's place
  // stay the base's).
  std::optional<bool> fnPopupClassOnly;
  // The settings an application profile takes from all applications while its own
  // point-and-scroll settings are off, in their order; none: the page has no such switch.
  std::optional<std::vector<std::string>> lockedSettingsKeys;
  // The page builds its view from a packed nib.
  std::optional<bool> packedNib;
  // The page sends nothing until it has read settings (newer pages) or sends what it has.
  std::optional<bool> suppressSendWhileFilling;
  // Marks the page's onboarding as opened when it is made.
  std::optional<bool> onboardingOpenedAtStart;
  std::optional<GroupButtons> groupButtons;
  // The new-software campaign: the notice on sliding on, and whether the page's information
  // button shows the campaign's sheet and the agent's new-software notification its notice
  // (without: both do nothing). Unset, the behaviour class's default.
  std::optional<SlideOnNotice> newSoftwareOnSlideOn;
  std::optional<bool> newSoftwareHooks;
};

// A row with every field filled from its chain; `chain` names the row and its parents,
// the row first.
struct ResolvedMousePage {
  std::string name;
  std::vector<std::string> chain;
  PageBase base = PageBase::MouseWithHotspots;
  Behaviour behaviour = Behaviour::Basic;
  std::vector<std::uint32_t> registered;
  std::set<std::uint32_t> acceptedIds;
  PidRule acceptsRule = nullptr;
  DeviceTypes types = DeviceTypes::Mouse;
  bool bluetoothSupported = true;
  std::optional<std::string> moreSettingsNibName;
  std::string moreSettingsClass;
  std::optional<bool> travexSupported;
  SideImagePlaces sideImage;
  CreationPropertiesRow creation;
  std::map<std::int64_t, std::int64_t> hotspotMap;
  std::vector<std::int64_t> hotspotOrder;
  PageUIProperties ui;
  bool showSwapButtonsCheckbox = true;
  PopupOrigin popupOrigin;
  LabelRule labels;
  std::optional<std::int64_t> fnLimit;
  bool fnPopupClassOnly = false;
  std::vector<std::string> lockedSettingsKeys;
  bool packedNib = false;
  bool suppressSendWhileFilling = false;
  bool onboardingOpenedAtStart = false;
  GroupButtons groupButtons = GroupButtons::Base;
  SlideOnNotice newSoftwareOnSlideOn = SlideOnNotice::Never;
  bool newSoftwareHooks = false;

  bool supportsPid(std::uint32_t pid) const { return acceptsRule ? acceptsRule(pid) : acceptedIds.count(pid) > 0; }
  bool supportsType(std::int32_t type) const;
  bool isKindOf(const std::string& className) const;
  // A hotspot tag from which the page takes its Fn-and-gesture paths.
  bool isFnTag(std::int64_t tag) const { return fnLimit && tag >= *fnLimit; }
  // The page has the switch of application-specific point-and-scroll settings.
  bool hasPointAndScrollLock() const { return !lockedSettingsKeys.empty(); }
  // The creation-properties dictionary (per-variant tables keyed by the extended id as text).
  plist::Dictionary creationProperties() const;
  // UI properties: nullopt for a class that has none. A help page that is a web address
  // comes from `address` by its setting's name; unset, the entry is left out.
  using AddressLookup = std::function<std::optional<std::string>(const std::string& setting)>;
  std::optional<plist::Dictionary> uiPropertiesDictionary(AddressLookup address = nullptr) const;
};

// The prefix of a help entry that names the setting holding a web address.
inline constexpr const char* kWebAddressSettingPrefix = "web:";

// The ids 0xB010 and 0xB011 (bit 0 cleared).
bool acceptsB010Pair(std::uint32_t pid);
// 0x6B013 and the ids 5 and 12 above it.
bool accepts6B013Set(std::uint32_t pid);

// Variant names: `base` for variant 0, then `base` + "_0x%04x" of N for N = 1 .. count-1.
std::vector<std::string> suffixedVariants(const std::string& base, std::size_t count);

class MousePageCatalogue {
 public:
  static const MousePageCatalogue& shared();

  const std::vector<MousePageRow>& rows() const { return rows_; }
  // Every class resolved, in table order.
  const std::vector<ResolvedMousePage>& pages() const { return resolved_; }
  const ResolvedMousePage* page(const std::string& name) const;

 private:
  MousePageCatalogue();
  ResolvedMousePage resolve(const MousePageRow& row) const;
  const MousePageRow* row(const std::string& name) const;

  std::vector<MousePageRow> rows_;
  std::vector<ResolvedMousePage> resolved_;
};

}  // namespace prefpane::mousepages
