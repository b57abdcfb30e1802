#pragma once
// What a guided tour reaches outside itself: the agent, its tutorial presentation, the
// analytics, the window (device names, pictures, texts, scale, the popup) and the desktop
// (links). TourServices::window() gives the settings window's own; tests replace members.

#include <QUrl>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Mac/Common/Gui/Image.h"
#include "Mac/Onboarder/Tours/TourAgent.h"
#include "Mac/Onboarder/Tours/TourPluginCatalogue.h"
#include "Mac/Onboarder/Tours/TourPresentation.h"
#include "Platform/plist/Value.h"
#include "Platform/runloop/RunLoop.h"

namespace onboarder::tours {

struct TourServices {
  std::shared_ptr<TourAgent> agent;
  // A new presentation core for the device (model id, extended id); null when none can be
  // made or the device has no presentation package at all.
  std::function<std::unique_ptr<TourPresentation>(std::uint32_t, std::uint32_t)> makePresentation;
  // The dismissal record (model id, unit id, "dataKey", "statusKey", "deviceName").
  std::function<void(std::uint32_t, std::uint32_t, const plist::Dictionary&)> recordDismissal;
  std::function<void(const std::string& app, const std::optional<std::string>& publisher)> pluginAlreadyInstalled;
  // The popup's refresh at a tour's end; true asks it to switch application-specific settings on.
  std::function<void(bool enable)> updateAppSS;
  std::function<double()> backingScaleFactor;
  // The name of the connected device of that model and unit; none when it is not connected.
  std::function<std::optional<std::string>(std::uint32_t, std::uint32_t)> connectedDeviceName;
  std::function<std::optional<corv::Image>(const std::string& name, bool retina)> image;
  std::function<std::string(const std::string& key)> localizedString;
  std::function<void(const QUrl&)> openLink;
  std::function<void(const std::string& line)> systemLog;
  TourIconSource icons;
  runloop::RunLoop* loop = nullptr;

  // The settings window's: its agent link, the onboarding host over the pane's resources,
  // the shared analytics, the pane, xdg-open and syslog(3).
  static TourServices window();
};

}  // namespace onboarder::tours
