#pragma once
// Certificates made at test time: a certificate authority of the test's own and server
// certificates it issues, for servers that tests start on loopback.

#include <string>
#include <vector>

namespace corv::testing {

struct KeyAndCertificate {
  std::string keyPem;
  std::string certificatePem;
};

class TestCertificateAuthority {
 public:
  explicit TestCertificateAuthority(const std::string& commonName);

  const std::string& certificatePem() const { return self_.certificatePem; }

  // A server certificate for these DNS names and IP addresses, valid from an hour ago for a day.
  KeyAndCertificate issue(const std::vector<std::string>& dnsNames,
                          const std::vector<std::string>& ipAddresses) const;
  // The usual loopback server: "localhost" and 127.0.0.1.
  KeyAndCertificate issueForLoopback() const { return issue({"localhost"}, {"127.0.0.1"}); }

 private:
  KeyAndCertificate self_;
  std::string subject_;
};

// A temporary file holding `content`, removed with the object.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::string& content);
  ~TemporaryFile();
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace corv::testing
