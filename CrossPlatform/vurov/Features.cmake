# The feature classes of the device features the agent uses (identity, battery, lighting,
# hosts, backlight, special keys): vurov_features, on top of the request engine and the
# feature objects the device itself needs (vurov_discovery).

corv_library(vurov_features STATIC
  SOURCES
    Source/Feature0005DeviceNameType.cpp
    Source/Feature0021CryptoIdentifier.cpp
    Source/Feature1000BatteryUnifiedLeveStatus.cpp
    Source/Feature1004UnifiedBattery.cpp
    Source/Feature1300LEDControl.cpp
    Source/Feature1814ChangeHost.cpp
    Source/Feature1815HostsInfos.cpp
    Source/Feature1981KeyboardBacklight.cpp
    Source/Feature1982Backlight.cpp
    Source/Feature1B04DivertedControls.cpp
  PUBLIC_LIBS vurov_discovery)

# Each feature against the simulator, over the HID layer.
corv_test(vurov_features_tests
  SOURCES
    tests/FeatureRig.cpp tests/TsanExceptionPtr.cpp
    tests/DivertedControlsFeatureTest.cpp
    tests/IdentityFeaturesTest.cpp
    tests/BatteryFeaturesTest.cpp
    tests/LightingFeaturesTest.cpp
    tests/HostFeaturesTest.cpp
    tests/FeatureRegistrationTest.cpp
  LIBS vurov_test_threads_wait vurov_features vurov_macos vurov_receiver corv_simulator
  TSAN)
