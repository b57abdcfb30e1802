/*
 * Checks that device records survive a trip through an XML file while their random and password
 * values stay in a secret store, out of the text. The fixture gives each test a temporary folder,
 * an in-memory store and a log sink, which SetUp installs and TearDown takes out again. Bad input
 * is met in two ways: some device and peer records are skipped with a warning while the rest still
 * load, and other faults refuse the whole file with an exception. Size limits and file errors are
 * tested through Load and Save, the reading rules through ParseText.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "CrossPlatform/travex/lib/orsolo/src/ConfigurationsFile.h"
#include "CrossPlatform/travex/lib/orsolo/src/LayerLog.h"
#include "Platform/net/Exception.h"
#include "testing/FileModes.h"

namespace corvane::orsolo {
namespace {

namespace fs = std::filesystem;

// Keeps warnings only, in order of arrival, so that a test comparing the whole list also notices
// one too many. Write locks so that several threads may log at once; the test reads the list after
// parsing has returned.
class WarningSink : public LayerLog::Sink {
 public:
  void Write(LayerLog::Level level, const char*, const char*, unsigned, const std::string& text) override {
    std::lock_guard lock(mutex);
    if (level == LayerLog::kWarning) warnings.push_back(text);
  }
  std::mutex mutex;
  std::vector<std::string> warnings;
};

class ConfigurationsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's in place, so this must be a writable array and not a pointer to a
    // literal.
    char pattern[] = "/tmp/orsolo-config-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder = pattern;
    path = (folder / "configurations.xml").string();
    LayerLog::SetSink(sink);
  }
  void TearDown() override {
    LayerLog::SetSink(nullptr);
    fs::remove_all(folder);
  }

  // No file needs to exist at path here; the refusal test expects to find it in the messages.
  std::vector<DeviceConfiguration> ParseText(const std::string& text) {
    return ConfigurationsFile::Parse(text, path, secrets);
  }

  // The first record has key material and host names with XML markup characters; the second has
  // the largest 32-bit serial number, no key material and only its middle peer set. A host's
  // position in the list is its peer channel.
  static std::vector<DeviceConfiguration> Sample() {
    return {
        {0x2B894082, 7, 2, {0xAB, 0x01}, "made-up password", {"host-<b>", "", "host \"c\" & d"}},
        {17, 0xFFFFFFFF, 0, {}, "", {"", "host-e", ""}},
    };
  }

  fs::path folder;
  std::string path;
  secrets::MemorySecretStore secrets;
  std::shared_ptr<WarningSink> sink = std::make_shared<WarningSink>();
};

// The record does hold a random and a password, yet both attributes come out empty. All three
// peers are written, also those without a host.
TEST_F(ConfigurationsFileTest, WritesTheLayoutWithoutKeyMaterial) {
  std::vector<DeviceConfiguration> one = {{17, 7, 2, {0xAB}, "pw", {"host-b", "", ""}}};
  EXPECT_EQ(ConfigurationsFile::Format("host-a", one),
            "<configurations hostId = \"host-a\">\n"
            "  <device id = \"17\"\n"
            "          serialNumber = \"7\"\n"
            "          channel = \"2\"\n"
            "          random = \"\"\n"
            "          password = \"\">\n"
            "    <peer channel = \"0\"\n"
            "          hostId = \"host-b\"/>\n"
            "    <peer channel = \"1\"\n"
            "          hostId = \"\"/>\n"
            "    <peer channel = \"2\"\n"
            "          hostId = \"\"/>\n"
            "  </device>\n"
            "</configurations>\n");
  EXPECT_EQ(ConfigurationsFile::Format("host-a", {}), "<configurations hostId = \"host-a\">\n</configurations>\n");
}

TEST_F(ConfigurationsFileTest, ASavedFileLoadsBackWithItsSecretsFromTheStore) {
  // With the mask cleared, mode 0600 can only come from Save itself and not from the umask the
  // test happens to run under.
  corv::testing::ScopedUmask umask(0);
  ConfigurationsFile::Save(path, "host-a", Sample(), secrets);
  EXPECT_EQ(corv::testing::permissionBits(path), 0600);
  std::ifstream in(path);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text.find("made-up password"), std::string::npos);
  EXPECT_EQ(text.find("ab01"), std::string::npos);
  EXPECT_NE(text.find("host-&lt;b&gt;"), std::string::npos);
  EXPECT_EQ(ConfigurationsFile::Load(path, secrets), Sample());
  // Without the store's values the records load with empty key material.
  secrets::MemorySecretStore empty;
  std::vector<DeviceConfiguration> bare = ConfigurationsFile::Load(path, empty);
  ASSERT_EQ(bare.size(), 2u);
  EXPECT_TRUE(bare[0].random.empty());
  EXPECT_TRUE(bare[0].password.empty());
}

TEST_F(ConfigurationsFileTest, PythonsXmlReaderReadsTheSavedFile) {
  ConfigurationsFile::Save(path, "host-a", Sample(), secrets);
  // The script stands in single quotes for the shell, so it uses double quotes only. The path
  // follows unquoted, which works because the folder pattern yields no spaces or shell characters.
  std::string command =
      "/usr/bin/python3 -c 'import sys, xml.etree.ElementTree as E\n"
      "root = E.parse(sys.argv[1]).getroot()\n"
      "print(root.tag, root.get(\"hostId\"))\n"
      "for d in root.findall(\"device\"):\n"
      "  print(d.get(\"id\"), d.get(\"serialNumber\"), d.get(\"channel\"), repr(d.get(\"random\")), repr(d.get(\"password\")),"
      " [(p.get(\"channel\"), p.get(\"hostId\")) for p in d.findall(\"peer\")])' " +
      path;
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char chunk[1024];
    while (size_t n = std::fread(chunk, 1, sizeof chunk, pipe)) out.append(chunk, n);
    // The loop has read to the end of the output by now, so the script is not cut off by a closed
    // pipe; status 0 means that Python parsed the file without an exception.
    EXPECT_EQ(::pclose(pipe), 0);
  }
  EXPECT_EQ(out,
            "configurations host-a\n"
            "730415234 7 2 '' '' [('0', 'host-<b>'), ('1', ''), ('2', 'host \"c\" & d')]\n"
            "17 4294967295 0 '' '' [('0', ''), ('1', 'host-e'), ('2', '')]\n");
}

TEST_F(ConfigurationsFileTest, ReadsDevicesByTheReadingRules) {
  secrets.Put(ConfigurationsFile::RandomSecretName(5, 6), {0x01, 0x02});
  std::vector<DeviceConfiguration> devices = ParseText(
      "<configurations hostId = \"ignored\">\n"
      "  <!-- a comment -->\n"
      "  <other/>\n"
      "  <device id = \"12abc\" serialNumber = \" +34\" channel = \"1\" random = \"0A0b\" password = \"in the file\">\n"
      "    <peer channel = \"0\" hostId = \"host-x\"/>\n"
      "    <peer hostId = \"host-y\"/>\n"
      "    <extra/>\n"
      "  </device>\n"
      "  <device id = \"5\" serialNumber = \"6\" channel = \"0\"/>\n"
      "  <device id = \"1\" serialNumber = \"2\" channel = \"\"/>\n"
      "  <device id = \"3\" channel = \"0\"/>\n"
      "  <device id = \"8\" serialNumber = \"9\" channel = \"0\" random = \"abc\"/>\n"
      "  <device id = \"4\" serialNumber = \"4294967296\" channel = \"0\"/>\n"
      "  <device id = \"-1\" serialNumber = \"4294967295\" channel = \"0\"/>\n"
      "</configurations>\n");
  // Seven devices go in and four are skipped. In the first, "12abc" reads as 12 and " +34" as 34,
  // and "0A0b" gives the bytes 0A 0B, so digits of either case count.
  ASSERT_EQ(devices.size(), 3u);
  EXPECT_EQ(devices[0], (DeviceConfiguration{12, 34, 1, {0x0A, 0x0B}, "in the file", {"host-x", "", ""}}));
  // This device has no random attribute, so its bytes come from the store, under the name made of
  // id 5 and serial number 6.
  EXPECT_EQ(devices[1], (DeviceConfiguration{5, 6, 0, {0x01, 0x02}, "", {"", "", ""}}));
  // "-1" wraps to the largest 32-bit value, whereas 4294967296, one past that value, is treated as
  // a missing field.
  EXPECT_EQ(devices[2].id, 0xFFFFFFFFu);
  EXPECT_EQ(devices[2].serialNumber, 0xFFFFFFFFu);
  // Warnings follow document order and quote the attribute text as it was read. The unknown tag
  // directly under the root gives none, but the one inside a device does. "abc" is malformed
  // because three digits do not make whole bytes.
  EXPECT_EQ(sink->warnings, (std::vector<std::string>{
                                "No channel specified for peer host-y, skipping.\n",
                                "Unrecognized tag 'extra', skipping.\n",
                                "One (or more) of the following fields are missing, id: 1, serialNumber: 2, channel: , skipping.\n",
                                "One (or more) of the following fields are missing, id: 3, serialNumber: , channel: 0, skipping.\n",
                                "Malformed random for device: (8, 9, 0), skipping.\n",
                                "One (or more) of the following fields are missing, id: 4, serialNumber: 4294967296, channel: 0, skipping.\n",
                            }));
}

TEST_F(ConfigurationsFileTest, RefusesFilesThatAreNoConfigurations) {
  // A device is identified by id and serial number alone: the two with id 26 clash although their
  // channels differ, and the message shows the id in hexadecimal, 1a. A channel of 3 refuses the
  // whole file with EINVAL, while a missing one only skips its record.
  const struct {
    const char* name;
    std::string text;
    std::string message;
    int code;
  } cases[] = {
      {"other root", "<devices><device id = \"1\" serialNumber = \"2\" channel = \"0\"/></devices>",
       "'" + path + "' is not a valid config file.", -1},
      {"not well-formed", "<configurations>", "Unable to parse: " + path + " (", -1},
      {"twice the same device",
       "<configurations><device id = \"26\" serialNumber = \"2\" channel = \"0\"/>"
       "<device id = \"26\" serialNumber = \"2\" channel = \"1\"/></configurations>",
       "Device: 1a:2 already exists.", -1},
      {"device channel 3", "<configurations><device id = \"1\" serialNumber = \"2\" channel = \"3\"/></configurations>",
       "channel 3: ", EINVAL},
      {"peer channel 3",
       "<configurations><device id = \"1\" serialNumber = \"2\" channel = \"0\"><peer channel = \"3\" hostId = \"h\"/>"
       "</device></configurations>",
       "channel 3: ", EINVAL},
  };
  for (const auto& c : cases) {
    try {
      ParseText(c.text);
      ADD_FAILURE() << c.name;
    } catch (const net::Exception& e) {
      // rfind from position 0 can match only at the start, so this compares prefixes; the expected
      // texts stop where the detail of the fault begins.
      EXPECT_EQ(e.GetMessage().rfind(c.message, 0), 0u) << c.name << ": " << e.GetMessage();
      EXPECT_EQ(e.GetErrorCode(), c.code) << c.name;
    }
  }
}

TEST_F(ConfigurationsFileTest, ReadsFilesUpToOneMebibyte) {
  std::string head = "<configurations>";
  std::string tail = "</configurations>";
  // Spaces between the tags pad the text to exactly kMaxSize bytes, which must still load, as an
  // empty list.
  std::string text = head + std::string(ConfigurationsFile::kMaxSize - head.size() - tail.size(), ' ') + tail;
  std::ofstream(path) << text;
  EXPECT_TRUE(ConfigurationsFile::Load(path, secrets).empty());
  // Opening the file again truncates it, so it now holds 1048577 bytes, one over the limit. The
  // temporary stream closes at the end of the statement, before Load reads.
  std::ofstream(path) << text << ' ';
  try {
    ConfigurationsFile::Load(path, secrets);
    ADD_FAILURE();
  } catch (const net::Exception& e) {
    EXPECT_EQ(e.GetMessage(), "'" + path + "' is bigger (1048577) than expected. (1048576)");
  }
  try {
    ConfigurationsFile::Load(path + ".absent", secrets);
    ADD_FAILURE();
  } catch (const net::Exception& e) {
    EXPECT_EQ(e.GetErrorCode(), ENOENT);
  }
}

TEST_F(ConfigurationsFileTest, AFileThatCannotBeWrittenIsAnError) {
  // A plain file used as a folder makes the open fail even for root, whom permission bits would
  // not stop.
  std::ofstream(folder / "plain-file") << "x";
  EXPECT_THROW(ConfigurationsFile::Save((folder / "plain-file" / "configurations.xml").string(), "host-a", Sample(), secrets),
               net::Exception);
}

}  // namespace
}  // namespace corvane::orsolo
