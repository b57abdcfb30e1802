# The keyboard, touchpad and touch-mouse pages: the catalogue of their page classes and the
# page behaviours (part of the window's core library, which registers them).
target_sources(corv_prefpane_core PRIVATE
  KeyboardPages/KeyboardPageCatalogue.cpp
  KeyboardPages/KeyboardPageClass.cpp
  KeyboardPages/KeyboardPageView.cpp
  KeyboardPages/KeyboardPageNotices.cpp
  KeyboardPages/HotspotKeyboardPage.cpp
  KeyboardPages/LegacyKeyboardPage.cpp
  KeyboardPages/TouchPageTables.cpp
  KeyboardPages/TouchVideoPage.cpp
  KeyboardPages/KeyboardTouchpadPage.cpp
  KeyboardPages/PluginProfileKeyboardPage.cpp
  KeyboardPages/PluginMetadataReader.cpp
  KeyboardPages/CrossSupportedDevices.cpp
  KeyboardPages/DialKeyboardPage.cpp)

if(CORV_BUILD_TESTS AND NOT CORV_FUZZ)
  add_subdirectory(KeyboardPages/tests)
endif()

# What the keyboard pages show on the onboarding host's web view, which the window's pane
# library installs: the guided tours and the gesture animations' player.
corv_library(corv_prefpane_tours STATIC
  SOURCES KeyboardPages/DeviceTourPresentations.cpp KeyboardPages/WebGestureAnimationPlayer.cpp
  PUBLIC_LIBS corv_onboarder corv_prefpane_animation corv_prefpane_core
  LIBS corv_prefpane_log)
target_link_libraries(PrefsPane PRIVATE corv_prefpane_tours)
