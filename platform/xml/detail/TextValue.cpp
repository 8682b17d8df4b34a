#include "platform/xml/detail/TextValue.h"

#include <libxml/entities.h>

#include <algorithm>

#include "platform/text/Encoding.h"
#include "platform/xml/detail/Core.h"
#include "platform/xml/detail/Utf.h"

namespace xml::detail {

// Entity text is bounded twice. One text value (one text() call) takes at most
// kMaxEntityBytes of it, so that no single call builds a huge string. One tree takes
// at most its entity allowance (a small multiple of the parsed text, Core.h) over all
// its references together, so that a small file cannot make its reader build
// gigabytes by naming one large entity many times: libxml2's amplification check
// counts only what the parser substitutes, and we keep the references.
//
// A reference is charged to the allowance the first time its text is read whole and
// is free afterwards, so reading the same text again gives it again. A reference whose
// text does not fit what is left is cut: it reads as empty from then on. Every cut is
// noted in the document's warnings, never dropped silently.

std::size_t entityAllowanceFor(std::size_t inputBytes) {
    return std::max(kEntityAllowanceFloor, inputBytes * kEntityAllowancePerInputByte);
}

std::string entityLimitText() {
    return "the document's entities expand past their limit (" + std::to_string(kEntityAllowancePerInputByte) +
           " times the document's size, at least " + std::to_string(kEntityAllowanceFloor >> 20) + " MiB)";
}

namespace {

constexpr int kMaxEntityDepth = 16;
constexpr size_t kMaxEntityBytes = size_t{1} << 20;
// Marks of an entity reference node in xmlNode::extra.
constexpr unsigned short kChargedMark = 0x1;
constexpr unsigned short kCutMark = 0x2;
// Cut entities named one by one in the warnings; further ones share one notice.
constexpr size_t kNamedCuts = 8;

struct Budget {
    size_t bytes = 0;       // what the expansion may still add
    bool exhausted = false; // something was left out for want of bytes
};

// Appends s, or as much of it as the budget allows, cut on a character boundary.
void emit(std::string& out, std::string_view s, Budget& budget) {
    if (s.size() <= budget.bytes) {
        out.append(s);
        budget.bytes -= s.size();
        return;
    }
    size_t n = budget.bytes;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
    out.append(s.substr(0, n));
    budget.bytes = 0;
    budget.exhausted = true;
}

void appendEntity(std::string& out, xmlDocPtr doc, const xmlChar* name, int depth, Budget& budget);

void appendCodePoint(std::string& out, unsigned long cp, Budget& budget) {
    // NUL, surrogates and values past Unicode are dropped, not replaced.
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return;
    std::string encoded;
    text::AppendCodePoint(encoded, static_cast<char32_t>(cp));
    emit(out, encoded, budget);
}

// The character data of a replacement text: references expanded, tags left out.
void appendReplacement(std::string& out, xmlDocPtr doc, std::string_view s, int depth, Budget& budget) {
    size_t i = 0;
    while (i < s.size() && !budget.exhausted) {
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
                appendCodePoint(out, cp, budget);
            } else {
                std::string name(ref);
                appendEntity(out, doc, reinterpret_cast<const xmlChar*>(name.c_str()), depth + 1, budget);
            }
            i = e + 1;
        } else {
            size_t e = std::min(s.find('<', i), s.find('&', i));
            if (e == std::string_view::npos) e = s.size();
            emit(out, s.substr(i, e - i), budget);
            i = e;
        }
    }
}

void appendEntity(std::string& out, xmlDocPtr doc, const xmlChar* name, int depth, Budget& budget) {
    if (depth > kMaxEntityDepth || !doc) return;
    xmlEntityPtr ent = xmlGetDocEntity(doc, name);
    if (!ent || !ent->content) return;
    if (ent->etype == XML_INTERNAL_PREDEFINED_ENTITY) {
        emit(out, reinterpret_cast<const char*>(ent->content), budget);
        return;
    }
    if (ent->etype != XML_INTERNAL_GENERAL_ENTITY) return; // external entities are never read
    appendReplacement(out, doc, reinterpret_cast<const char*>(ent->content), depth, budget);
}

// Notes in the document's warnings that the text of ref was left out, once per entity.
void noteCut(DocCore* core, xmlNodePtr ref, bool wholeReference) {
    DocumentState* state = core->owner;
    if (!state) return;
    const std::string name = ref->name ? reinterpret_cast<const char*>(ref->name) : "";
    const std::string where = ref->parent && ref->parent->name && ref->parent->type == XML_ELEMENT_NODE
                                  ? std::string(" in <") + reinterpret_cast<const char*>(ref->parent->name) + ">"
                                  : std::string();
    if (state->cutEntities.size() > kNamedCuts) return; // the shared notice was given
    if (!state->cutEntities.insert((wholeReference ? "&" : "part &") + name).second) return;
    std::string what;
    if (state->cutEntities.size() > kNamedCuts) {
        what = "the text of further entity references was left out";
    } else if (wholeReference) {
        what = "the text of entity &" + name + ";" + where + " was left out: " + entityLimitText();
    } else {
        what = "the text of entity &" + name + ";" + where + " was cut: one text takes at most " +
               std::to_string(kMaxEntityBytes >> 20) + " MiB of entity text";
    }
    state->warnings.push_back(toU16(what));
}

// One entity reference node of a text value: charged to its tree's allowance the first
// time it is read whole; a reference that does not fit is cut for good.
void appendReference(std::string& out, xmlNodePtr ref, Budget& call) {
    if ((ref->extra & kCutMark) != 0 || !ref->doc) return;
    DocCore* core = coreOf(ref);
    const bool charged = (ref->extra & kChargedMark) != 0;
    const bool treeLimits = !charged && core->entityAllowance < call.bytes;
    Budget budget;
    budget.bytes = treeLimits ? core->entityAllowance : call.bytes;
    const size_t start = out.size();
    appendEntity(out, ref->doc, ref->name, 0, budget);
    const size_t added = out.size() - start;
    if (!charged) core->entityAllowance -= std::min(added, core->entityAllowance);
    if (budget.exhausted && treeLimits) {
        out.resize(start);
        ref->extra |= kCutMark;
        noteCut(core, ref, true);
        return;
    }
    call.bytes -= added;
    if (budget.exhausted) {
        call.exhausted = true;
        noteCut(core, ref, false);
    } else if (!charged) {
        ref->extra |= kChargedMark;
    }
}

void appendLeaf(std::string& out, xmlNodePtr n, Budget& budget) {
    switch (n->type) {
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
        if (n->content) out.append(reinterpret_cast<const char*>(n->content));
        break;
    case XML_ENTITY_REF_NODE: appendReference(out, n, budget); break;
    default: break;
    }
}

Budget callBudget() {
    Budget budget;
    budget.bytes = kMaxEntityBytes;
    return budget;
}

}  // namespace

std::string attributeValue(xmlAttrPtr a) {
    std::string out;
    Budget budget = callBudget();
    for (xmlNodePtr c = a->children; c; c = c->next) appendLeaf(out, c, budget);
    return out;
}

std::string textValue(xmlNodePtr root) {
    std::string out;
    Budget budget = callBudget();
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
