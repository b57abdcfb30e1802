# The feature classes of the keyboard's per-host platforms: vurov_features_b, on the same
# frame as vurov_features.

corv_library(vurov_features_b STATIC
  SOURCES
    Source/Feature4531MultiPlatform.cpp
    Source/Feature2121HiResWheel.cpp
  PUBLIC_LIBS vurov_discovery)

# Each feature against the simulator, over the HID layer.
corv_test(vurov_features_b_tests
  SOURCES
    tests/FeatureRig.cpp tests/TsanExceptionPtr.cpp tests/SelfEndingThreadsWait.cpp
    tests/FeatureBRegistrationTest.cpp
    tests/HiResWheelFeatureTest.cpp
  LIBS vurov_features_b vurov_macos vurov_receiver corv_simulator
  TSAN)
