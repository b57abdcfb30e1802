# The simulated hub: a Vextor 2.0 device that answers for its accessories under their indexes.
corv_library(corv_simulator_accessory STATIC
  SOURCES AccessoryHub.cpp
  PUBLIC_LIBS corv_simulator)

corv_test(corv_simulator_accessory_tests
  SOURCES tests/AccessoryHubTest.cpp
  LIBS corv_simulator_accessory)
