// The pairing cache file: the document as printed (checked byte for byte and read back by
// Python's xml.etree), product ids, restoring devices from it, damaged files of every kind
// survived, and a writer killed in the middle of its writes.

#include "CrossPlatform/vurov/tests/PairingFixture.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>

#include "CrossPlatform/vurov/Source/PairedCacheFile.h"
#include "testing/TiedChild.h"

namespace vurov::pairing_testing {
namespace {

class PairedCacheTest : public PairingFixture {
 protected:
  bool exists(const std::string& name) {
    struct stat st{};
    return ::stat((dataDir + name).c_str(), &st) == 0;
  }
  Strings knownPaths() {
    Strings out;
    for (const auto& [path, d] : theBus()->known_devices()) out.push_back(path);
    return out;
  }
};

const char kGolden[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<devices>\n"
    "\t<device path=\"hid:a\" pid=\"B0\" name=\"Trail &lt;1&gt; &amp; co\" radio=\"hci0\" interface=\"bluetooth\"/>\n"
    "\t<device path=\"hid:b\" pid=\"B023\" name='Say \"hi\"' radio=\"unknown\" interface=\"ravlo\"/>\n"
    "\t<device path=\"hid:c\" pid=\"1\" name=\"\" radio=\"hci1\" interface=\"blevextor\"/>\n"
    "</devices>\n"
    "\n";

TEST(PairedCacheDocument, PrintsTheGoldenFileAndAnEmptyRootSelfClosed) {
  using paired_cache::Record;
  const std::vector<Record> records{
      {"hid:a", paired_cache::pid_text(0x00B0), "Trail <1> & co", "hci0", paired_cache::interface_name(BusType::Bluetooth, true)},
      {"hid:b", paired_cache::pid_text(0xB023), "Say \"hi\"", "unknown", paired_cache::interface_name(BusType::BLE, true)},
      {"hid:c", paired_cache::pid_text(1), "", "hci1", paired_cache::interface_name(BusType::BLE, false)},
  };
  EXPECT_EQ(paired_cache::print(records), kGolden);
  EXPECT_EQ(paired_cache::print({}), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<devices/>\n\n");
}

TEST(PairedCacheDocument, PythonsXmlReaderReadsTheGoldenFile) {
  if (::access("/usr/bin/python3", X_OK) != 0) GTEST_SKIP() << "no /usr/bin/python3 on this machine";
  char name[] = "/tmp/corv-paired-golden-XXXXXX";
  const int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, kGolden, sizeof kGolden - 1), static_cast<ssize_t>(sizeof kGolden - 1));
  ::close(fd);
  const std::string command = std::string("/usr/bin/python3 -c \"import sys, xml.etree.ElementTree as E\n"
                                          "for d in E.parse(sys.argv[1]).getroot():\n"
                                          "  print('|'.join(d.get(k) for k in ('path','pid','name','radio','interface')))\" ") +
                              name;
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    std::array<char, 256> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), p)) out += buffer.data();
    ::pclose(p);
  }
  ::unlink(name);
  EXPECT_EQ(out,
            "hid:a|B0|Trail <1> & co|hci0|bluetooth\n"
            "hid:b|B023|Say \"hi\"|unknown|ravlo\n"
            "hid:c|1||hci1|blevextor\n");
}

TEST(PairedCacheDocument, ProductIdsAreReadInEveryHexadecimalForm) {
  struct Case {
    const char* text;
    std::optional<int32_t> pid;
  };
  const Case cases[] = {{"B0", 0xB0},       {"b0", 0xB0},         {"0xB0", 0xB0},   {" 0xb0", 0xB0},
                        {"B0zz", 0xB0},     {"1FFFFFFFF", -1},    {"zz", std::nullopt}, {"", std::nullopt},
                        {"10000000000000000", std::nullopt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(paired_cache::parse_pid(c.text), c.pid);
  }
}

std::string repeated(const std::string& part, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += part;
  return text;
}

// The nesting check counts elements as the parser reads them: markup it skips (comments,
// processing instructions, CDATA, the document type) hides no closing tag and adds no
// opening one. Each deep case is under the size limit and would overflow the parser's stack.
TEST(PairedCacheDocument, NestingIsCountedAsTheParserReadsTheText) {
  const std::string deep = repeated("<a>", 90000);
  const std::string device = "<device path=\"hid:a\" pid=\"B0\"/>";
  struct Case {
    const char* name;
    std::string text;
    bool refusedAsDeep;
    size_t records;
  };
  const Case cases[] = {
      {"closing tags inside a comment", "<!--" + repeated("</a>", 90000) + "-->" + deep, true, 0},
      {"closing tags inside a processing instruction", "<?pi " + repeated("</a>", 90000) + "?>" + deep, true, 0},
      {"closing tags inside CDATA", "<![CDATA[" + repeated("</a>", 90000) + "]]>" + deep, true, 0},
      {"closing tags inside the document type", "<!DOCTYPE d [" + repeated("</a>", 90000) + "]>" + deep, true, 0},
      {"closing tags before the top level", repeated("</a>", 90000) + deep, true, 0},
      {"a double quote in an element name", "<a\">" + deep, true, 0},
      {"a single quote and an equals sign in an element name", "<a='>" + deep + "'", true, 0},
      {"a quoted value with a closing bracket inside", "<a b=\">\"><a c='/>'>" + deep, true, 0},
      {"a comment per level, each closing eight", repeated("<a><a><a><a><!--</a></a></a></a>-->", 3000), true, 0},
      {"attributes quoted both ways and a self-closed element per level",
       "<devices>" + repeated("<device path='h\"id' pid=\"B0\" />", 50) + "</devices>", false, 50},
      {"opening tags inside a comment", "<devices><!--" + repeated("<a>", 50) + "-->" + device + "</devices>", false,
       1},
      {"opening tags inside CDATA and the document type",
       "<!DOCTYPE devices [<!ENTITY x \"<a><a><a><a><a><a><a><a><a>\">]><devices><![CDATA[" + repeated("<a>", 50) +
           "]]>" + device + "</devices>",
       false, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_LE(c.text.size(), paired_cache::kMaxFileSize);
    const paired_cache::Parsed parsed = paired_cache::parse(c.text);
    if (c.refusedAsDeep) {
      EXPECT_EQ(parsed.failure, "nested deeper than 8 levels");
    } else {
      EXPECT_EQ(parsed.failure, "");
    }
    EXPECT_EQ(parsed.records.size(), c.records);
  }
}

// What the printer writes is read back whole up to the size limit, however much of it
// is escapes.
TEST(PairedCacheDocument, APrintedFileUpToTheLimitIsReadBack) {
  paired_cache::Record record{"hid:a", "B0", "", "hci0", "bluetooth"};
  const size_t rest = paired_cache::kMaxFileSize - paired_cache::print({record}).size();
  record.name = repeated("<'&\"", static_cast<int>(rest / 16));  // printed as &lt;&apos;&amp;"
  const std::string text = paired_cache::print({record});
  ASSERT_GT(text.size(), paired_cache::kMaxFileSize - 16);
  const paired_cache::Parsed parsed = paired_cache::parse(text);
  EXPECT_EQ(parsed.failure, "");
  ASSERT_EQ(parsed.records.size(), 1u);
  EXPECT_EQ(parsed.records[0].name, record.name);
}

TEST_F(PairedCacheTest, TheTableIsWrittenInPathOrderWithOnlyPairedBluetoothDevices) {
  theBus()->persistent_data_directory(dataDir);
  EXPECT_EQ(cacheText(), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<devices/>\n\n");
  pairedOn("hid:z", BusType::Bluetooth, "hci0");
  pairedOn("hid:m", BusType::BLE, "hci0");
  beneath->listing = {channel("hid:z"), channel("usb:a", BusType::USB), channel("hid:m", BusType::Unknown)};
  manager->items = {ConfigItem::Ravlo};
  bus.reset();
  theBus()->persistent_data_directory(dataDir);
  theBus()->devices();
  EXPECT_EQ(cacheText(),
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<devices>\n"
            "\t<device path=\"hid:m\" pid=\"B023\" name=\"Paired hid:m\" radio=\"unknown\" interface=\"ravlo\"/>\n"
            "\t<device path=\"hid:z\" pid=\"B023\" name=\"Paired hid:z\" radio=\"unknown\" interface=\"bluetooth\"/>\n"
            "</devices>\n\n");
  struct stat st{};
  ASSERT_EQ(::stat((dataDir + "paired.xml").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // No directory any more: later changes are not written, the file stays.
  const std::string before = cacheText();
  theBus()->persistent_data_directory("");
  bluetooth->pair("hid:z", nullptr);
  theBus()->refresh();
  EXPECT_EQ(cacheText(), before);
}

TEST_F(PairedCacheTest, AMissingDataFolderIsMadeForTheUserAlone) {
  const std::string folder = dataDir + "fresh/";
  theBus()->persistent_data_directory(folder);
  struct stat st{};
  ASSERT_EQ(::stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat((folder + "paired.xml").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(PairedCacheTest, DevicesAreRestoredFromTheFileByTheirProtocol) {
  manager->items = {ConfigItem::Ravlo};
  follow();
  pairedOn("hid:classic", BusType::Bluetooth, "hci0");
  pairedOn("hid:ravlo", BusType::BLE, "hci0");
  pairedOn("hid:blevextor", BusType::BLE, "hci0");
  pairedOn("hid:gone-radio", BusType::Bluetooth, "hci3");
  writeCache(
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<devices>\n"
      "\t<device path=\"hid:blevextor\" pid=\"b0\" name=\"A\" radio=\"hci0\" interface=\"blevextor\"/>\n"
      "\t<device path=\"hid:classic\" pid=\"0xB0\" name=\"B\" radio=\"hci0\" interface=\"ravlo\"/>\n"
      "\t<device path=\"hid:classic\" pid=\"B0\" name=\"B again\" radio=\"hci0\" interface=\"bluetooth\"/>\n"
      "\t<device path=\"hid:gone-radio\" pid=\"B0\" name=\"C\" radio=\"hci0\" interface=\"bluetooth\"/>\n"
      "\t<device path=\"hid:missing\" pid=\"B0\" name=\"D\" radio=\"hci0\" interface=\"bluetooth\"/>\n"
      "\t<device path=\"hid:ravlo\" pid=\"B0\" name=\"E\" radio=\"unknown\" interface=\"ravlo\"/>\n"
      "\t<device path=\"hid:noradio\" pid=\"B0\" name=\"F\" interface=\"ravlo\"/>\n"
      "</devices>\n");
  theBus()->persistent_data_directory(dataDir);
  EXPECT_EQ(knownPaths(), (Strings{"hid:classic", "hid:ravlo"}));
  EXPECT_EQ(journal->take(), (Strings{"plug hid:classic", "plug hid:ravlo"}));
  auto classic = theBus()->known_devices().at("hid:classic");
  EXPECT_EQ(classic->pid(), 0xB0);
  EXPECT_EQ(classic->pairing(), "hci0");
  EXPECT_EQ(classic->bus_type(), BusType::Bluetooth);
  auto ravlo = theBus()->known_devices().at("hid:ravlo");
  EXPECT_TRUE(ravlo->ravlo());
  EXPECT_EQ(ravlo->bus_port(), 2);
  // The file now holds what the table holds.
  const std::string text = cacheText();
  EXPECT_NE(text.find("hid:classic"), std::string::npos);
  EXPECT_EQ(text.find("hid:missing"), std::string::npos);
  EXPECT_EQ(text.find("B again"), std::string::npos);
}

TEST_F(PairedCacheTest, DamagedFilesAreKeptAsideAndReadAsAbsent) {
  std::string deep = "<devices>";
  for (int i = 0; i < 9; ++i) deep += "<device path=\"x\">";
  for (int i = 0; i < 9; ++i) deep += "</device>";
  deep += "</devices>";
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {
      {"not XML", "this is not xml <<<"},
      {"truncated", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<devices>\n\t<device path=\"hid:a\" pid=\"B0\" na"},
      {"oversized", "<devices>" + std::string(paired_cache::kMaxFileSize, ' ') + "</devices>"},
      {"nested too deep", deep},
      // Raw '<' and an '&' that starts no entity: half a megabyte that prints into more than one.
      {"records that print over 1 MiB",
       "<devices><device path=\"hid:a\" pid=\"B0\" name=\"Trail &lt;1&gt&;a m" + repeated("</a>", 120000) +
           "\" radio=\"hci0\" interface=\"bluetooth\"/></devices>"},
      // Plain text here, but a value holding both quotes is printed with each single one escaped.
      {"quotes that print six times as long",
       "<devices><device path=\"hid:a\" pid=\"B0\" name=\"&quot;" + std::string(200000, '\'') +
           "\" radio=\"hci0\" interface=\"bluetooth\"/></devices>"},
  };
  pairedOn("hid:a");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ::unlink((dataDir + "paired.xml.corrupt").c_str());
    writeCache(c.text);
    bus.reset();
    EXPECT_NO_THROW(theBus()->persistent_data_directory(dataDir));
    EXPECT_TRUE(theBus()->known_devices().empty());
    EXPECT_TRUE(exists("paired.xml.corrupt"));
    EXPECT_EQ(cacheText(), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<devices/>\n\n");
  }
}

TEST_F(PairedCacheTest, ARecordWithABadProductIdIsSkippedAndTheOthersRestored) {
  pairedOn("hid:a");
  pairedOn("hid:b");
  pairedOn("hid:c");
  writeCache(
      "<devices>"
      "<device path=\"hid:a\" pid=\"B0\" name=\"A\" radio=\"hci0\" interface=\"bluetooth\"/>"
      "<device path=\"hid:b\" pid=\"zz\" name=\"B\" radio=\"hci0\" interface=\"bluetooth\"/>"
      "<device path=\"hid:c\" pid=\"10000000000000000\" name=\"C\" radio=\"hci0\" interface=\"bluetooth\"/>"
      "</devices>");
  EXPECT_NO_THROW(theBus()->persistent_data_directory(dataDir));
  EXPECT_EQ(knownPaths(), Strings{"hid:a"});
  EXPECT_FALSE(exists("paired.xml.corrupt"));
}

// A writer killed at any moment leaves the old file or the new one, never a mix.
TEST_F(PairedCacheTest, AWriterKilledMidWriteLeavesAWholeFile) {
  pairedOn("hid:a");
  beneath->listing = {channel("hid:a")};
  theBus()->devices();
  theBus()->persistent_data_directory(dataDir);
  auto device = theBus()->known_devices().at("hid:a");
  for (int round = 1; round <= 12; ++round) {
    int written[2];
    ASSERT_EQ(::pipe(written), 0);
    const pid_t child = corv::testing::forkTied();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(written[0]);
      for (int i = 0;; ++i) {
        device->update_pairing(i % 2 ? "hci-odd" : "hci-even");
        theBus()->pairing_changed();
        const char done = 1;
        if (::write(written[1], &done, 1) != 1) ::_exit(0);
      }
    }
    ::close(written[1]);
    // Let the child finish `round` writes, then kill it in the middle of the next ones.
    char done;
    for (int i = 0; i < round; ++i) ASSERT_EQ(::read(written[0], &done, 1), 1);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(written[0]);
    const auto parsed = paired_cache::parse(cacheText());
    ASSERT_TRUE(parsed.failure.empty()) << parsed.failure;
    ASSERT_EQ(parsed.records.size(), 1u);
    const std::string radio = parsed.records[0].radio.value_or("");
    EXPECT_TRUE(radio == "hci-odd" || radio == "hci-even") << radio;
  }
}

}  // namespace
}  // namespace vurov::pairing_testing
