# The filter busses the device manager stacks over its HID bus: vurov_busses.

corv_library(vurov_busses STATIC
  SOURCES
    Source/CombinerDevice.cpp
    Source/CombinerBus.cpp
  PUBLIC_LIBS vurov_discovery)

# The combiner bus and device on fake pieces.
corv_test(vurov_combiner_tests
  SOURCES tests/CombinerBusTest.cpp
  LIBS vurov_busses
  TSAN)

# A device in two pieces through the whole library, over the simulated HID back end.
corv_test(vurov_combiner_scenario_tests
  SOURCES tests/CombinerScenarioTest.cpp tests/ManagerTestDoubles.cpp tests/SimulatedManagerFixture.cpp
    tests/TsanSuppressions.cpp tests/SelfEndingThreadsWait.cpp
  LIBS vurov_manager corv_simulator_receiver
  TSAN)
