// "PendingUpdates.xml" as written and read back, the records that are passed over, the
// in-memory skipped store and the records made from descriptions.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <pugixml.hpp>

#include "Mac/Common/tests/TempDir.h"
#include "Mac/Daemon/updates/PendingUpdates.h"
#include "Mac/Daemon/updates/RecordAdapters.h"
#include "Mac/Daemon/updates/SkippedUpdates.h"
#include "Mac/Daemon/updates/SoftwarePackageKinds.h"

namespace {

namespace fs = std::filesystem;
using namespace Corvane::KDeviceMgr::KUpdater;
using Records::PendingUpdates::PendingUpdates;
using Records::PendingUpdates::tagOfRecord;

// Drives the pending-updates store through its operations and checks both its answers and the XML
// file it leaves on disk. Each fixture test has a temporary home, and a second PendingUpdates on
// the same folder reads back what the first one saved, which shows that a change reached the file.
// Some tests write the file by hand first, to see what the reader passes over or replaces. The
// skipped store needs no folder, and the last test turns package descriptions into records for
// both stores.
std::string contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Fills only the three parts that make up a record's identity, name, version and extension; the
// other fields keep their defaults.
tagOfRecord record(const std::string& name, const std::string& version = "1.0", const std::string& extension = "zip") {
  tagOfRecord r;
  r.name = name;
  r.version = version;
  r.extension = extension;
  return r;
}

auto named(const std::string& name) {
  // Holds its own copy of the name, since the argument is often a temporary made from a literal.
  return [name](const tagOfRecord& r) { return r.name == name; };
}

// The names of the records, first to last, through iteration.
std::vector<std::string> names(PendingUpdates& pending) {
  std::vector<std::string> out;
  tagOfRecord r;
  // The position of the walk is kept in the store, not here: FirstRecord starts again from the top
  // and NextRecord goes on from there. Calling this therefore moves any walk the caller has under
  // way on the same object.
  for (bool more = pending.FirstRecord(r); more; more = pending.NextRecord(r)) out.push_back(r.name);
  return out;
}

class PendingUpdatesFile : public ::testing::Test {
 protected:
  // Declared first because the two paths below are built from it, and members are initialised in
  // order of declaration.
  corv::testing::TempDir home;
  // Only a path: the folder does not exist yet. InsertRecord creates it, while tests that write
  // the file by hand must create it first.
  fs::path updates = home / "Updates";
  fs::path file = updates / "PendingUpdates.xml";
};

TEST_F(PendingUpdatesFile, WritesTheRecordsInTheirFormat) {
  PendingUpdates pending(updates);
  tagOfRecord firmware = record("4082_fw_bt_2", "RQM 41.01");
  // The path has to be the updates folder itself, or the record would be passed over when it is
  // read back.
  firmware.path = updates.string();
  firmware.success = "0";
  firmware.cancel = "2";
  firmware.failure = "1";
  firmware.rank = -1;
  firmware.force = true;
  // Carries the characters that matter inside a quoted attribute: the ampersand, the less-than
  // sign and the quotes are written as entities, while the greater-than sign stays as it is.
  tagOfRecord markup = record("a&b<c>\"d\"", "2.0", "json");
  markup.result = 7;
  markup.attempt = 2;
  markup.status = 2;
  ASSERT_TRUE(pending.InsertRecord(firmware, false));
  ASSERT_TRUE(pending.InsertRecord(markup, false));
  // Compared as a whole, so attribute order and indentation count too. The second record leaves
  // out path, success, cancel and failure because they are empty, while the numbers and force are
  // written even when 0.
  EXPECT_EQ(contents(file),
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
            "<pending>\n"
            "    <request name=\"4082_fw_bt_2\" version=\"RQM 41.01\" extension=\"zip\" result=\"0\" rank=\"-1\" "
            "status=\"0\" attempt=\"0\" path=\"" + updates.string() + "\" success=\"0\" cancel=\"2\" failure=\"1\" "
            "force=\"1\" />\n"
            "    <request name=\"a&amp;b&lt;c>&quot;d&quot;\" version=\"2.0\" extension=\"json\" result=\"7\" "
            "rank=\"0\" status=\"2\" attempt=\"2\" force=\"0\" />\n"
            "</pending>\n");
  struct stat status {};
  ASSERT_EQ(::stat(file.c_str(), &status), 0);
  // The mask drops the file type bits from st_mode and leaves the permissions: owner only, for the
  // file here and the folder below.
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(updates.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0700u);

  // Read back by a fresh object: the same values.
  PendingUpdates again(updates);
  tagOfRecord first, second;
  ASSERT_TRUE(again.FirstRecord(first));
  ASSERT_TRUE(again.NextRecord(second));
  tagOfRecord none;
  EXPECT_FALSE(again.NextRecord(none));
  EXPECT_EQ(first.path, updates.string());
  EXPECT_EQ(std::tie(first.name, first.version, first.success, first.cancel, first.failure, first.rank, first.force),
            std::tie(firmware.name, firmware.version, firmware.success, firmware.cancel, firmware.failure,
                     firmware.rank, firmware.force));
  EXPECT_EQ(std::tie(second.name, second.extension, second.path, second.result, second.attempt, second.status,
                     second.force),
            std::tie(markup.name, markup.extension, markup.path, markup.result, markup.attempt, markup.status,
                     markup.force));
}

TEST_F(PendingUpdatesFile, InsertKeepsOrRewritesARecordOfTheSameIdentity) {
  PendingUpdates pending(updates);
  tagOfRecord first = record("corvmgr");
  first.path = updates.string();
  first.success = "0";
  ASSERT_TRUE(pending.InsertRecord(first, false));
  const std::string written = contents(file);
  // Without the rewrite flag a record of the same identity is refused, and the file stays byte for
  // byte as it was.
  EXPECT_FALSE(pending.InsertRecord(first, false));
  EXPECT_EQ(contents(file), written);

  // Rewritten in place: an empty optional value keeps the old one.
  tagOfRecord changed = record("corvmgr");
  // Leaves path and success empty, so the rewrite changes attempt from 0 to 3 and keeps the two
  // old texts.
  changed.attempt = 3;
  ASSERT_TRUE(pending.InsertRecord(changed, true));
  tagOfRecord read;
  ASSERT_TRUE(PendingUpdates(updates).FirstRecord(read));
  EXPECT_EQ(read.attempt, 3);
  EXPECT_EQ(read.path, updates.string());
  EXPECT_EQ(read.success, "0");

  // Case counts in the identity.
  ASSERT_TRUE(pending.InsertRecord(record("CorvMgr"), false));
  ASSERT_TRUE(pending.InsertRecord(record("corvmgr", "1.0", "ZIP"), false));
  // The second corvmgr is the record with the ZIP extension; the rewrite above added no entry of
  // its own.
  EXPECT_EQ(names(pending), (std::vector<std::string>{"corvmgr", "CorvMgr", "corvmgr"}));
}

TEST_F(PendingUpdatesFile, RemovePopModifyAndFilteredIteration) {
  PendingUpdates pending(updates);
  EXPECT_TRUE(names(pending).empty());
  tagOfRecord none;
  EXPECT_FALSE(pending.PopRecord(none));
  // The store now holds same 1, same 2 and same 3, with other to follow; the steps below take it
  // apart in that order.
  for (const char* version : {"1", "2", "3"}) ASSERT_TRUE(pending.InsertRecord(record("same", version), false));
  ASSERT_TRUE(pending.InsertRecord(record("other"), false));

  // Removes the first match only: version 1 goes, and versions 2 and 3 stay.
  EXPECT_TRUE(pending.RemoveRecord(named("same")));
  tagOfRecord r;
  ASSERT_TRUE(pending.FirstRecord(r, named("same")));
  EXPECT_EQ(r.version, "2");
  ASSERT_TRUE(pending.NextRecord(r, named("same")));
  EXPECT_EQ(r.version, "3");
  // The record named other is still in the store, but the filter passes over it and the walk ends.
  EXPECT_FALSE(pending.NextRecord(r, named("same")));

  EXPECT_TRUE(pending.ModifyRecord(named("other"), [](tagOfRecord& m) { m.status = 1; }));
  EXPECT_FALSE(pending.ModifyRecord(named("absent"), [](tagOfRecord& m) { m.status = 1; }));
  ASSERT_TRUE(pending.PopRecord(r));
  // Pop takes the first record of the store, wherever the filtered walk above had ended.
  EXPECT_EQ(r.version, "2");
  EXPECT_FALSE(pending.RemoveRecord(named("absent")));

  // A fresh object sees same 3 and the changed other, so the remove, the modify and the pop were
  // each saved.
  PendingUpdates reread(updates);
  ASSERT_TRUE(reread.FirstRecord(r));
  EXPECT_EQ(std::tie(r.name, r.version), std::make_tuple(std::string("same"), std::string("3")));
  ASSERT_TRUE(reread.NextRecord(r));
  EXPECT_EQ(r.status, 1);
  // Two records are left, so the empty matcher does get called, and calling an empty std::function
  // throws.
  EXPECT_THROW(reread.RemoveRecord({}), std::bad_function_call);
}

TEST_F(PendingUpdatesFile, RecordsThatNameNoPlainFileArePassedOver) {
  fs::create_directories(updates);
  const std::string path = updates.string();
  // Each row spoils one attribute and keeps the rest valid. A path may be absent, but if given it
  // must be the updates folder, so even a folder below it is refused.
  const std::pair<const char*, std::string> bad[] = {
      {"slash in name", "name=\"../x\" version=\"1\" extension=\"zip\""},
      {"backslash in version", "name=\"a\" version=\"1\\2\" extension=\"zip\""},
      {"dot dot version", "name=\"a\" version=\"..\" extension=\"zip\""},
      {"dot extension", "name=\"a\" version=\"1\" extension=\".\""},
      {"control character", "name=\"a&#10;b\" version=\"1\" extension=\"zip\""},
      {"other path", "name=\"a\" version=\"1\" extension=\"zip\" path=\"/tmp\""},
      {"path below", "name=\"a\" version=\"1\" extension=\"zip\" path=\"" + path + "/x\""},
  };
  for (const auto& [what, attributes] : bad) {
    SCOPED_TRACE(what);
    // The good record comes after the bad one, so a reader that gave up at the first bad record
    // would fail. Its path ends in a slash and is still accepted. The temporary stream closes at
    // the end of the statement, so the text is on disk before the store reads it.
    std::ofstream(file) << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<pending>\n    <request " << attributes
                        << " />\n    <request name=\"good\" version=\"1\" extension=\"zip\" path=\"" << path
                        << "/\" />\n</pending>\n";
    PendingUpdates pending(updates);
    EXPECT_EQ(names(pending), std::vector<std::string>{"good"});
    tagOfRecord r;
    // Pop has to pass over the bad record as iteration does, and then finds nothing more.
    ASSERT_TRUE(pending.PopRecord(r));
    EXPECT_EQ(r.name, "good");
    EXPECT_FALSE(pending.PopRecord(r));
  }
}

TEST_F(PendingUpdatesFile, AFileThatDoesNotParseIsReplacedByTheNextInsert) {
  fs::create_directories(updates);
  // An empty file, plain text, sound XML with another root, and a file cut off in mid-element. The
  // third parses, but its request is not under pending and so does not count.
  for (const char* text : {"", "not xml at all", "<other><request name=\"x\"/></other>", "<pending><request"}) {
    SCOPED_TRACE(text);
    // Opening for output empties the file first, so nothing is left of the record the previous
    // round inserted.
    std::ofstream(file) << text;
    PendingUpdates pending(updates);
    EXPECT_TRUE(names(pending).empty());
    ASSERT_TRUE(pending.InsertRecord(record("fresh"), false));
    // Parsed with pugixml directly and not through the store, to show that the file itself is well
    // formed again.
    pugi::xml_document reread;
    ASSERT_TRUE(reread.load_file(file.c_str()));
    EXPECT_STREQ(reread.child("pending").last_child().attribute("name").value(), "fresh");
  }
}

TEST(SkippedUpdates, HoldsEachIdentityOnceInOrder) {
  Records::SkippedUpdates::SkippedUpdates skipped;
  skipped.PushRecord({"a", "1", "zip"});
  skipped.PushRecord({"a", "1", "zip"});
  skipped.PushRecord({"a:1", "", "zip"});
  // Removing an identity that is not held changes nothing.
  skipped.RemoveRecord({"b", "1", "zip"});
  EXPECT_TRUE(skipped.HasRecord({"a", "1", "zip"}));
  EXPECT_FALSE(skipped.HasRecord({"A", "1", "zip"}));
  // Joined with bare colons, both would read a:1::zip, so the key has to keep the borders between
  // its parts.
  EXPECT_NE(Records::SkippedUpdates::SkippedUpdates::GetRecordSet({"a:1", "", "zip"}),
            Records::SkippedUpdates::SkippedUpdates::GetRecordSet({"a", "1:", "zip"}));
  Records::SkippedUpdates::tagOfRecord r;
  ASSERT_TRUE(skipped.PopRecord(r));
  EXPECT_EQ(r.name, "a");
  // The second pop already gives a:1, which shows that pushing the same identity twice stored it
  // once.
  ASSERT_TRUE(skipped.PopRecord(r));
  EXPECT_EQ(r.name, "a:1");
  EXPECT_FALSE(skipped.PopRecord(r));
}

TEST(RecordAdapters, RecordsCarryThePackagesValues) {
  auto firmware = std::make_shared<Package::CKDeviceFirmwarePackageDescription>(0x4082, "12", 2);
  const tagOfRecord made =
      Adapters::CreatePendingUpdatesRecord(firmware, [](tagOfRecord& r) { r.force = true; });
  EXPECT_EQ(std::tie(made.name, made.version, made.extension, made.success, made.cancel, made.failure),
            std::make_tuple(std::string("4082_fw_bt_2"), std::string("12"), std::string("zip"), std::string("0"),
                            std::string("2"), std::string("1")));
  EXPECT_EQ(made.rank, -1);
  EXPECT_TRUE(made.force);
  EXPECT_EQ(made.status + made.attempt + made.result, 0);
  bool called = false;
  // Without a description the result is an empty record, and the callback is not run on it.
  const tagOfRecord empty = Adapters::CreatePendingUpdatesRecord(nullptr, [&](tagOfRecord&) { called = true; });
  EXPECT_FALSE(called);
  EXPECT_TRUE(empty.name.empty());
  const auto skipped = Adapters::CreateSkippedUpdatesRecord(made);
  // The key is the same whether the skipped record comes from the pending record or from the
  // description, so a skip stored by one route is found by the other.
  EXPECT_EQ(Records::SkippedUpdates::SkippedUpdates::GetRecordSet(skipped),
            Records::SkippedUpdates::SkippedUpdates::GetRecordSet(Adapters::CreateSkippedUpdatesRecord(firmware)));
}

}  // namespace
