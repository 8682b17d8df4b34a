#include "platform/xml/detail/Selection.h"

#include <libxml/xpathInternals.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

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

// A plain ASCII name without a prefix.
bool isPlainName(std::string_view name) {
    const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
    if (name.empty() || !letter(name[0])) return false;
    for (char c : name) {
        if (!letter(c) && !(c >= '0' && c <= '9') && c != '-' && c != '.') return false;
    }
    return true;
}

// The NAME of a pattern ".//NAME" (a plain ASCII name without a prefix); empty for any
// other pattern.
std::string_view descendantName(std::string_view pattern) {
    constexpr std::string_view kLead = ".//";
    if (pattern.size() <= kLead.size() || pattern.substr(0, kLead.size()) != kLead) return {};
    const std::string_view name = pattern.substr(kLead.size());
    return isPlainName(name) ? name : std::string_view();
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

// A pattern of child steps only: "/" (from the document) or "./" or nothing (from the
// context), then plain names separated by "/", each of which may carry one "[@name]"
// test, and last perhaps "@name" (an attribute), "text()" (the text children) or
// "//name" (the elements of that name below). Such a selection reads a few nodes near
// its start, yet the evaluator would first number the whole tree.
struct ChildPath {
    struct Step {
        std::string_view name;
        std::string_view required;  // an attribute the element must have; empty: none
    };
    bool fromDocument = false;
    std::vector<Step> steps;
    std::string_view attribute;   // the attribute selected from the last step; empty: none
    std::string_view descendant;  // the elements of this name below the last step; empty: none
    bool text = false;            // the text children of the last step
};

bool parseChildPath(std::string_view pattern, ChildPath& path) {
    if (pattern.substr(0, 2) == "./") {
        pattern.remove_prefix(2);
    } else if (!pattern.empty() && pattern[0] == '/') {
        path.fromDocument = true;
        pattern.remove_prefix(1);
    }
    if (pattern.empty()) return false;
    while (true) {
        if (pattern.substr(0, 1) == "/" && !path.steps.empty()) {
            path.descendant = pattern.substr(1);
            return isPlainName(path.descendant);
        }
        const size_t slash = pattern.find('/');
        std::string_view step = pattern.substr(0, slash);
        if (step.size() > 1 && step[0] == '@' && slash == std::string_view::npos) {
            path.attribute = step.substr(1);
            return isPlainName(path.attribute);
        }
        if (step == "text()" && slash == std::string_view::npos && !path.steps.empty()) {
            path.text = true;
            return true;
        }
        ChildPath::Step parsed;
        if (const size_t open = step.find('['); open != std::string_view::npos) {
            const std::string_view test = step.substr(open);
            if (test.size() < 4 || test.substr(0, 2) != "[@" || test.back() != ']') return false;
            parsed.required = test.substr(2, test.size() - 3);
            if (!isPlainName(parsed.required)) return false;
            step = step.substr(0, open);
        }
        if (!isPlainName(step)) return false;
        parsed.name = step;
        path.steps.push_back(parsed);
        if (slash == std::string_view::npos) return true;
        pattern.remove_prefix(slash + 1);
    }
}

bool hasPlainName(xmlNodePtr n, std::string_view name) {
    return !n->ns && name == reinterpret_cast<const char*>(n->name);
}

xmlAttrPtr plainAttribute(xmlNodePtr element, std::string_view name) {
    for (xmlAttrPtr a = element->properties; a; a = a->next) {
        if (!a->ns && name == reinterpret_cast<const char*>(a->name)) return a;
    }
    return nullptr;
}

// The nodes of a child path below from, in document order (each step's children in
// order, depth by depth). False when firstOnly and one was found: the walk stops.
bool collectChildPath(xmlNodePtr from, const ChildPath& path, size_t step, bool firstOnly, std::vector<xmlNodePtr>& out) {
    if (step == path.steps.size()) {
        if (!path.descendant.empty()) {
            collectDescendantsNamed(from, path.descendant, firstOnly, out);
        } else if (path.text) {
            for (xmlNodePtr n = from->children; n; n = n->next) {
                if (n->type != XML_TEXT_NODE && n->type != XML_CDATA_SECTION_NODE) continue;
                out.push_back(n);
                if (firstOnly) break;
            }
        } else if (path.attribute.empty()) {
            out.push_back(from);
        } else if (xmlAttrPtr a = plainAttribute(from, path.attribute)) {
            out.push_back(reinterpret_cast<xmlNodePtr>(a));
        }
        return !(firstOnly && !out.empty());
    }
    const ChildPath::Step& s = path.steps[step];
    for (xmlNodePtr n = from->children; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE || !hasPlainName(n, s.name)) continue;
        if (!s.required.empty() && !plainAttribute(n, s.required)) continue;
        if (!collectChildPath(n, path, step + 1, firstOnly, out)) return false;
    }
    return true;
}

// "//comment()": the comments of the document in document order, none of the internal
// DTD subset. False (and nothing taken) when the tree holds an entity reference, whose
// reach the evaluator defines.
bool collectComments(xmlDocPtr doc, bool firstOnly, std::vector<xmlNodePtr>& out) {
    xmlNodePtr root = reinterpret_cast<xmlNodePtr>(doc);
    xmlNodePtr n = root->children;
    while (n) {
        if (n->type == XML_ENTITY_REF_NODE) {
            out.clear();
            return false;
        }
        if (n->type == XML_COMMENT_NODE) {
            out.push_back(n);
            if (firstOnly) return true;
        }
        if (n->type == XML_ELEMENT_NODE && n->children) {
            n = n->children;
            continue;
        }
        while (!n->next && n->parent != root) n = n->parent;
        n = n->next;
    }
    return true;
}

// The selections walked here rather than by the evaluator, when pattern is one of them.
bool selectWalked(xmlNodePtr context, std::string_view pattern, SelectionLanguage language, bool firstOnly,
                  std::vector<xmlNodePtr>& nodes) {
    const bool container = context->type == XML_ELEMENT_NODE || context->type == XML_DOCUMENT_NODE ||
                           context->type == XML_DOCUMENT_FRAG_NODE;
    const auto sameInBoth = [&] { return language == SelectionLanguage::XPath || translateXslPattern(pattern) == pattern; };
    if (const std::string_view name = descendantName(pattern); !name.empty() && container && sameInBoth()) {
        collectDescendantsNamed(context, name, firstOnly, nodes);
        return true;
    }
    if (pattern == "//comment()" && context->doc && sameInBoth()) return collectComments(context->doc, firstOnly, nodes);
    ChildPath path;
    if (!parseChildPath(pattern, path) || !sameInBoth()) return false;
    xmlNodePtr from = context;
    if (path.fromDocument) {
        if (!context->doc) return false;
        from = reinterpret_cast<xmlNodePtr>(context->doc);
    } else if (!container || (path.steps.empty() && context->type != XML_ELEMENT_NODE)) {
        return false;
    }
    if (path.steps.empty() && from->type != XML_ELEMENT_NODE) return false;
    collectChildPath(from, path, 0, firstOnly, nodes);
    return true;
}

}  // namespace

std::vector<xmlNodePtr> select(xmlNodePtr context, std::string_view pattern, SelectionLanguage language, bool firstOnly) {
    if (std::vector<xmlNodePtr> nodes; selectWalked(context, pattern, language, firstOnly, nodes)) return nodes;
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
