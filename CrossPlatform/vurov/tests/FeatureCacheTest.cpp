// The persistent feature cache: file names, the file's exact bytes, reading, merging,
// firmware binding, the store rules of the request loop, and survival of bad files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "CrossPlatform/vurov/Source/FeatureCache.h"
#include "CrossPlatform/vurov/Source/FeatureCacheFileNames.h"
#include "CrossPlatform/vurov/Source/HexText.h"
#include "CrossPlatform/vurov/tests/RuntimeTestSupport.h"
#include "generated/CorvTreePaths.h"

namespace vurov {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<Byte>;

// The software id of most stores here. It is the low digit of the fourth byte in both command and
// response, as in 10010001 and 11010001.
constexpr uint32_t kSwid = 1;
// The sysfs path of a hidraw node of the suite's own vendor id (the golden file holds the
// build's default, 2B89).
std::string vendorHex() {
  // Padded to four uppercase digits, so that it can take the place of 2B89 in the golden file
  // without shifting anything.
  char hex[8];
  std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(CORV_VENDOR_ID));
  return hex;
}
const std::string kPath =
    "/sys/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.2/0003:" + vendorHex() + ":C1C1.0004/hidraw/hidraw3";
const std::string kFw = "0QZX120300411A2B3C4D";

// Returns an empty string when the file can't be opened, which the racing writers test relies on
// while the generic file does not exist yet.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_file(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// Output of a shell command line made of fixed text and test-chosen paths.
std::string command_output(const std::string& line, int* status = nullptr) {
  // If the shell can't be started the result is empty and status keeps the caller's value.
  // Otherwise status receives the raw pclose result, which is 0 only for a clean exit with code 0.
  std::string output;
  FILE* pipe = ::popen(line.c_str(), "r");
  if (!pipe) return output;
  char buffer[256];
  while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  const int rc = ::pclose(pipe);
  if (status) *status = rc;
  return output;
}

bool have_program(const std::string& name) {
  int status = 0;
  command_output("command -v " + name + " >/dev/null 2>&1", &status);
  return status == 0;
}

Bytes bytes(const std::string& hex) { return toBin(hex); }

// Gives each test a fresh folder and one firmware text that is shared by the caches from
// make_cache. A test can therefore write with one cache, clear the text and let a second cache
// learn it from the file.
class FeatureCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp replaces the X characters in place.
    char pattern[] = "/tmp/featurecache-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    // The trailing slash is needed: the cache appends its file names directly to the directory
    // text.
    dir_ = std::string(pattern) + "/";
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The timer callback only records the requested delay and never fires, so a file is written only
  // when a test calls perform_cache_write itself.
  std::unique_ptr<FeatureCache> make_cache(uint32_t pid = 0xC1, bool generic = false,
                                           const std::string& path = kPath) {
    return std::make_unique<FeatureCache>(pid, path, generic, fw_, [this](uint32_t ms) {
      timer_starts_.push_back(ms);
    });
  }

  // The device's own file loads nothing and the refusal is logged with `line`.
  void expect_own_file_refused(const char* line) {
    // The recorder has to exist before the directory is set, because setting the directory reads
    // the file at once. The file must already be in place and fw_ still empty, or the checks below
    // say nothing about the refusal.
    testing::TraceRecorder trace;
    auto cache = make_cache();
    cache->persistent_data_directory(dir_);
    EXPECT_EQ(cache->size(), 0u);
    EXPECT_EQ(fw_.get(), "");
    EXPECT_EQ(trace.count(line), 1);
  }

  std::string dir_;
  FirmwareText fw_;
  std::vector<uint32_t> timer_starts_;
};

// The pid is written in uppercase hex without leading zeros, so 0xC52B gives C52B and 0 gives a
// single 0. The device's own file adds an underscore and the digest of its path, while the generic
// file has the pid alone.
TEST_F(FeatureCacheTest, FileNamesConcatenatePidAndPathDigest) {
  struct Case {
    uint32_t pid;
    const char* own_prefix;
    const char* generic;
  } cases[] = {{0xC1, "C1_", "C1.xml"}, {0xA5, "A5_", "A5.xml"}, {0xC52B, "C52B_", "C52B.xml"}, {0, "0_", "0.xml"}};
  const std::string digest = sha256_hex(kPath);
  for (const auto& c : cases) {
    auto cache = make_cache(c.pid);
    cache->persistent_data_directory(dir_);
    EXPECT_EQ(cache->cache_file_path(), dir_ + c.own_prefix + digest + ".xml");
    EXPECT_EQ(cache->cache_file_path_generic(), dir_ + c.generic);
  }
}

TEST_F(FeatureCacheTest, PathDigestIsTheSha256OfThePathBytes) {
  if (!have_program("sha256sum")) GTEST_SKIP() << "sha256sum is not installed";
  for (const std::string& path : {kPath, std::string("/dev/hidraw0"), std::string("")}) {
    // printf '%s' adds no newline, so exactly the path bytes are hashed. The first 64 characters
    // of the tool's output are the digest, and the file name after it is cut off. The path stands
    // in single quotes, so it must not contain one.
    const std::string expected = command_output("printf '%s' '" + path + "' | sha256sum").substr(0, 64);
    EXPECT_EQ(sha256_hex(path), expected) << path;
    EXPECT_EQ(feature_cache_file_name("/x/", 0xC1, path), "/x/C1_" + expected + ".xml");
  }
}

TEST_F(FeatureCacheTest, WrittenFileMatchesGoldenFileByteForByte) {
  auto cache = make_cache();
  cache->persistent_data_directory(dir_);
  // A write needs a firmware text, which also becomes the fw attribute of the root element.
  fw_.set(kFw);
  // Stored out of order: the file lists commands in ascending byte order.
  ASSERT_TRUE(cache->store(bytes("10010211000000"), bytes("1101021100515A58120300410100000000000000"), kSwid));
  ASSERT_TRUE(cache->store(bytes("10010001000300"), bytes("1101000102000300000000000000000000000000"), kSwid));
  ASSERT_TRUE(cache->dirty());
  cache->perform_cache_write();
  EXPECT_FALSE(cache->dirty());

  const std::string written = read_file(cache->cache_file_path());
  std::string golden = read_file(std::string(CORV_SOURCE_DIR) + "/CrossPlatform/vurov/tests/data/feature-cache-golden.xml");
  // The offset 5 skips "0003:", so only the four vendor digits are replaced and a build with
  // another vendor id still matches the golden file.
  if (const auto at = golden.find("0003:2B89:"); at != std::string::npos) golden.replace(at + 5, 4, vendorHex());
  ASSERT_FALSE(golden.empty());
  EXPECT_EQ(written, golden);

  struct stat info {};
  ASSERT_EQ(::stat(cache->cache_file_path().c_str(), &info), 0);
  // The file must be readable and writable by its owner only. The mask leaves out the file type
  // bits that st_mode also carries.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // Only the cache file is left in the folder: no temporary file.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(FeatureCacheTest, XmllintAcceptsWrittenFileEvenWithMarkupInThePath) {
  if (!have_program("xmllint")) GTEST_SKIP() << "xmllint (libxml2-utils) is not installed";
  // Holds all five characters that XML escapes. They reach the file only in the path attribute,
  // since the file name is built from the digest, and so the name can stand in single quotes in
  // the shell command below.
  const std::string odd_path = "/dev/odd & <device> \"quoted\" 'single'";
  auto cache = make_cache(0xC1, false, odd_path);
  cache->persistent_data_directory(dir_);
  fw_.set("0AB&<>\"'1234");
  ASSERT_TRUE(cache->store(bytes("10010001000300"), bytes("1101000102000300"), kSwid));
  cache->perform_cache_write();
  // Starts as a failure, so a shell that could not be started doesn't pass as acceptance.
  int status = -1;
  const std::string out = command_output("xmllint --noout '" + cache->cache_file_path() + "' 2>&1", &status);
  EXPECT_EQ(status, 0) << out;

  // And the values come back unchanged.
  FirmwareText other;
  // A separate, empty firmware text, so the value checked below can only have come from the file.
  FeatureCache reread(0xC1, odd_path, false, other, {});
  reread.persistent_data_directory(dir_);
  EXPECT_EQ(other.get(), "0AB&<>\"'1234");
  EXPECT_EQ(reread.size(), 1u);
}

// No entry was stored, yet an explicit write still produces a file: with nothing to list, the root
// closes itself, and the text ends in two newlines.
TEST_F(FeatureCacheTest, EmptyCacheWritesSelfClosingRoot) {
  auto cache = make_cache();
  cache->persistent_data_directory(dir_);
  fw_.set(kFw);
  cache->perform_cache_write();
  EXPECT_EQ(read_file(cache->cache_file_path()),
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<cache fw=\"" + kFw + "\" path=\"" + kPath + "\"/>\n\n");
}

// A write that can't proceed logs its reason and still clears the dirty flag. The missing
// directory is met first, then the empty firmware text.
TEST_F(FeatureCacheTest, NothingIsWrittenWithoutFirmwareTextOrDirectory) {
  testing::TraceRecorder trace;
  auto cache = make_cache();
  ASSERT_TRUE(cache->store(bytes("10010001000300"), bytes("1101000102000300"), kSwid));
  cache->perform_cache_write();
  EXPECT_EQ(trace.count("feature cache path is empty"), 1);
  EXPECT_FALSE(cache->dirty());

  cache->persistent_data_directory(dir_);
  // Stored again because the first write attempt cleared the dirty flag, and without this the last
  // dirty check would prove nothing.
  ASSERT_TRUE(cache->store(bytes("10010001000300"), bytes("1101000102000300"), kSwid));
  cache->perform_cache_write();
  EXPECT_EQ(trace.count("m_fwinfo is empty"), 1);
  EXPECT_FALSE(cache->dirty());
  EXPECT_TRUE(fs::is_empty(dir_));
}

// Both command and response need at least four bytes, and both must carry the caller's software id
// in the fourth. A refused pair must leave the cache empty and unmarked, so that it causes no
// write.
TEST_F(FeatureCacheTest, StoreRulesOfTheRequestLoop) {
  struct Case {
    const char* what;
    const char* command;
    const char* response;
    bool stored;
  } cases[] = {
      {"answer with our software id", "10010001000300", "1101000102000300", true},
      {"command shorter than four bytes", "100100", "1101000102000300", false},
      {"response shorter than four bytes", "10010001000300", "110100", false},
      {"response of another software id", "10010001000300", "1101000202000300", false},
      {"command of another software id", "10010002000300", "1101000102000300", false},
  };
  for (const auto& c : cases) {
    // A new cache for each case, so that size and dirty reflect this one store.
    auto fresh = make_cache();
    EXPECT_EQ(fresh->store(bytes(c.command), bytes(c.response), kSwid), c.stored) << c.what;
    EXPECT_EQ(fresh->size(), c.stored ? 1u : 0u) << c.what;
    EXPECT_EQ(fresh->dirty(), c.stored) << c.what;
  }
}

// Entries are kept with the software id digit set to A: fourth bytes 01 and 05 both become 0A and
// so share one key. On lookup the caller's id goes back into the answer, so asking with id 7
// returns 07 there.
TEST_F(FeatureCacheTest, SoftwareIdBitsShareOneEntryAndAnswersCarryTheCurrentOne) {
  auto cache = make_cache();
  ASSERT_TRUE(cache->store(bytes("10010001000300"), bytes("1101000102000300"), 1));
  // The same command sent later with software id 5: the later answer replaces the earlier.
  ASSERT_TRUE(cache->store(bytes("10010005000300"), bytes("1101000503000300"), 5));
  EXPECT_EQ(cache->size(), 1u);
  EXPECT_EQ(cache->snapshot().begin()->first, bytes("1001000A000300"));
  EXPECT_EQ(cache->snapshot().begin()->second, bytes("1101000A03000300"));

  EXPECT_EQ(cache->lookup(bytes("10010007000300"), 7), bytes("1101000703000300"));
  // The third byte differs here, and it is part of the key, so this is a miss. The next command is
  // too short to have a fourth byte and misses as well.
  EXPECT_FALSE(cache->lookup(bytes("10010107000300"), 7).has_value());
  EXPECT_FALSE(cache->lookup(bytes("100100"), 7).has_value());
}

TEST_F(FeatureCacheTest, BurstOfAnswersStartsTheWriteTimerWithTenSeconds) {
  auto cache = make_cache();
  for (int i = 0; i < 3; ++i) {
    Bytes command = bytes("10010001000300");
    // Changing the byte after the header makes three distinct entries, so this is a burst of new
    // answers and not one answer repeated.
    command[4] = static_cast<Byte>(i);
    ASSERT_TRUE(cache->store(command, bytes("1101000102000300"), kSwid));
  }
  ASSERT_FALSE(timer_starts_.empty());
  // Only the delay of each start is fixed here, not how many starts a burst causes.
  for (uint32_t ms : timer_starts_) EXPECT_EQ(ms, 10000u);
}

TEST_F(FeatureCacheTest, UnknownFirmwareTextIsTakenFromTheFileWithAllEntries) {
  {
    auto writer = make_cache();
    writer->persistent_data_directory(dir_);
    fw_.set(kFw);
    writer->store(bytes("10010001000300"), bytes("1101000102000300"), kSwid);
    writer->store(bytes("10010011000400"), bytes("1101001103000300"), kSwid);
    writer->perform_cache_write();
  }
  // Forgetting the text puts the reader in the state of a device whose firmware isn't known yet.
  // It then adopts the file's text instead of comparing against it.
  fw_.clear();
  testing::TraceRecorder trace;
  auto reader = make_cache();
  reader->persistent_data_directory(dir_);
  EXPECT_EQ(fw_.get(), kFw);
  EXPECT_EQ(reader->size(), 2u);
  EXPECT_FALSE(reader->dirty());
  // The list is shared by both caches, and the writer's two stores account for both starts.
  // Loading entries is no change worth saving, so the reader adds none.
  EXPECT_TRUE(timer_starts_.size() == 2u);  // only the writer's stores started it
  EXPECT_EQ(reader->lookup(bytes("10010003000300"), 3), bytes("1101000302000300"));
  EXPECT_EQ(trace.count("Device::perform_cache_read exit"), 1);
}

TEST_F(FeatureCacheTest, ManyEntriesSurviveTheRoundTrip) {
  {
    auto writer = make_cache();
    writer->persistent_data_directory(dir_);
    fw_.set(kFw);
    for (int i = 0; i < 300; ++i) {
      Bytes command = bytes("10010001000300");
      // The counter is spread over two bytes because one would repeat after 256 values: 299 is
      // 0x12B and gives 2B and 01. All 300 commands therefore stay distinct.
      command[4] = static_cast<Byte>(i);
      command[5] = static_cast<Byte>(i >> 8);
      ASSERT_TRUE(writer->store(command, bytes("1101000102000300"), kSwid));
    }
    writer->perform_cache_write();
  }
  fw_.clear();
  auto reader = make_cache();
  reader->persistent_data_directory(dir_);
  EXPECT_EQ(reader->size(), 300u);
  EXPECT_EQ(fw_.get(), kFw);
}

TEST_F(FeatureCacheTest, FileOfAnotherFirmwareIsNotLoadedAndIsReplacedAtTheNextWrite) {
  // A well-formed file whose firmware text differs from the device's, so the version check alone
  // decides against it.
  write_file(dir_ + "C1_" + sha256_hex(kPath) + ".xml",
             "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<cache fw=\"0OLD00010002\" path=\"x\">\n"
             "\t<command cmd=\"1001000A000300\" rsp=\"1101000A02000300\"/>\n</cache>\n\n");
  fw_.set(kFw);
  testing::TraceRecorder trace;
  auto cache = make_cache();
  // Stored before the directory is known. Rejecting the file must not throw away answers already
  // held in memory.
  cache->store(bytes("10010011000400"), bytes("1101001103000300"), kSwid);
  cache->persistent_data_directory(dir_);
  EXPECT_EQ(trace.count("cache is incorrect version (0OLD00010002 != " + kFw + ")... invalidating"), 1);
  EXPECT_EQ(cache->size(), 1u);
  EXPECT_EQ(fw_.get(), kFw);
  // The pending store still has to reach the disk, so turning down the old file must not clear the
  // flag.
  EXPECT_TRUE(cache->dirty());

  cache->perform_cache_write();
  const std::string text = read_file(cache->cache_file_path());
  EXPECT_NE(text.find("fw=\"" + kFw + "\""), std::string::npos);
  EXPECT_NE(text.find("cmd=\"1001001A000400\""), std::string::npos);
  // The write replaces the whole file, so nothing of the other firmware's entries is carried over.
  EXPECT_EQ(text.find("1001000A000300"), std::string::npos);
}

// The file has a different answer for the command already held and a second command that isn't
// held. The merge keeps the answer in memory, which is the more recent one, and adds only the
// second, giving two entries.
TEST_F(FeatureCacheTest, EntriesHeldInMemoryWinOverTheFile) {
  write_file(dir_ + "C1_" + sha256_hex(kPath) + ".xml",
             "<cache fw=\"" + kFw + "\"><command cmd=\"1001000A000300\" rsp=\"1101000A09090909\"/>"
             "<command cmd=\"1001001A000400\" rsp=\"1101001A03000300\"/></cache>");
  auto cache = make_cache();
  cache->store(bytes("10010001000300"), bytes("1101000102000300"), kSwid);
  cache->persistent_data_directory(dir_);
  EXPECT_EQ(cache->lookup(bytes("10010001000300"), kSwid), bytes("1101000102000300"));
  EXPECT_EQ(cache->size(), 2u);
}

TEST_F(FeatureCacheTest, EntryTextsAreReadLeniently) {
  // Odd length loses its last character, a pair with a non-digit is dropped, a candidate
  // without rsp is skipped, any sibling after the first command counts, a BOM is skipped.
  write_file(dir_ + "C1_" + sha256_hex(kPath) + ".xml",
             "\xEF\xBB\xBF<?xml version=\"1.0\"?><cache fw=\"" + kFw +
                 "\"><other cmd=\"01\" rsp=\"01\"/><command cmd=\"1001000A0G03001\" rsp=\"11010a0a\"/>"
                 "<command cmd=\"AA\"/><extra cmd=\"BBBBBBBB\" rsp=\"CC\"/></cache>");
  auto cache = make_cache();
  cache->persistent_data_directory(dir_);
  const auto entries = cache->snapshot();
  ASSERT_EQ(entries.size(), 2u);
  // The command text has 15 characters. The last is dropped, the pair 0G is left out, and 10 01 00
  // 0A 03 00 remain. The lowercase digits of the response are accepted too.
  EXPECT_EQ(entries.at(bytes("1001000A0300")), bytes("11010A0A"));
  EXPECT_EQ(entries.at(bytes("BBBBBBBB")), bytes("CC"));
}

// The entry is loaded and counted, but lookup treats an answer without bytes as none, so size()
// alone doesn't promise a hit.
TEST_F(FeatureCacheTest, EmptyStoredResponseIsAMiss) {
  write_file(dir_ + "C1_" + sha256_hex(kPath) + ".xml",
             "<cache fw=\"" + kFw + "\"><command cmd=\"1001000A000300\" rsp=\"\"/></cache>");
  auto cache = make_cache();
  cache->persistent_data_directory(dir_);
  EXPECT_EQ(cache->size(), 1u);
  EXPECT_FALSE(cache->lookup(bytes("10010001000300"), kSwid).has_value());
}

// Each text replaces the device's own file, and loading must neither throw nor take over anything
// from it. The deep ones stay below the size limit of 1 MiB, so that they are refused for their
// structure and not for their length.
TEST_F(FeatureCacheTest, BadFilesAreLoggedAndTreatedAsAbsent) {
  std::string good;
  {
    auto writer = make_cache();
    writer->persistent_data_directory(dir_);
    fw_.set(kFw);
    writer->store(bytes("10010001000300"), bytes("1101000102000300"), kSwid);
    writer->perform_cache_write();
    good = read_file(writer->cache_file_path());
  }
  const std::string own = dir_ + "C1_" + sha256_hex(kPath) + ".xml";
  struct Case {
    const char* what;
    std::string text;
  } cases[] = {
      {"truncated", good.substr(0, good.size() / 2)},
      {"not xml", "this is no cache"},
      {"unclosed root", "<cache fw=\"x\">"},
      {"binary", std::string("\xff\x01<", 3)},
      {"only angle brackets", std::string(100000, '<')},
      {"nesting hidden in quoted values", [] {
         // The quoted "/>" looks like the end of a self-closing element to a scan that ignores
         // quotes, although each element stays open and nests one level deeper.
         std::string s = "<cache>";
         // 100,000 levels: deep enough to end the stack, small enough to be read.
         for (int i = 0; i < 100000; ++i) s += "<a x=\"/>\">";
         return s;
       }()},
      {"deeply nested elements", [] {
         std::string s;
         for (int i = 0; i < 200000; ++i) s += "<a>";
         return s;
       }()},
      {"nesting behind a quote in an element name", [] {
         // The quote belongs to the element name here. A scan that took it for the start of a
         // quoted value would pass over all the elements that follow.
         std::string s = "<cache fw='x'><a'>";
         for (int i = 0; i < 200000; ++i) s += "<a>";
         return s;
       }()},
      {"nesting behind a closing tag in a DOCTYPE", [] {
         std::string s = "<cache fw='x'>";
         // The closing tag inside the DOCTYPE would cancel out the element just opened if it were
         // counted. At 21 characters a round, 45000 rounds make 945000 bytes, still under 1 MiB.
         for (int i = 0; i < 45000; ++i) s += "<a><!DOCTYPE [></x>]>";
         return s;
       }()},
      {"DOCTYPE before the root", "<!DOCTYPE cache [<!ENTITY e 'x'>]><cache fw=\"x\"/>"},
  };
  for (const auto& c : cases) {
    write_file(own, c.text);
    // A text left from an earlier step would make the check below fail, or lead to a version
    // mismatch instead of a parse failure.
    fw_.clear();
    testing::TraceRecorder trace;
    auto cache = make_cache();
    EXPECT_NO_THROW(cache->persistent_data_directory(dir_)) << c.what;
    EXPECT_EQ(cache->size(), 0u) << c.what;
    EXPECT_EQ(fw_.get(), "") << c.what;
    EXPECT_EQ(trace.count("is not well-formed XML"), 1) << c.what;
  }
}

// Calls the document parser directly, so the file size limit plays no part and the texts can be
// larger. The last case is properly closed, and its 32 elements inside the root make 33 levels, so
// depth is the only ground for refusing it.
TEST(FeatureCacheDocumentTest, NestingTheParserWouldFollowIsRefusedBeforeParsing) {
  // Whatever hides an element from a simple scan, the parser still descends into it.
  const auto repeated = [](std::string head, const std::string& part, int times) {
    for (int i = 0; i < times; ++i) head += part;
    return head;
  };
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"a quote in an element name", repeated("<cache fw='x'><a'>", "<a>", 200000)},
      {"a closing tag inside a DOCTYPE", repeated("<cache fw='x'>", "<a><!DOCTYPE [></x>]>", 200000)},
      {"33 levels, closed", repeated("<cache fw='x'>", "<a>", 32) + repeated("", "</a>", 32) + "</cache>"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(parse_feature_cache_document(c.text, &error)) << c.what;
    // A refusal must also say why, since callers print this text.
    EXPECT_FALSE(error.empty()) << c.what;
  }
}

TEST_F(FeatureCacheTest, NestingAsDeepAsTheParserAllowsIsRead) {
  // Markup the parser skips (comments, instructions, quoted '>' and '/>', closing tags with
  // spaces) neither hides nor invents nesting: a file 32 levels deep still loads.
  std::string text = "\xEF\xBB\xBF<?xml version='1.0'?><!-- <a> --><cache fw=\"" + kFw + "\">";
  // The root and these 31 elements make exactly 32 levels. Each round adds bait that must not
  // count: "/>" and "<" in quoted values, a tag inside an instruction and another inside CDATA.
  for (int i = 0; i < 31; ++i) text += "<a x='/>' y=\"<\"><?pi <b> ?><![CDATA[<c>]]>";
  for (int i = 0; i < 31; ++i) text += "</a >";
  // The entry follows the nested elements as a sibling, so it is found only if the depth count and
  // the parser both come back to the root's level.
  text += "<command cmd=\"1001000A000300\" rsp=\"1101000A02000300\"/></cache>";
  write_file(dir_ + "C1_" + sha256_hex(kPath) + ".xml", text);
  auto cache = make_cache();
  cache->persistent_data_directory(dir_);
  EXPECT_EQ(cache->size(), 1u);
  EXPECT_EQ(fw_.get(), kFw);
}

TEST_F(FeatureCacheTest, FileFarLargerThanACacheIsRefusedUnread) {
  const std::string own = dir_ + "C1_" + sha256_hex(kPath) + ".xml";
  std::string text = "<cache fw=\"" + kFw + "\">";
  // Entries are added until the text passes 1 MiB. The counter in the last three command bytes
  // keeps them distinct, and the document is valid, so only its size can be the reason for the
  // refusal.
  for (int i = 0; text.size() <= 1024 * 1024; ++i) {
    text += "<command cmd=\"" + toHex(Bytes{0x10, 0x01, 0x00, 0x0A, Byte(i >> 16), Byte(i >> 8), Byte(i)}) +
            "\" rsp=\"1101000A02000300\"/>";
  }
  text += "</cache>";
  write_file(own, text);
  expect_own_file_refused("larger than");
}

TEST_F(FeatureCacheTest, GenericFileServesWhenTheOwnFileIsMissingOrBroken) {
  write_file(dir_ + "C1.xml", "<cache fw=\"" + kFw + "\"><command cmd=\"1001000A000300\" rsp=\"1101000A02000300\"/></cache>");
  // The empty text stands for no own file at all, the other for one that doesn't parse. Both must
  // lead to the generic file.
  for (const char* own_text : {"", "<broken"}) {
    const std::string own = dir_ + "C1_" + sha256_hex(kPath) + ".xml";
    // The first round writes an own file at its end, so it has to go before the next round sets up
    // its case.
    fs::remove(own);
    if (*own_text) write_file(own, own_text);
    fw_.clear();
    testing::TraceRecorder trace;
    auto cache = make_cache(0xC1, true);
    cache->persistent_data_directory(dir_);
    EXPECT_EQ(cache->size(), 1u) << own_text;
    EXPECT_EQ(fw_.get(), kFw);
    // What came from the generic file isn't in the device's own file yet, so the cache counts as
    // changed and the next write creates it.
    EXPECT_TRUE(cache->dirty());
    EXPECT_EQ(trace.count("trying generic file"), 1);

    cache->perform_cache_write();
    EXPECT_EQ(read_file(own), read_file(dir_ + "C1.xml"));
  }
}

TEST_F(FeatureCacheTest, MissingFilesLeaveTheCacheAsItIs) {
  testing::TraceRecorder trace;
  auto cache = make_cache(0xC1, true);
  cache->persistent_data_directory(dir_);
  EXPECT_EQ(trace.count("file does not exist, trying generic file"), 1);
  EXPECT_EQ(trace.count("generic file does not exist either"), 1);
  // The exit text is logged only after a successful load, so it must not appear when neither file
  // was found.
  EXPECT_EQ(trace.count("Device::perform_cache_read exit"), 0);
  EXPECT_FALSE(cache->dirty());
}

TEST_F(FeatureCacheTest, FileNotOwnedByTheUserIsRefused) {
  // The file has to belong to someone other than the running user, and changing the owner to
  // another user takes root.
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
  const std::string own = dir_ + "C1_" + sha256_hex(kPath) + ".xml";
  write_file(own, "<cache fw=\"" + kFw + "\"><command cmd=\"1001000A000300\" rsp=\"1101000A02000300\"/></cache>");
  ASSERT_EQ(::chown(own.c_str(), 65534, 65534), 0);
  expect_own_file_refused("refusing cache file");
}

TEST_F(FeatureCacheTest, SymlinkAndFifoAreRefusedWithoutHanging) {
  const std::string own = dir_ + "C1_" + sha256_hex(kPath) + ".xml";
  // The target is a valid file of the same user, so an empty firmware text afterwards shows that
  // the link itself was turned down.
  write_file(dir_ + "target.xml", "<cache fw=\"" + kFw + "\"/>");
  fs::create_symlink(dir_ + "target.xml", own);
  auto cache = make_cache();
  cache->persistent_data_directory(dir_);
  EXPECT_EQ(fw_.get(), "");
  fs::remove(own);
  // Opening a FIFO for reading normally blocks until a writer appears. The read has to come back
  // without one, or the test would hang here.
  ASSERT_EQ(::mkfifo(own.c_str(), 0600), 0);
  // The directory is already set, so the read is started directly this time.
  cache->perform_cache_read();
  EXPECT_EQ(fw_.get(), "");
}

TEST_F(FeatureCacheTest, WriteIntoMissingFolderFailsAndKeepsMemory) {
  testing::TraceRecorder trace;
  // Generic use is on, so one write tries two files and each failure has its own log text. A
  // failed write must not cost the entries held in memory.
  auto cache = make_cache(0xC1, true);
  cache->persistent_data_directory(dir_ + "missing/");
  fw_.set(kFw);
  cache->store(bytes("10010001000300"), bytes("1101000102000300"), kSwid);
  cache->perform_cache_write();
  EXPECT_EQ(trace.count("failed to write cache to file"), 1);
  EXPECT_EQ(trace.count("failed to write cache to generic file"), 1);
  EXPECT_EQ(cache->size(), 1u);
}

TEST_F(FeatureCacheTest, ForgetEmptiesMemoryAndKeepsFiles) {
  auto cache = make_cache();
  cache->persistent_data_directory(dir_);
  fw_.set(kFw);
  cache->store(bytes("10010001000300"), bytes("1101000102000300"), kSwid);
  cache->perform_cache_write();
  cache->forget();
  EXPECT_EQ(cache->size(), 0u);
  // The write just before cleared the flag, so forgetting counts as a change of its own. The file
  // stays as it was until the next write.
  EXPECT_TRUE(cache->dirty());
  EXPECT_TRUE(fs::exists(cache->cache_file_path()));
}

TEST_F(FeatureCacheTest, RacingWritersOfTheGenericFileNeverLeaveAMixedFile) {
  fw_.set(kFw);
  // Different paths give each cache its own file, but the shared pid makes both write C1.xml,
  // which is where the writers meet.
  auto first = make_cache(0xC1, true, "/dev/first");
  auto second = make_cache(0xC1, true, "/dev/second");
  for (auto* cache : {first.get(), second.get()}) {
    cache->persistent_data_directory(dir_);
    for (int i = 0; i < 64; ++i) {
      Bytes command = bytes("10010001000300");
      command[4] = static_cast<Byte>(i);
      cache->store(command, bytes("1101000102000300"), kSwid);
    }
  }
  std::atomic<bool> done{false};
  std::thread writer_a([&] {
    for (int i = 0; i < 40; ++i) first->perform_cache_write();
  });
  std::thread writer_b([&] {
    for (int i = 0; i < 40; ++i) second->perform_cache_write();
  });
  // Meanwhile a storing thread keeps changing what the first device holds.
  std::thread storer([&] {
    for (int i = 0; !done; i = (i + 1) % 200) {
      // The third byte is 01 here and 00 in the entries stored above, so the storer adds up to 200
      // further entries instead of overwriting those 64. The written content thus changes in size
      // while files are being produced.
      Bytes command = bytes("10010101000300");
      command[4] = static_cast<Byte>(i);
      first->store(command, bytes("1101010102000300"), kSwid);
    }
  });
  int reads = 0;
  while (reads < 200) {
    const std::string text = read_file(dir_ + "C1.xml");
    // Empty means the first write hasn't put the file in place yet, so the read isn't counted.
    // From then on each read must see one complete document, whichever writer made it.
    if (text.empty()) continue;
    std::string error;
    auto document = parse_feature_cache_document(text, &error);
    ASSERT_TRUE(document.has_value()) << error;
    EXPECT_EQ(document->fw, kFw);
    ++reads;
  }
  // The writers are joined before done is set, so storing goes on for as long as any write is
  // running.
  writer_a.join();
  writer_b.join();
  done = true;
  storer.join();
  // No temporary file is left behind.
  for (const auto& entry : fs::directory_iterator(dir_)) {
    // A leftover temporary file would show up here by its different extension.
    EXPECT_EQ(entry.path().extension(), ".xml") << entry.path();
  }
}

TEST(FeatureCacheDirectoryTest, DefaultFolderIsPrivateUnderHome) {
  char pattern[] = "/tmp/featurecache-home-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const char* old_home = std::getenv("HOME");
  // Copied because setenv may invalidate the pointer that getenv returned. Afterwards old_home
  // only tells whether HOME was set at all.
  const std::string saved = old_home ? old_home : "";
  ::setenv("HOME", pattern, 1);
  const std::string directory = default_feature_cache_directory();
  // HOME belongs to the whole process, so it is restored, or removed if it was unset, before the
  // checks that could end the test early.
  if (old_home) ::setenv("HOME", saved.c_str(), 1); else ::unsetenv("HOME");
  EXPECT_EQ(directory, std::string(pattern) + "/.cache/corvane/featurecache/");
  struct stat info {};
  // Success here shows that the call also created the folder and its parents, since the new home
  // was empty.
  ASSERT_EQ(::stat(directory.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  fs::remove_all(pattern);
}

}  // namespace
}  // namespace vurov
