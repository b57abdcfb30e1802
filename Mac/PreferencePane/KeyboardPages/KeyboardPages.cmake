# The keyboard, touchpad and touch-mouse pages: the catalogue of their page classes, the page
# behaviours and the classes that make them (which the shell registers), the tour
# presentations and the gesture animations' player on the onboarding host's web view: the
# room's library.
corv_library(corv_prefpane_keyboard_pages STATIC
  SOURCES
  KeyboardPages/KeyboardPageClasses.cpp
  KeyboardPages/DeviceTourPresentations.cpp
  KeyboardPages/WebGestureAnimationPlayer.cpp
  KeyboardPages/KeyboardPageCatalogue.cpp
  KeyboardPages/KeyboardPageClass.cpp
  KeyboardPages/KeyboardPageView.cpp
  KeyboardPages/KeyboardPageNotices.cpp
  KeyboardPages/DeviceTourSheet.cpp
  KeyboardPages/HotspotKeyboardPage.cpp
  KeyboardPages/LegacyKeyboardPage.cpp
  KeyboardPages/TouchPageTables.cpp
  KeyboardPages/TouchSettingsAnalytics.cpp
  KeyboardPages/TouchVideoPage.cpp
  KeyboardPages/KeyboardTouchpadPage.cpp
  KeyboardPages/PluginProfileKeyboardPage.cpp
  KeyboardPages/PluginMetadataReader.cpp
  KeyboardPages/CrossSupportedDevices.cpp
  KeyboardPages/DialKeyboardPage.cpp
  # The keys laid out from their pictures' geometry records.
  PUBLIC_LIBS corv_prefpane_onboarding corv_prefpane_appss corv_prefpane_pages corv_prefpane_assignment
    corv_prefpane_account corv_prefpane_sheets corv_prefpane_video corv_prefpane_animation corv_prefpane_helpers
    corv_device_picture_geometry corv_onboarder
  LIBS corv_settings corv_common)

if(CORV_BUILD_TESTS AND NOT CORV_FUZZ)
  add_subdirectory(KeyboardPages/tests)
endif()

# The pages' pictures and their geometry records, drawn at build time from the form
# templates (pictures/) into the window's resources.
add_executable(corv-keyboard-pictures KeyboardPages/KeyboardPictures/main.cpp KeyboardPages/KeyboardPageCatalogue.cpp)
target_compile_options(corv-keyboard-pictures PRIVATE ${CORV_WARNINGS})
target_link_libraries(corv-keyboard-pictures PRIVATE corv_device_pictures corv_brivel_assets
  corv_device_picture_geometry corv_settings corv_common Qt6::Gui)
set(keyboard_picture_templates ${CMAKE_CURRENT_SOURCE_DIR}/KeyboardPages/pictures)
set(keyboard_pictures_stamp ${CMAKE_CURRENT_BINARY_DIR}/keyboard-pictures.stamp)
add_custom_command(OUTPUT ${keyboard_pictures_stamp}
  COMMAND corv-keyboard-pictures --templates ${keyboard_picture_templates}
          --plain ${CMAKE_CURRENT_BINARY_DIR}/Resources/plain --key-file ${CORV_RESOURCE_KEY_FILE}
          --resources ${CORV_PREFPANE_RESOURCES_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${keyboard_pictures_stamp}
  DEPENDS corv-keyboard-pictures ${CORV_RESOURCE_KEY_FILE} ${keyboard_picture_templates}/keyboard.svg
          ${keyboard_picture_templates}/dial-keyboard.svg ${keyboard_picture_templates}/touchpad.svg
          ${keyboard_picture_templates}/touch-mouse.svg
  COMMENT "Drawing the keyboard, touchpad and touch-mouse pages' pictures"
  VERBATIM)
add_custom_target(keyboard_pictures ALL DEPENDS ${keyboard_pictures_stamp})
add_dependencies(brivel_resources keyboard_pictures)
