// The internal entities of a document measured before its content is parsed.
//
// libxml2 refuses a document whose entity references would expand to ten times what it
// has read ("an entity reference loop"), even when the references are kept, as they are
// here: a small document that names a 3 KB entity fails to load. Instead, once the
// internal subset is read, every internal general entity is expanded in size only, in
// declaration order: a real loop is left for the parser to refuse; an entity whose text
// does not fit the document's entity allowance (Core.h) is cut to nothing and reported;
// the rest are accepted, and the parser counts their text as read, so that it no longer
// refuses them. What the readers then take is bounded by the allowance (TextValue.cpp).
#pragma once

#include <libxml/parser.h>

#include <cstddef>
#include <string>
#include <vector>

namespace xml::detail {

struct EntityMeasure {
    std::size_t allowance = 0;     // what the accepted entities may expand to in all
    std::vector<std::string> cut;  // names of the entities cut, in declaration order
};

// While it lives, the parser ctxt measures and settles its internal entities into measure
// when its internal subset ends. One parse at a time per thread.
class EntityMeasureScope {
public:
    EntityMeasureScope(xmlParserCtxtPtr ctxt, EntityMeasure& measure);
    ~EntityMeasureScope();
    EntityMeasureScope(const EntityMeasureScope&) = delete;
    EntityMeasureScope& operator=(const EntityMeasureScope&) = delete;
};

}  // namespace xml::detail
