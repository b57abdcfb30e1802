#pragma once
// The contract between the More Settings sheet and its pages. A page has a name (the entry
// of the sheet's page list), a view the sheet shows while the page is selected, takes the
// sheet's state data and is told when the sheet goes away (deInit). A page that fills its
// view asynchronously takes a delegate and reports to it, once, that its content is ready;
// a page may also say whether a Bluetooth report page belongs below it.
//
// Main thread.

#include <QWidget>

#include <optional>
#include <string>

#include "Platform/plist/Value.h"

namespace prefpane {

class MoreSettingsControllerProtocol;

class MoreSettingsControllerDelegateProtocol {
 public:
  virtual ~MoreSettingsControllerDelegateProtocol() = default;
  // The page's content is ready; a page calls it once.
  virtual void viewDidFinishLoading() = 0;
  // A page's state record for its sibling pages: a container passes it to every page it
  // holds but the sender (a container that holds no siblings ignores it).
  virtual void passStateDataFrom(const plist::Value& /*stateData*/, MoreSettingsControllerProtocol* /*sender*/) {}
};

class MoreSettingsControllerProtocol {
 public:
  virtual ~MoreSettingsControllerProtocol() = default;

  // The page's entry in the sheet's page list.
  virtual std::string settingsItemName() const = 0;
  // The page's view; the page owns it (the sheet only lays it into its content area).
  virtual QWidget* view() = 0;
  // The sheet goes away: the page lets go of what it observes.
  virtual void deInit() = 0;
  virtual void setStateData(const plist::Value& stateData) = 0;

  // Optional. A page that loads asynchronously keeps the delegate (weakly: the delegate
  // outlives it) and answers true; the others ignore it and answer false.
  virtual bool setDelegate(MoreSettingsControllerDelegateProtocol* /*delegate*/) { return false; }
  // Optional. None: the page does not say (a Bluetooth report page goes below it, as for YES).
  virtual std::optional<bool> isBluetoothSupported() const { return std::nullopt; }
};

}  // namespace prefpane
