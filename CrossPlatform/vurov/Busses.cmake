# The filter busses the device manager stacks over its HID bus: the combiner bus (the
# pieces of one device joined) and the pairing bus (Bluetooth devices followed through
# their pairings, with their pairing cache file): vurov_busses.

corv_library(vurov_busses STATIC
  SOURCES
    Source/CombinerDevice.cpp
    Source/CombinerBus.cpp
    Source/PairedCacheFile.cpp
    Source/PairingDevice.cpp
    Source/PairingBus.cpp
    Source/PairingBusEvents.cpp
    Source/PairingBusCache.cpp
  PUBLIC_LIBS vurov_discovery)

# The combiner bus and device on fake pieces.
corv_test(vurov_combiner_tests
  SOURCES tests/CombinerBusTest.cpp
  LIBS vurov_busses
  TSAN)

# A device in two pieces through the whole library, over the simulated HID back end.
corv_test(vurov_combiner_scenario_tests
  SOURCES tests/CombinerScenarioTest.cpp
  LIBS vurov_test_support vurov_manager corv_simulator_receiver
  TSAN)

# The pairing bus, its devices and its cache file on fakes.
corv_test(vurov_pairing_tests
  SOURCES tests/PairingDeviceTest.cpp tests/PairingBusTest.cpp tests/PairedCacheFileTest.cpp
  LIBS vurov_busses
  TSAN)

# A paired Bluetooth mouse through the whole library, over the simulated HID back end.
corv_test(vurov_pairing_scenario_tests
  SOURCES tests/PairingScenarioTest.cpp
  LIBS vurov_test_support vurov_manager corv_simulator_receiver
  TSAN)
