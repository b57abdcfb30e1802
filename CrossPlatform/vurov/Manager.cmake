# The device manager and the library's facade: vurov_manager, over the device objects,
# the receiver's transport layers and the platform back end.

corv_library(vurov_manager STATIC
  SOURCES
    Source/DeviceManager.cpp
    Source/DeviceManagerBusses.cpp
    Source/DeviceManagerArrival.cpp
    Source/DeviceManagerConfig.cpp
    Source/DeviceManagerServices.cpp
    Source/CVurov.cpp
  PUBLIC_LIBS vurov_discovery vurov_tavrin vurov_macos vurov_busses)

# The timer and the configuration store (runtime) on a fake clock.
corv_test(vurov_timer_tests
  SOURCES tests/TimerTest.cpp tests/ConfigurationTest.cpp
  LIBS vurov_runtime
  TSAN)

# The device manager over busses, devices and timers of the tests' own.
corv_test(vurov_manager_tests
  SOURCES tests/DeviceManagerTest.cpp tests/DeviceManagerRetryTest.cpp
    tests/CVurovTest.cpp
  LIBS vurov_test_support vurov_manager
  TSAN)

# The first settings write, the wake and the shutdown of a receiver with two paired
# devices next to a USB and a BLE device, every one with the configuration cookie.
corv_test(vurov_manager_configuration_scenario_tests
  SOURCES tests/DeviceManagerConfigurationScenarioTest.cpp
  LIBS vurov_test_support vurov_manager corv_simulator_receiver
  TSAN)

# The library as the agent configures it, over the HID bus on the simulated back end.
corv_test(vurov_manager_scenario_tests
  SOURCES tests/DeviceManagerScenarioTest.cpp
  LIBS vurov_test_support vurov_manager corv_simulator_receiver
  TSAN)

# The add-bus retry driven by a simulated receiver that refuses its enumeration, on a
# retry timer whose clock the test moves.
corv_test(vurov_manager_receiver_retry_tests
  SOURCES tests/DeviceManagerReceiverRetryTest.cpp
  LIBS vurov_test_support vurov_manager corv_simulator_receiver
  TSAN)
