#pragma once
// The device's page of the More Settings sheet, made for the device page on screen: the
// page class its device page names (MoreSettingsDeviceViewController unless the mouse or
// keyboard page class names another), made by name.

#include <memory>
#include <string>

#include "Mac/PreferencePane/MoreSettings/MoreSettingsControllerProtocol.h"
#include "Mac/PreferencePane/MoreSettings/MoreSettingsServices.h"

namespace prefpane {

class ControllerClass;

// The name of the More Settings page class a device page class names.
std::string moreSettingsClassOf(const ControllerClass& pageClass);
// A page of that class for the device page class; a name no page has gives the device
// page (logged).
std::shared_ptr<MoreSettingsControllerProtocol> makeMoreSettingsPage(const std::string& className,
                                                                     const ControllerClass& pageClass,
                                                                     MoreSettingsServices services);

}  // namespace prefpane
