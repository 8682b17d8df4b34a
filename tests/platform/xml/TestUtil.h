// Helpers shared by the DOM tests.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/xml/Dom.h"

namespace xmltest {

inline std::string u8(const std::u16string& s) {
    std::string out;
    for (char16_t c : s) {
        if (c < 0x80) out.push_back(static_cast<char>(c));
        else if (c < 0x800) out += {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
        else out += {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
    }
    return out;
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

inline std::string outputDir() {
    std::string dir = std::string(SAYVANE_TEST_OUTPUT_DIR) + "/xml";
    std::filesystem::create_directories(dir);
    return dir;
}

inline std::string fixture(const std::string& name) { return std::string(SAYVANE_FIXTURES_DIR) + "/xml/" + name; }

inline xml::Document parsed(const char* text, bool preserve = false) {
    xml::Document doc;
    doc.setPreserveWhiteSpace(preserve);
    if (!doc.loadXML(std::string_view(text))) throw std::runtime_error("fixture does not parse: " + u8(doc.parseError().reason));
    return doc;
}

}  // namespace xmltest
