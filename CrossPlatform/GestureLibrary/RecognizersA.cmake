# Gesture recognizers, part A: conventions, cursor, scrolls, flicks and taps.
# Sources join the gesture library; tests build their own executable.
target_sources(corv_gesture PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/RecognizerProperties.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OneFingerCursorRecognizer.cpp)

corv_test(corv_gesture_recognizers_a_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/ConditionCheckerCases.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/CursorRecognizerCases.cpp
  LIBS corv_gesture
  LABELS gesture)
