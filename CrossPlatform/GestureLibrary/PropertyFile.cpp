#include "CrossPlatform/GestureLibrary/PropertyFile.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <pugixml.hpp>

#include "CrossPlatform/GestureLibrary/GestureEngineImpl.h"
#include "CrossPlatform/GestureLibrary/StringFormat.h"

namespace gesture {

namespace {

constexpr char kRoot[] = "properties";
constexpr char kElement[] = "property";
constexpr int kMaximumIndent = 31;

std::string RangeText(const SEngineProperty& p) {
    switch (p.type) {
    case PropertyReal:
        return string_format("Range: %g => %g", p.realMin, p.realMax);
    case PropertyInteger:
        return string_format("Range: %d => %d", p.intMin, p.intMax);
    case PropertyBoolean:
        return "Range: false, true";
    }
    return {};
}

std::string ValueText(const SEngineProperty& p) {
    switch (p.type) {
    case PropertyReal:
        return string_format("%g", p.realValue);
    case PropertyInteger:
        return string_format("%d", p.intValue);
    case PropertyBoolean:
        return p.boolValue ? "true" : "false";
    }
    return {};
}

pugi::xml_document BuildDocument(GestureEngineImpl& engine, bool withComments) {
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child(kRoot);
    engine.EnumerateProperties();
    SEngineProperty p;
    while (engine.GetNextProperty(p)) {
        if (withComments) {
            root.append_child(pugi::node_comment).set_value(p.description.c_str());
            root.append_child(pugi::node_comment).set_value(RangeText(p).c_str());
        }
        pugi::xml_node element = root.append_child(kElement);
        element.append_attribute("name").set_value(p.name.c_str());
        element.append_attribute("value").set_value(ValueText(p).c_str());
        if (withComments) root.append_child(pugi::node_comment).set_value("-");
    }
    return doc;
}

// The whole text (surrounding blanks allowed) as a finite real read at single precision.
bool ParseReal(const char* text, double& value) {
    errno = 0;
    char* end = nullptr;
    const float f = std::strtof(text, &end);
    if (end == text) return false;
    while (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r') ++end;
    if (*end != '\0' || !std::isfinite(f)) return false;
    value = static_cast<double>(f);
    return true;
}

bool ParseInteger(const char* text, int& value) {
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end == text || errno == ERANGE) return false;
    while (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r') ++end;
    if (*end != '\0' || v < INT32_MIN || v > INT32_MAX) return false;
    value = static_cast<int>(v);
    return true;
}

bool WriteFileAtomically(const std::string& path, const std::string& content) {
    const std::string temporary = path + ".XXXXXX";
    std::string name = temporary;
    const int fd = mkstemp(name.data());
    if (fd < 0) return false;
    fchmod(fd, 0600);
    size_t written = 0;
    while (written < content.size()) {
        const ssize_t n = write(fd, content.data() + written, content.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            close(fd);
            unlink(name.c_str());
            return false;
        }
        written += static_cast<size_t>(n);
    }
    if (fsync(fd) != 0 || close(fd) != 0) {
        unlink(name.c_str());
        return false;
    }
    if (rename(name.c_str(), path.c_str()) != 0) {
        unlink(name.c_str());
        return false;
    }
    return true;
}

} // namespace

bool PropertyFile::Save(const std::string& path, bool withComments) const {
    m_engine.CorvTrace2(3, "Saving engine properties to: %s\n", path.c_str());
    pugi::xml_document doc = BuildDocument(m_engine, withComments);
    std::ostringstream out;
    doc.save(out, "\t", pugi::format_default, pugi::encoding_utf8);
    const bool saved = WriteFileAtomically(path, out.str());
    if (!saved) m_engine.CorvTrace2(0, "  - failed to save properties to file: %s!\n", path.c_str());
    return saved;
}

std::string PropertyFile::SaveToString(int indent, bool withComments) const {
    pugi::xml_document doc = BuildDocument(m_engine, withComments);
    const std::string indentation(static_cast<size_t>(std::clamp(indent, 0, kMaximumIndent)), ' ');
    std::ostringstream out;
    doc.document_element().print(out, indentation.c_str(), pugi::format_default, pugi::encoding_utf8);
    return out.str();
}

void PropertyFile::Load(const std::string& path) {
    m_engine.CorvTrace2(3, "Loading engine properties from: %s\n", path.c_str());
    const std::string failure = string_format("  - failed to load properties from file: %s!\n", path.c_str());
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        m_engine.CorvTrace2(0, "%s", failure.c_str());
        return;
    }
    std::string text(kMaximumSize + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    const size_t length = static_cast<size_t>(in.gcount());
    if (length > kMaximumSize) {
        m_engine.CorvTrace2(0, "  - property file is larger than %zu bytes.\n", kMaximumSize);
        m_engine.CorvTrace2(0, "%s", failure.c_str());
        return;
    }
    LoadDocument(text.data(), length, failure.c_str(), path);
}

void PropertyFile::LoadFromString(const std::string& text) {
    const char* failure = "  - failed to load properties from string!\n";
    if (text.size() > kMaximumSize) {
        m_engine.CorvTrace2(0, "  - property text is larger than %zu bytes.\n", kMaximumSize);
        m_engine.CorvTrace2(0, "%s", failure);
        return;
    }
    LoadDocument(text.data(), text.size(), failure, "string");
}

void PropertyFile::LoadDocument(const char* text, size_t length, const char* failureLine, const std::string&) {
    pugi::xml_document doc;
    if (!doc.load_buffer(text, length, pugi::parse_default)) {
        m_engine.CorvTrace2(0, "%s", failureLine);
        return;
    }
    const pugi::xml_node root = doc.document_element();
    if (!root || std::string(root.name()) != kRoot) {
        m_engine.CorvTrace2(0, "  - expected: Properties node! Load aborted.\n");
        return;
    }
    for (const pugi::xml_node child : root.children()) {
        if (child.type() != pugi::node_element || strcasecmp(child.name(), kElement) != 0) continue;
        const char* name = child.attribute("name").value();
        m_engine.CorvTrace2(3, "  - loading property: %s.\n", name);
        const SEngineProperty* found = m_engine.FindProperty(name);
        if (found == nullptr) {
            m_engine.CorvTrace2(0, "  - property %s is not a registered property!\n", name);
            continue;
        }
        SEngineProperty* stored = m_engine.MutableProperty(found->id);
        SEngineProperty candidate = *stored;
        const char* value = child.attribute("value").value();
        switch (stored->type) {
        case PropertyReal:
            if (!ParseReal(value, candidate.realValue)) {
                m_engine.CorvTrace2(0, "      value: \"%s\" is not a number, kept %g\n", value, stored->realValue);
                continue;
            }
            m_engine.CorvTrace2(3, "      value: %g\n", candidate.realValue);
            break;
        case PropertyInteger:
            if (!ParseInteger(value, candidate.intValue)) {
                m_engine.CorvTrace2(0, "      value: \"%s\" is not a number, kept %d\n", value, stored->intValue);
                continue;
            }
            m_engine.CorvTrace2(3, "      value: %d\n", candidate.intValue);
            break;
        case PropertyBoolean:
            candidate.boolValue = strcasecmp(value, "true") == 0 || std::string(value) == "1";
            m_engine.CorvTrace2(3, "      value: %s\n", candidate.boolValue ? "true" : "false");
            break;
        }
        // A value outside the registered range is not taken; the check writes its line.
        if (m_engine.VerifyPropertyRange(candidate, *stored)) *stored = candidate;
    }
    m_engine.CorvTrace2(0, "  - loading completed.\n");
}

} // namespace gesture
