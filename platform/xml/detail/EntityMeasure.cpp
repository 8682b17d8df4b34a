#include "platform/xml/detail/EntityMeasure.h"

#include <libxml/SAX2.h>
#include <libxml/dict.h>
#include <libxml/entities.h>
#include <libxml/tree.h>

#include <limits>
#include <map>
#include <string_view>

namespace xml::detail {

namespace {

constexpr std::size_t kUnbounded = std::numeric_limits<std::size_t>::max() / 2;
// Bytes one character reference may add (UTF-8).
constexpr std::size_t kCharRefBytes = 4;

std::size_t add(std::size_t a, std::size_t b) { return a > kUnbounded - b ? kUnbounded : a + b; }

// The expanded sizes of a document's internal entities; a loop makes its entities
// unbounded.
class Sizes {
public:
    explicit Sizes(xmlDocPtr doc) : doc_(doc) {}

    std::size_t of(xmlEntityPtr ent) {
        if (ent == nullptr || ent->content == nullptr) return 0;
        if (ent->etype == XML_INTERNAL_PREDEFINED_ENTITY) return 1;
        if (ent->etype != XML_INTERNAL_GENERAL_ENTITY) return 0; // never read
        auto [it, fresh] = state_.try_emplace(ent, State{});
        if (!fresh) {
            if (it->second.measuring) {
                loop_ = true;
                return kUnbounded;
            }
            return it->second.size;
        }
        it->second.measuring = true;
        const std::size_t size = ofText(reinterpret_cast<const char*>(ent->content));
        State& done = state_[ent];
        done.measuring = false;
        done.size = size;
        return size;
    }
    bool loop() const { return loop_; }

private:
    struct State {
        bool measuring = false;
        std::size_t size = 0;
    };

    std::size_t ofText(std::string_view s) {
        std::size_t size = 0;
        std::size_t i = 0;
        while (i < s.size()) {
            const std::size_t amp = s.find('&', i);
            if (amp == std::string_view::npos) return add(size, s.size() - i);
            size = add(size, amp - i);
            const std::size_t semi = s.find(';', amp);
            if (semi == std::string_view::npos) return add(size, s.size() - amp);
            const std::string name(s.substr(amp + 1, semi - amp - 1));
            if (!name.empty() && name[0] == '#') {
                size = add(size, kCharRefBytes);
            } else {
                size = add(size, of(xmlGetDocEntity(doc_, reinterpret_cast<const xmlChar*>(name.c_str()))));
            }
            i = semi + 1;
        }
        return size;
    }

    xmlDocPtr doc_;
    std::map<xmlEntityPtr, State> state_;
    bool loop_ = false;
};

thread_local EntityMeasure* tMeasure = nullptr;

void cutEntity(xmlDocPtr doc, xmlEntityPtr ent) {
    if (doc->dict == nullptr || !xmlDictOwns(doc->dict, ent->content)) xmlFree(ent->content);
    ent->content = xmlStrdup(BAD_CAST "");
    ent->length = 0;
}

// SAX: the internal subset has ended, nothing of the content is parsed yet.
void afterInternalSubset(void* ctx, const xmlChar* name, const xmlChar* externalId, const xmlChar* systemId) {
    xmlSAX2ExternalSubset(ctx, name, externalId, systemId);
    auto* ctxt = static_cast<xmlParserCtxtPtr>(ctx);
    EntityMeasure* measure = tMeasure;
    xmlDocPtr doc = ctxt->myDoc;
    if (measure == nullptr || doc == nullptr || doc->intSubset == nullptr) return;
    Sizes sizes(doc);
    std::size_t left = measure->allowance;
    std::size_t accepted = 0;
    std::vector<xmlEntityPtr> over;
    for (xmlNodePtr n = doc->intSubset->children; n != nullptr; n = n->next) {
        if (n->type != XML_ENTITY_DECL) continue;
        auto* ent = reinterpret_cast<xmlEntityPtr>(n);
        if (ent->etype != XML_INTERNAL_GENERAL_ENTITY) continue;
        const std::size_t size = sizes.of(ent);
        if (size > left) {
            over.push_back(ent);
        } else {
            left -= size;
            accepted = add(accepted, size);
        }
    }
    // A loop stays as declared: the parser refuses it when the document names it.
    if (sizes.loop()) return;
    for (xmlEntityPtr ent : over) {
        cutEntity(doc, ent);
        measure->cut.emplace_back(reinterpret_cast<const char*>(ent->name));
    }
    ctxt->sizeentities += static_cast<unsigned long>(accepted);
}

}  // namespace

EntityMeasureScope::EntityMeasureScope(xmlParserCtxtPtr ctxt, EntityMeasure& measure) {
    tMeasure = &measure;
    if (ctxt->sax != nullptr) ctxt->sax->externalSubset = afterInternalSubset;
}

EntityMeasureScope::~EntityMeasureScope() { tMeasure = nullptr; }

}  // namespace xml::detail
