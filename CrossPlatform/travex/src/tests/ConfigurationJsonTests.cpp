// The configuration's JSON document: what each member reads as, the compact form it is
// written in, and that another JSON reader (Python's) reads our output the same way.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

#include "CrossPlatform/travex/src/JsonDepth.h"
#include "CrossPlatform/travex/src/JsonFormat.h"
#include "CrossPlatform/travex/src/TravexDeviceConfiguration.h"
#include "CrossPlatform/travex/src/tests/TravexTestRig.h"
#include "Mac/Common/tests/RunProgram.h"
#include "Mac/Common/tests/TempDir.h"

namespace corvane::travex {
namespace {

using testing::TraceRecorder;

struct ParseCase {
  const char* name;
  const char* text;
  std::function<void(const TravexDeviceConfiguration&)> check;
};

constexpr const char* kInvalidLine = "TravexDeviceConfiguration::Parse() - invalid JSON content.";

TEST(ConfigurationJson, ReadsEachMemberAsTheDocumentSays) {
  const ParseCase cases[] = {
      {"empty text is a new record", "",
       [](const TravexDeviceConfiguration& c) {
         EXPECT_EQ(c.version, "1.0");
         EXPECT_EQ(c.current_host, NO_CURRENT_HOST);
         EXPECT_TRUE(c.hostsinfos.empty());
         EXPECT_EQ(c.updated, 0);
         EXPECT_EQ(c.device.deviceId, 0u);
       }},
      {"current host -1 is no current host", R"({"current_host":-1})",
       [](const TravexDeviceConfiguration& c) { EXPECT_EQ(c.current_host, NO_CURRENT_HOST); }},
      {"absent current host reads 0", R"({"device_id":7})",
       [](const TravexDeviceConfiguration& c) {
         EXPECT_EQ(c.current_host, 0u);
         EXPECT_EQ(c.device.deviceId, 7u);
         EXPECT_EQ(c.device.name, "test");
       }},
      {"host without id takes its name", R"({"hostsinfos":[{"host_index":1,"host_name":"desk"}]})",
       [](const TravexDeviceConfiguration& c) {
         ASSERT_EQ(c.hostsinfos.count(1), 1u);
         EXPECT_EQ(c.hostsinfos.at(1).host_id, "desk");
         EXPECT_FALSE(c.hostsinfos.at(1).configured);
         EXPECT_EQ(c.hostsinfos.at(1).os_type, "Unknown");
       }},
      {"later host of one index replaces the earlier",
       R"({"hostsinfos":[{"host_index":1,"host_id":"a"},{"host_index":1,"host_id":"b"},{"host_index":0}]})",
       [](const TravexDeviceConfiguration& c) {
         EXPECT_EQ(c.hostsinfos.size(), 2u);
         EXPECT_EQ(c.hostsinfos.at(1).host_id, "b");
       }},
      {"monitor without is_main is the main one",
       R"({"hostsinfos":[{"host_index":0,"monitors":[{"width":10,"height":20,"work_offset_x":-5}]}]})",
       [](const TravexDeviceConfiguration& c) {
         const auto& monitor = c.hostsinfos.at(0).monitors.at(0);
         EXPECT_TRUE(monitor.isMain);
         EXPECT_EQ(monitor.frame.origin.x, -5);
         EXPECT_EQ(monitor.frame.width, 10u);
       }},
      {"identical bridges become one, an edge apart stay two",
       R"({"hostsinfos":[{"host_index":0,"bridges":[{"target_host_index":1,"edge":"right"},
           {"target_host_index":1,"edge":"right"},{"target_host_index":1,"edge":"left"}]}]})",
       [](const TravexDeviceConfiguration& c) {
         const auto& bridges = c.hostsinfos.at(0).bridges;
         EXPECT_EQ(bridges.size(), 2u);
         for (const Bridge& bridge : bridges) {
           EXPECT_EQ(bridge.HashCode(), 1u);
           EXPECT_EQ(bridge.interpolated, 0u) << "an absent number reads 0";
         }
       }},
      {"negative origin comes back as its low 32 bits",
       R"({"hostsinfos":[{"host_index":0,"topleft_coordinate_x":-1920}]})",
       [](const TravexDeviceConfiguration& c) {
         EXPECT_EQ(c.hostsinfos.at(0).desktop_workarea.origin.x, 4294967296LL - 1920);
       }},
      {"members of the wrong type read as absent",
       R"({"version":3,"updated":"soon","hostsinfos":[{"host_index":"2","status":true,"monitors":{},"bridges":[7]}]})",
       [](const TravexDeviceConfiguration& c) {
         EXPECT_EQ(c.version, "1.0");
         EXPECT_EQ(c.updated, 0);
         ASSERT_EQ(c.hostsinfos.count(NO_CURRENT_HOST), 1u);
         const HostInfo& host = c.hostsinfos.at(NO_CURRENT_HOST);
         EXPECT_EQ(host.status, 0u);
         EXPECT_TRUE(host.monitors.empty());
         EXPECT_TRUE(host.bridges.empty());
       }},
      {"a fraction is cut, a huge number is absent", R"({"device_id":12.9,"created":1e300})",
       [](const TravexDeviceConfiguration& c) {
         EXPECT_EQ(c.device.deviceId, 12u);
         EXPECT_EQ(c.created, 0);
       }},
      {"clipboard sync is any number but 0", R"({"global_settings":{"clipboard_sync":7,"enabled":1}})",
       [](const TravexDeviceConfiguration& c) {
         EXPECT_TRUE(c.global_settings.clipboard_sync);
         EXPECT_EQ(c.global_settings.enabled, 1u);
       }},
  };
  for (const ParseCase& test : cases) {
    SCOPED_TRACE(test.name);
    test.check(TravexDeviceConfiguration::Parse(test.text));
  }
}

TEST(ConfigurationJson, TextThatIsNoObjectGivesTheNewRecordAndOneErrorLine) {
  const char* texts[] = {"", "{", "[1,2]", "{} trailing", "\"text\""};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    TraceRecorder trace;
    TravexDeviceConfiguration c = TravexDeviceConfiguration::Parse(text);
    EXPECT_EQ(c.current_host, NO_CURRENT_HOST);
    EXPECT_TRUE(c.hostsinfos.empty());
    EXPECT_EQ(trace.count("TravexDeviceConfiguration::Parse()", kTraceError), 1);
  }
  TraceRecorder trace;
  TravexDeviceConfiguration::Parse("{}  \n");
  EXPECT_EQ(trace.count(kInvalidLine), 0) << "white space after the value is allowed";
}

// One bridge per host, so the set's order is the document's.
constexpr const char* kGolden =
    R"({"global_settings":{"enabled":1,"linked_keyboard_device_id":45873,"linked_keyboard_unit_id":305419896,)"
    R"("global_revision":4,"clipboard_sync":1,"hot_corner_enabled":0,"ctrl_key_enabled":1},)"
    R"("updated":1700000000123,"created":1690000000000,"version":"1.0","device_id":45888,"unit_id":439041101,)"
    R"("fw_version":"MPM 17.01","current_host":1,"hostsinfos":[)"
    R"({"revision":3,"host_index":0,"host_id":"3f2c-alpha","host_name":"Alpha \"desk\"","status":1,)"
    R"("bus_type":"receiver","os_type":"Linux","os_major_version":"6","os_minor_version":"1","os_patch_version":"0",)"
    R"("left_edge_threshold":5,"right_edge_threshold":5,"top_edge_threshold":5,"bottom_edge_threshold":5,)"
    R"("desktop_workarea_width":1920,"desktop_workarea_height":1080,"topleft_coordinate_x":0,)"
    R"("topleft_coordinate_y":0,"disable_travex_multiple_monitor":0,"configured":true,)"
    R"("monitors":[{"width":1920,"height":1080,"work_offset_x":0,"work_offset_y":0,"is_main":true},)"
    R"({"width":1280,"height":1024,"work_offset_x":-1280,"work_offset_y":56,"is_main":false}],)"
    R"("bridges":[{"target_host_index":1,"edge":"right","offset_start":0,"offset_end":1080,)"
    R"("offset_start_percent":0,"offset_end_percent":100,"interpolated":1}],)"
    R"("keyboards_device_info":[{"device_id":45873,"unit_id":305419896,"host_index":2}]},)"
    R"({"revision":1,"host_index":1,"host_id":"9a1e-bravo","host_name":"bravo","status":1,"bus_type":"bluetooth",)"
    R"("os_type":"Mac OS","os_major_version":"14","os_minor_version":"2","os_patch_version":"1",)"
    R"("left_edge_threshold":5,"right_edge_threshold":5,"top_edge_threshold":5,"bottom_edge_threshold":5,)"
    R"("desktop_workarea_width":2560,"desktop_workarea_height":1440,"topleft_coordinate_x":0,)"
    R"("topleft_coordinate_y":0,"disable_travex_multiple_monitor":1,"configured":false,"monitors":[],)"
    R"("bridges":[{"target_host_index":0,"edge":"left","offset_start":0,"offset_end":0,"offset_start_percent":0,)"
    R"("offset_end_percent":0,"interpolated":0}],"keyboards_device_info":[]},)"
    R"({"revision":0,"host_index":2,"host_id":"","host_name":"","status":0,"bus_type":"","os_type":"Unknown",)"
    R"("os_major_version":"","os_minor_version":"","os_patch_version":"","left_edge_threshold":0,)"
    R"("right_edge_threshold":0,"top_edge_threshold":0,"bottom_edge_threshold":0,"desktop_workarea_width":0,)"
    R"("desktop_workarea_height":0,"topleft_coordinate_x":0,"topleft_coordinate_y":0,)"
    R"("disable_travex_multiple_monitor":0,"configured":false,"monitors":[],"bridges":[],)"
    R"("keyboards_device_info":[]}]})";

TEST(ConfigurationJson, GoldenDocumentRoundTripsByteForByte) {
  TravexDeviceConfiguration c = TravexDeviceConfiguration::Parse(kGolden);
  ASSERT_EQ(c.hostsinfos.size(), 3u);
  EXPECT_EQ(c.hostsinfos.at(0).host_name, "Alpha \"desk\"");
  EXPECT_EQ(c.hostsinfos.at(0).monitors.at(1).frame.origin.x, -1280);
  EXPECT_EQ(c.Serialize(), kGolden);
}

TEST(ConfigurationJson, NewRecordWritesNoCurrentHostAsMinusOneAndReadsItBack) {
  TravexDeviceConfiguration fresh;
  std::string text = fresh.Serialize();
  EXPECT_NE(text.find(R"("current_host":-1)"), std::string::npos) << text;
  EXPECT_EQ(TravexDeviceConfiguration::Parse(text).current_host, NO_CURRENT_HOST);
}

// Python's json module reads what we wrote: member order, types and values.
TEST(ConfigurationJson, PythonReadsOurDocument) {
  if (!std::ifstream("/usr/bin/python3")) GTEST_SKIP() << "no /usr/bin/python3 on this machine";
  TravexDeviceConfiguration c = TravexDeviceConfiguration::Parse(kGolden);
  c.hostsinfos.at(2).host_name = "Ch\xc3\xa2teau \xe2\x98\x83 tab\t\x01";
  const ::corv::testing::TempDir folder;
  std::string path = (folder / "travex_configuration.json").string();
  {
    std::ofstream out(path, std::ios::binary);
    out << c.Serialize();
  }
  std::string script =
      "import json,sys\n"
      "d=json.load(open(sys.argv[1],encoding='utf-8'))\n"
      "assert list(d)==['global_settings','updated','created','version','device_id','unit_id','fw_version',"
      "'current_host','hostsinfos'],list(d)\n"
      "assert d['updated']==1700000000123 and d['current_host']==1\n"
      "assert d['global_settings']['clipboard_sync']==1\n"
      "h=d['hostsinfos']\n"
      "assert [x['host_index'] for x in h]==[0,1,2]\n"
      "assert h[0]['host_name']=='Alpha \"desk\"'\n"
      "assert h[0]['monitors'][1]['work_offset_x']==-1280\n"
      "assert h[0]['configured'] is True and h[1]['configured'] is False\n"
      "assert h[2]['host_name']=='Ch\\u00e2teau \\u2603 tab\\t\\x01',repr(h[2]['host_name'])\n"
      "assert h[0]['bridges'][0]['edge']=='right'\n";
  std::string scriptPath = (folder / "travex_read_configuration.py").string();
  {
    std::ofstream out(scriptPath);
    out << script;
  }
  // Python's own complaint, if any, goes to the test's standard error.
  const auto read = ::corv::testing::runProgram({"/usr/bin/python3", scriptPath, path});
  EXPECT_EQ(read.status, 0) << read.output;
}

TEST(ConfigurationJson, PrettyFormIndentsByFourSpaces) {
  EXPECT_EQ(prettyFormat(R"({"a":1})"), "{\n    \"a\": 1\n}");
  EXPECT_EQ(prettyFormat(R"({"a":1} x)"), "");
  EXPECT_EQ(prettyFormat("   "), "");
  EXPECT_EQ(prettyFormat("{"), "");
}

TEST(ConfigurationJson, LongTextIsLoggedLineByLine) {
  struct Case {
    const char* text;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"first\n\nlast\n", {"first", "", "last"}},
      {"one", {"one"}},
      {"", {""}},
      {"a\nb", {"a", "b"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.text);
    TraceRecorder trace;
    LongDebug(test.text);
    std::vector<std::string> written;
    for (const auto& line : trace.lines()) {
      EXPECT_EQ(line.level, kTraceDebug);
      EXPECT_EQ(line.tag, kTravexTag);
      written.push_back(line.text);
    }
    EXPECT_EQ(written, test.lines);
  }
}

}  // namespace
}  // namespace corvane::travex

namespace corvane::travex {
namespace {

// The nesting scan every text from another computer passes before it is parsed.
TEST(JsonNestingDepth, CountsArraysAndObjectsOutsideStrings) {
  const struct {
    std::string text;
    std::size_t depth;
  } cases[] = {
      {"", 0},
      {"42", 0},
      {"{}", 1},
      {"[[],[[]]]", 3},
      {"{\"a\":{\"b\":[1,{\"c\":2}]}}", 4},
      {"{\"[[[[\":\"{{{{\"}", 1},
      {"{\"a\\\"[[[\":1}", 1},
      {"{\"a\\\\\":[[1]]}", 3},
      {"]]]]{", 1},
      {"{\"open\":[", 2},
  };
  for (const auto& c : cases) EXPECT_EQ(json::NestingDepth(c.text), c.depth) << c.text;
  // The scan stops one past the limit.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  EXPECT_EQ(json::NestingDepth(deep), json::kMaxDepth + 1);
  EXPECT_TRUE(json::NestsTooDeep(deep));
  EXPECT_FALSE(json::NestsTooDeep(std::string(json::kMaxDepth, '{') + std::string(json::kMaxDepth, '}')));
  EXPECT_TRUE(json::NestsTooDeep(std::string(json::kMaxDepth + 1, '{')));
}

}  // namespace
}  // namespace corvane::travex
