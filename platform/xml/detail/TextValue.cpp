#include "platform/xml/detail/TextValue.h"

#include <libxml/entities.h>

#include "platform/text/Encoding.h"
#include "platform/xml/detail/Core.h"

namespace xml::detail {

namespace {

// Bounds on what entity references may add to one text value.
constexpr int kMaxEntityDepth = 16;
constexpr size_t kMaxEntityBytes = size_t{1} << 20;

struct Budget {
    size_t bytes = kMaxEntityBytes;
};

void appendEntity(std::string& out, xmlDocPtr doc, const xmlChar* name, int depth, Budget& budget);

void appendCodePoint(std::string& out, unsigned long cp) {
    // NUL, surrogates and values past Unicode are dropped, not replaced.
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return;
    text::AppendCodePoint(out, static_cast<char32_t>(cp));
}

// The character data of a replacement text: references expanded, tags left out.
void appendReplacement(std::string& out, xmlDocPtr doc, std::string_view s, int depth, Budget& budget) {
    size_t i = 0;
    while (i < s.size()) {
        char c = s[i];
        if (c == '<') {
            size_t e = s.find('>', i);
            if (e == std::string_view::npos) break;
            i = e + 1;
        } else if (c == '&') {
            size_t e = s.find(';', i);
            if (e == std::string_view::npos) break;
            std::string_view ref = s.substr(i + 1, e - i - 1);
            if (!ref.empty() && ref[0] == '#') {
                bool hex = ref.size() > 1 && (ref[1] == 'x' || ref[1] == 'X');
                unsigned long cp = 0;
                for (size_t k = hex ? 2 : 1; k < ref.size() && cp <= 0x10FFFF; ++k) {
                    char d = ref[k];
                    int v = d >= '0' && d <= '9' ? d - '0' : hex && d >= 'a' && d <= 'f' ? d - 'a' + 10 : hex && d >= 'A' && d <= 'F' ? d - 'A' + 10 : -1;
                    if (v < 0) {
                        cp = 0;
                        break;
                    }
                    cp = cp * (hex ? 16 : 10) + static_cast<unsigned long>(v);
                }
                appendCodePoint(out, cp);
            } else {
                std::string name(ref);
                appendEntity(out, doc, reinterpret_cast<const xmlChar*>(name.c_str()), depth + 1, budget);
            }
            i = e + 1;
        } else {
            if (budget.bytes == 0) return;
            --budget.bytes;
            out.push_back(c);
            ++i;
        }
    }
}

void appendEntity(std::string& out, xmlDocPtr doc, const xmlChar* name, int depth, Budget& budget) {
    if (depth > kMaxEntityDepth || budget.bytes == 0 || !doc) return;
    xmlEntityPtr ent = xmlGetDocEntity(doc, name);
    if (!ent || !ent->content) return;
    if (ent->etype == XML_INTERNAL_PREDEFINED_ENTITY) {
        out.append(reinterpret_cast<const char*>(ent->content));
        return;
    }
    if (ent->etype != XML_INTERNAL_GENERAL_ENTITY) return; // external entities are never read
    appendReplacement(out, doc, reinterpret_cast<const char*>(ent->content), depth, budget);
}

void appendLeaf(std::string& out, xmlNodePtr n, Budget& budget) {
    switch (n->type) {
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
        if (n->content) out.append(reinterpret_cast<const char*>(n->content));
        break;
    case XML_ENTITY_REF_NODE: appendEntity(out, n->doc, n->name, 0, budget); break;
    default: break;
    }
}

}  // namespace

std::string attributeValue(xmlAttrPtr a) {
    std::string out;
    Budget budget;
    for (xmlNodePtr c = a->children; c; c = c->next) appendLeaf(out, c, budget);
    return out;
}

std::string textValue(xmlNodePtr root) {
    std::string out;
    Budget budget;
    switch (root->type) {
    case XML_ATTRIBUTE_NODE: return attributeValue(reinterpret_cast<xmlAttrPtr>(root));
    case XML_COMMENT_NODE:
    case XML_PI_NODE:
        if (root->content) out = reinterpret_cast<const char*>(root->content);
        return out;
    case XML_ELEMENT_NODE:
    case XML_DOCUMENT_NODE:
    case XML_DOCUMENT_FRAG_NODE: break;
    default: appendLeaf(out, root, budget); return out;
    }
    // Descendants in document order, without recursion.
    xmlNodePtr n = root->children;
    while (n && n != root) {
        if (n->type == XML_ELEMENT_NODE && n->children) {
            n = n->children;
            continue;
        }
        appendLeaf(out, n, budget);
        while (n != root && !n->next) n = n->parent;
        if (n == root) break;
        n = n->next;
    }
    return out;
}

bool whiteSpacePreserved(xmlNodePtr n) {
    DocCore* core = coreOf(n);
    if (core->owner && core->owner->preserveWhiteSpace) return true;
    xmlNodePtr e = n->type == XML_ELEMENT_NODE ? n : n->parent;
    while (e && e->type != XML_ELEMENT_NODE) e = e->parent;
    return e && xmlNodeGetSpacePreserve(e) == 1;
}

void trimWhiteSpace(std::string& s) {
    auto ws = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    size_t b = 0, e = s.size();
    while (b < e && ws(s[b])) ++b;
    while (e > b && ws(s[e - 1])) --e;
    s = s.substr(b, e - b);
}

}  // namespace xml::detail
