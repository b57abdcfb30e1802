#pragma once
// The process's named command-line arguments, each "--name" or "--name=value" (blanks
// around the name and the "=" allowed). The program records them once at start-up;
// until then every GetArg answers false.

#include <stdexcept>
#include <string>
#include <unordered_map>

namespace corvane {

class CommandLineParser {
 public:
  class parse_error : public std::runtime_error {
   public:
    using std::runtime_error::runtime_error;
  };

  // The process's parser, made on the first call (not locked: the first call comes before
  // other threads use it); destroyed at exit.
  static CommandLineParser& Instance();
  static void AtExit();

  CommandLineParser();

  // Records the named arguments of main's argument vector. The first argument (the
  // program) is skipped when it has another form; any other such argument throws
  // parse_error ("Failed to parse '<argument>'"), keeping what was recorded before it. A
  // name given twice keeps the later value.
  void ProcessCommandLine(int argc, const char* const* argv);
  bool HasArg(const std::string& name) const;
  // Stores the value of the named argument in `value` and answers true; otherwise leaves
  // `value` as it is (the caller's default) and answers false.
  bool GetArg(const std::string& name, std::string& value) const;

 private:
  static CommandLineParser* _instance;
  std::unordered_map<std::string, std::string> arguments_;
};

}  // namespace corvane
