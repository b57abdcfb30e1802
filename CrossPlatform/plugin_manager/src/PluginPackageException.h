#pragma once
// A package that cannot be used: a manifest a package object cannot be built from, a key or
// signature file the signature check cannot read. Carries an error code beside its text.

#include <stdexcept>
#include <string>

class PluginPackageException : public std::runtime_error {
 public:
  PluginPackageException(int code, const std::string& report) : std::runtime_error(report), code_(code) {}
  int Code() const { return code_; }
  const char* Report() const { return what(); }

 private:
  int code_;
};
