// Interop with an outside implementation of both formats: Python's plistlib. Each format
// must read what plistlib writes and write what plistlib reads, for every value kind.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/plist/File.h"
#include "Platform/plist/PropertyList.h"
#include "testing/TiedChild.h"

// The child gets this process's own environment: runFixture passes environ to the spawn call
// unchanged.
extern char** environ;

namespace plist {
namespace {

namespace fs = std::filesystem;

// Used as the program to spawn, as argv[0], and in SetUp's check that decides whether the tests
// can run. It is an absolute path, so the PATH of the test run has no say in which interpreter
// starts.
constexpr char kPython[] = "/usr/bin/python3";

// Seconds since 2001-01-01 of a UTC calendar date, computed independently of the code
// under test (timegm).
double referenceSeconds(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  std::tm tm{};
  // tm counts years from 1900 and months from 0, so 2001-01-01 is stored as year 101, month 0, day
  // 1, and year 1 as -1899.
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = s;
  // timegm reads the fields as UTC and counts from 1970, so the result does not depend on the
  // machine's time zone. Taking off the offset between the two epochs turns 2001-01-01 into 0 and
  // makes earlier dates negative.
  return static_cast<double>(timegm(&tm)) - Date::kUnixEpochOffset;
}

// Wraps a string in depth containers, alternating by the parity of i: nested(3) is a dictionary
// holding an array holding a dictionary whose "k" is "bottom". The 150 levels used by fixture()
// therefore end with an array outermost, since the last i is 149.
Value nested(int depth) {
  Value v = "bottom";
  for (int i = 0; i < depth; ++i) v = (i % 2) ? Value(Array{v}) : Value::dict({{"k", v}});
  return v;
}

// The same fixture as plistlib_fixture.py builds.
Value fixture() {
  // 300 runs of the 256 byte values make 76,800 bytes, so the length does not fit in 16 bits and
  // no byte value goes untried.
  Data bytes;
  for (int r = 0; r < 300; ++r) {
    for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<std::uint8_t>(i));
  }
  // The 400 distinct "item N" strings alone put more than 256 objects in the file, so a binary
  // property list cannot number its objects with one byte.
  Array many;
  for (int i = 0; i < 400; ++i) many.push_back(Value::dict({{"name", "item " + std::to_string(i)}, {"value", i}}));
  // Position matters here. Tests compare the key order, which is deliberately unsorted, and pick
  // out reals[1] (-0.0), ints[2] (-1) and ints[13] (the largest unsigned 64-bit value) by index.
  // An element inserted ahead of these shifts what those tests look at.
  return Value::dict({
      {"ascii", "hello"},
      {"unicode", "Grüße, 世界 🐦 \t\n <&> \"'"},
      {"empty string", ""},
      {"long string", std::string(300, 'x')},
      {"ints", Value::array({0, 1, -1, 255, 256, 65535, 65536, std::int64_t{1} << 31,
                             -(std::int64_t{1} << 31), std::int64_t{1} << 32,
                             std::numeric_limits<std::int64_t>::max(),
                             std::numeric_limits<std::int64_t>::min(), std::uint64_t{1} << 63,
                             std::numeric_limits<std::uint64_t>::max()})},
      {"reals", Value::array({0.0, -0.0, 1.5, -2.25, 1e300, 5e-324, 0.1,
                              std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity()})},
      {"bools", Value::array({true, false})},
      {"data", Value(bytes)},
      {"empty data", Value(Data{})},
      {"dates", Value::array({Date{referenceSeconds(2001, 1, 1)}, Date{referenceSeconds(1900, 1, 1)},
                              Date{referenceSeconds(2100, 12, 31, 23, 59, 59)},
                              Date{referenceSeconds(1969, 7, 20, 20, 17, 40)},
                              Date{referenceSeconds(1, 1, 1)}, Date{referenceSeconds(9999, 12, 31)}})},
      {"empty dict", Value(Dictionary{})},
      {"empty array", Value(Array{})},
      {"zebra", "unsorted keys"},
      {"Äpfel", "non-ASCII key"},
      {"apple", 1},
      {"nested", nested(150)},
      {"many", Value(many)},
  });
}

// Kept apart from fixture() because fractions of a second go through the binary format only. The
// fractions 0.5, 0.25 and 0.125 are exact in a double, so dates can be compared with plain
// equality. The second date falls 0.75 seconds before the earliest time a signed 32-bit count from
// 1970 can hold.
Value dateFixture() {
  return Value::array({Date{referenceSeconds(2000, 1, 1) + 0.5},
                       Date{referenceSeconds(1901, 12, 13, 20, 45, 51) + 0.25},
                       Date{referenceSeconds(2200, 6, 1, 12) + 0.125}});
}

// A status of -1 means there is no exit code: the spawn failed or the child did not exit normally.
// It can't be confused with the script's own 0 or 1.
struct RunResult {
  int status = -1;
  std::string output;
};

// Runs the fixture script with argv (no shell); stdout and stderr are captured.
RunResult runFixture(const std::vector<std::string>& args, const fs::path& outputFile) {
  std::vector<std::string> all{kPython, PLISTLIB_FIXTURE_SCRIPT};
  all.insert(all.end(), args.begin(), args.end());
  // argv holds pointers into the strings of all, so all must be complete before this loop and must
  // outlive the spawn. A later push_back could move the strings and leave the pointers dangling.
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // File actions run in the child in the order they were added. Standard output must be the file
  // before it is duplicated onto standard error, or error text would go to the test's own output.
  // O_TRUNC drops what an earlier run left in the same log.
  posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid;
  RunResult result;
  int rc = corv::testing::spawnTied(&pid, kPython, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // No child exists in this case, so there is nothing to wait for. Status stays -1, and callers
  // that expect 0 or 1 fail with this text.
  if (rc != 0) {
    result.output = "spawn failed";
    return result;
  }
  int status = 0;
  // Waiting comes before reading the log, so the child has finished writing by then.
  waitpid(pid, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(outputFile);
  std::stringstream ss;
  ss << in.rdbuf();
  result.output = ss.str();
  return result;
}

// Each test gets a fresh temporary directory in which the script has already written its files,
// such as fixture.xml, fixture.bin, dates.bin and shared.bin. Tests put their own output beside
// them.
class PlistlibInterop : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip here leaves the test body unrun, but TearDown still runs and finds dir_ empty.
    if (access(kPython, X_OK) != 0) GTEST_SKIP() << kPython << " is not installed: no reference implementation";
    // A writable array, since mkdtemp replaces the X's in place.
    char pattern[] = "/tmp/plist-interop-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    // Set before the script runs, so the directory is removed even if the script fails.
    dir_ = pattern;
    RunResult r = runFixture({"write", dir_.string()}, dir_ / "python.log");
    ASSERT_EQ(r.status, 0) << r.output;
  }
  void TearDown() override {
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  // Returns Null after recording a failure, because a fatal ASSERT can't be used in a function
  // that returns a value. Callers must check the kind before they dereference anything in the
  // result.
  Value readOrFail(const char* name) {
    auto v = readPropertyListFile(dir_ / name);
    EXPECT_TRUE(v) << v.error();
    return v ? *v : Value();
  }

  void expectPlistlibReads(const fs::path& file) {
    RunResult r = runFixture({"check", file.string()}, dir_ / "check.log");
    EXPECT_EQ(r.status, 0) << file << ": " << r.output;
  }

  fs::path dir_;
};

TEST_F(PlistlibInterop, ReadsWhatPlistlibWritesInBothFormats) {
  const Value expected = fixture();
  for (const char* name : {"fixture.xml", "fixture.bin"}) {
    Value v = readOrFail(name);
    EXPECT_EQ(v, expected) << name;
    ASSERT_TRUE(v.isDict()) << name;
    // Dictionary equality ignores order, so the order of keys needs its own check.
    EXPECT_EQ(v.asDict()->keys(), expected.asDict()->keys()) << name << ": key order";
    // plistlib's binary writer shares equal floats, so its -0.0 becomes the 0.0 before it.
    if (std::string(name) == "fixture.xml") {
      // Equality also treats 0.0 and -0.0 as the same, so only the sign bit shows whether the
      // minus survived.
      EXPECT_TRUE(std::signbit(*v.get("reals")->at(1)->asReal())) << name << ": -0.0";
    }
    // ints[13] and ints[2] have the same 64 bits, all ones. These two lines prove that the reader
    // kept 18446744073709551615 and -1 apart.
    EXPECT_TRUE(v.get("ints")->at(13)->isUnsignedInteger()) << name;
    EXPECT_EQ(*v.get("ints")->at(2)->asInt64(), -1) << name;
  }
}

TEST_F(PlistlibInterop, ReadsFractionalAndFarDatesFromBinary) {
  EXPECT_EQ(readOrFail("dates.bin"), dateFixture());
}

TEST_F(PlistlibInterop, PlistlibReadsWhatWeWriteInBothFormats) {
  for (Format format : {Format::Xml, Format::Binary}) {
    fs::path file = dir_ / (format == Format::Xml ? "ours.xml" : "ours.bin");
    auto written = writePropertyListFile(file, fixture(), format);
    ASSERT_TRUE(written) << written.error();
    expectPlistlibReads(file);
  }
  fs::path dates = dir_ / "dates-ours.bin";
  ASSERT_TRUE(writePropertyListFile(dates, dateFixture(), Format::Binary));
  expectPlistlibReads(dates);
}

TEST_F(PlistlibInterop, ReadsSharedContainersPlistlibWrites) {
  // plistlib writes one list once and refers to it from every element.
  ASSERT_EQ(fs::file_size(dir_ / "shared.bin"), 1551u);
  const Value v = readOrFail("shared.bin");
  ASSERT_TRUE(v.isArray());
  ASSERT_EQ(v.asArray()->size(), 1000u);
  // The shared list comes back as 1000 complete rows: 100,000 integers from a file of 1551 bytes.
  // ASSERT stops at the first wrong one instead of reporting thousands.
  for (const Value& row : *v.asArray()) {
    ASSERT_TRUE(row.isArray());
    ASSERT_EQ(row.asArray()->size(), 100u);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(row.asArray()->at(i), Value(i));
  }
}

TEST_F(PlistlibInterop, NoncharactersSurviveOrAreRefusedButNeverWrittenUnreadable) {
  // U+FFFE and U+FFFF: the binary form carries them; XML cannot, so its writer refuses them.
  const Value value = Value::dict({{"text \uFFFE", Value::array({"a\uFFFEb", "\uFFFF", "\uFFEF\uFFFD"})}});
  for (Format format : {Format::Xml, Format::Binary}) {
    fs::path file = dir_ / (format == Format::Xml ? "noncharacters.xml" : "noncharacters.bin");
    auto written = writePropertyListFile(file, value, format);
    if (format == Format::Binary) {
      ASSERT_TRUE(written) << written.error();
    }
    // Only XML can get here without a file, and the refusal must name the character. If XML did
    // accept the text, the file would have to pass the same two reads as the binary one.
    if (!written) {
      EXPECT_NE(written.error().find("U+FFFE"), std::string::npos) << written.error();
      continue;
    }
    expectPlistlibReads(file);
    EXPECT_EQ(readOrFail(file.filename().c_str()), value);
  }
  // Neighbouring characters XML does carry still go through.
  EXPECT_TRUE(writePropertyListFile(dir_ / "near.xml", Value("\uFFEF\uFFFD\uFFBF"), Format::Xml));
}

TEST_F(PlistlibInterop, PlistlibSeesAMismatch) {
  // The check itself must be able to fail: a changed value is reported.
  Value changed = fixture();
  // Swaps the largest unsigned value for -1, which has the same 64 bits, so the script must tell
  // the two apart by value.
  changed.get("ints")->asArray()->at(13) = Value(-1);
  fs::path file = dir_ / "changed.bin";
  ASSERT_TRUE(writePropertyListFile(file, changed, Format::Binary));
  RunResult r = runFixture({"check", file.string()}, dir_ / "check.log");
  // An uncaught Python exception also exits with 1, so the status alone proves little. The output
  // must name the changed element too.
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find("ints[13]"), std::string::npos) << r.output;
}

}  // namespace
}  // namespace plist
