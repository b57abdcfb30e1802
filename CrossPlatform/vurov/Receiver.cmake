# The receiver protocol and the receiver's transport layers: Vextor 1.0 register messages,
# receiver notifications and discovery tables, and the Pellar++ packet and transport forms.

corv_library(vurov_receiver STATIC
  SOURCES
    Source/Vxr10Message.cpp
    Source/Vxr10Requests.cpp
    Source/ReceiverNotification.cpp
    Source/BleTorvDiscoveryTables.cpp
    Source/PellarPacketFormat.cpp
    Source/PellarReassembler.cpp
    Source/PellarTransportFormat.cpp
    Source/AdapterDevice.cpp
    Source/PellarPacketLayer.cpp
    Source/PellarTransport.cpp
    Source/Vxr10Command.cpp
  PUBLIC_LIBS vurov_runtime)

# The receiver bus and the devices behind its slots, over the device request engine.
corv_library(vurov_tavrin STATIC
  SOURCES
    Source/TavrinReportTap.cpp
    Source/TavrinDevice.cpp
    Source/TavrinConnectionPasses.cpp
    Source/TavrinBus.cpp
  PUBLIC_LIBS vurov_receiver vurov_device)

corv_test(vurov_receiver_tests
  SOURCES
    tests/Vxr10RequestsTest.cpp
    tests/ReceiverNotificationTest.cpp
    tests/BleTorvDiscoveryTablesTest.cpp
    tests/PellarPacketTest.cpp
    tests/PellarTransportFormatTest.cpp
  LIBS vurov_receiver)

# The adapter device and the Pellar++ layers over a fake link; futures run on the thread pool.
corv_test(vurov_pellar_layer_tests
  SOURCES tests/PellarLayersTest.cpp
  LIBS vurov_receiver
  TSAN)

# The library's receiver forms against the simulated receiver, written apart from them.
corv_test(vurov_receiver_simulator_tests
  SOURCES tests/ReceiverSimulatorAgreementTest.cpp tests/Vxr10CommandTest.cpp
  LIBS vurov_receiver corv_simulator_receiver)

# The receiver bus on the simulated receiver.
corv_test(vurov_tavrin_tests
  SOURCES tests/TavrinBusTest.cpp tests/TavrinConnectionPassesTest.cpp
  LIBS vurov_test_threads_wait vurov_tavrin corv_simulator_receiver
  TSAN)

# The receiver bus over the platform back end's HID bus and the simulated receiver's socket.
corv_test(vurov_tavrin_hid_path_tests
  SOURCES tests/TavrinBusHidPathTest.cpp
  LIBS vurov_test_threads_wait vurov_tavrin vurov_macos corv_simulator_receiver
  TSAN)

corv_test(vurov_device_behind_receiver_tests
  SOURCES tests/DeviceBehindReceiverTest.cpp tests/TsanExceptionPtr.cpp
  LIBS vurov_test_threads_wait vurov_tavrin corv_simulator_receiver
  TSAN)
