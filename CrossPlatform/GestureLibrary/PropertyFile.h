#pragma once
// The engine's XML property file: a root element "properties" holding one
// empty "property" element (name, value) per property in ascending id.

#include <string>

namespace gesture {

class GestureEngineImpl;

class PropertyFile {
public:
    // Files and texts above this size are refused.
    static constexpr size_t kMaximumSize = 1u << 20;

    explicit PropertyFile(GestureEngineImpl& engine) : m_engine(engine) {}

    // Written through a temporary file in the same folder; answers whether the file was written.
    bool Save(const std::string& path, bool withComments) const;
    // The properties element alone, indented by indent spaces (0 to 31).
    std::string SaveToString(int indent, bool withComments) const;
    void Load(const std::string& path);
    void LoadFromString(const std::string& text);

private:
    void LoadDocument(const char* text, size_t length, const char* failureLine, const std::string& source);

    GestureEngineImpl& m_engine;
};

} // namespace gesture
