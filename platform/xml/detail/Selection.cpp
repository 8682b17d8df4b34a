#include "platform/xml/detail/Selection.h"

#include <libxml/xpathInternals.h>

#include <memory>
#include <string>
#include <unordered_map>

#include "platform/xml/DomError.h"
#include "platform/xml/XslPattern.h"

namespace xml::detail {

namespace {

// Compiled patterns, per thread (a compiled expression is not shared between threads).
// Patterns repeat heavily (they are formatted from a few dozen templates), so the
// cache stays small; it is emptied when it grows past kCacheLimit.
constexpr size_t kCacheLimit = 512;

struct CompDeleter {
    void operator()(xmlXPathCompExprPtr c) const { xmlXPathFreeCompExpr(c); }
};
using CompPtr = std::unique_ptr<xmlXPathCompExpr, CompDeleter>;

void silent(void*, xmlErrorPtr) {}

// Strings of an XPath value: each node's string value for a node-set, else the value.
std::vector<std::string> stringsOf(xmlXPathObjectPtr o) {
    std::vector<std::string> out;
    if (!o) return out;
    if (o->type == XPATH_NODESET || o->type == XPATH_XSLT_TREE) {
        if (o->nodesetval)
            for (int i = 0; i < o->nodesetval->nodeNr; ++i) {
                xmlChar* s = xmlXPathCastNodeToString(o->nodesetval->nodeTab[i]);
                out.emplace_back(s ? reinterpret_cast<const char*>(s) : "");
                xmlFree(s);
            }
    } else {
        xmlChar* s = xmlXPathCastToString(o);
        out.emplace_back(s ? reinterpret_cast<const char*>(s) : "");
        xmlFree(s);
    }
    return out;
}

bool asciiIEqual(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// Comparisons of the dialect that work on text: true when some pair of values (one
// from each side, as XPath compares node-sets) satisfies `test`.
template <typename Test>
void compareText(xmlXPathParserContextPtr ctxt, int nargs, Test test) {
    if (nargs != 2) {
        xmlXPathErr(ctxt, XPATH_INVALID_ARITY);
        return;
    }
    xmlXPathObjectPtr b = valuePop(ctxt);
    xmlXPathObjectPtr a = valuePop(ctxt);
    bool result = false;
    if (a && b) {
        auto as = stringsOf(a);
        auto bs = stringsOf(b);
        for (const auto& x : as)
            for (const auto& y : bs)
                if (!result && test(x, y)) result = true;
    }
    xmlXPathFreeObject(a);
    xmlXPathFreeObject(b);
    valuePush(ctxt, xmlXPathNewBoolean(result));
}

// UTF-8 byte order is code point order, which is how the dialect ordered text.
void fnLt(xmlXPathParserContextPtr c, int n) { compareText(c, n, [](auto& a, auto& b) { return a < b; }); }
void fnLe(xmlXPathParserContextPtr c, int n) { compareText(c, n, [](auto& a, auto& b) { return a <= b; }); }
void fnGt(xmlXPathParserContextPtr c, int n) { compareText(c, n, [](auto& a, auto& b) { return a > b; }); }
void fnGe(xmlXPathParserContextPtr c, int n) { compareText(c, n, [](auto& a, auto& b) { return a >= b; }); }
void fnIeq(xmlXPathParserContextPtr c, int n) { compareText(c, n, asciiIEqual); }
void fnIne(xmlXPathParserContextPtr c, int n) {
    compareText(c, n, [](auto& a, auto& b) { return !asciiIEqual(a, b); });
}

int domNodeType(xmlElementType t) {
    switch (t) {
    case XML_DTD_NODE: return 10;
    case XML_NAMESPACE_DECL: return 2;
    case XML_HTML_DOCUMENT_NODE: return 9;
    default: return t <= 12 ? static_cast<int>(t) : 0;
    }
}

void fnNodeType(xmlXPathParserContextPtr ctxt, int nargs) {
    if (nargs != 0) {
        xmlXPathErr(ctxt, XPATH_INVALID_ARITY);
        return;
    }
    xmlNodePtr n = ctxt->context->node;
    valuePush(ctxt, xmlXPathNewFloat(n ? domNodeType(n->type) : 0));
}

struct ExtraFunction {
    const char* name;
    xmlXPathFunction fn;
};
constexpr ExtraFunction kExtraFunctions[] = {
    {"sv-lt", fnLt},   {"sv-le", fnLe},   {"sv-gt", fnGt},   {"sv-ge", fnGe},
    {"sv-ieq", fnIeq}, {"sv-ine", fnIne}, {"sv-node-type", fnNodeType},
};

xmlXPathContextPtr contextFor(DocCore* core) {
    if (!core->xpath) {
        xmlXPathContextPtr c = xmlXPathNewContext(core->doc);
        if (!c) throw DomError(DomErrorCode::BadPattern, "out of memory for a selection");
        c->error = silent;
        for (const ExtraFunction& f : kExtraFunctions) xmlXPathRegisterFunc(c, BAD_CAST f.name, f.fn);
        core->xpath = c;
    }
    return core->xpath;
}

xmlXPathCompExprPtr compiled(xmlXPathContextPtr ctxt, std::string_view pattern, SelectionLanguage language) {
    thread_local std::unordered_map<std::string, CompPtr> cache;
    std::string key;
    key.reserve(pattern.size() + 1);
    key.push_back(language == SelectionLanguage::XPath ? 'P' : 'X');
    key.append(pattern);
    auto it = cache.find(key);
    if (it != cache.end()) return it->second.get();
    std::string xpath = language == SelectionLanguage::XPath ? std::string(pattern) : translateXslPattern(pattern);
    if (xpath.find('\0') != std::string::npos)
        throw DomError(DomErrorCode::BadPattern, "bad selection pattern (NUL character)");
    xmlXPathCompExprPtr comp = xmlXPathCtxtCompile(ctxt, BAD_CAST xpath.c_str());
    if (!comp) throw DomError(DomErrorCode::BadPattern, "bad selection pattern: " + std::string(pattern));
    if (cache.size() >= kCacheLimit) cache.clear();
    return cache.emplace(std::move(key), CompPtr(comp)).first->second.get();
}

// Numbers every element of the tree and of its detached subtrees in document order
// (the same scheme as xmlXPathOrderDocElems, which does not reach detached nodes).
void numberElements(DocCore* core) {
    intptr_t count = 0;
    auto numberFrom = [&count](xmlNodePtr root) {
        xmlNodePtr n = root;
        while (n) {
            if (n->type == XML_ELEMENT_NODE) {
                n->content = reinterpret_cast<xmlChar*>(-(++count));
                if (n->children) {
                    n = n->children;
                    continue;
                }
            }
            while (n != root && !n->next) n = n->parent;
            if (n == root) break;
            n = n->next;
        }
    };
    for (xmlNodePtr c = core->doc->children; c; c = c->next) numberFrom(c);
    for (xmlNodePtr d : core->detached.items()) numberFrom(d);
    core->orderValid = true;
}

// Comments and processing instructions of the internal DTD subset are not part of the
// document's tree as the DOM shows it, though libxml2's descendant axis reaches them.
bool insideDtd(xmlNodePtr n) {
    if (n->type != XML_COMMENT_NODE && n->type != XML_PI_NODE) return false;
    for (xmlNodePtr p = n->parent; p; p = p->parent)
        if (p->type == XML_DTD_NODE) return true;
    return false;
}

// The NAME of a pattern ".//NAME" (a plain ASCII name without a prefix); empty for any
// other pattern.
std::string_view descendantName(std::string_view pattern) {
    constexpr std::string_view kLead = ".//";
    if (pattern.size() <= kLead.size() || pattern.substr(0, kLead.size()) != kLead) return {};
    const std::string_view name = pattern.substr(kLead.size());
    const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
    if (!letter(name[0])) return {};
    for (char c : name) {
        if (!letter(c) && !(c >= '0' && c <= '9') && c != '-' && c != '.') return {};
    }
    return name;
}

// ".//NAME" from an element, document or fragment, walked here instead of by libxml2's
// evaluator, which does far more per node: a load asks it of the whole body. The same
// nodes in the same (document) order: the elements below the context named NAME without
// a namespace, entity references not entered.
void collectDescendantsNamed(xmlNodePtr context, std::string_view name, bool firstOnly, std::vector<xmlNodePtr>& out) {
    xmlNodePtr n = context->children;
    while (n) {
        if (n->type == XML_ELEMENT_NODE) {
            if (!n->ns && name == reinterpret_cast<const char*>(n->name)) {
                out.push_back(n);
                if (firstOnly) return;
            }
            if (n->children) {
                n = n->children;
                continue;
            }
        }
        while (!n->next && n->parent != context) n = n->parent;
        n = n->next;
    }
}

}  // namespace

std::vector<xmlNodePtr> select(xmlNodePtr context, std::string_view pattern, SelectionLanguage language, bool firstOnly) {
    if (const std::string_view name = descendantName(pattern);
        !name.empty() && (context->type == XML_ELEMENT_NODE || context->type == XML_DOCUMENT_NODE ||
                          context->type == XML_DOCUMENT_FRAG_NODE) &&
        (language == SelectionLanguage::XPath || translateXslPattern(pattern) == pattern)) {
        std::vector<xmlNodePtr> nodes;
        collectDescendantsNamed(context, name, firstOnly, nodes);
        return nodes;
    }
    DocCore* core = coreOf(context);
    xmlXPathContextPtr ctxt = contextFor(core);
    if (!core->orderValid) numberElements(core);
    xmlXPathCompExprPtr comp = compiled(ctxt, pattern, language);
    ctxt->doc = context->doc;
    ctxt->node = context;
    ctxt->contextSize = -1;
    ctxt->proximityPosition = -1;
    xmlXPathObjectPtr result = xmlXPathCompiledEval(comp, ctxt);
    ctxt->node = nullptr;
    if (!result) throw DomError(DomErrorCode::BadPattern, "selection failed: " + std::string(pattern));
    std::vector<xmlNodePtr> nodes;
    if (result->type != XPATH_NODESET) {
        xmlXPathFreeObject(result);
        throw DomError(DomErrorCode::NotNodeSet, "selection does not give nodes: " + std::string(pattern));
    }
    if (xmlNodeSetPtr set = result->nodesetval) {
        nodes.reserve(firstOnly ? 1 : static_cast<size_t>(set->nodeNr));
        for (int i = 0; i < set->nodeNr; ++i) {
            xmlNodePtr n = set->nodeTab[i];
            if (n->type == XML_NAMESPACE_DECL || insideDtd(n)) continue;
            nodes.push_back(n);
            if (firstOnly) break;
        }
    }
    xmlXPathFreeObject(result);
    return nodes;
}

}  // namespace xml::detail
