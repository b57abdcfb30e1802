# The More Settings sheet's pages: the device's own pages, the keyboards' family, the
# software, logging and analytics pages, what they use of the window and the agent, and
# the more-settings button of the device pages.
target_sources(corv_prefpane_core PRIVATE
  MoreSettings/MoreSettingsAgent.cpp MoreSettings/MoreSettingsAnalytics.cpp MoreSettings/MoreSettingsServices.cpp
  MoreSettings/MoreSettingsContextEditor.cpp MoreSettings/MoreSettingsDeviceInformation.cpp
  MoreSettings/MoreSettingsDeviceViewController.cpp MoreSettings/MoreSettingsScrollingViewController.cpp
  MoreSettings/MoreSettingsKeyboardFamily.cpp MoreSettings/MoreSettingsSoftwareViewController.cpp
  MoreSettings/MoreSettingsLoggingViewController.cpp MoreSettings/MoreSettingsAnalyticsViewController.cpp
  MoreSettings/MoreSettingsPageFactory.cpp MoreSettings/MoreSettingsDevicePages.cpp MoreSettings/MoreSettingsButton.cpp)
target_link_libraries(corv_prefpane_core PRIVATE corv_analytics)
if(CORV_BUILD_TESTS AND NOT CORV_FUZZ)
  add_subdirectory(MoreSettings/tests)
endif()
