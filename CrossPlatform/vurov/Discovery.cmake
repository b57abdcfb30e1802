# Feature discovery, the persistent feature cache and the firmware check: vurov_discovery,
# on top of the request engine and feature protocol core (vurov_device).

find_package(OpenSSL REQUIRED)

set(VUROV_DISCOVERY_SOURCES
  Source/HexText.cpp
  Source/FeatureCacheFileNames.cpp
  Source/FeatureCacheDocument.cpp
  Source/PrivateFile.cpp
  Source/FeatureCache.cpp
  Source/FirmwareCheck.cpp
  Source/TypedFeatureLookup.cpp
  Source/Feature0020ConfigChange.cpp
  Source/Feature1D4BWirelessStatus.cpp
  Source/FeatureTables.cpp
  Source/DeviceDiscovery.cpp
  Source/DeviceOperation.cpp
  Source/DeviceAttributes.cpp
  Source/Feature0000PellarRoot.cpp
  Source/Feature0001PellarFeatureSet.cpp
  Source/SharedLinkDevice.cpp
  Source/AccessoryDevice.cpp
  Source/AccessoryBus.cpp
  Source/DeviceAccessoryBus.cpp
)

# The device object (in vurov_device) keeps its discovery state and operations here; the
# two libraries refer to each other. Static libraries may; shared objects may not, so
# where the project's libraries are shared, both are one.
if(CORV_SHARED_LIBS)
  target_sources(vurov_device PRIVATE ${VUROV_DISCOVERY_SOURCES})
  target_link_libraries(vurov_device PRIVATE OpenSSL::Crypto)
  add_library(vurov_discovery INTERFACE)
  target_link_libraries(vurov_discovery INTERFACE vurov_device)
else()
  corv_library(vurov_discovery STATIC
    SOURCES ${VUROV_DISCOVERY_SOURCES}
    PUBLIC_LIBS vurov_device
    LIBS OpenSSL::Crypto)
  target_link_libraries(vurov_device PUBLIC vurov_discovery)
endif()

corv_test(vurov_feature_cache_tests
  SOURCES
    tests/RuntimeTestSupport.cpp
    tests/FeatureCacheTest.cpp
  LIBS vurov_discovery
  TSAN)
if(TARGET vurov_feature_cache_tests)
  target_compile_definitions(vurov_feature_cache_tests PRIVATE CORV_VENDOR_ID=${CORV_VENDOR_ID})
endif()

corv_test(vurov_firmware_check_tests
  SOURCES
    tests/RuntimeTestSupport.cpp
    tests/FirmwareCheckTest.cpp
  LIBS vurov_discovery
  TSAN)

corv_test(vurov_typed_feature_lookup_tests
  SOURCES
    tests/RuntimeTestSupport.cpp
    tests/TypedFeatureLookupTest.cpp
  LIBS vurov_discovery
  TSAN)

corv_test(vurov_async_feature_tests
  SOURCES
    tests/ModelDevice.cpp
    tests/AsyncFeaturesTest.cpp
  LIBS vurov_discovery corv_simulator
  TSAN)

corv_test(vurov_feature_tables_tests
  SOURCES tests/FeatureTablesTest.cpp
  LIBS vurov_discovery
  TSAN)

corv_test(vurov_device_discovery_tests
  SOURCES tests/DeviceDiscoveryTest.cpp tests/TsanExceptionPtr.cpp
  LIBS vurov_test_threads_wait vurov_discovery vurov_macos vurov_receiver corv_simulator
  TSAN)

corv_test(vurov_device_operation_tests
  SOURCES tests/DeviceOperationTest.cpp tests/TsanExceptionPtr.cpp
  LIBS vurov_test_threads_wait vurov_discovery vurov_macos vurov_receiver corv_simulator
  TSAN)

corv_test(vurov_device_attribute_tests
  SOURCES tests/DeviceAttributesTest.cpp tests/TsanExceptionPtr.cpp
  LIBS vurov_test_threads_wait vurov_discovery vurov_macos vurov_receiver corv_simulator
  TSAN)

# The accessory bus and its devices on a simulated hub.
corv_test(vurov_accessory_bus_tests
  SOURCES tests/AccessoryBusTest.cpp
  LIBS vurov_discovery vurov_tavrin corv_simulator_accessory
  TSAN)

# A hub and its accessories through the whole library, over the simulated HID back end.
corv_test(vurov_accessory_scenario_tests
  SOURCES tests/AccessoryScenarioTest.cpp
  LIBS vurov_test_support vurov_manager corv_simulator_accessory corv_simulator_receiver
  TSAN)
