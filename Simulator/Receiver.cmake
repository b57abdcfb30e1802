# The simulated receiver: register file, pairing slots, notifications and forwarding.
corv_library(corv_simulator_receiver STATIC
  SOURCES SimulatedReceiver.cpp
  PUBLIC_LIBS corv_simulator)

corv_test(corv_simulator_receiver_tests
  SOURCES tests/SimulatedReceiverTest.cpp
  LIBS corv_simulator_receiver)
