# The maker's legacy devices for the filter drivers: the five Bluetooth models, the
# Tavrin receiver with its Vextor 1.0 mice and the corded mice. Their byte layouts are
# the drivers' own (CorvBrivelDriver/layouts).
corv_library(corv_simulator_legacy STATIC
  SOURCES legacy/LegacyBluetoothModels.cpp legacy/LegacyHidLink.cpp legacy/TavrinReceiver.cpp legacy/CordedMice.cpp
  PUBLIC_LIBS corv_simulator corv_hid corv_runloop
  LIBS corv_gesture_replay)
