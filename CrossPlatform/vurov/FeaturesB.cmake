# The feature classes of the keyboard's per-host platforms: vurov_features_b, on the same
# frame as vurov_features.

corv_library(vurov_features_b STATIC
  SOURCES
    Source/Feature4531MultiPlatform.cpp
    Source/Feature2121HiResWheel.cpp
    Source/GestureDescriptor.cpp
    Source/GestureEventDecoding.cpp
    Source/Feature6501Gestures.cpp
    Source/Feature6501GestureSettings.cpp
    Source/Feature2150Thumbwheel.cpp
    Source/Feature4600Vantor.cpp
    Source/Feature2130RatchetWheel.cpp
  PUBLIC_LIBS vurov_discovery)

# Each feature against the simulator, over the HID layer.
corv_test(vurov_features_b_tests
  SOURCES
    tests/FeatureRig.cpp tests/TsanExceptionPtr.cpp
    tests/FeatureBRegistrationTest.cpp
    tests/HiResWheelFeatureTest.cpp
    tests/GestureDecodingTest.cpp
    tests/GesturesFeatureTest.cpp
    tests/ThumbwheelFeatureTest.cpp
    tests/RatchetWheelFeatureTest.cpp
    tests/DialFeatureTest.cpp
    tests/FeatureBEventNamesTest.cpp
    tests/FeatureBLogTextsTest.cpp
  LIBS vurov_test_threads_wait vurov_features_b vurov_macos vurov_receiver corv_simulator
  TSAN)

# The button swap, wheel mode, resolution, pointer scaling, analytics, Fn inversion, lock
# key and dual platform feature classes.
target_sources(vurov_features_b PRIVATE
  Source/Feature2005ButtonSwapCancel.cpp
  Source/Feature211XPivexBase.cpp Source/Feature2110Pivex.cpp Source/Feature2111PivexWithTunableTorque.cpp
  Source/Feature2201AdjustableDPI.cpp Source/Feature2205PointerMotionScaling.cpp
  Source/Feature2250ActivityTracking.cpp Source/Feature2251MouseWheelAnalytics.cpp
  Source/Feature40A0FnInversion.cpp Source/Feature40A2FnInversion.cpp Source/Feature40A3FnInversion.cpp
  Source/Feature4220LockKeyState.cpp Source/Feature4530DualPlatform.cpp)

# Those classes against the simulator, over the HID layer.
corv_test(vurov_settings_features_tests
  SOURCES
    tests/FeatureRig.cpp tests/ModelDevice.cpp tests/TsanExceptionPtr.cpp
    tests/ButtonSwapAndWheelModeTest.cpp tests/SensorResolutionTest.cpp
    tests/AnalyticsFeaturesTest.cpp tests/KeyboardSettingFeaturesTest.cpp
    tests/SettingsFeatureRegistrationTest.cpp
  LIBS vurov_test_threads_wait vurov_features_b vurov_macos vurov_receiver corv_simulator
  TSAN)

# The Pellar++ root and feature set, as a program that links the static library sees them.
corv_test(vurov_pellar_registration_tests
  SOURCES tests/PellarRegistrationTest.cpp
  LIBS vurov_discovery)
