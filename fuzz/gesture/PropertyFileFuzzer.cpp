// Loads any text as a property string and as a property file.

#include <cstdio>
#include <string>
#include <unistd.h>

#include "CrossPlatform/GestureLibrary/GestureEngine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The engine lives for the whole process, so each input loads on top of whatever properties
    // earlier inputs left.
    static gesture::GestureEnginePtr engine(gesture::GestureEngine::CreateEngine(gesture::ProductDoltra));
    const std::string text(reinterpret_cast<const char*>(data), size);
    engine->LoadPropertiesFromString(text);

    // The process id keeps fuzzers running in parallel from overwriting each other's file.
    static const std::string path = "/tmp/gesture-property-fuzz-" + std::to_string(getpid()) + ".xml";
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
        engine->LoadProperties(path);
        std::remove(path.c_str());
    }
    std::string saved;
    // The size also picks the arguments: 85 bytes give 5 and false.
    engine->SavePropertiesToXMLString(saved, static_cast<int>(size % 40), size % 2 == 0);
    return 0;
}
