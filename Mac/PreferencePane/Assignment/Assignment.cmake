# The assignment editor: lists, the option editor registry, the popup, the keystroke
# capture field and the editors, the Fn-key chooser and the plug-ins' texts: the room's
# library, with the emoji editors (Emoji/Emoji.cmake).
pkg_check_modules(CORV_ASSIGNMENT_GLIB REQUIRED IMPORTED_TARGET glib-2.0)
corv_library(corv_prefpane_assignment STATIC
  SOURCES
  Assignment/AssignmentOptionsControllerFactory.cpp
  Assignment/FnKeyboardChooseViewController.cpp
  Assignment/PluginLocalizedStringReader.cpp
  Assignment/AssignmentKeys.cpp
  Assignment/AssignmentPictures.cpp
  Assignment/AssignmentModalNotice.cpp
  Assignment/AssignmentOptionsControllerRegistrations.cpp
  Assignment/Lists/AssignmentListReader.cpp
  Assignment/Lists/AssignmentMergeUtility.cpp
  Assignment/Lists/OfferedAssignments.cpp
  Assignment/Popup/AssignmentPopupGeometry.cpp
  Assignment/Popup/AssignmentPopupViewController.cpp
  Assignment/Plugins/PluginFiles.cpp
  Assignment/Plugins/PluginAssignmentsReader.cpp
  Assignment/Gestures/GestureSettings.cpp
  Assignment/Gestures/CustomGestureViewController.cpp
  Assignment/Gestures/AssignmentOptionsGestureEnableController.cpp
  Assignment/Gestures/FnGesturePopupViewController.cpp
  Assignment/Capture/KeyboardUsageOfScanCode.cpp
  Assignment/Capture/KeyboardGrab.cpp
  Assignment/Capture/CorvaneKeystrokeCaptureStaticTextFieldView.cpp
  Assignment/Editors/KeystrokeEditorParts.cpp
  Assignment/Editors/KeystrokeAssignmentViewController.cpp
  Assignment/Editors/KeystrokeDirectionsAssignmentViewController.cpp
  Assignment/Editors/ModifiersViewController.cpp
  Assignment/Editors/OpenActionViewController.cpp
  Assignment/Editors/ChoiceEditorParts.cpp
  Assignment/Editors/ClickViewController.cpp
  Assignment/Editors/HorizontalScrollingAssignmentViewController.cpp
  Assignment/Editors/ScreenCaptureViewController.cpp
  Assignment/Editors/MouseSensitivityViewController.cpp
  Assignment/Editors/CustomizableTaskListAssignmentViewController.cpp
  PUBLIC_LIBS corv_prefpane_notices corv_prefpane_sheets corv_prefpane_controls corv_prefpane_tooltips
    corv_prefpane_helpers
  LIBS corv_input corv_folded_text PkgConfig::CORV_ASSIGNMENT_GLIB)

# The assignment lists, as they ship: plain property lists in the resources' "Assignments".
file(GLOB assignment_lists CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/Assignment/Resources/Assignments/*.plist)
set(assignment_lists_stamp ${CMAKE_CURRENT_BINARY_DIR}/assignment_lists.stamp)
add_custom_command(OUTPUT ${assignment_lists_stamp}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CORV_PREFPANE_RESOURCES_DIR}/Assignments
  COMMAND ${CMAKE_COMMAND} -E copy ${assignment_lists} ${CORV_PREFPANE_RESOURCES_DIR}/Assignments
  COMMAND ${CMAKE_COMMAND} -E touch ${assignment_lists_stamp}
  DEPENDS ${assignment_lists}
  COMMENT "Copying the assignment lists"
  VERBATIM)
add_custom_target(brivel_assignment_lists ALL DEPENDS ${assignment_lists_stamp})
add_dependencies(brivel_resources brivel_assignment_lists)
if(CORV_BUILD_TESTS AND NOT CORV_FUZZ)
  add_subdirectory(Assignment/tests)
endif()
