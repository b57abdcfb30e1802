# The simulated receiver: register file, pairing slots, notifications and forwarding; its
# report socket, and its server for other processes through the device folder.
find_package(nlohmann_json REQUIRED)
corv_library(corv_simulator_receiver STATIC
  SOURCES SimulatedReceiver.cpp SimulatedReceiverLink.cpp SimulatedReceiverFolder.cpp
    PairedDeviceModel.cpp ControlCommand.cpp UhidDevice.cpp UhidReceiver.cpp HostSharedDevice.cpp PivexAnswers.cpp
  PUBLIC_LIBS corv_simulator
  LIBS nlohmann_json::nlohmann_json)

add_executable(corv-sim-receiver SimulatedReceiverServer.cpp)
target_compile_options(corv-sim-receiver PRIVATE ${CORV_WARNINGS})
target_link_libraries(corv-sim-receiver PRIVATE corv_simulator_receiver)

corv_test(corv_simulator_receiver_tests
  SOURCES tests/SimulatedReceiverTest.cpp tests/SimulatedReceiverFolderTest.cpp tests/PairedDeviceModelTest.cpp
    tests/HostSharedDeviceTest.cpp
  LIBS corv_simulator_receiver)
if(TARGET corv_simulator_receiver_tests)
  add_dependencies(corv_simulator_receiver_tests corv-sim-receiver)
endif()
