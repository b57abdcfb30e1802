# The device request engine and the feature protocol core: vurov_device, on top of
# vurov_runtime.

set(VUROV_DEVICE_SOURCES
  Source/VextorReport.cpp
  Source/VextorErrorResponse.cpp
  Source/ResponseMatching.cpp
  Source/SwidConflictTable.cpp
  Source/RootFeatureWire.cpp
  Source/FeatureSetWire.cpp
  Source/FirmwareInfoWire.cpp
  Source/FirmwareVersionText.cpp
  Source/Feature.cpp
  Source/Feature0000Root.cpp
  Source/Feature0001FeatureSet.cpp
  Source/Feature0003FirmwareInfo.cpp
  Source/DeviceRequestEngine.cpp
  Source/DeviceHardwareLink.cpp
  Source/UcObserver.cpp
  Source/Device.cpp
  Source/DeviceConnection.cpp
  Source/DeviceSettings.cpp
)

corv_library(vurov_device STATIC
  SOURCES ${VUROV_DEVICE_SOURCES}
  PUBLIC_LIBS vurov_runtime)

corv_test(vurov_device_wire_tests
  SOURCES
    tests/VextorWireTest.cpp
    tests/SwidConflictTableTest.cpp
    tests/FeatureWireExamplesTest.cpp
  LIBS vurov_device
  TSAN)

corv_test(vurov_device_feature_tests
  SOURCES
    tests/ModelDevice.cpp
    tests/FeatureFactoryTest.cpp
    tests/FeatureBaseTest.cpp
    tests/CoreFeaturesTest.cpp
  LIBS vurov_device corv_simulator)

corv_test(vurov_request_engine_tests
  SOURCES
    tests/EngineTestHost.cpp
    tests/RequestEngineTest.cpp
  LIBS vurov_test_threads_wait vurov_device corv_simulator
  TSAN)

corv_test(vurov_hardware_link_tests
  SOURCES tests/HardwareLinkTest.cpp
  LIBS vurov_test_threads_wait vurov_device vurov_macos corv_simulator
  TSAN)

# The device object: lifecycle, the firmware-check and settings checks, wireless status and
# the reset, over a rig of manager, hardware device and manual timers.
corv_test(vurov_device_object_tests
  SOURCES
    tests/DeviceLifecycleRig.cpp
    tests/TsanExceptionPtr.cpp
    tests/DeviceConnectionTest.cpp
    tests/DeviceSettingsTest.cpp
  LIBS vurov_test_threads_wait vurov_device corv_simulator
  TSAN)
