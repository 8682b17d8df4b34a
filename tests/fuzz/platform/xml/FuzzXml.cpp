// loadXML on arbitrary bytes, then the root's children set aside as markup and parsed
// back, and a round of selections and tree changes on whatever loaded. The first line of the input (up to a newline) is also tried as a pattern.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/xml/Dom.h"
#include "platform/xml/Fragment.h"

namespace {

const char* const kPatterns[] = {
    "//*[@*]", ".//p", "//*[@id='1'||@id=2]", "./*[0]", "//text()", "//comment()|//pi()",
    "//*[end()]", "//*[index()=1]", "//*[nodeName()='a' $and$ nodeType()=1]", "//@*[. $ieq$ 'x']",
    "//*[@v < 'm']", "//*[text()='HalfSpace']",
};

// Every element below the root set aside as markup and parsed back where it stands.
void setAsideAndBack(const xml::Document& doc) {
    const xml::Node root = doc.documentElement();
    if (root.isNull()) return;
    for (xml::Node n = root.firstChild(); !n.isNull(); n = n.nextSibling()) {
        try {
            (void)xml::parseElementIn(root, xml::exactMarkup(n));
        } catch (const xml::DomError&) {
        }
    }
}

void exercise(xml::Document& doc, std::string_view pattern) {
    setAsideAndBack(doc);
    try {
        (void)doc.selectNodes(pattern);
    } catch (const xml::DomError&) {
    }
    for (const char* p : kPatterns) {
        try {
            xml::NodeList nodes = doc.selectNodes(p);
            for (const xml::Node& n : nodes) {
                (void)n.text();
                (void)n.xml();
                if (xml::Node parent = n.parentNode()) parent.removeChild(n);
            }
        } catch (const xml::DomError&) {
        }
    }
    (void)doc.xml();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string_view pattern = input.substr(0, input.find('\n'));
    for (bool preserve : {false, true}) {
        xml::Document doc;
        doc.setPreserveWhiteSpace(preserve);
        if (doc.loadXML(input)) exercise(doc, pattern);
    }
    return 0;
}
