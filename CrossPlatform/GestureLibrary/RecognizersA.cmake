# Gesture recognizers, part A: conventions, cursor, scrolls, flicks and taps.
# Sources join the gesture library; tests build their own executable.
target_sources(corv_gesture PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/RecognizerProperties.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OneFingerCursorRecognizer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NFingersDoubleTap.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OneFingerDoubleTap.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TwoFingerDoubleTap.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ThreeFingerDoubleTap.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OneFingerDoubleTapTouchPad.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LastFingerTap.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OneFingerTap.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TwoFingerGestureThirdFingerTap.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ThreeFingerGestureFourthFingerTap.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NFingersSingleTap.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TwoFingerSingleTap.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ThreeFingerSingleTap.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FourFingerCursorScrollRecognizer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TwoFingerScrollRecognizer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlickRecognizer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlickRecognizerMouse.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlickRecognizerTouchPad.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OneFingerTapDrag.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OneFingerPanScroll.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OneFingerDoubleTapMouse.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TwoFingerDoubleTapMouse.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OneFingerDoubleTapMouseWindows.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TwoFingerDoubleTapMouseWindows.cpp)

corv_test(corv_gesture_recognizers_a_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/ConditionCheckerCases.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/CursorRecognizerCases.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/DoubleTapCases.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/LastFingerTapCases.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/SingleTapCases.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/FourFingerCursorScrollCases.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/TwoFingerScrollCases.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/FlickCases.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/TapDragCases.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/PanScrollCases.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/MouseDoubleTapCases.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/FactoryOverrideCases.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/CrossRecognizerCases.cpp
  LIBS corv_gesture
  LABELS gesture)
