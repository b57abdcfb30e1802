# The application-specific settings popup: its controller and its parts, the application
# list, its cells and tables: the room's library.
corv_library(corv_prefpane_appss STATIC
  SOURCES
  AppSS/AppSSPopupController.cpp AppSS/AppSSPopupController+Layout.cpp
  AppSS/AppSSPopupController+Applications.cpp AppSS/AppSSPopupController+Tables.cpp AppSS/AppSSAgent.cpp
  AppSS/AppSSAnalytics.cpp AppSS/AppSSAnimator.cpp AppSS/AppSSApplicationDiscovery.cpp AppSS/AppSSApplicationList.cpp
  AppSS/AppSSListEntry.cpp AppSS/AppSSListWorker.cpp AppSS/AppSSMainThreadInbox.cpp AppSS/AppSSOpenPanelProxyModel.cpp
  AppSS/AppSSPopupGeometry.cpp AppSS/AppSSTableView.cpp
  AppSS/QBUIAppBasicCellView.cpp AppSS/QBUIAppCheckBoxCellView.cpp AppSS/QBUIAppSSTableCellView.cpp
  AppSS/QBUIBadge.cpp AppSS/QBUIInternalDeleteButton.cpp AppSS/QBUISeparatorRowTableCellView.cpp
  PUBLIC_LIBS corv_prefpane_pages corv_prefpane_assignment corv_prefpane_controls corv_prefpane_helpers)
if(CORV_BUILD_TESTS AND NOT CORV_FUZZ)
  add_subdirectory(AppSS/tests)
endif()
