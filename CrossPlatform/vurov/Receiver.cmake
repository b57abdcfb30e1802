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
  PUBLIC_LIBS vurov_runtime)

corv_test(vurov_receiver_tests
  SOURCES
    tests/Vxr10RequestsTest.cpp
    tests/ReceiverNotificationTest.cpp
    tests/BleTorvDiscoveryTablesTest.cpp
    tests/PellarPacketTest.cpp
    tests/PellarTransportFormatTest.cpp
  LIBS vurov_receiver)
