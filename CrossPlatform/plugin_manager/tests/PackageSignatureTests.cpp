// Package signatures end to end: a key pair made by the test, packages of both versions
// signed by the signing tool's code (and once by the tool itself), then touched in one way
// each, and the agent's check asked whether the package is white-listed. OpenSSL's own
// command line checks the signatures both ways.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <list>

#include "CrossPlatform/plugin_manager/src/PluginFactory.h"
#include "CrossPlatform/plugin_manager/src/PluginSecurity.h"
#include "CrossPlatform/plugin_manager/src/SignedPackageCheck.h"
#include "CrossPlatform/plugin_manager/tests/PackageFolderFixture.h"
#include "CrossPlatform/plugin_manager/tests/SignedPackages.h"
#include "tools/plugin-sign/PluginSigner.h"
#include "testing/TiedChild.h"

// Builds plug-in packages of two versions in a temporary folder, signs them with a key pair made
// for the test, changes something and asks whether the check still white-lists them. The fixture
// lays out the keys, the folders and the packages; loading a package and verifying it are separate
// steps, which lets one test change files between the two. Other tests run the signing tool and
// the openssl command as child processes and look at the signature files and the signed bytes. A
// package must be written before it is signed, and signed before it is touched.
extern char** environ;

namespace plugin_test {
namespace {

// The two packages differ in what their signature covers: defaults.json alone for this one, all
// regular .json files of the Manifest folder for the other.
constexpr const char* kVersion1GUID = "3c2a1f0e-9d8c-4b7a-8f6e-5d4c3b2a1f0e";
constexpr const char* kVersion2GUID = "7e6d5c4b-3a29-4817-a6f5-e4d3c2b1a090";

// Runs a program (no shell) with the given bytes on its standard input; its exit status.
int run(const std::vector<std::string>& argv, const std::string& input = "") {
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], 0);
  // The child must not keep the writing end of its own input, or it would wait for an end of input
  // that never comes.
  posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
  // Only standard output is discarded; error messages of the child still reach the test's output.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  std::vector<char*> arguments;
  for (const std::string& argument : argv) arguments.push_back(const_cast<char*>(argument.c_str()));
  // The argument list must end in a null pointer. The other pointers refer to the strings in argv,
  // which outlive the spawn.
  arguments.push_back(nullptr);
  pid_t child = 0;
  const int spawned = corv::testing::spawnpTied(&child, arguments[0], &actions, nullptr, arguments.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeEnds[0]);
  if (spawned == 0 && !input.empty()) [[maybe_unused]] ssize_t written = ::write(pipeEnds[1], input.data(), input.size());
  ::close(pipeEnds[1]);
  // A failed spawn, a failed wait and a child ended by a signal all give -1, which no exit status
  // can be, so a caller that expects 0, 1 or 2 sees them as failures.
  int status = 0;
  if (spawned != 0 || ::waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string readAll(const std::string& path) {
  // A file that cannot be opened reads as an empty text, not as an error.
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

// The packages live in the test's own folder, the test's user's and writable by no one
// else: the key is trusted up to that folder, as the installed one is up to "/".
class PackageSignatureTest : public TemporaryFolderTest {
 protected:
  void SetUp() override {
    TemporaryFolderTest::SetUp();
    // A fatal assertion in the base class returns from that function only, so without this line
    // the set-up would go on with no folder.
    if (HasFatalFailure()) return;
    ::chmod(root_.c_str(), 0755);
    keys_ = std::make_unique<TestKeyPair>(MakeFolder("keys"));
    folders_.plugins = MakeFolder("Plugins");
    folders_.sdk = MakeFolder("SDK");
    // The user running the test stands in as the owner the check expects, and root_ as the folder
    // where the walk upwards ends. Folders above it, such as a temporary folder open to all users,
    // thus play no part.
    folders_.keyTrust = {::geteuid(), root_};
    std::filesystem::copy_file(keys_->publicKey, folders_.PublicKeyPath());
    ::chmod(folders_.PublicKeyPath().c_str(), 0644);
    // Folders are created under the process's umask; with 002 they would be group-writable, so the
    // modes are set outright.
    for (const char* folder : {"Plugins", "keys", "SDK"}) ::chmod(Path(folder).c_str(), 0755);
    WritePackages();
  }

  std::string Package(const char* guid, const std::string& inside = "") const {
    return folders_.plugins + "/" + guid + (inside.empty() ? "" : "/" + inside);
  }
  // Rewrites the content of the packages but leaves signatures and added files alone. Tests that
  // need a clean package remove its folder first.
  void WritePackages() {
    const std::string v1 = std::string("Plugins/") + kVersion1GUID + "/Manifest/";
    WriteFile(v1 + "defaults.json", R"({"info": {"name": "Sketcher"}, "control_ids": []})");
    WriteFile(v1 + "tools.json", R"({"tools": [], "tasks": []})");
    const std::string v2 = std::string("Plugins/") + kVersion2GUID + "/Manifest/";
    WriteFile(v2 + "info.json", std::string(R"({"GUID": ")") + kVersion2GUID +
                                    R"(", "info": {"name": "Painter", "api_version": "2.0"}})");
    // Each model has a defaults and a tools file, and with info.json these make up the nine files
    // the version 2 signature covers.
    for (const char* model : {"6b350", "b023", "b034", "4082"}) {
      WriteFile(v2 + "defaults_" + model + ".json", R"({"control_ids": []})");
      WriteFile(v2 + "tools_" + model + ".json", R"({"tools": [], "tasks": []})");
    }
  }
  // Signs the folder as it stands now and returns the path of the signature file.
  std::string Sign(const char* guid) const { return SignPackageFolder(*keys_, Package(guid)); }
  IPlugin::Ptr Load(const char* guid) const {
    return PluginFactory::CreatePlugin(GUID::FromString(guid), folders_.plugins);
  }
  // Loads the package afresh on each call, so the reading and the check both see the folder as it
  // is at that moment.
  bool WhiteListed(const char* guid) const { return SignedPackageCheck(folders_).VerifySignedPlugin(Load(guid)); }
  // Moves the path aside and puts a link to the moved copy in its place.
  void ReplaceByLink(const std::string& path) const {
    // The content stays reachable under the old path, so a refusal comes from the link and not
    // from changed bytes.
    std::filesystem::rename(path, path + ".moved");
    std::filesystem::create_symlink(path + ".moved", path);
  }

  std::unique_ptr<TestKeyPair> keys_;
  PluginFolders folders_;
};

// Each row starts from freshly signed packages and makes one change, so the expected answer rests
// on that change alone.
TEST_F(PackageSignatureTest, OnlyUntouchedSignedPackagesAreWhiteListed) {
  struct Row {
    const char* what;
    const char* guid;
    std::function<void()> touch;
    bool whiteListed;
  };
  const std::string v1 = Package(kVersion1GUID, "Manifest");
  const std::string v2 = Package(kVersion2GUID, "Manifest");
  auto append = [](const std::string& path, const std::string& text) { std::ofstream(path, std::ios::app) << text; };
  auto rewrite = [](const std::string& path, const std::function<std::string(std::string)>& change) {
    // The text is read in full before the file is opened for writing, which empties it.
    const std::string text = change(readAll(path));
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  };
  // A letter of the first key: the file stays JSON.
  auto flipAByte = [](std::string text) {
    // Index 2 is the first letter after the opening brace and quote: in {"info" the "i" (0x69)
    // becomes "h" (0x68), in {"tools" the "t" becomes "u".
    text[2] = static_cast<char>(text[2] ^ 1);
    return text;
  };
  // The size must be at least that of the text, because the difference is unsigned and would wrap
  // round to a huge count. The added line ends do not change the decoded signature, so the two
  // rows using this test the size limit alone: 2048 bytes pass, 2049 do not.
  auto padTo = [](std::size_t size) {
    return [size](std::string text) { return text + std::string(size - text.size(), '\n'); };
  };
  // The version 1 signature leaves tools.json out, so that file may change freely. For version 2 a
  // changed or an added .json file breaks the signature, while an added notes.txt does not count.
  const Row rows[] = {
      {"untouched v1", kVersion1GUID, [&]() {}, true},
      {"untouched v2", kVersion2GUID, [&]() {}, true},
      {"v1 tools.json is not signed", kVersion1GUID, [&]() { append(v1 + "/tools.json", " "); }, true},
      {"v1 defaults.json one byte changed", kVersion1GUID, [&]() { rewrite(v1 + "/defaults.json", flipAByte); }, false},
      {"v2 tools file one byte changed", kVersion2GUID, [&]() { rewrite(v2 + "/tools_b023.json", flipAByte); }, false},
      {"v2 extra .json added", kVersion2GUID, [&]() { WriteFile(std::string("Plugins/") + kVersion2GUID + "/Manifest/extra.json", "{}"); }, false},
      {"v2 other files may be added", kVersion2GUID, [&]() { WriteFile(std::string("Plugins/") + kVersion2GUID + "/Manifest/notes.txt", "x"); }, true},
      {"v1 defaults.json a link", kVersion1GUID, [&]() { ReplaceByLink(v1 + "/defaults.json"); }, false},
      {"v1 signature a link", kVersion1GUID, [&]() { ReplaceByLink(v1 + "/defaults.json.sig"); }, false},
      {"v2 tools file a link", kVersion2GUID, [&]() { ReplaceByLink(v2 + "/tools_6b350.json"); }, false},
      {"v2 info.json a link", kVersion2GUID, [&]() { ReplaceByLink(v2 + "/info.json"); }, false},
      {"v2 signature a link", kVersion2GUID, [&]() { ReplaceByLink(v2 + "/manifest.sig"); }, false},
      {"v2 Manifest a link", kVersion2GUID, [&]() { ReplaceByLink(v2); }, false},
      {"v1 package folder a link", kVersion1GUID, [&]() { ReplaceByLink(Package(kVersion1GUID)); }, false},
      {"signature of 2048 bytes", kVersion1GUID, [&]() { rewrite(v1 + "/defaults.json.sig", padTo(2048)); }, true},
      {"signature of 2049 bytes", kVersion1GUID, [&]() { rewrite(v1 + "/defaults.json.sig", padTo(2049)); }, false},
      {"signature with CR LF line ends", kVersion2GUID, [&]() {
         // The expected result is the same with CR LF line ends and, in the next row, with no line
         // ends at all: how the Base64 text is broken into lines does not matter.
         rewrite(v2 + "/manifest.sig", [](std::string text) {
           std::string crlf;
           for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
           return crlf;
         });
       }, true},
      {"signature lines joined", kVersion2GUID, [&]() {
         // The comma operator first erases the line ends from the text and then returns it.
         rewrite(v2 + "/manifest.sig", [](std::string text) { return std::erase(text, '\n'), text; });
       }, true},
      {"signature with a character outside Base64", kVersion1GUID, [&]() { append(v1 + "/defaults.json.sig", "*"); }, false},
      {"signature file empty", kVersion1GUID, [&]() { rewrite(v1 + "/defaults.json.sig", [](std::string) { return std::string(); }); }, false},
      {"signature file missing", kVersion2GUID, [&]() { std::filesystem::remove(v2 + "/manifest.sig"); }, false},
      {"public.pem group-writable", kVersion1GUID, [&]() { ::chmod(folders_.PublicKeyPath().c_str(), 0664); }, false},
      {"public.pem a link", kVersion2GUID, [&]() { ReplaceByLink(folders_.PublicKeyPath()); }, false},
      {"a folder above writable by the group", kVersion1GUID, [&]() { ::chmod(root_.c_str(), 0775); }, false},
      {"the key only in the SDK folder", kVersion2GUID, [&]() {
         // A key in the SDK folder does not replace the one missing from its usual place.
         std::filesystem::rename(folders_.PublicKeyPath(), folders_.sdk + "/public.pem");
       }, false},
      {"another key", kVersion1GUID, [&]() {
         // The packages were signed with the fixture's key, so a well-formed public key of another
         // pair must not verify them.
         const TestKeyPair other(MakeFolder("other-keys"));
         std::filesystem::copy_file(other.publicKey, folders_.PublicKeyPath(),
                                    std::filesystem::copy_options::overwrite_existing);
       }, false},
  };
  for (const Row& row : rows) {
    // Removing a package path that a row turned into a link deletes just the link. The moved
    // folder needs a removal of its own, or its files would stay behind for later rows.
    std::filesystem::remove_all(folders_.plugins + "/" + kVersion1GUID);
    std::filesystem::remove_all(folders_.plugins + "/" + kVersion2GUID);
    std::filesystem::remove_all(folders_.plugins + "/" + kVersion1GUID + ".moved");
    ::chmod(root_.c_str(), 0755);
    // Removing a path that does not exist is no error, which covers the row that moved the key
    // away. The copy two steps on needs the path free, since it does not overwrite.
    std::filesystem::remove(folders_.PublicKeyPath());
    std::filesystem::remove(folders_.PublicKeyPath() + ".moved");
    std::filesystem::copy_file(keys_->publicKey, folders_.PublicKeyPath());
    ::chmod(folders_.PublicKeyPath().c_str(), 0644);
    WritePackages();
    // Both packages are signed after every rewrite and before the row's change, which must come
    // last to count as a change to a signed package.
    Sign(kVersion1GUID);
    Sign(kVersion2GUID);

    row.touch();
    // An exception from loading or checking is reported under the row's name, and the remaining
    // rows still run.
    try {
      EXPECT_NE(Load(row.guid), nullptr) << row.what;  // an unsigned package still loads
      EXPECT_EQ(WhiteListed(row.guid), row.whiteListed) << row.what;
    } catch (const std::exception& error) {
      ADD_FAILURE() << row.what << ": " << error.what();
    }
  }
}

// A folder on the way that another user could change: only a user who may give files away
// (root, or one with CAP_CHOWN) can make one.
// A package renamed over file by file between the reading of a package object and the check
// of its signature (an update writing while the host reads): what is white-listed is the
// reading whose bytes the signature covers, never one the folder held only for a moment.
TEST_F(PackageSignatureTest, TheCheckCoversTheBytesThePackageWasReadFromNotWhatTheFolderHoldsLater) {
  // The two flags say which content the file has when the package is loaded and when it is
  // checked. White-listing is expected only where both are true.
  struct Case {
    const char* name;
    const char* guid;
    const char* file;  // renamed over, inside the package
    bool signedWhenRead, signedWhenChecked, whiteListed;
  };
  const Case cases[] = {
      {"v1 read unsigned, signed by the check", kVersion1GUID, "Manifest/defaults.json", false, true, false},
      {"v1 read signed, unsigned by the check", kVersion1GUID, "Manifest/defaults.json", true, false, false},
      {"v1 signed throughout", kVersion1GUID, "Manifest/defaults.json", true, true, true},
      {"v2 info read unsigned, signed by the check", kVersion2GUID, "Manifest/info.json", false, true, false},
      {"v2 tools read unsigned, signed by the check", kVersion2GUID, "Manifest/tools_6b350.json", false, true, false},
      {"v2 read signed, unsigned by the check", kVersion2GUID, "Manifest/tools_6b350.json", true, false, false},
      {"v2 signed throughout", kVersion2GUID, "Manifest/tools_6b350.json", true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Puts back the content that the previous case may have left unsigned, so that the signature
    // made next covers the plain text.
    WritePackages();
    Sign(c.guid);
    const std::string file = Package(c.guid, c.file);
    const std::string signedText = readAll(file);
    std::string unsignedText = signedText;
    // Inserted before the last closing brace, so the file stays valid JSON: {"control_ids": []}
    // becomes {"control_ids": [], "unsigned": true}.
    unsignedText.insert(unsignedText.rfind('}'), R"(, "unsigned": true)");
    const auto renameOver = [&](const std::string& text) {
      // Staged beside the Manifest folder, not in it, so it never joins the signed files. Being on
      // the same file system, it replaces the target in a single rename.
      const std::string staged = Package(c.guid, "staged");
      std::ofstream(staged, std::ios::binary | std::ios::trunc) << text;
      std::filesystem::rename(staged, file);
    };
    renameOver(c.signedWhenRead ? signedText : unsignedText);
    // This object must be the one that is checked below. Calling WhiteListed instead would load
    // the package again after the second rename and miss the difference.
    const IPlugin::Ptr plugin = Load(c.guid);
    renameOver(c.signedWhenChecked ? signedText : unsignedText);
    EXPECT_EQ(SignedPackageCheck(folders_).VerifySignedPlugin(plugin), c.whiteListed);
  }
}

TEST_F(PackageSignatureTest, APluginsFolderOfAnotherOwnerWhiteListsNothing) {
  Sign(kVersion2GUID);
  // Shows that the package passes before the change of owner, so the refusal at the end comes from
  // the owner alone.
  ASSERT_TRUE(WhiteListed(kVersion2GUID));
  // A group of -1 leaves the group unchanged; only the owner becomes a different one.
  if (::chown(folders_.plugins.c_str(), folders_.keyTrust.owner + 4242, static_cast<gid_t>(-1)) != 0)
    GTEST_SKIP() << "this user may not give the plug-ins folder to another user (chown: " << std::strerror(errno)
                 << "), which only root or a holder of CAP_CHOWN may";
  EXPECT_FALSE(WhiteListed(kVersion2GUID));
}

TEST_F(PackageSignatureTest, OnlyWholeManifestNamesAreReadAndEachIsSigned) {
  struct Row {
    const char* name;
    bool manifest;     // read as the per-model file of model 6b351
    bool whiteListed;  // after the file was added to the signed package
  };
  // Two rules meet here. A name is read as a model's file only if it matches as a whole, with
  // lower-case hexadecimal digits, but any name ending in .json belongs to the signed set. So
  // "xtools_6b351.json" is not read and still breaks the signature, while "tools_6b351.json~" does
  // neither.
  const Row rows[] = {
      {"tools_6b351.json~", false, true},
      {"defaults_6b351.json.orig", false, true},
      {"tools_6b351.json.orig", false, true},
      {"xtools_6b351.json", false, false},
      {"old-defaults_6b351.json", false, false},
      {"tools_6B351.json", false, false},
      {"tools_.json", false, false},
      {"tools_6b351.json", true, false},
      {"defaults_6b351.json", true, false},
  };
  const std::string manifest = Package(kVersion2GUID, "Manifest");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Clears the file added by the previous row, which WritePackages would leave in place.
    std::filesystem::remove_all(Package(kVersion2GUID));
    WritePackages();
    Sign(kVersion2GUID);
    WriteFile(std::string("Plugins/") + kVersion2GUID + "/Manifest/" + row.name, R"({"tools": [], "tasks": []})");
    const IPlugin::Ptr plugin = Load(kVersion2GUID);
    ASSERT_NE(plugin, nullptr);
    // At most one of the two paths is expected to be non-empty, so the joined text is either that
    // path or empty.
    const std::string read = plugin->ToolsManifestPath(0x6b351) + plugin->DefaultsManifestPath(0x6b351);
    EXPECT_EQ(read, row.manifest ? manifest + "/" + row.name : "");
    // A model counts as supported through its defaults file; a tools file alone does not add it.
    const auto models = plugin->GetSupportedDevices();
    EXPECT_EQ(std::count(models.begin(), models.end(), 0x6b351u),
              row.manifest && std::string(row.name).starts_with("defaults") ? 1 : 0);
    // The added file must not disturb the lookup of a model that has its own files.
    EXPECT_EQ(plugin->ToolsManifestPath(0x6b350), manifest + "/tools_6b350.json");
    EXPECT_EQ(WhiteListed(kVersion2GUID), row.whiteListed);
  }
}

TEST_F(PackageSignatureTest, TheToolWritesExactlyTheSignatureFiles) {
  EXPECT_EQ(Sign(kVersion1GUID), Package(kVersion1GUID, "Manifest/defaults.json.sig"));
  EXPECT_EQ(Sign(kVersion2GUID), Package(kVersion2GUID, "Manifest/manifest.sig"));
  // Without the old signature, the white-listing below can only come from the file the tool itself
  // writes.
  std::filesystem::remove(Package(kVersion2GUID, "Manifest/manifest.sig"));
  // The pass phrase arrives on descriptor 0, which run feeds from its second argument. The exit
  // status is 0 on success, 1 for a wrong phrase and 2 when the phrase is given as an argument.
  EXPECT_EQ(run({CORV_PLUGIN_SIGN, "--passphrase-fd", "0", keys_->privateKey, Package(kVersion2GUID)}, kPassPhrase), 0);
  EXPECT_TRUE(WhiteListed(kVersion2GUID));
  EXPECT_EQ(run({CORV_PLUGIN_SIGN, "--passphrase-fd", "0", keys_->privateKey, Package(kVersion1GUID)}, "wrong"), 1);
  EXPECT_EQ(run({CORV_PLUGIN_SIGN, "--passphrase", kPassPhrase, keys_->privateKey, Package(kVersion1GUID)}), 2);

  // Base64 in lines of 64 characters, each ended, and nothing else.
  const std::string text = readAll(Package(kVersion1GUID, "Manifest/defaults.json.sig"));
  // Measures each line from its start to its line end: a full first line has its line end at index
  // 64, giving 64, and the next line starts at 65. The check after the loop makes sure that the
  // last line is ended as well.
  std::size_t lineStart = 0;
  for (std::size_t at = text.find('\n'); at != std::string::npos; lineStart = at + 1, at = text.find('\n', lineStart))
    EXPECT_LE(at - lineStart, 64u);
  EXPECT_EQ(text.back(), '\n');
  EXPECT_EQ(std::filesystem::status(Package(kVersion1GUID, "Manifest/defaults.json.sig")).permissions(),
            std::filesystem::perms(0644));
}

TEST_F(PackageSignatureTest, OpenSSLsCommandLineAgreesBothWays) {
  // A command that cannot be started gives -1 and one that fails gives its own status; either way
  // the test is skipped.
  if (run({"openssl", "version"}) != 0) GTEST_SKIP() << "no openssl command on this machine";
  Sign(kVersion1GUID);
  Sign(kVersion2GUID);
  const std::string v1 = Package(kVersion1GUID, "Manifest");
  const std::string v2 = Package(kVersion2GUID, "Manifest");
  const std::string binary = Path("signature.bin");

  // The command verifies raw signature bytes, so the Base64 text is decoded into a file first.
  ASSERT_EQ(run({"openssl", "base64", "-d", "-in", v1 + "/defaults.json.sig", "-out", binary}), 0);
  EXPECT_EQ(run({"openssl", "dgst", "-sha256", "-verify", keys_->publicKey, "-signature", binary, v1 + "/defaults.json"}), 0);

  std::list<std::string> files;
  std::vector<std::uint8_t> bytes;
  // For version 2 the signed message is the content of the sorted files joined together, so it is
  // written out as one file for the command to verify.
  ASSERT_TRUE(PluginSecurity::GetSortedFiles(v2 + "/*.json", files));
  ASSERT_TRUE(PluginSecurity::ReadFilesToBuffer(files, bytes));
  const std::string signedBytes = WriteFile("signed-bytes", std::string(bytes.begin(), bytes.end()));
  ASSERT_EQ(run({"openssl", "base64", "-d", "-in", v2 + "/manifest.sig", "-out", binary}), 0);
  EXPECT_EQ(run({"openssl", "dgst", "-sha256", "-verify", keys_->publicKey, "-signature", binary, signedBytes}), 0);

  const std::string phraseFile = WriteFile("phrase", kPassPhrase);
  // The other direction: the command signs defaults.json with the same private key, and its Base64
  // output replaces the package's signature file, which the agent's check must accept.
  ASSERT_EQ(run({"openssl", "dgst", "-sha256", "-sign", keys_->privateKey, "-passin", "file:" + phraseFile, "-out",
                 binary, v1 + "/defaults.json"}),
            0);
  ASSERT_EQ(run({"openssl", "base64", "-in", binary, "-out", v1 + "/defaults.json.sig"}), 0);
  EXPECT_TRUE(WhiteListed(kVersion1GUID));
}

TEST_F(PackageSignatureTest, TheSignedBytesAreTheSortedJsonFilesOnly) {
  // Each file holds a single letter, so the joined bytes show both which files were taken and in
  // which order.
  const std::string manifest = MakeFolder("Set");
  WriteFile("Set/tools_6b350.json", "T");
  WriteFile("Set/info.json", "I");
  WriteFile("Set/defaults_6b350.json", "D");
  WriteFile("Set/Zeta.json", "Z");
  WriteFile("Set/.json", ".");
  WriteFile("Set/manifest.sig", "S");
  WriteFile("Set/INFO.JSON", "U");
  MakeFolder("Set/x.json");
  MakeLink("Set/extra.json", manifest + "/info.json");
  std::list<std::string> files;
  std::vector<std::uint8_t> bytes;
  ASSERT_TRUE(PluginSecurity::GetSortedFiles(manifest + "/*.json", files));
  // Names sort by character code: "." comes before "Z", and capitals come before small letters.
  // The .sig file, the name in capitals, the folder x.json and the link extra.json are all left
  // out.
  EXPECT_EQ(files, (std::list<std::string>{manifest + "/.json", manifest + "/Zeta.json", manifest + "/defaults_6b350.json",
                                           manifest + "/info.json", manifest + "/tools_6b350.json"}));
  ASSERT_TRUE(PluginSecurity::ReadFilesToBuffer(files, bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), ".ZDIT");

  // One unreadable file fails the whole reading, so a partial set is not reported as success.
  files.push_back(manifest + "/missing.json");
  EXPECT_FALSE(PluginSecurity::ReadFilesToBuffer(files, bytes));
  // The folder "Empty" was never made; verifying with no files to cover raises instead of
  // returning an answer.
  EXPECT_THROW(PluginSecurity::VerifyFiles(Path("Empty") + "/*.json", manifest + "/manifest.sig", Path("key")),
               std::exception);
}

TEST_F(PackageSignatureTest, NoPackageIsCheckedWithoutOne) {
  // Must exist before the call, since it collects log lines only from its construction on. A null
  // package is refused with false and exactly one log line, not with an exception.
  LogLines log;
  EXPECT_FALSE(SignedPackageCheck(folders_).VerifySignedPlugin(nullptr));
  EXPECT_EQ(log.Count("Cannot verify manifest signature of a NULL plugin"), 1);
}

}  // namespace
}  // namespace plugin_test
