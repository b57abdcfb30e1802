// Checks and downloads against an HTTPS server of the test's own: every outcome as its
// pair of results and the codes it posts.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CorvMgrUpdater/Purvek.h"
#include "CorvMgrUpdater/UpdateThread.h"
#include "CorvMgrUpdater/tests/UpdaterTestSupport.h"
#include "Platform/ipc/InProcessNotificationCenter.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "testing/https/TestCertificates.h"

namespace {

using corv::testing::RecordedRequest;
using corv::testing::ScriptedReply;
using purvek::CheckResult;
using purvek::DownloadResult;
using updater::testing::rangedReply;

// Codes as the notification center receives them. kNoUpdate is also the last code of a download
// whose payload or signature answers 404.
constexpr std::int64_t kDownloadSuccess = 1, kDownloadFailure = 2, kInProgress = 5, kNoUpdate = 0, kCheckFailed = 16;

// Joins a signed-package installation, an HTTPS server and an in-process notification center.
// GoogleTest builds a new fixture for each test, so recorded requests and posted codes start empty
// there, but they pile up across the cases looped over inside one test.
class UpdaterDownload : public ::testing::Test {
 protected:
  UpdaterDownload() {
    // The server's certificate comes from the test's own authority, so the job has to be told to
    // trust it. TransportFailuresAbortAndReuse clears this setting to see the connection refused.
    install.environment.caFile = caFile.path();
    install.environment.defaultServerHost = server.url();
    // Small enough that a ten-byte payload takes three ranges: 0-3, 4-7 and the remaining two
    // bytes.
    install.environment.chunkSize = 4;
    info = updater::testing::sampleRequest();
    info.publicKeyPath = install.keyFile;
    info.execute = false;
  }

  // Built anew from info at each call, so a field changed in a test counts for the next request,
  // path or job, but not for a job already made.
  purvek::PurvekRequest request() const { return purvek::PurvekRequest(info, install.environment); }
  // Each call makes a separate job. Whatever a second job knows of the first it must have found on
  // disk, which is what the resume and reuse tests rely on.
  std::unique_ptr<purvek::Purvek> job() {
    return std::make_unique<purvek::Purvek>(request(), install.environment, poster);
  }
  std::string location() const { return "/" + request().createDownloadLocation(); }
  std::vector<std::int64_t> codes() const { return updater::testing::codesOf(center.posted()); }
  // Lists HEAD and GET alike in order of arrival. Comparing its size before and after a step shows
  // whether the step contacted the server for that path.
  std::vector<std::string> methodsFor(const std::string& path) const {
    std::vector<std::string> methods;
    for (const auto& recorded : server.requests())
      if (recorded.path == path) methods.push_back(recorded.method);
    return methods;
  }

  updater::testing::Installation install;
  // Declaration order matters here: members are built from top to bottom, and both the certificate
  // file and the server are initialized from this authority, as the poster below is from the
  // center.
  corv::testing::TestCertificateAuthority ca{"Corvane Updater Test CA"};
  corv::testing::TemporaryFile caFile{ca.certificatePem()};
  corv::testing::MockHttpsServer server{ca.issueForLoopback()};
  ipc::InProcessNotificationCenter center;
  purvek::IPC poster{center};
  purvek::RequestInfo info;
};

TEST_F(UpdaterDownload, ASignedPackageIsFetchedInRangesVerifiedAndPlaced) {
  // Has to be set before the first request() or job(), since the copy path and the job are both
  // worked out from info.
  info.copyDirectory = install.copyDirectory;
  const auto package = updater::testing::signPackage(install.signer, request(), "0123456789", "<package force=\"1\"/>");
  updater::testing::serve(server, package);
  auto purvek = job();

  EXPECT_EQ(purvek->downloadUpdate(), DownloadResult::Downloaded);
  // Forced (13), in progress at 0 %, then 40 % and 80 % (ranges of 4 bytes), then done.
  EXPECT_EQ(codes(), (std::vector<std::int64_t>{13, kInProgress, kInProgress, kInProgress, kDownloadSuccess}));
  std::vector<std::int64_t> percentages;
  // The default of -1 keeps a notification without the key apart from one that really says 0.
  for (const auto& posted : center.posted()) percentages.push_back(posted.userInfo.getInteger("percent_progress", -1));
  // 4 of 10 bytes give 40 and 8 of 10 give 80. The closing notification carries 0, not 100, so
  // progress must not be read from it.
  EXPECT_EQ(percentages, (std::vector<std::int64_t>{0, 0, 40, 80, 0}));
  const auto copy = std::filesystem::path(request().createCopyPath());
  EXPECT_EQ(updater::testing::readText(copy), "0123456789");
  EXPECT_TRUE(std::filesystem::exists(copy.string() + ".sigx"));
  EXPECT_TRUE(std::filesystem::exists(copy.string() + ".manifest"));
  EXPECT_FALSE(std::filesystem::exists(purvek->getLocalPayloadPath())) << "target-side files go once copied";
  std::vector<std::string> ranges;
  for (const auto& recorded : server.requests())
    if (recorded.path == location() && recorded.method == "GET") ranges.push_back(*recorded.header("Range"));
  // The last range is asked at full chunk size, 8-11, although the payload ends at byte 9. The
  // server answers with the two bytes it has, and that short reply is accepted.
  EXPECT_EQ(ranges, (std::vector<std::string>{"bytes=0-3", "bytes=4-7", "bytes=8-11"}));
  const RecordedRequest first = server.requests().front();
  EXPECT_EQ(*first.header("User-Agent"), "purvek");
  // Searching for the two parameters as one run of text checks their order as well as their
  // values.
  EXPECT_NE(first.query.find("pvk.uv=4.0.00&pvk.han=corvmgr"), std::string::npos);
  const plist::Dictionary done = center.posted().back().userInfo;
  EXPECT_EQ(done.getString("product_name"), "VexaFirmware");
  EXPECT_EQ(done.getInteger("context_id", -1), 0);
}

TEST_F(UpdaterDownload, WithoutACopyDirectoryTheVerifiedFilesStayForTheInstall) {
  updater::testing::serve(server, updater::testing::signPackage(install.signer, request(), "payload", ""));
  auto purvek = job();
  EXPECT_EQ(purvek->downloadUpdate(), DownloadResult::Downloaded);
  // With no copy directory there is no later place to move to, so the payload and its signature
  // must still be at the download path when the job is done.
  EXPECT_EQ(updater::testing::readText(purvek->getLocalPayloadPath()), "payload");
  EXPECT_TRUE(std::filesystem::exists(purvek->getLocalPayloadPath() + ".sigx"));
  const auto folder = std::filesystem::path(purvek->getLocalPayloadPath()).parent_path();
  // The comparison is for equality, so the mode must be exactly 0700: full rights for the owner
  // and none for the group or others.
  EXPECT_EQ(std::filesystem::status(folder).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
}

// A payload server that misbehaves in one way; the signature is served as it should be.
struct PayloadCase {
  const char* what;
  // Answers both the HEAD and the GETs of the payload path, so a case that is to fail in a later
  // step must pass the other requests on to rangedReply.
  std::function<ScriptedReply(const RecordedRequest&, const std::string& body)> reply;
  std::int64_t finalCode;
  DownloadResult result;
};

TEST_F(UpdaterDownload, EveryReplyThatIsNotTheAskedRangeFailsTheDownloadAtOnce) {
  // A 404 and a 500 to the HEAD give the same result but different last codes: a missing payload
  // is told as no update, a server error as a failed download.
  const std::vector<PayloadCase> cases{
      {"HEAD 404", [](const RecordedRequest&, const std::string&) { return ScriptedReply{404, "gone", {}}; }, kNoUpdate,
       DownloadResult::PayloadDownloadFailed},
      {"HEAD 500", [](const RecordedRequest&, const std::string&) { return ScriptedReply{500, "oops", {}}; },
       kDownloadFailure, DownloadResult::PayloadDownloadFailed},
      {"200 to the second range",
       [](const RecordedRequest& r, const std::string& body) {
         // The first range is answered properly, so four bytes are already stored when the 200
         // arrives. Its body starts at byte 0 again and cannot be appended at offset 4.
         if (r.method == "GET" && *r.header("Range") != "bytes=0-3") return ScriptedReply{200, body, {}};
         return rangedReply(r, body);
       },
       kDownloadFailure, DownloadResult::PayloadDownloadFailed},
      {"wrong Content-Range",
       [](const RecordedRequest& r, const std::string& body) {
         ScriptedReply reply = rangedReply(r, body);
         // The first GET asks for 0-3 while the header says 1-4, so the bytes cannot be trusted to
         // belong at the offset where they would be written.
         if (r.method == "GET") reply.headers = {{"Content-Range", "bytes 1-4/10"}};
         return reply;
       },
       kDownloadFailure, DownloadResult::PayloadDownloadFailed},
      {"empty 206",
       [](const RecordedRequest& r, const std::string& body) {
         ScriptedReply reply = rangedReply(r, body);
         // The status is right but nothing arrives. A loop that waits for the full length would
         // ask for the same range forever if this counted as progress.
         if (r.method == "GET") reply.body.clear();
         return reply;
       },
       kDownloadFailure, DownloadResult::PayloadDownloadFailed},
      {"surplus bytes",
       [](const RecordedRequest& r, const std::string& body) {
         ScriptedReply reply = rangedReply(r, body);
         // Six bytes for a range of four: taking them would shift everything that follows.
         if (r.method == "GET") reply.body += "!!";
         return reply;
       },
       kDownloadFailure, DownloadResult::PayloadDownloadFailed},
      {"no Content-Length",
       [](const RecordedRequest& r, const std::string& body) {
         // The header is there but holds no number, which has to be treated like a missing length,
         // because the job could not tell where the payload ends.
         if (r.method == "HEAD") return ScriptedReply{200, "", {{"Content-Length", "ten"}}};
         return rangedReply(r, body);
       },
       kDownloadFailure, DownloadResult::PayloadDownloadFailed},
      {"a redirect to http",
       [](const RecordedRequest&, const std::string&) {
         return ScriptedReply{302, "", {{"Location", "http://127.0.0.1:9/payload"}}};
       },
       kDownloadFailure, DownloadResult::PayloadDownloadFailed},
  };
  for (const PayloadCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Notifications would otherwise pile up over the cases, and the last code has to be the one
    // this case posted.
    center.clearPosted();
    const std::string body = "0123456789";
    const auto package = updater::testing::signPackage(install.signer, request(), body, "");
    updater::testing::serve(server, package);
    // Comes after serve, which also sets the payload's normal reply; in the other order that reply
    // would win. The body is captured by value because the handler stays with the server after
    // this iteration's string is gone.
    server.handle(location(), [&c, body](const RecordedRequest& r) { return c.reply(r, body); });
    std::filesystem::remove(job()->getLocalPayloadPath() + ".part");  // each case starts from byte 0
    // The server keeps the requests of earlier cases, so counting starts from this index.
    const std::size_t before = server.requests().size();
    EXPECT_EQ(job()->downloadUpdate(), c.result);
    ASSERT_FALSE(center.posted().empty());
    EXPECT_EQ(codes().back(), c.finalCode);
    // Never a repeat: at most one HEAD and one GET per range of the payload.
    std::size_t payloadGets = 0;
    const auto recorded = server.requests();
    for (std::size_t at = before; at < recorded.size(); ++at)
      if (recorded[at].path == location() && recorded[at].method == "GET") ++payloadGets;
    EXPECT_LE(payloadGets, 3u);
  }
}

// A download cut short keeps what came in the partial file, and the next try asks only for
// the rest. A partial file the server's resource cannot continue (longer than it, or a
// server that answers the rest with the whole) is started anew.
TEST_F(UpdaterDownload, ADownloadCutShortGoesOnFromThePartialFile) {
  // 16 MiB is far more than the 300 KiB body, so a whole download is one range and a cut can only
  // fall inside it.
  install.environment.chunkSize = 16 * 1024 * 1024;
  std::string body(300 * 1024, '\0');
  // A varied pattern in place of equal bytes, so that a part written at the wrong offset, or
  // written twice, shows up in the comparison.
  for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>((i * 2654435761u) >> 11);
  updater::testing::serve(server, updater::testing::signPackage(install.signer, request(), body, ""));
  const std::string partial = job()->getLocalPayloadPath() + ".part";
  // Returns the ranges of all payload GETs since the test began, over every job. Callers take the
  // last one or cut the list at an earlier size.
  const auto rangesAsked = [&] {
    std::vector<std::string> ranges;
    for (const auto& recorded : server.requests())
      if (recorded.path == location() && recorded.method == "GET") ranges.push_back(*recorded.header("Range"));
    return ranges;
  };

  // The link breaks after 100000 bytes of the first range.
  server.handle(location(), [&body](const RecordedRequest& r) {
    ScriptedReply reply = rangedReply(r, body);
    // The HEAD is left whole, so the job learns the full length and it is the GET's body that ends
    // early.
    if (r.method == "GET") reply.dropAfterBytes = 100000;
    return reply;
  });
  EXPECT_EQ(job()->downloadUpdate(), DownloadResult::PayloadDownloadFailed);
  EXPECT_EQ(codes().back(), kDownloadFailure);
  // An assertion that stops the test, because the resume below is meaningless unless exactly these
  // bytes were kept.
  ASSERT_EQ(std::filesystem::file_size(partial), 100000u);

  // The next try asks for the rest alone and the whole verifies.
  updater::testing::serve(server, updater::testing::signPackage(install.signer, request(), body, ""));
  // A new job with no memory of the failed one: the size of the partial file alone tells it where
  // to go on.
  auto resumed = job();
  EXPECT_EQ(resumed->downloadUpdate(), DownloadResult::Downloaded);
  // The range starts at the partial file's size and spans one full chunk: 100000 + 16777216 - 1 =
  // 16877215.
  EXPECT_EQ(rangesAsked().back(), "bytes=100000-16877215");
  EXPECT_EQ(updater::testing::readText(resumed->getLocalPayloadPath()), body);
  EXPECT_FALSE(std::filesystem::exists(partial));

  struct Case {
    const char* what;
    std::string partialFile;
    bool wholeToTheRest;  // the server ignores the range of the rest
    std::vector<std::string> ranges;  // asked by the tries that follow
  };
  // A partial file of 5000 bytes first asks for 5000 to 5000 + 16777216 - 1 = 16782215, gets a
  // 200, and the following GET starts from 0. A file as long as the resource, or longer, leaves no
  // rest to ask for, so the one GET expected starts at 0.
  const std::vector<Case> cases{
      {"longer than the resource", std::string(body.size() + 1, 'x'), false, {"bytes=0-16777215"}},
      {"a server that sends the whole again", body.substr(0, 5000), true, {"bytes=5000-16782215", "bytes=0-16777215"}},
      {"the same length as the resource, other bytes", std::string(body.size(), 'x'), false, {"bytes=0-16777215"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A placed payload would be checked and reused without any GET, and the partial file written
    // next would not be looked at.
    std::filesystem::remove(resumed->getLocalPayloadPath());
    updater::testing::writeText(partial, c.partialFile);
    server.handle(location(), [&body, whole = c.wholeToTheRest](const RecordedRequest& r) {
      // A range from byte 0 still gets a proper 206, so the restart can succeed. Without that
      // exception no attempt in this case would ever place the payload.
      if (whole && r.method == "GET" && *r.header("Range") != "bytes=0-16777215") return ScriptedReply{200, body, {}};
      return rangedReply(r, body);
    });
    const std::size_t before = rangesAsked().size();
    // Tries until one places the payload (a bounded few).
    for (int attempt = 0; attempt < 3 && job()->downloadUpdate() != DownloadResult::Downloaded; ++attempt) {
    }
    const auto all = rangesAsked();
    EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end()), c.ranges);
    EXPECT_EQ(updater::testing::readText(resumed->getLocalPayloadPath()), body);
  }
}

TEST_F(UpdaterDownload, SignatureProblemsAndTheirResults) {
  struct Case {
    const char* what;
    // Edits the served bodies by path after signing. A path erased here answers 404.
    std::function<void(updater::testing::ServedPackage&)> change;
    DownloadResult result;
    std::int64_t finalCode;
    // Suffixes added to the local payload path; the empty one stands for the payload itself.
    std::vector<std::string> gone;
  };
  const std::string sig = location() + ".sigx";
  // Flipping the lowest bit of byte 3 turns "3" into "2" while the signature still covers the
  // original. The manifest rows show that its signature decides: without one the download goes
  // through with no manifest, but with one the manifest must be there and match.
  const std::vector<Case> cases{
      {"no signature on the server", [&](auto& p) { p.bodies.erase(sig); }, DownloadResult::SignatureDownloadFailed,
       kNoUpdate, {"", ".part"}},
      {"payload changed by one byte", [&](auto& p) { p.bodies[location()][3] ^= 1; },
       DownloadResult::SignatureCheckFailed, kDownloadFailure, {"", ".part", ".sigx"}},
      {"manifest without its signature", [&](auto& p) { p.bodies.erase(location() + ".manifest.sigx"); }, DownloadResult::Downloaded,
       kDownloadSuccess, {".manifest"}},  // the manifest is never fetched without its signature
      {"manifest signature without the manifest", [&](auto& p) { p.bodies.erase(location() + ".manifest"); },
       DownloadResult::SignatureCheckFailed, kDownloadFailure, {".manifest", ".manifest.sigx", ".part"}},
      {"manifest changed", [&](auto& p) { p.bodies[location() + ".manifest"] = "<package force=\"0\"/>"; },
       DownloadResult::SignatureCheckFailed, kDownloadFailure, {".manifest", ".manifest.sigx", ".part"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    center.clearPosted();
    // Handlers outlive a case, so all four paths go back to 404 first. Otherwise a body that a
    // case erased would still be answered by the handler of the case before.
    for (const auto& path : {location(), sig, location() + ".manifest", location() + ".manifest.sigx"})
      server.handle(path, [](const RecordedRequest&) { return ScriptedReply{404, "", {}}; });
    auto package = updater::testing::signPackage(install.signer, request(), "0123456789", "<package force=\"1\"/>");
    // Must stand between signing and serving: earlier the change would be covered by the
    // signature, later it might not reach the server.
    c.change(package);
    updater::testing::serve(server, package);
    auto purvek = job();
    EXPECT_EQ(purvek->downloadUpdate(), c.result);
    EXPECT_EQ(codes().back(), c.finalCode);
    // What failed its check is gone with its signature.
    const std::string target = purvek->getLocalPayloadPath();
    for (const std::string& suffix : c.gone) EXPECT_FALSE(std::filesystem::exists(target + suffix)) << suffix;
    // Clears what this case left on disk, because a payload still in place would be checked again
    // by the next job and not fetched.
    std::filesystem::remove_all(install.environment.downloadsRoot);
  }
}

TEST_F(UpdaterDownload, TransportFailuresAbortAndReuse) {
  const auto package = updater::testing::signPackage(install.signer, request(), "0123456789", "");
  updater::testing::serve(server, package);

  // A server whose certificate no trusted CA signed.
  auto untrusted = install.environment;
  untrusted.caFile.clear();
  // The failure is the signature's and not the payload's, because the signature is the first file
  // asked for.
  EXPECT_EQ(purvek::Purvek(request(), untrusted, poster).downloadUpdate(), DownloadResult::SignatureDownloadFailed);
  EXPECT_EQ(codes().back(), kDownloadFailure);

  // An abort before the first range: no file is made.
  center.clearPosted();
  auto aborted = job();
  // The abort comes before the download starts and still counts, so downloadUpdate must not reset
  // it on entry.
  aborted->AbortCurrentOperation();
  EXPECT_EQ(aborted->downloadUpdate(), DownloadResult::SignatureDownloadFailed);
  EXPECT_FALSE(std::filesystem::exists(aborted->getLocalPayloadPath() + ".sigx"));

  // A download left from an earlier run is checked again, not fetched again.
  EXPECT_EQ(job()->downloadUpdate(), DownloadResult::Downloaded);
  const std::size_t before = methodsFor(location()).size();
  EXPECT_EQ(job()->downloadUpdate(), DownloadResult::Downloaded);
  // An equal count means that not even a HEAD went out for the payload the second time.
  EXPECT_EQ(methodsFor(location()).size(), before);
  // Makes the job fetch the payload again although a verified one is already in place.
  info.overwrite = true;
  EXPECT_EQ(job()->downloadUpdate(), DownloadResult::Downloaded);
  EXPECT_GT(methodsFor(location()).size(), before);

  info.download = false;
  center.clearPosted();
  EXPECT_EQ(job()->downloadUpdate(), DownloadResult::DownloadNotRequested);
  // A download that was not asked for has a result of its own, but listeners get the plain success
  // code and nothing else.
  EXPECT_EQ(codes(), (std::vector<std::int64_t>{kDownloadSuccess}));
}

// The test server named by http: the request is no usable one (the run makes no job and
// posts nothing), and a job given it anyway sends nothing in the clear: the transfer layer
// speaks only https, so nothing reaches the server and each step fails with its result.
TEST_F(UpdaterDownload, APlainHttpServerIsNeverAsked) {
  updater::testing::serve(server, updater::testing::signPackage(install.signer, request(), "0123456789", ""));
  // The port is that of the running HTTPS server, so a request sent in the clear would arrive
  // there and be noticed by the counts at the end.
  const std::string plain = "http://127.0.0.1:" + std::to_string(server.port());
  info.serverHost = plain;
  EXPECT_FALSE(request().isValid());
  runloop::ManualRunLoop loop;
  {
    purvek::UpdateThread thread(info, install.environment, poster, loop);
    // Without a job, start and join must still return normally, and nothing may be posted.
    EXPECT_FALSE(thread.hasJob());
    thread.start();
    thread.join();
  }
  EXPECT_TRUE(center.posted().empty());

  struct Case {
    const char* what;
    bool check;
    // Each row runs its operation and checks the result itself, because a download and a check
    // return different types.
    std::function<void(purvek::Purvek&)> run;
    std::vector<std::int64_t> codes;
  };
  const std::vector<Case> cases{
      {"download", false,
       [](purvek::Purvek& job) { EXPECT_EQ(job.downloadUpdate(), DownloadResult::SignatureDownloadFailed); },
       {kDownloadFailure}},
      {"check", true, [](purvek::Purvek& job) { EXPECT_EQ(job.checkUpdate(), CheckResult::CheckFailed); },
       {kCheckFailed}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    center.clearPosted();
    // Set before the job is made, since the job takes its request from info at that moment.
    info.check = c.check;
    auto made = job();
    c.run(*made);
    EXPECT_EQ(codes(), c.codes);
    EXPECT_FALSE(std::filesystem::exists(made->getLocalPayloadPath()));
    EXPECT_FALSE(std::filesystem::exists(made->getLocalPayloadPath() + ".sigx"));
  }
  EXPECT_TRUE(server.requests().empty());
  // Zero connections says more than an empty request list: it also covers a connection that was
  // opened but never carried a readable request.
  EXPECT_EQ(server.connectionCount(), 0u);
}

TEST_F(UpdaterDownload, ChecksAskForTheSignatureOnly) {
  info.check = true;
  struct Case {
    int status;
    // Kept as text so that a row can serve a length that is no number.
    const char* length;
    CheckResult result;
    std::int64_t code;
  };
  // A 200 counts as an update only with a readable length, so "ten" is a failed check. A 404 means
  // no update whatever its length says, and a 503 is a failure, not an absence.
  for (const Case& c : std::vector<Case>{{200, "12", CheckResult::UpdateAvailable, 17},
                                         {404, "12", CheckResult::NoUpdateAvailable, 0},
                                         {200, "ten", CheckResult::CheckFailed, 16},
                                         {503, "1", CheckResult::CheckFailed, 16}}) {
    center.clearPosted();
    server.handle(location() + ".sigx", [&](const RecordedRequest&) {
      return ScriptedReply{c.status, "", {{"Content-Length", c.length}}};
    });
    EXPECT_EQ(job()->checkUpdate(), c.result) << c.status;
    EXPECT_EQ(codes(), (std::vector<std::int64_t>{c.code}));
    EXPECT_EQ(center.posted().back().userInfo.getInteger("exit_code", -1), 0);
  }
  // With checks off the call returns its own result and posts the single code 18.
  info.check = false;
  center.clearPosted();
  EXPECT_EQ(job()->checkUpdate(), CheckResult::CheckNotPermitted);
  EXPECT_EQ(codes(), (std::vector<std::int64_t>{18}));
  // Covers every request of the test: a check may ask about the signature but never fetches a
  // body.
  for (const auto& recorded : server.requests()) EXPECT_EQ(recorded.method, "HEAD");
}

}  // namespace
