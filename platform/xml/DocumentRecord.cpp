/*
 * Overwrites one document's settings and libxml2 header fields with another's while its nodes stay
 * in place, and tests an element for namespace declarations of its own. The changes land in the
 * state that handles share, so other copies of the target handle see them too.
 */
#include "platform/xml/DocumentRecord.h"

#include <libxml/tree.h>
#include <libxml/dict.h>

#include <string>
#include <utility>

#include "platform/xml/DomError.h"
#include "platform/xml/detail/Core.h"

namespace xml {

using detail::DocCore;
using detail::DocumentState;

void takeRecordOf(const Document& into, const Document& from) {
    if (into.isNull() || from.isNull()) throw DomError(DomErrorCode::NullNode, "operation on a null document");
    DocumentState* state = into.state();
    const DocumentState* record = from.state();
    if (state == record) return;
    DocCore* core = state->current;
    const DocCore* source = record->current;
    // Set aside before the whole format is assigned, then put back: the pointer names a DTD by
    // address, and the source's would belong to another tree.
    std::string rawDoctype = std::move(core->format.rawDoctype);
    const xmlDtd* rawDoctypeFor = core->format.rawDoctypeFor;
    core->format = source->format;
    core->format.rawDoctype = std::move(rawDoctype);
    core->format.rawDoctypeFor = rawDoctypeFor;
    core->entityAllowanceTotal = source->entityAllowanceTotal;
    core->entityAllowance = source->entityAllowance;
    xmlDictPtr dict = core->doc->dict;
    const auto copyText = [dict](const xmlChar*& to, const xmlChar* text) {
        // Duplicated before the old string is released, so a failed allocation leaves the field as
        // it was; null text gives a null field.
        xmlChar* copy = text ? xmlStrdup(text) : nullptr;
        if (text && !copy) throw DomError(DomErrorCode::NullNode, "out of memory while copying a document's record");
        // A string owned by the dictionary is freed with it, so xmlFree here would corrupt the
        // heap.
        if (to && !(dict && xmlDictOwns(dict, to))) xmlFree(const_cast<xmlChar*>(to));
        to = copy;
    };
    copyText(core->doc->version, source->doc->version);
    copyText(core->doc->encoding, source->doc->encoding);
    core->doc->standalone = source->doc->standalone;
    core->doc->charset = source->doc->charset;
    core->doc->properties = source->doc->properties;
    core->doc->parseFlags = source->doc->parseFlags;
    state->preserveWhiteSpace = record->preserveWhiteSpace;
    state->language = record->language;
    state->url = record->url;
    state->parseError = record->parseError;
    state->warnings = record->warnings;
    state->cutEntities = record->cutEntities;
}

bool declaresNamespaces(const Node& element) {
    const xmlNodePtr n = element.raw();
    // nsDef lists only declarations written on this element: with p declared on a parent, a child
    // p:b answers false.
    return n != nullptr && n->type == XML_ELEMENT_NODE && n->nsDef != nullptr;
}

}  // namespace xml
