// gesture_replay --product N SCRIPT.jsonl [--golden FILE [--update-golden]]
// Replays a finger script through a product's engine and prints the result
// lines, or compares them with (or rewrites) a golden file.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#include "CrossPlatform/GestureLibrary/replay/GestureReplay.h"

// Exit code 2 means bad arguments or an unreadable or unparsable script, 1 a golden mismatch or a
// broken invariant, and 0 neither.
int main(int argc, char** argv) {
    int product = -1;
    std::string scriptPath, goldenPath;
    bool update = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--product" && i + 1 < argc) {
            product = std::atoi(argv[++i]);
        } else if (arg == "--golden" && i + 1 < argc) {
            goldenPath = argv[++i];
        } else if (arg == "--update-golden") {
            update = true;
        } else {
            scriptPath = arg;
        }
    }
    // The initial -1 makes a missing --product fail here, and the range check must come before the
    // cast to eProductId.
    if (product < 0 || product > 4 || scriptPath.empty() || (update && goldenPath.empty())) {
        std::cerr << "usage: gesture_replay --product 0..4 SCRIPT.jsonl [--golden FILE [--update-golden]]\n";
        return 2;
    }
    std::ifstream in(scriptPath);
    if (!in) {
        std::cerr << "cannot read " << scriptPath << "\n";
        return 2;
    }
    gesture::replay::FingerScript script;
    std::string error;
    if (!gesture::replay::ParseFingerScript(in, script, error)) {
        std::cerr << scriptPath << ": " << error << "\n";
        return 2;
    }
    const auto outcome = gesture::replay::Replay(static_cast<gesture::eProductId>(product), script);
    std::string text;
    for (const auto& line : outcome.lines) text += line + "\n";
    // Violations go to stderr, so stdout holds nothing but result lines.
    for (const auto& v : outcome.violations) std::cerr << "invariant: " << v << "\n";
    if (goldenPath.empty()) {
        std::cout << text;
    } else if (update) {
        // The golden file is rewritten even when invariants broke; the exit code still reports
        // them.
        std::ofstream(goldenPath) << text;
    } else {
        // The whole text is compared, final newline included. A golden file that can't be opened
        // reads as empty, so it differs from any non-empty result.
        std::ifstream golden(goldenPath);
        const std::string expected((std::istreambuf_iterator<char>(golden)), std::istreambuf_iterator<char>());
        if (expected != text) {
            std::cerr << "differs from " << goldenPath << "\n";
            return 1;
        }
    }
    // A matching golden file does not hide broken invariants.
    return outcome.violations.empty() ? 0 : 1;
}
