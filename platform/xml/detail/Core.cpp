#include "platform/xml/detail/Core.h"

#include <libxml/dict.h>
#include <libxml/xpathInternals.h>

#include <algorithm>
#include <vector>

#include "platform/xml/DomError.h"
#include "platform/xml/detail/Utf.h"

namespace xml::detail {

namespace {

// Children that belong to a node's own subtree (an entity reference's children are the
// shared entity declaration, and a DTD's are declarations: neither is handed out).
bool ownsChildren(xmlNodePtr n) {
    return n->type != XML_ENTITY_REF_NODE && n->type != XML_DTD_NODE;
}

void freeRoot(xmlNodePtr n) {
    if (n->type == XML_ATTRIBUTE_NODE)
        xmlFreeProp(reinterpret_cast<xmlAttrPtr>(n));
    else if (n->type == XML_DTD_NODE)
        xmlFreeDtd(reinterpret_cast<xmlDtdPtr>(n));
    else
        xmlFreeNode(n);
}

void freeCore(DocCore* core) {
    for (xmlNodePtr n : core->detached.items()) freeRoot(n);
    core->detached.clear();
    if (core->xpath) xmlXPathFreeContext(core->xpath);
    core->doc->_private = nullptr;
    xmlFreeDoc(core->doc);
    DocumentState* owner = core->owner;
    delete core;
    if (owner && --owner->cores == 0) delete owner;
}

// Visits n and every node of its subtree, attributes included, without recursion
// (trees built through the API can be deeper than the parser allows).
template <typename F>
bool anyInSubtree(xmlNodePtr root, F&& f) {
    xmlNodePtr n = root;
    while (n) {
        if (f(n)) return true;
        if (n->type == XML_ELEMENT_NODE) {
            for (xmlAttrPtr a = n->properties; a; a = a->next)
                if (f(reinterpret_cast<xmlNodePtr>(a))) return true;
        }
        if (n->children && ownsChildren(n) && n->type != XML_ATTRIBUTE_NODE) {
            n = n->children;
            continue;
        }
        while (n != root && !n->next) n = n->parent;
        if (n == root) break;
        n = n->next;
    }
    return false;
}

}  // namespace

DocumentState* newDocumentState() {
    auto* state = new DocumentState;
    xmlDocPtr doc = xmlNewDoc(BAD_CAST "1.0");
    DocCore* core = attachCore(state, doc);
    state->current = core;
    return state;
}

DocCore* attachCore(DocumentState* owner, xmlDocPtr doc) {
    // Names of elements and attributes made in the tree are interned, as a parse does:
    // one allocation less per node, and none at all for a name met before.
    if (!doc->dict) doc->dict = xmlDictCreate();
    auto* core = new DocCore;
    core->doc = doc;
    core->owner = owner;
    doc->_private = core;
    ++owner->cores;
    return core;
}

void makeCurrent(DocumentState* state, DocCore* core) {
    DocCore* old = state->current;
    if (old == core) return;
    core->handles += state->documentHandles;
    state->current = core;
    if (old) {
        old->handles -= state->documentHandles;
        maybeFreeCore(old);
    }
}

void maybeFreeCore(DocCore* core) {
    if (core->handles != 0) return;
    if (core->owner->current == core) core->owner->current = nullptr;
    freeCore(core);
}

void retainDocument(DocumentState* state) {
    // The state outlived its tree (only nodes of an older tree held it): start afresh.
    if (!state->current) state->current = attachCore(state, xmlNewDoc(BAD_CAST "1.0"));
    ++state->documentHandles;
    ++state->current->handles;
}

void releaseDocument(DocumentState* state) {
    --state->documentHandles;
    DocCore* core = state->current;
    --core->handles;
    maybeFreeCore(core);
}

void releaseLastOfCore(DocCore* core) { maybeFreeCore(core); }

void releaseLastOfNode(DocCore* core, xmlNodePtr n) {
    // A node with an ancestor that still has a handle lies in a subtree that stays: the
    // common case of a tree being built detached, answered on the way up to its top
    // (before the set of detached roots is asked).
    xmlNodePtr top = n;
    while (top->parent) {
        top = top->parent;
        if (!isDocNode(top) && countOf(top) != 0) return;
    }
    if (isDocNode(top) || !core->detached.count(top)) return;
    if (!subtreeHasHandles(top)) {
        core->detached.erase(top);
        freeRoot(top);
    }
}

xmlNodePtr topOf(xmlNodePtr n) {
    while (n->parent) n = n->parent;
    return n;
}

bool isAttached(xmlNodePtr n) { return isDocNode(topOf(n)); }

bool subtreeHasHandles(xmlNodePtr n) {
    return anyInSubtree(n, [](xmlNodePtr x) { return countOf(x) != 0; });
}

void requireName(const std::string& name) {
    // The names of markup are plain ASCII words, which are names without asking libxml2
    // (a letter or '_' first, then letters, digits, '_', '-' and '.').
    auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
    auto more = [&](char c) { return letter(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; };
    if (!name.empty() && letter(name[0]) && std::all_of(name.begin() + 1, name.end(), more)) return;
    if (name.empty() || name.find('\0') != std::string::npos || xmlValidateName(xc(name), 0) != 0)
        throw DomError(DomErrorCode::InvalidName, "not an XML name: \"" + name + "\"");
}

const xmlChar* internedElementName(DocCore* core, std::u16string_view name) {
    if (const xmlChar* known = core->elementNames.find(name)) return known;
    const std::string utf8 = toU8(name);
    requireName(utf8);
    const xmlChar* interned = xmlDictLookup(core->doc->dict, xc(utf8), -1);
    if (!interned) throw DomError(DomErrorCode::NullNode, "out of memory while creating a node");
    core->elementNames.remember(name, interned);
    return interned;
}

void addDetached(xmlNodePtr n) { coreOf(n)->detached.insert(n); }

void removeDetached(xmlNodePtr n) { coreOf(n)->detached.erase(n); }

void discard(xmlNodePtr n) {
    xmlUnlinkNode(n);
    if (subtreeHasHandles(n))
        addDetached(n);
    else
        freeRoot(n);
}

void clearCounts(xmlNodePtr n) {
    anyInSubtree(n, [](xmlNodePtr x) {
        x->_private = nullptr;
        return false;
    });
}

void adopt(xmlNodePtr n, DocCore* to) {
    DocCore* from = coreOf(n);
    if (from == to) return;
    long moved = 0;
    anyInSubtree(n, [&moved](xmlNodePtr x) {
        moved += static_cast<long>(countOf(x));
        return false;
    });
    from->detached.erase(n);
    xmlDOMWrapAdoptNode(nullptr, from->doc, n, to->doc, nullptr, 0);
    to->detached.insert(n);
    to->handles += moved;
    from->handles -= moved;
    if (from->handles == 0) maybeFreeCore(from);
}

}  // namespace xml::detail
