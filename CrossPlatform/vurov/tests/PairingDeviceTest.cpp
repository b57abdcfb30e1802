// The pairing device on fake channels and Bluetooth device objects: a corded device, the
// three Bluetooth facts (real-time state, connection, data channel) and what each operation
// requires of them, the pairing and its radio, channels coming and going, monitors, and
// Bluetooth events racing the device's callers.

#include "CrossPlatform/vurov/tests/PairingFixture.h"

#include <atomic>
#include <thread>

namespace vurov::pairing_testing {
namespace {

// Waits for the write to finish and turns its outcome into a code: Success when get() returns,
// otherwise the code the VurovException carries. An exception of another type isn't caught here
// and fails the test.
ErrorCode failure_of(future<void> written) {
  try {
    written.get();
  } catch (const VurovException& e) {
    return e.status().code();
  }
  return ErrorCode::Success;
}

class PairingDeviceTest : public PairingFixture {
 protected:
  // Each call makes a new device on the one bus theBus() returns, so two devices of a test share
  // the bus but no state. A null btdev gives a corded device, and "Given" is the name a device
  // shows as long as its Bluetooth object has none.
  std::shared_ptr<PairingDevice> make(std::shared_ptr<IHardwareDevice> hwdev, std::shared_ptr<IBluetoothDevice> btdev,
                                      std::string radio = IIBluetoothBus::unknown_radio,
                                      BusType type = BusType::Bluetooth, std::string path = "hid:1") {
    return PairingDevice::create(theBus(), std::move(hwdev), std::move(path), 0xB023, "Given", std::move(btdev),
                                 std::move(radio), type);
  }
  // Read is left out on purpose: a reader makes the device open its channel once connected, which
  // adds "open" entries to the journal. Tests that want this subscribe Read themselves. The base
  // has to be named because Watcher inherits a subscribe from four Subscriber bases, and an
  // unqualified call would be ambiguous.
  void watch(const std::shared_ptr<PairingDevice>& device) {
    watcher.Subscriber<IIHardwareDevice::Connect>::subscribe(device, watcher.at_once());
    watcher.Subscriber<IIHardwareDevice::FastDisconnect>::subscribe(device, watcher.at_once());
  }
};

TEST_F(PairingDeviceTest, ACordedDeviceWithoutChannelIsConnectedVisibleAndRefusesWrites) {
  auto device = make(nullptr, nullptr, "", BusType::USB);
  EXPECT_TRUE(device->connected());
  EXPECT_TRUE(device->open());
  EXPECT_TRUE(journal->take().empty());
  EXPECT_EQ(failure_of(device->write(Bytes(7, 0x10), false)), ErrorCode::NotConnected);
  EXPECT_EQ(errcode, ErrorCode::NotConnected);
  // Vxr20 is the answer while there is no channel to ask. FakeChannel answers Pellpp, so the
  // change at the end of the test shows that the question is then passed on.
  EXPECT_EQ(device->feature_protocol(), FeatureProtocol::Vxr20);
  EXPECT_TRUE(device->visible());
  EXPECT_TRUE(device->detect_device_unpaired());
  // An empty radio means no pairing, while "unknown" means the radio is still to be learnt, which
  // must not be taken for unpaired.
  EXPECT_FALSE(make(nullptr, nullptr, "unknown", BusType::USB)->detect_device_unpaired());
  Strings paths;
  device->paths(&paths);
  EXPECT_EQ(paths, Strings{"hid:1"});
  // With a channel, writes go through and the channel answers for the protocol.
  device->data_connect(channel("hid:1", BusType::USB));
  EXPECT_EQ(failure_of(device->write(Bytes(7, 0x10), false)), ErrorCode::Success);
  EXPECT_EQ(journal->take(), Strings{"write hid:1 7"});
  EXPECT_EQ(device->feature_protocol(), FeatureProtocol::Pellpp);
}

TEST_F(PairingDeviceTest, TheBusPortTellsClassicBlevextorAndRavlo) {
  struct Case {
    BusType object;  // the Bluetooth device object's type; Accessory stands for none
    BusType given;
    int port;
    bool ravlo;
  };
  // A BLE object with an Unknown given type is port 2 and ravlo; a BLE object with another given
  // type is port 1. Without an object the given type decides: BLE is 1, USB and Unknown are 0. So
  // {BLE, Unknown} gives 2, but {Accessory, Unknown} gives 0.
  const Case cases[] = {
      {BusType::BLE, BusType::Unknown, 2, true},     {BusType::BLE, BusType::USB, 1, false},
      {BusType::BLE, BusType::BLE, 1, false},        {BusType::Bluetooth, BusType::Unknown, 0, false},
      {BusType::Accessory, BusType::BLE, 1, false},  {BusType::Accessory, BusType::USB, 0, false},
      {BusType::Accessory, BusType::Unknown, 0, false},
  };
  for (const auto& c : cases) {
    // Names the failing row by both enum values in one number, the object's type in the tens.
    SCOPED_TRACE(static_cast<int>(c.object) * 10 + static_cast<int>(c.given));
    std::shared_ptr<IBluetoothDevice> btdev;
    if (c.object != BusType::Accessory) btdev = std::make_shared<FakeBluetoothDevice>("bt:1", c.object);
    auto device = make(nullptr, btdev, "hci0", c.given);
    EXPECT_EQ(device->bus_port(), c.port);
    EXPECT_EQ(device->ravlo(), c.ravlo);
    // When there is an object its type wins over the given one: a BLE object given as USB reports
    // BLE.
    EXPECT_EQ(device->bus_type(), btdev ? c.object : c.given);
  }
}

TEST_F(PairingDeviceTest, AFastDisconnectStopsWritesAndConnectedHandlesTheDisconnectAtOnce) {
  auto btdev = pairedOn("hid:1");
  // Set before the device is made, because make() passes the unknown radio here and the device can
  // learn "hci0" only from an object that is already connected.
  btdev->setConnected(true, "hci0");
  auto hwdev = channel("hid:1");
  auto device = make(hwdev, btdev);
  EXPECT_EQ(device->pairing(), "hci0");  // learnt at creation from the connected object
  watch(device);  // a Connect subscriber makes the device look at the object at once
  EXPECT_EQ(journal->take(), Strings{"connect hid:1"});
  EXPECT_TRUE(device->connected());
  EXPECT_EQ(failure_of(device->write(Bytes(7, 0x10), false)), ErrorCode::Success);
  // Drops the entry of the write that succeeded, so that the next check sees only what the
  // disconnect causes.
  journal->take();

  btdev->setConnected(false);
  btdev->fastDisconnect();
  // The event alone is enough to refuse writes. Nothing reaches the channel, and the watcher has
  // not been told yet either: the journal stays empty until connected() is called.
  EXPECT_EQ(failure_of(device->write(Bytes(7, 0x10), false)), ErrorCode::NotConnected);
  EXPECT_TRUE(journal->take().empty());
  // More than a getter: it finds the object disconnected and does the work of the disconnect in
  // this call, closing the channel first and then telling the subscribers.
  EXPECT_FALSE(device->connected());
  EXPECT_EQ(journal->take(), (Strings{"close hid:1", "fast-disconnect", "disconnect hid:1"}));
  // The disconnect event that follows finds nothing left to do.
  device->onBtDisconnect();
  EXPECT_TRUE(journal->take().empty());
}

TEST_F(PairingDeviceTest, TheConnectionTurnsOnOnceAndOpensTheChannelsOfAReader) {
  auto btdev = pairedOn("hid:1");
  auto hwdev = channel("hid:1");
  auto device = make(hwdev, btdev, "hci0");
  watch(device);
  watcher.Subscriber<IIHardwareDevice::Read>::subscribe(device, watcher.at_once());
  journal->take();
  // Paired and with a channel, yet not connected, because the Bluetooth object itself says it
  // isn't.
  EXPECT_FALSE(device->connected());
  EXPECT_TRUE(device->open());  // nothing to open yet
  EXPECT_TRUE(journal->take().empty());
  btdev->setConnected(true, "hci0");
  // setConnected() changes only what the object reports; the device acts when it is told. It opens
  // the channel before it announces the connection, so a Connect subscriber finds the channel
  // open.
  device->onBtConnect("hci0");
  EXPECT_EQ(journal->take(), (Strings{"open hid:1", "connect hid:1"}));
  device->onBtConnect("hci1");  // already connected: only the pairing follows
  EXPECT_TRUE(journal->take().empty());
  EXPECT_EQ(device->pairing(), "hci1");
  // The report passes through the device to its reader. The journal holds the first byte in
  // decimal, so 0x11 appears as 17.
  hwdev->read({0x11});
  EXPECT_EQ(journal->take(), Strings{"read 17"});
}

TEST_F(PairingDeviceTest, ThePairingChangesOnlyByRadioAndUnpairsOnlyItsOwnRadio) {
  auto btdev = pairedOn("hid:1", BusType::Bluetooth, "hci0");
  // Subscribed before the radio is known, so that the plug announced when it resolves is caught.
  follow();
  auto device = make(nullptr, btdev, "unknown");
  theBus();
  // An empty radio says nothing about where the device is paired and must not replace "unknown",
  // or the device would count as unpaired.
  device->update_pairing("");
  EXPECT_EQ(device->pairing(), "unknown");
  device->onBtPairingResolve("hci0");
  EXPECT_EQ(device->pairing(), "hci0");
  EXPECT_EQ(journal->take(), Strings{"plug hid:1"});  // visible on its radio: announced
  device->update_pairing("hci0");
  // Resolving only fills in an unknown radio. A connection is stronger news: onBtConnect() with
  // another radio does move the pairing.
  device->onBtPairingResolve("hci1");  // known already
  EXPECT_EQ(device->pairing(), "hci0");
  EXPECT_TRUE(journal->take().empty());

  device->onBtUnpair("hci7");  // another radio: kept, the bus looks again
  EXPECT_EQ(device->pairing(), "hci0");
  EXPECT_TRUE(journal->take().empty());  // still visible: nothing to say
  // The object's state changes before the event, so that when the bus looks again it finds the
  // device no longer visible and announces the unplug.
  btdev->setPaired("hci0", false);
  device->onBtUnpair("hci0");
  EXPECT_EQ(device->pairing(), "");
  EXPECT_EQ(journal->take(), Strings{"unplug hid:1"});
  EXPECT_TRUE(device->detect_device_unpaired());
}

TEST_F(PairingDeviceTest, AKnownRadioTheObjectIsNoLongerPairedOnMeansUnpaired) {
  auto btdev = pairedOn("hid:1", BusType::Bluetooth, "hci0");
  auto device = make(nullptr, btdev, "unknown");
  // With the radio unknown there is no radio to ask the object about, so the device is not
  // declared unpaired. Once "hci0" is known, the object's answer for that radio decides.
  EXPECT_FALSE(device->detect_device_unpaired());
  device->update_pairing("hci0");
  EXPECT_FALSE(device->detect_device_unpaired());
  // No unpair event is sent: detect_device_unpaired() and visible() ask the object when they are
  // called and notice the change by themselves.
  btdev->setPaired("hci0", false);
  EXPECT_TRUE(device->detect_device_unpaired());
  EXPECT_FALSE(device->visible());
}

TEST_F(PairingDeviceTest, ChannelsComeAndGoAndASecondReaderSubscribesNothingMore) {
  auto btdev = pairedOn("hid:1");
  btdev->setConnected(true, "hci0");
  auto device = make(nullptr, btdev, "hci0");
  watch(device);
  watcher.Subscriber<IIHardwareDevice::Read>::subscribe(device, watcher.at_once());
  Watcher second(journal);
  second.Subscriber<IIHardwareDevice::Read>::subscribe(device, second.at_once());
  journal->take();
  auto first = channel("hid:1");
  device->data_connect(first);
  // Two readers listen to the device, but the device subscribes to its channel once. A second
  // subscription would deliver each report twice.
  EXPECT_EQ(first->readers(), 1u);
  EXPECT_EQ(journal->take(), Strings{"connect hid:1"});
  device->data_connect(channel("hid:1b"));  // the first stays
  EXPECT_TRUE(journal->take().empty());
  Strings paths;
  device->paths(&paths);
  EXPECT_EQ(paths, Strings{"hid:1"});
  device->data_disconnect();
  EXPECT_EQ(journal->take(), Strings{"disconnect hid:1"});
  // With no channel left there is nothing to drop, so the disconnect is not announced a second
  // time.
  device->data_disconnect();
  EXPECT_TRUE(journal->take().empty());
  // The object still reports a connection; being connected takes a channel as well.
  EXPECT_FALSE(device->connected());
}

TEST_F(PairingDeviceTest, AChannelLetGoNeitherSpeaksForTheDeviceNorDropsItsSuccessor) {
  auto btdev = pairedOn("hid:1");
  btdev->setConnected(true, "hci0");
  auto device = make(nullptr, btdev, "hci0");
  watch(device);
  watcher.Subscriber<IIHardwareDevice::Read>::subscribe(device, watcher.at_once());
  auto gone = channel("hid:1");
  device->data_connect(gone);
  device->data_disconnect(gone);
  // Same path as the channel let go but a different object, so the test can tell whether the
  // device goes by object or by path.
  auto back = channel("hid:1");
  device->data_connect(back);
  // Letting a channel go also ends the device's subscription to it; otherwise its late reports
  // would still get through.
  EXPECT_EQ(gone->readers(), 0u);
  EXPECT_EQ(journal->take(), (Strings{"connect hid:1", "disconnect hid:1", "connect hid:1"}));
  // The old channel's late news is not the device's.
  gone->fastDisconnect();
  gone->read(Bytes{0x11});
  // Names a channel that is no longer the device's, so it does nothing. If paths were compared,
  // this would drop the new channel.
  device->data_disconnect(gone);
  EXPECT_TRUE(journal->take().empty());
  EXPECT_TRUE(device->connected());
  // The new one's is.
  back->read(Bytes{0x12});
  back->fastDisconnect();
  EXPECT_EQ(journal->take(), (Strings{"read 18", "fast-disconnect"}));
  device->data_disconnect(back);
  EXPECT_EQ(journal->take(), Strings{"disconnect hid:1"});
  EXPECT_FALSE(device->connected());
}

TEST_F(PairingDeviceTest, AFailedCheckAfterATimeoutDropsTheChannelOfABluetoothDeviceOnly) {
  auto btdev = pairedOn("hid:1");
  btdev->setConnected(true, "hci0");
  auto hwdev = channel("hid:1");
  auto device = make(hwdev, btdev, "hci0");
  watch(device);
  journal->take();
  // The channel now answers that it did not survive the timeout. For a Bluetooth device this ends
  // the channel, and the disconnect is announced within the call.
  hwdev->survives = false;
  EXPECT_FALSE(device->verify_connection_following_timeout());
  EXPECT_EQ(journal->take(), Strings{"disconnect hid:1"});
  EXPECT_FALSE(device->verify_connection_following_timeout());  // no channel any more

  auto corded = channel("usb:1", BusType::USB);
  corded->survives = false;
  auto plain = make(corded, nullptr, "", BusType::USB, "usb:1");
  EXPECT_FALSE(plain->verify_connection_following_timeout());
  // A corded device passes on the channel's answer but keeps the channel, so it can answer true
  // again once the channel recovers.
  EXPECT_TRUE(plain->connected());
  corded->survives = true;
  EXPECT_TRUE(plain->verify_connection_following_timeout());
}

TEST_F(PairingDeviceTest, MonitorsAreReadLikeTheChannelAndDetachedByPath) {
  auto btdev = pairedOn("hid:1", BusType::BLE);
  auto device = make(nullptr, btdev, "hci0");
  watcher.Subscriber<IIHardwareDevice::Read>::subscribe(device, watcher.at_once());
  auto monitor = channel("ravlo:1", BusType::Unknown);
  // A null monitor is ignored.
  device->add_monitor(nullptr);
  device->add_monitor(monitor);
  // The device has no channel and its object is not connected, yet the report reaches the reader:
  // 0x42 is journalled as 66.
  monitor->read({0x42});
  EXPECT_EQ(journal->take(), Strings{"read 66"});
  EXPECT_EQ(device->remove_monitor(channel("ravlo:2", BusType::Unknown)), nullptr);
  // A new object with the monitor's path is enough to find it, and what comes back is the monitor
  // that was added, not the argument.
  EXPECT_EQ(device->remove_monitor(channel("ravlo:1", BusType::Unknown)), monitor);
  device->add_monitor(monitor);
  // Null matches whatever monitor is attached; with none attached the result is null too.
  EXPECT_EQ(device->remove_monitor(nullptr), monitor);
  EXPECT_EQ(device->remove_monitor(nullptr), nullptr);
}

TEST_F(PairingDeviceTest, TheNameComesFromTheObjectOnceItHasOne) {
  auto btdev = std::make_shared<FakeBluetoothDevice>("bt:1", BusType::Bluetooth, "");
  auto device = make(nullptr, btdev, "hci0");
  EXPECT_EQ(device->name(), "Given");
  btdev->setName("Travel Mouse");
  // The first name the object offers replaces the given one and is then kept: neither the later
  // rename nor add_name() changes it.
  EXPECT_EQ(device->name_async().get(), "Travel Mouse");
  btdev->setName("Renamed");
  EXPECT_EQ(device->name(), "Travel Mouse");
  device->add_name("Other");
  EXPECT_EQ(device->name(), "Travel Mouse");
  // Made without make(), which would name it "Given". add_name() fills only a missing name, and an
  // empty one doesn't count as a name.
  auto unnamed = PairingDevice::create(theBus(), nullptr, "hid:2", 1, "", nullptr, "", BusType::USB);
  unnamed->add_name("");
  unnamed->add_name("From file");
  EXPECT_EQ(unnamed->name(), "From file");
}

// Bluetooth events on the job queue and the fast-connect thread race the device's callers.
TEST_F(PairingDeviceTest, BluetoothEventsRacingCallersLeaveAConsistentDevice) {
  auto btdev = pairedOn("hid:1");
  auto device = make(channel("hid:1"), btdev, "hci0");
  watch(device);
  std::atomic<bool> stop{false};
  std::thread callers([&] {
    while (!stop.load()) {
      device->connected();
      // Whether the write succeeds depends on the moment, so its outcome is dropped; the threads
      // are there to collide, not to check results.
      device->write(Bytes(7, 0x10), false).ignore();
      device->visible();
      device->name();
    }
  });
  std::thread channels([&] {
    for (int i = 0; i < 300; ++i) {
      // Each round ends with a connect, so the device has a channel once this thread is done.
      device->data_disconnect();
      device->data_connect(channel("hid:1"));
    }
  });
  for (int i = 0; i < 300; ++i) {
    if (i % 2) {
      btdev->connect("hci0");
      btdev->fastConnect("hci0");
    } else {
      btdev->fastDisconnect();
      btdev->disconnect();
    }
  }
  // Events may still be queued when the loops end. They are drained while the callers still run,
  // so the last ones race too, and only then are the callers stopped.
  channels.join();
  manager->drain();
  stop = true;
  callers.join();
  // Last told: disconnected, and the channel is back.
  btdev->setConnected(false);
  EXPECT_FALSE(device->connected());
  btdev->setConnected(true, "hci0");
  EXPECT_TRUE(device->connected());
  EXPECT_EQ(failure_of(device->write(Bytes(7, 0x10), false)), ErrorCode::Success);
}

}  // namespace
}  // namespace vurov::pairing_testing
