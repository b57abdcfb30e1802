# Gesture recognizers, part B: zoom, rotate, spread and pinch, back plate,
# swipes, three-finger drag and edge swipes. Sources join the gesture library;
# tests build their own executable.
target_sources(corv_gesture PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/TwoFingerBackPlateRecognizer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TwoFingerRotateRecognizer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TwoFingerZoomRecognizer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FourFingerSpreadPinchRecognizer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NFingerSwipeBase.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NFingerSwipeRecognizer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ThreeFingerSwipeRecognizer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ThreeFingerHorzSwipeRecognizerWindows.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ThreeFingerVertSwipeRecognizerWindows.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FourFingerSwipeRecognizer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TwoFingerHorzEdgeSwipeRecognizer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ThreeFingerDrag.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TwoFingerHorzSwipeRecognizer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TwoFingerVertSwipeRecognizer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OneFingerEdgeRecognizer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OneFingerEdgeRecognizerTouchPad.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OneFingerSingleEdgeRecognizerMouse.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OneFingerLeftEdgeRecognizerMouse.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OneFingerRightEdgeRecognizerMouse.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OneFingerHorizontalSwipe.cpp)

corv_test(corv_gesture_recognizers_b_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/BackPlateRecognizerCases.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/RotateRecognizerCases.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/ZoomRecognizerCases.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/SpreadPinchRecognizerCases.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/SwipeRecognizerCases.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/SwipeVariantCases.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/EdgeSwipeRecognizerCases.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/ThreeFingerDragCases.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/TwoFingerSwipeCases.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/RecognizersBRandomFrames.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/OneFingerEdgeCases.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/OneFingerHorizontalSwipeCases.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/RecognizersBFactoryCases.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/CrossRecognizerBCases.cpp
  LIBS corv_gesture corv_gesture_replay
  LABELS gesture)
