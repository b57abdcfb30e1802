// Installs of verified packages made here: which program runs, with which arguments, and
// how its exit code is judged.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CorvMgrUpdater/CommandLineParser.h"
#include "CorvMgrUpdater/Purvek.h"
#include "CorvMgrUpdater/tests/UpdaterTestSupport.h"
#include "Platform/ipc/InProcessNotificationCenter.h"

namespace {

using purvek::InstallResult;
using updater::testing::ArchiveEntry;
using updater::testing::makeBundleZip;
using updater::testing::makeZip;
using updater::testing::readText;
using updater::testing::writeText;

// Tests installs without a server: downloads are off, and each test writes its signed package
// straight into the copy directory. The bundles' scripts write to a marker file, so its presence
// or content tells whether a program ran and which one. Place, run and codes are the usual order
// of a test.
class UpdaterInstall : public ::testing::Test {
 protected:
  UpdaterInstall() {
    install.environment.defaultServerHost = "https://updates.corvane.test";
    info = updater::testing::sampleRequest();
    info.publicKeyPath = install.keyFile;
    info.download = false;
    info.copyDirectory = install.copyDirectory;
    marker = install.root.path() / "ran";
  }

  purvek::PurvekRequest request() const { return purvek::PurvekRequest(info, install.environment); }
  // Follows info, so changing a field that goes into the path after placing a package would make
  // the job look elsewhere.
  std::string copyPath() const { return request().createCopyPath(); }
  // The package in the copy directory, as a download leaves it; "-" leaves a file out.
  void place(const std::string& payload, const std::string& manifest = "", const std::string& manifestSignature = "") {
    writeText(copyPath(), payload);
    // The payload's signature is always a good one; a test that needs a bad payload overwrites the
    // file afterwards.
    writeText(copyPath() + ".sigx", install.signer.sign(payload));
    if (!manifest.empty() && manifest != "-") writeText(copyPath() + ".manifest", manifest);
    // Returns after the manifest was written, which leaves a manifest that has no signature beside
    // it.
    if (manifestSignature == "-") return;
    // An empty manifestSignature means a correct one is made here. With "-" as the manifest no
    // manifest file exists, yet a signature over the text "-" is still written.
    if (!manifest.empty())
      writeText(copyPath() + ".manifest.sigx",
                manifestSignature.empty() ? install.signer.sign(manifest) : manifestSignature);
  }
  // A bundle whose program writes its arguments, one a line, to the marker and exits.
  std::string recordingBundle(int exitCode, const std::string& name = "VexaUpdate") const {
    // Quoting "$@" keeps an argument with a space on one line. The redirection belongs to the
    // whole loop, so the marker is created even when there are no arguments, and is then empty.
    return makeBundleZip(name, "for a in \"$@\"; do echo \"$a\"; done > '" + marker.string() + "'; exit " +
                                   std::to_string(exitCode));
  }
  // Uses a new job for each call and saves its unpack folder before the job is destroyed, so tests
  // can inspect the folder afterwards. A second call overwrites the saved path.
  InstallResult run() {
    purvek::Purvek job(request(), install.environment, poster);
    const InstallResult result = job.installUpdate();
    unpacked = job.unpackFolder();
    return result;
  }
  std::vector<std::int64_t> codes() const { return updater::testing::codesOf(center.posted()); }

  updater::testing::Installation install;
  ipc::InProcessNotificationCenter center;
  purvek::IPC poster{center};
  purvek::RequestInfo info;
  std::filesystem::path marker;
  std::filesystem::path unpacked;
};

TEST_F(UpdaterInstall, TheBundlesProgramRunsWithTheManifestsArgumentsInAPrivateFolder) {
  // The argument text is split at spaces, with quotes holding a part together: --quiet, then "/a
  // b" without its quotes, then x. The double space before x adds no empty argument, so the marker
  // has three lines.
  place(recordingBundle(0), "<package><name>Vexa</name><arguments>--quiet \"/a b\"  x</arguments></package>");
  EXPECT_EQ(run(), InstallResult::Installed);
  EXPECT_EQ(readText(marker), "--quiet\n/a b\nx\n");
  EXPECT_EQ(codes(), (std::vector<std::int64_t>{6, 3}));
  EXPECT_EQ(center.posted().back().userInfo.getInteger("exit_code", -1), 0);
  EXPECT_EQ(unpacked.parent_path(), request().downloadFolder());
  // Exactly 0700, so no other user can read or change the unpacked program.
  EXPECT_EQ(std::filesystem::status(unpacked).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
  // The next install removes the older folder.
  const auto first = unpacked;
  // The package is not placed again, so this also shows that an install leaves the verified copy
  // where it was.
  EXPECT_EQ(run(), InstallResult::Installed);
  EXPECT_NE(unpacked, first);
  EXPECT_FALSE(std::filesystem::exists(first));
}

TEST_F(UpdaterInstall, ArchivesThatHoldNoSingleSafeProgramRunNothing) {
  // The path where the entries that lead out of the unpack folder would land if they were
  // followed. It lies in the test's own root, so a failure does no harm elsewhere.
  const std::string outside = (install.root.path() / "outside").string();
  const std::string ran = "touch '" + marker.string() + "'";
  struct Case {
    const char* what;
    std::string archive;
  };
  // In the link case "A.app/Contents" points at the test root, so writing "A.app/Contents/outside"
  // through it would create the outside file. Several rows also hold a program that could run, so
  // an absent marker shows that the whole archive was refused, not just the bad entry.
  const std::vector<Case> cases{
      {"two bundles", makeZip({{"A.app/Contents/MacOS/A", "#!/bin/sh\n" + ran, ArchiveEntry::kFile},
                               {"B.app/Contents/MacOS/B", "#!/bin/sh\n" + ran, ArchiveEntry::kFile}})},
      {"a name with ..", makeZip({{"A.app/Contents/MacOS/A", "#!/bin/sh\n" + ran, ArchiveEntry::kFile},
                                  {"../outside", "x", ArchiveEntry::kFile}})},
      {"an absolute name", makeZip({{"A.app/Contents/MacOS/A", "#!/bin/sh\n" + ran, ArchiveEntry::kFile},
                                    {outside, "x", ArchiveEntry::kFile}})},
      {"a link out", makeZip({{"A.app/", "", ArchiveEntry::kFolder},
                              {"A.app/Contents", install.root.path().string(), ArchiveEntry::kSymlink},
                              {"A.app/Contents/outside", "x", ArchiveEntry::kFile}})},
      {"a program that is a link", makeZip({{"A.app/Contents/MacOS/A", "/bin/sh", ArchiveEntry::kSymlink}})},
      {"no program", makeZip({{"A.app/Contents/Info.plist", "<plist/>", ArchiveEntry::kFile}})},
      {"two programs, neither named after the bundle",
       makeZip({{"A.app/Contents/MacOS/x", "#!/bin/sh\n" + ran, ArchiveEntry::kFile},
                {"A.app/Contents/MacOS/y", "#!/bin/sh\n" + ran, ArchiveEntry::kFile}})},
      {"no archive", "not a zip"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    center.clearPosted();
    // The signature over the archive is valid, so the refusal has to come from what the archive
    // contains.
    place(c.archive);
    EXPECT_EQ(run(), InstallResult::FailedOtherwise);
    // The in-progress code 6 is posted before the failure here, unlike the refusals by product or
    // release further down, which post 4 alone.
    EXPECT_EQ(codes(), (std::vector<std::int64_t>{6, 4}));
    EXPECT_FALSE(std::filesystem::exists(marker));
    EXPECT_FALSE(std::filesystem::exists(outside));
  }
  // The single program of a bundle runs even when it is not named after it.
  place(makeZip({updater::testing::bundleInfo("A", info.productName, updater::testing::kNewerVersion),
                 {"A.app/Contents/MacOS/other", "#!/bin/sh\n" + ran, ArchiveEntry::kFile}}));
  // This bundle needs an Info.plist with the requested product and a newer version, or it would be
  // refused for that reason and say nothing about the program's name.
  EXPECT_EQ(run(), InstallResult::Installed);
  EXPECT_TRUE(std::filesystem::exists(marker));
}

TEST_F(UpdaterInstall, ExitCodesAreJudgedFailureFirst) {
  struct Case {
    int exitCode;
    // The three sets are written as on the command line; an empty text leaves its set empty.
    const char* success;
    const char* cancel;
    const char* failure;
    bool clears;
    InstallResult result;
    std::int64_t code;
  };
  // Exit code 2 is in both the cancel set and "2..5", and the failure set wins. Code 3 is in no
  // set and gets a result of its own, but the same posted code 4 as a listed failure. In the last
  // row the manifest decides the outcome although 5 is in no set.
  const std::vector<Case> cases{
      {0, "0", "2", "1", false, InstallResult::Installed, 3},
      {2, "0", "2", "1", false, InstallResult::Cancelled, 11},
      {1, "0", "2", "1", false, InstallResult::Failed, 4},
      {3, "0", "2", "1", false, InstallResult::FailedOtherwise, 4},
      {2, "0", "2", "2..5", false, InstallResult::Failed, 4},
      {5, "0", "2", "2..5", false, InstallResult::Failed, 4},
      {7, ">3", "", "", false, InstallResult::Installed, 3},
      {5, "0", "2", "1", true, InstallResult::ClearedPendingStatus, 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.exitCode);
    center.clearPosted();
    const auto set = [](const char* text, purvek::ResultCodeSet& codes) {
      // Emptied first because info lives on between cases. The parser refuses an empty text and
      // leaves its target alone, so the sets of the case before would otherwise stay in force.
      codes = {};
      if (*text) updater::CommandLineParser::ParamValueToResultCodeSet(text, codes);
    };
    set(c.success, info.successCodes);
    set(c.cancel, info.cancelCodes);
    set(c.failure, info.failureCodes);
    place(recordingBundle(c.exitCode), c.clears ? "<package payloadClearsPendingStatus=\"true\"/>" : "");
    EXPECT_EQ(run(), c.result);
    EXPECT_EQ(codes().back(), c.code);
    // The program's exit code is passed on unchanged, also when it was judged a success, as with 7
    // under ">3".
    EXPECT_EQ(center.posted().back().userInfo.getInteger("exit_code", -1), c.exitCode);
  }
}

TEST_F(UpdaterInstall, ManifestsAndElevation) {
  struct Case {
    const char* what;
    // These use the conventions of place: "-" leaves the file out, and an empty signature asks for
    // a correct one.
    std::string manifest, manifestSignature;
    bool skipElevated;
    InstallResult result;
    bool runs;
  };
  const std::string elevated = "<package elevated=\"yes\"/>";
  // An elevated package is held back only when skipElevated is set; otherwise it runs as the
  // current user. Without a manifest nothing asks for elevation, so skipElevated has no effect.
  // The last row carries a genuine signature, but over a different manifest text.
  const std::vector<Case> cases{
      {"elevated, skipped", elevated, "", true, InstallResult::RequiresElevation, false},
      {"elevated, run as the user", elevated, "", false, InstallResult::Installed, true},
      {"no manifest", "", "", true, InstallResult::Installed, true},
      {"manifest without signature", elevated, "-", false, InstallResult::NoVerifiedPayload, false},
      {"signature without manifest", "-", "", false, InstallResult::NoVerifiedPayload, false},
      {"manifest changed after signing", elevated, install.signer.sign("<package/>"), false,
       InstallResult::NoVerifiedPayload, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // place never deletes, so a manifest or signature from the case before would remain and change
    // what this one tests.
    std::filesystem::remove_all(install.copyDirectory);
    std::filesystem::remove(marker);
    info.skipElevated = c.skipElevated;
    place(recordingBundle(0), c.manifest, c.manifestSignature);
    // Replaces the signature that place made over "-" with one over a real manifest text, so the
    // missing manifest is what the case is about.
    if (c.manifest == "-") writeText(copyPath() + ".manifest.sigx", install.signer.sign("<package/>"));
    EXPECT_EQ(run(), c.result);
    EXPECT_EQ(std::filesystem::exists(marker), c.runs);
    if (c.result == InstallResult::NoVerifiedPayload) {
      // A manifest that could not be verified is deleted together with its signature, so neither
      // can be paired with a later package.
      EXPECT_FALSE(std::filesystem::exists(copyPath() + ".manifest"));
      EXPECT_FALSE(std::filesystem::exists(copyPath() + ".manifest.sigx"));
    }
  }
}

TEST_F(UpdaterInstall, PayloadsThatFailTheirCheckAndTheOneAtTheDownloadPlace) {
  // A copy that fails is removed and the download place's verified payload runs instead.
  place(recordingBundle(0));
  // The signature written by place still covers the old content, so the copy no longer passes its
  // check.
  writeText(copyPath(), "tampered");
  const std::string target = request().createTargetPath();
  const std::string good = recordingBundle(0);
  writeText(target, good);
  writeText(target + ".sigx", install.signer.sign(good));
  EXPECT_EQ(run(), InstallResult::Installed);
  EXPECT_FALSE(std::filesystem::exists(copyPath()));
  EXPECT_FALSE(std::filesystem::exists(copyPath() + ".sigx"));
  EXPECT_TRUE(std::filesystem::exists(marker));

  std::filesystem::remove(marker);
  // The copy was removed by the run before, so this payload is the last candidate. With its
  // signature broken there is nothing left to run.
  writeText(target, "tampered");
  center.clearPosted();
  EXPECT_EQ(run(), InstallResult::NoVerifiedPayload);
  // No in-progress code comes first, because no verified payload was found to start on.
  EXPECT_EQ(codes(), (std::vector<std::int64_t>{4}));
  EXPECT_FALSE(std::filesystem::exists(target));
  EXPECT_FALSE(std::filesystem::exists(marker));

  info.execute = false;
  center.clearPosted();
  // Both payloads were removed by the runs above, so with execute off this result does not depend
  // on a package being there.
  EXPECT_EQ(run(), InstallResult::ReadyForInstallation);
  EXPECT_EQ(codes(), (std::vector<std::int64_t>{8}));
}

TEST_F(UpdaterInstall, TheVerifiedBytesRunEvenWhenTheFileIsSwappedAfterTheCheck) {
  place(recordingBundle(0));
  const std::string swapped = makeBundleZip("VexaUpdate", "echo swapped > '" + marker.string() + "'");
  // Runs between the check and the unpacking, which is the moment when a path opened a second time
  // could lead to other bytes.
  install.environment.afterPayloadVerified = [&](const std::filesystem::path& payload) {
    const auto other = payload.string() + ".other";
    writeText(other, swapped);
    // The rename puts a different file under the same name. A descriptor opened earlier still
    // refers to the verified file, whereas writing over the payload in place would have changed
    // that file itself.
    std::filesystem::rename(other, payload);
  };
  EXPECT_EQ(run(), InstallResult::Installed);
  // The swapped bundle would have left the word "swapped" in the marker. The recording one gets no
  // arguments, as there is no manifest, and leaves it empty.
  EXPECT_EQ(readText(marker), "");  // the recording bundle ran, with no arguments
}

// The payload's own bundle says which product and release it is: only the requested
// product in a release above the installed one (12.3) runs; any other is refused before
// anything starts, with the reason in the result.
TEST_F(UpdaterInstall, OnlyANewerReleaseOfTheRequestedProductRuns) {
  const std::string ran = "touch '" + marker.string() + "'";
  struct Case {
    const char* what;
    std::string archive;
    InstallResult result;
  };
  // Varies only the product and version named in the bundle; the program stays the same, so a
  // marker always means that the bundle was let through.
  const auto bundle = [&](const std::string& product, const std::string& version) {
    return makeBundleZip("VexaUpdate", ran, product, version);
  };
  // Versions are compared field by field as numbers: 12.10 is above 12.3 because 10 > 3, 9.9 is
  // below it because 9 < 12, and 12.3.0 equals 12.3. Product names match regardless of case. A
  // missing version, a missing Info.plist and one that is a link all count as another product.
  const std::vector<Case> cases{
      {"the installed release again", bundle(info.productName, "12.3"), InstallResult::NotNewer},
      {"the installed release, written longer", bundle(info.productName, "12.3.0"), InstallResult::NotNewer},
      {"an older release", bundle(info.productName, "12.2.9"), InstallResult::NotNewer},
      {"a much older release", bundle(info.productName, "9.9"), InstallResult::NotNewer},
      {"another product, newer", bundle("LumaKeysFirmware", "40.0"), InstallResult::OtherProduct},
      {"a bundle that names no version", bundle(info.productName, ""), InstallResult::OtherProduct},
      {"a bundle without Info.plist",
       makeZip({{"VexaUpdate.app/Contents/MacOS/VexaUpdate", "#!/bin/sh\n" + ran, ArchiveEntry::kFile}}),
       InstallResult::OtherProduct},
      {"an Info.plist that is a link",
       makeZip({{"VexaUpdate.app/Contents/Info.plist", "/etc/hostname", ArchiveEntry::kSymlink},
                {"VexaUpdate.app/Contents/MacOS/VexaUpdate", "#!/bin/sh\n" + ran, ArchiveEntry::kFile}}),
       InstallResult::OtherProduct},
      {"a newer release, field by field", bundle(info.productName, "12.10"), InstallResult::Installed},
      {"a newer release, the name in other case", bundle("vexafirmware", "13"), InstallResult::Installed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    center.clearPosted();
    std::filesystem::remove(marker);
    // Each archive is signed correctly, so a valid signature alone is not enough to get a package
    // run.
    place(c.archive);
    EXPECT_EQ(run(), c.result);
    const bool installed = c.result == InstallResult::Installed;
    EXPECT_EQ(std::filesystem::exists(marker), installed);
    // A refusal is one install failure, with no "in progress" before it.
    const std::vector<std::int64_t> expected = installed ? std::vector<std::int64_t>{6, 3} : std::vector<std::int64_t>{4};
    EXPECT_EQ(codes(), expected);
    // The remaining checks are for refusals; an accepted package keeps its copy and its unpack
    // folder.
    if (installed) continue;
    // The refusal's code is the result's exit code; the refused payload and its unpacked
    // bundle are gone.
    EXPECT_EQ(center.posted().back().userInfo.getInteger("exit_code", -1), static_cast<std::int64_t>(c.result));
    for (const std::string& file : {copyPath(), copyPath() + ".sigx"})
      EXPECT_FALSE(std::filesystem::exists(file)) << file;
    // After a refusal the job reports no unpack folder at all, so a caller cannot use a path that
    // was already removed.
    EXPECT_TRUE(unpacked.empty()) << unpacked;
    std::error_code error;
    // The error_code forms end the loop when the folder does not exist, where the plain ones would
    // throw. rfind with position 0 returns 0 only for a name that begins with "install-", so any
    // other value is acceptable.
    for (std::filesystem::directory_iterator it(request().downloadFolder(), error), end; !error && it != end;
         it.increment(error))
      EXPECT_NE(it->path().filename().string().rfind("install-", 0), 0u) << "an unpack folder is left: " << it->path();
  }
}

}  // namespace
