# The More Settings sheet and its pages: the device's own pages, the keyboards' family, the
# software, logging, analytics, Bluetooth report and text pages, the scroll stack, what they
# use of the window and the agent, and the more-settings button of the device pages: the
# room's library.
corv_library(corv_prefpane_more_settings STATIC
  SOURCES
  MoreSettings/MoreSettingsViewController.cpp MoreSettings/MoreSettingsTextPage.cpp
  MoreSettings/BluetoothReportViewController.cpp MoreSettings/ScrollStackViewController.cpp
  MoreSettings/MoreSettingsAgent.cpp MoreSettings/MoreSettingsAnalytics.cpp MoreSettings/MoreSettingsServices.cpp
  MoreSettings/MoreSettingsContextEditor.cpp MoreSettings/DeviceInformationView.cpp MoreSettings/NoticeBlockView.cpp
  MoreSettings/MoreSettingsDeviceViewController.cpp MoreSettings/MoreSettingsScrollingViewController.cpp
  MoreSettings/MoreSettingsKeyboardFamily.cpp MoreSettings/MoreSettingsSoftwareViewController.cpp
  MoreSettings/MoreSettingsLoggingViewController.cpp MoreSettings/MoreSettingsAnalyticsViewController.cpp
  MoreSettings/MoreSettingsPageFactory.cpp MoreSettings/MoreSettingsDevicePages.cpp MoreSettings/MoreSettingsButton.cpp
  PUBLIC_LIBS corv_prefpane_mouse_pages corv_prefpane_keyboard_pages corv_prefpane_appss corv_prefpane_pages
    corv_prefpane_account corv_prefpane_sheets corv_prefpane_helpers
  LIBS corv_analytics)
if(CORV_BUILD_TESTS AND NOT CORV_FUZZ)
  add_subdirectory(MoreSettings/tests)
endif()
