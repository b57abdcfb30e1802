// Root, feature set and firmware information against a simulated device model: the bytes
// each operation sends, the records it yields, and the blocking and asynchronous forms
// giving the same answers.

#include <gtest/gtest.h>

#include "CrossPlatform/vurov/Source/Feature0000Root.h"
#include "CrossPlatform/vurov/Source/Feature0001FeatureSet.h"
#include "CrossPlatform/vurov/Source/Feature0003FirmwareInfo.h"
#include "CrossPlatform/vurov/Source/GetAndCatch.h"
#include "CrossPlatform/vurov/tests/ModelDevice.h"
#include "Simulator/FirmwareInfoFeature.h"
#include "Simulator/ProtocolModes.h"

namespace vurov {
namespace {

using Bytes = std::vector<Byte>;

Bytes params(const testing::ModelDevice::Sent& sent) { return vextor::payload_of(sent.command); }

// Goes through the factory and yields null if the created object is not a T or nothing was
// created, which is why callers assert the pointer before using it.
template <class T>
std::shared_ptr<T> feature(const std::shared_ptr<testing::ModelDevice>& dev, int id, Byte index,
                           FeatureProtocol protocol = FeatureProtocol::Vxr20) {
  auto made = Feature::create_feature(id, index, dev, protocol);
  return std::dynamic_pointer_cast<T>(made);
}

// ---- root ------------------------------------------------------------------------------------

TEST(RootFeature, GetFeatureSendsTheLow16BitsAndPingsFirst) {
  auto model = std::make_shared<sim::VextorDevice>();
  // Root and feature set already hold indexes 0 and 1, so this one gets index 2. Flags 0xA0 have
  // 0x80 and 0x20 set and 0x40 clear, which the record below shows as obsolete true, hidden false,
  // engineering true.
  model->addFeature({0x2345, 0xA0, 7, {}});
  auto dev = std::make_shared<testing::ModelDevice>(model, FeatureProtocol::Vxr20);
  auto root = feature<Feature0000Root>(dev, 0x0000, 0);
  ASSERT_TRUE(root);
  // 0x12345 is cut to 0x2345 and sent with the high byte first, so the answer is the entry added
  // above.
  const auto async = root->GetFeature(0x12345, Cached::No).get();
  EXPECT_EQ(async, (IFeature0000Root::GetFeatureResponse{2, true, false, true, 7}));
  ASSERT_EQ(dev->sent().size(), 1u);
  EXPECT_EQ(params(dev->sent()[0]), (Bytes{0x23, 0x45}));
  EXPECT_EQ(dev->sent()[0].options, RequestOptions::PingFirst);
  EXPECT_EQ(dev->sent()[0].cached, Cached::No);

  // The start values differ from the expected answer in every field, so an output left unwritten
  // makes the comparison fail.
  uint32_t index = 99, version = 99;
  bool obsolete = false, hidden = true, engineering = false;
  ASSERT_TRUE(root->GetFeature(0x2345, &index, &obsolete, &hidden, &engineering, &version, Cached::Yes));
  EXPECT_EQ((IFeature0000Root::GetFeatureResponse{index, obsolete, hidden, engineering, version}), async);
  // Each output pointer may be null; the call still reports success.
  EXPECT_TRUE(root->GetFeature(0x2345, nullptr, nullptr, nullptr, nullptr, nullptr, Cached::Yes));
  // An absent feature answers index 0, without an error.
  EXPECT_EQ(root->GetFeature(0x7777, Cached::No).get().index, 0u);
}

TEST(RootFeature, FunctionOneServesTargetSwPingsAndProtocolVersion) {
  auto dev = std::make_shared<testing::ModelDevice>(std::make_shared<sim::VextorDevice>(), FeatureProtocol::Vxr20);
  auto root = feature<Feature0000Root>(dev, 0x0000, 0);
  EXPECT_EQ(root->TargetSw().get(), (IFeature0000Root::TargetSwResponse{4, 2}));
  Byte protocol = 0;
  TargetSwBitValue targetsw = 0;
  ASSERT_TRUE(root->TargetSw(&protocol, &targetsw));
  EXPECT_EQ(protocol, 4);
  EXPECT_EQ(targetsw, 2u);
  // Only the low byte travels: 0x1FF is sent as 0xFF in the third parameter.
  root->Ping(uint32_t{0x1FF}).get();
  EXPECT_TRUE(root->Ping(Byte{0x5A}));
  Byte p = 0, t = 0, echoed = 0;
  // A zero value takes the cached path, a non-zero one goes to the device and comes back in
  // `echoed`.
  ASSERT_TRUE(root->GetProtocolVersion(0, &p, &t, &echoed));
  ASSERT_TRUE(root->GetProtocolVersion(0x33, &p, &t, &echoed));
  EXPECT_EQ(echoed, 0x33);
  // 0x113 is likewise cut to 0x13; the answer has 16 bytes.
  EXPECT_EQ(root->TestPingWithMerge(0x113).get().size(), 16u);

  const auto sent = dev->sent();
  // Two calls each of TargetSw, Ping and GetProtocolVersion plus one merged ping. Requests
  // answered from the cache are recorded too, so they count here.
  ASSERT_EQ(sent.size(), 7u);
  struct Row {
    Bytes params;
    Cached cached;
    std::vector<uint32_t> echo;
    bool merge;
  };
  // One row per call, in call order. The 2 in echo is the position of the ping value within {0, 0,
  // value}; the pings bypass the cache so that they reach the device.
  const Row expected[] = {
      {{0, 0, 0}, Cached::Yes, {}, false},       {{0, 0, 0}, Cached::Yes, {}, false},
      {{0, 0, 0xFF}, Cached::No, {2}, false},    {{0, 0, 0x5A}, Cached::No, {2}, false},
      {{0, 0, 0}, Cached::Yes, {}, false},       {{0, 0, 0x33}, Cached::No, {}, false},
      {{0, 0, 0x13}, Cached::No, {}, true},
  };
  for (size_t i = 0; i < sent.size(); ++i) {
    // The function number sits in the upper four bits of byte 3.
    EXPECT_EQ(sent[i].command[3] >> 4, 1) << i;
    EXPECT_EQ(params(sent[i]), expected[i].params) << i;
    EXPECT_EQ(sent[i].cached, expected[i].cached) << i;
    EXPECT_EQ(sent[i].echo, expected[i].echo) << i;
    EXPECT_EQ(sent[i].merge, expected[i].merge) << i;
  }
  // TargetSw and GetProtocolVersion(0) share one cached request.
  EXPECT_TRUE(sent[1].fromCache);
  EXPECT_TRUE(sent[4].fromCache);
}

TEST(RootFeature, PellarPingCarriesTheValueFirstWithoutEcho) {
  auto dev = std::make_shared<testing::ModelDevice>(std::make_shared<sim::VextorDevice>(), FeatureProtocol::Pellpp);
  // Registers the creator under the Pellpp protocol, which has to happen before the factory is
  // asked for that protocol below.
  Feature::FeatureFactory::register_feature(typeid(IFeature0000Root), 0x0000,
                                            &vurov::FeatureCreator<Feature0000Root>::create_feature,
                                            FeatureProtocol::Pellpp);
  auto root = feature<Feature0000Root>(dev, 0x0000, 0, FeatureProtocol::Pellpp);
  ASSERT_TRUE(root);
  root->Ping(uint32_t{0x1FF}).get();
  ASSERT_TRUE(root->Ping(Byte{0x21}));  // the blocking ping has no Pellar++ form
  const auto sent = dev->sent();
  // 0x1FF is again cut to 0xFF, but here the value takes the first parameter and no echo position
  // is given.
  EXPECT_EQ(params(sent[0]), (Bytes{0xFF, 0, 0}));
  EXPECT_TRUE(sent[0].echo.empty());
  EXPECT_EQ(params(sent[1]), (Bytes{0, 0, 0x21}));
  EXPECT_EQ(sent[1].echo, (std::vector<uint32_t>{2}));
}

// ---- feature set -------------------------------------------------------------------------

TEST(FeatureSet, CountAndFeatureIdsUnderVextor20) {
  auto model = std::make_shared<sim::VextorDevice>();
  model->addFeature({0x0003, 0x00, 1, {}});
  model->addFeature({0x2201, 0x40, 2, {}});
  auto dev = std::make_shared<testing::ModelDevice>(model, FeatureProtocol::Vxr20);
  auto set = feature<Feature0001FeatureSet>(dev, 0x0001, 1);
  ASSERT_TRUE(set);
  // The count leaves out the root: the feature set itself, 0x0003 and 0x2201 make 3, so index 3 is
  // the last valid one.
  EXPECT_EQ(set->GetCount().get().count, 3u);
  uint32_t count = 0;
  ASSERT_TRUE(set->GetCount(&count));
  EXPECT_EQ(count, 3u);
  const auto record = set->GetFeatureId(3).get();
  // Flags 0x40 set the second flag of the record, the one the blocking form returns through `sw`.
  EXPECT_EQ(record, (IFeature0001FeatureSet::GetFeatureIdResponse{0x2201, false, true, false, 2}));
  uint32_t id = 0, version = 0;
  // Each flag starts as the opposite of its expected value, so a missing write shows.
  bool eng = true, sw = false, obsolete = true;
  ASSERT_TRUE(set->GetFeatureID(3, &id, &eng, &sw, &obsolete, &version));
  EXPECT_EQ((IFeature0001FeatureSet::GetFeatureIdResponse{id, eng, sw, obsolete, version}), record);
  EXPECT_TRUE(set->GetFeatureID(0x103, nullptr, nullptr, nullptr, nullptr, nullptr));
  const auto sent = dev->sent();
  // Entries 0 and 1 are the two count requests; entry 2 is the first request for a feature id.
  EXPECT_EQ(params(sent[2]), (Bytes{0x03}));
  EXPECT_EQ(sent[2].options, RequestOptions::PingFirst);
  EXPECT_EQ(sent[2].cached, Cached::Yes);
  EXPECT_EQ(params(sent.back()), (Bytes{0x03}));  // index 0x103 sends its low byte
}

TEST(FeatureSet, PellarBatchesAnswerLaterIndexesFromMemory) {
  auto model = std::make_shared<sim::VextorDevice>();
  model->addFeature({0x0003, 0x20, 1, {}});
  model->addFeature({0x1000, 0x80, 2, {}});
  model->addFeature({0x1D4B, 0x00, 0, {}});
  sim::usePellarProtocol(*model, 3);
  auto dev = std::make_shared<testing::ModelDevice>(model, FeatureProtocol::Pellpp);
  auto set = std::make_shared<Feature0001FeatureSet>(0x0001, 1, dev, FeatureProtocol::Pellpp);
  EXPECT_EQ(set->GetCount().get().count, 4u);
  using R = IFeature0001FeatureSet::GetFeatureIdResponse;
  EXPECT_EQ(set->GetFeatureId(1).get(), (R{0x0001, false, false, false, 0}));
  // Taken after the first lookup, which fetches several records at once. Indexes 2 and 3 must then
  // add no request, not even one served from the cache, while index 4 lies beyond the batch and
  // costs exactly one more.
  const size_t afterBatch = dev->sent().size();
  // Flags 0x20 set the first flag of the record and 0x80 the third; here 0x20 gives true, false,
  // false.
  EXPECT_EQ(set->GetFeatureId(2).get(), (R{0x0003, true, false, false, 1}));
  EXPECT_EQ(set->GetFeatureId(3).get(), (R{0x1000, false, false, true, 2}));
  EXPECT_EQ(dev->sent().size(), afterBatch);
  EXPECT_EQ(set->GetFeatureId(4).get(), (R{0x1D4B, false, false, false, 0}));
  EXPECT_EQ(dev->sent().size(), afterBatch + 1);
}

// ---- firmware information ----------------------------------------------------------------

struct FirmwareRig {
  // Builds a simulated device with one firmware feature and the client object that talks to it.
  // The same featureVersion goes to both sides, because the client's behaviour depends on it; pid
  // matters to the tests of model and unit ids.
  explicit FirmwareRig(sim::FirmwareIdentity identity, uint8_t featureVersion = 1, uint32_t pid = 0x4082) {
    model = std::make_shared<sim::VextorDevice>();
    state = std::make_shared<sim::FirmwareInfoState>(std::move(identity));
    const uint8_t index = model->addFeature(sim::firmwareInfoFeature(state, featureVersion));
    dev = std::make_shared<testing::ModelDevice>(model, FeatureProtocol::Vxr20, pid);
    fw = std::dynamic_pointer_cast<Feature0003FirmwareInfo>(Feature::create_feature(0x0003, index, dev, FeatureProtocol::Vxr20));
    // Tells the client its feature version directly, since the rig performs no root lookup that
    // would supply it.
    fw->set_table_entry(false, false, false, featureVersion);
  }
  std::shared_ptr<sim::VextorDevice> model;
  std::shared_ptr<sim::FirmwareInfoState> state;
  std::shared_ptr<testing::ModelDevice> dev;
  std::shared_ptr<Feature0003FirmwareInfo> fw;
};

// Entity 0 BOT 01.20 build 7 (inactive), entity 1 MPM 12.04 build 0x33 (active).
sim::FirmwareIdentity workedExample(bool entity1Active = true) {
  sim::FirmwareIdentity id;
  id.entities.push_back({1, "BOT", 0x0120, 0x0007, 0x00, {}});
  // The active flag decides which entity the information text describes, so callers can switch it
  // off to force the fallback to entity 0.
  id.entities.push_back({0, "MPM", 0x1204, 0x0033, static_cast<uint8_t>(entity1Active ? 0x01 : 0x00), {}});
  id.unitId = 0x0A1B2C3D;
  id.transport = 0x0002;
  id.pid1 = 0x1234;
  id.extendedModelId = 0x2A;
  id.serialNumber = std::array<uint8_t, 12>{0x48, 0x31, 0x32, 0x4B, 0x39, 0x5A, 0x30, 0x30, 0x33, 0x41, 0x00, 0x00};
  return id;
}

TEST(FirmwareInfoFeature, FirmwareInformationTextBothForms) {
  struct Row {
    bool entity1Active;
    uint8_t featureVersion;
    std::string text;
    uint32_t entity;
  };
  // The first text reads type 0, prefix MPM, version 1204, build 0033, unit id 0A1B2C3D. With no
  // active entity, entity 0 is used. Under feature version 0 the active flag of entity 1 has no
  // effect and the unit id is left out.
  const Row rows[] = {
      {true, 1, "0MPM120400330A1B2C3D", 1},
      {false, 1, "1BOT012000070A1B2C3D", 0},
      {true, 0, "1BOT01200007", 0},
  };
  for (const Row& row : rows) {
    FirmwareRig rig(workedExample(row.entity1Active), row.featureVersion);
    const auto async = rig.fw->GetFwInfoString().get();
    EXPECT_EQ(async.fwInfo, row.text);
    EXPECT_EQ(async.entity, row.entity);
    EXPECT_EQ(async.featureIndex, rig.fw->feature_index());
    EXPECT_EQ(async.featureVersion, row.featureVersion);
    uint32_t index = 0, version = 99, entity = 99;
    EXPECT_EQ(rig.fw->GetFwInfoString(&index, &version, &entity), row.text);
    EXPECT_EQ(entity, row.entity);
    EXPECT_EQ(version, row.featureVersion);
  }
}

TEST(FirmwareInfoFeature, SearchReadsEntitiesInOrderAndStopsAtTheFirstMatch) {
  sim::FirmwareIdentity id = workedExample();
  // A third entity that a search going past its match would also request.
  id.entities.push_back({2, "XYZ", 0, 0, 0, {}});
  FirmwareRig rig(id);
  // The last argument 0 makes the search ask the device for the entity count first. Entity 0 has
  // type 1 and is passed over; entity 1 has type 0 and ends the search.
  const auto found = rig.fw->FindFwInfo([](const auto& r) { return r.type == 0; }, Cached::No, 0).get();
  EXPECT_EQ(found.entity, 1);
  EXPECT_EQ(rig.dev->sent().size(), 3u);  // count, entity 0, entity 1

  rig.dev->clearRecord();
  // errcode keeps the last error, so it is cleared to make sure the check sees the failure of the
  // next call.
  clear_last_error();
  get_and_catch(rig.fw->FindFwInfo([](const auto& r) { return r.type == 9; }, Cached::No, 0));
  EXPECT_EQ(errcode, ErrorCode::Failure);
  // The count and entities 0, 1 and 2: an exhausted search without a match ends as Failure.
  EXPECT_EQ(rig.dev->sent().size(), 4u);

  // A trusted count beyond the entities: the request for entity 3 fails and ends the search.
  rig.dev->clearRecord();
  get_and_catch(rig.fw->FindFwInfo([](const auto& r) { return r.type == 9; }, Cached::No, 5));
  EXPECT_EQ(errcode, ErrorCode::Vxr20OutOfRange);
  // No count request this time: entities 0, 1 and 2 answer, entity 3 is refused, and entity 4 is
  // not tried.
  EXPECT_EQ(rig.dev->sent().size(), 4u);
}

TEST(FirmwareInfoFeature, SearchOfADeviceWithoutEntitiesFailsAfterOneRequest) {
  FirmwareRig rig(sim::FirmwareIdentity{});
  get_and_catch(rig.fw->FindFwInfo([](const auto&) { return true; }, Cached::No, 0));
  EXPECT_EQ(errcode, ErrorCode::Failure);
  // With a count of zero no entity is requested, even though the predicate would accept anything.
  EXPECT_EQ(rig.dev->sent().size(), 1u);
}

TEST(FirmwareInfoFeature, FormattedVersionsBothForms) {
  FirmwareRig rig(workedExample());
  // The parts are hexadecimal without leading zeros: version 0x1204 gives 12 and 4, build 0x0033
  // gives 33. The boot entity's 0x0120 and 0x0007 give 1.20.7 in the same way.
  EXPECT_EQ(rig.fw->GetFwFormattedVersion().get().formattedVersion, "12.4.33");
  std::string text;
  ASSERT_TRUE(rig.fw->GetFwFormattedVersion(&text));
  EXPECT_EQ(text, "12.4.33");
  // Here the output is required: a null pointer makes the call return false.
  EXPECT_FALSE(rig.fw->GetFwFormattedVersion(nullptr));
  uint16_t build = 0, version = 0;
  uint32_t rdnf = 9;
  ASSERT_TRUE(rig.fw->GetFwFormattedVersion(firmwareType::Boot, &text, &build, &version, &rdnf));
  EXPECT_EQ(text, "1.20.7");
  EXPECT_EQ(build, 0x0007);
  EXPECT_EQ(version, 0x0120);
  EXPECT_EQ(rdnf, 0u);
  // No entity has type 5, so the search fails. The other outputs may be null.
  EXPECT_FALSE(rig.fw->GetFwFormattedVersion(static_cast<firmwareType>(5), &text, nullptr, nullptr, nullptr));
  std::string prefix;
  uint16_t v = 0, b = 0;
  // The 0 selects the firmware type, not the entity index: entity 0 is BOT, yet the answer is MPM.
  ASSERT_TRUE(rig.fw->GetFwVersionInfo(0, &prefix, &v, &b, nullptr, nullptr));
  EXPECT_EQ(prefix, "MPM");
  EXPECT_EQ(v, 0x1204);

  sim::FirmwareIdentity bootOnly;
  bootOnly.entities.push_back({1, "BOT", 1, 1, 0, {}});
  FirmwareRig noMain(bootOnly);
  // The form without a type looks for type 0, so a device with a boot entity alone fails.
  get_and_catch(noMain.fw->GetFwFormattedVersion());
  EXPECT_EQ(errcode, ErrorCode::Failure);
}

TEST(FirmwareInfoFeature, ModelIdsBothForms) {
  FirmwareRig rig(workedExample());
  // The transport bits form the upper half and the first product id the lower: 0x0002 and 0x1234
  // give 0x00021234.
  EXPECT_EQ(rig.fw->GetModelId().get().modelId, 0x00021234u);
  uint32_t model = 0;
  ASSERT_TRUE(rig.fw->GetModelId(&model));
  EXPECT_EQ(model, 0x00021234u);
  EXPECT_EQ(rig.fw->GetExtendedModelId().get().extendedModelId, 42u);
  uint32_t extended = 0;
  ASSERT_TRUE(rig.fw->GetExtendedModelId(&extended, Cached::No));
  EXPECT_EQ(extended, 42u);

  sim::FirmwareIdentity noTransport = workedExample();
  // Without transport bits the model id falls back to the product id of the connected device,
  // 0xC33A, even though pid1 still holds 0x1234.
  noTransport.transport = 0;
  FirmwareRig byPid(noTransport, 1, 0xC33A);
  EXPECT_EQ(byPid.fw->GetModelId().get().modelId, 0xC33Au);
  ASSERT_TRUE(byPid.fw->GetModelId(&model));
  EXPECT_EQ(model, 0xC33Au);
}

TEST(FirmwareInfoFeature, UnitIdIsZeroForTheTwoProductsWithout) {
  // The device still reports 0x0A1B2C3D; both forms replace it with 0 because of this product id.
  FirmwareRig rig(workedExample(), 1, 0xB342);
  EXPECT_EQ(rig.fw->GetEntityCount(Cached::No).get().unitId, 0u);
  uint32_t unitId = 1;
  ASSERT_TRUE(rig.fw->GetEntityCount(nullptr, &unitId, nullptr, nullptr, nullptr, nullptr, nullptr, Cached::No));
  EXPECT_EQ(unitId, 0u);
}

TEST(FirmwareInfoFeature, SerialNumberBothFormsAndItsAbsence) {
  FirmwareRig rig(workedExample());
  const auto async = rig.fw->GetDeviceSerialNumber(Cached::No).get();
  EXPECT_EQ(async.serialNumber, "H12K9Z003A  ");
  EXPECT_EQ(async.serialNumberBytes.size(), 12u);
  std::string text;
  // Holds one byte beforehand, so 1 + 12 = 13 shows that the call appends and does not overwrite.
  Bytes raw{0xAA};
  ASSERT_TRUE(rig.fw->GetDeviceSerialNumber(&text, &raw, Cached::No));
  EXPECT_EQ(text, async.serialNumber);
  EXPECT_EQ(raw.size(), 13u);  // appended to what it held

  sim::FirmwareIdentity none = workedExample();
  // Without a serial number the device rejects the function. The asynchronous form throws a typed
  // exception; the blocking form returns false and leaves the code in errcode.
  none.serialNumber.reset();
  FirmwareRig noSerial(none);
  try {
    noSerial.fw->GetDeviceSerialNumber(Cached::No).get();
    ADD_FAILURE() << "expected a failure";
  } catch (const VurovExceptionVxr20InvalidFunctionId& error) {
    EXPECT_EQ(error.status().sys(), 0u);
  }
  clear_last_error();
  EXPECT_FALSE(noSerial.fw->GetDeviceSerialNumber(&text, nullptr, Cached::No));
  EXPECT_EQ(errcode, ErrorCode::Vxr20InvalidFunctionId);
}

TEST(FirmwareInfoFeature, EntityIndexIsCutToOneByteOnTheWire) {
  FirmwareRig rig(workedExample());
  // 257 is 0x101, so 0x01 is sent and entity 1 answers, while the record keeps the index the
  // caller passed.
  const auto record = rig.fw->GetFwInfo(257, Cached::No).get();
  EXPECT_EQ(record.entity, 257);
  EXPECT_EQ(record.prefix, "MPM");
  EXPECT_EQ(params(rig.dev->sent().back()), (Bytes{0x01}));
}

TEST(FirmwareInfoFeature, CachedReadsNeedNoTrafficTheSecondTime) {
  FirmwareRig rig(workedExample());
  EXPECT_EQ(rig.fw->GetFwInfoString().get().fwInfo, "0MPM120400330A1B2C3D");
  // Counts what reached the model. The size of sent() would not do here, as it includes requests
  // answered from the cache.
  const size_t first = rig.dev->modelRequests();
  EXPECT_EQ(rig.fw->GetFwInfoString().get().fwInfo, "0MPM120400330A1B2C3D");
  EXPECT_EQ(rig.dev->modelRequests(), first);
}

TEST(FirmwareInfoFeature, SearchOfAGoneFeatureEndsWithCaptureExpired) {
  FirmwareRig rig(workedExample());
  // Holds back the answer to the count request, so the search is still under way when the feature
  // object is dropped. After the release the search finds its owner gone and sends no entity
  // request.
  rig.dev->hold();
  auto pending = rig.fw->FindFwInfo([](const auto& r) { return r.type == 9; }, Cached::No, 0);
  rig.fw.reset();
  rig.dev->release();
  clear_last_error();
  get_and_catch(std::move(pending));
  EXPECT_EQ(errcode, ErrorCode::CaptureExpired);
  EXPECT_EQ(rig.dev->sent().size(), 1u);  // the entity count only
}

}  // namespace
}  // namespace vurov
