# What the window shows on the onboarding host's web view, which the pane library installs:
# the presentation's sheet, the dial keyboard's least tour and the guided tours
# (Onboarding/Tours, which add their own sources): the room's library. The services the tours reach outside themselves (the agent link,
# resources, devices and analytics) the shell makes and hands in.
corv_library(corv_prefpane_onboarding STATIC
  SOURCES Onboarding/QBOnboarder.cpp Onboarding/DaemonProxyTourAgent.cpp
    Onboarding/VantorOnboardingViewController.cpp
  PUBLIC_LIBS corv_prefpane_appss corv_prefpane_sheets corv_prefpane_helpers corv_onboarder corv_plist corv_runloop
    Qt6::Widgets
  LIBS corv_prefpane_log corv_prefpane_link corv_qbanalytics corv_desktop corv_common corv_common_gui)
add_subdirectory(Onboarding/Tours)
if(CORV_BUILD_TESTS AND NOT CORV_FUZZ)
  add_subdirectory(Onboarding/tests)
endif()
