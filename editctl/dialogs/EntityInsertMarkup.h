// The extra-entity table: the library's named commands, and the markup that inserts one.
//
// The table is one XML document, loaded at library start (ExtraEntity.tbl) or set by a
// test; without it no command is ever found. Its root `ExtraEntity` holds `command`
// elements, found by `name` (when several share a name, the first in document order
// counts). A command is one of:
//   - an entity command: `entity` names a code of the code table; optional `mode`
//     ("math", "text"; absent means none), `style`, `italic`, `bold` (decimal);
//   - a TeX command: `tex` holds TeX source; optional `mode`;
//   - a content command: neither `entity` nor `tex`; its first child element is ready
//     markup (a `MathUnit` with `MathLink` children, an `munit`, an array, or a `p`).
// Other attributes (`cursor`, `hissan`, `type`, `caption`, `group`, sizes) are read by
// their own users.
#pragma once

#include <vector>

#include "platform/xml/Document.h"
#include "platform/xml/Node.h"

// The table in use; a null document removes it. The document is shared, not copied.
void SetExtraEntityDocument(const xml::Document& document);
// The table in use, or a null document.
xml::Document ExtraEntityDocument();

// The markup that inserts the command `name` (without its backslash), as a new element
// of the table's document that is not attached anywhere: callers may change it freely.
// followEntity: an entity command first takes the command named by its entity, then the
// code itself; without it an entity command gives null. skipTex: TeX commands are not
// found. Null for a null or empty name, an unknown command, an entity the code table
// lacks, and on any DOM failure.
xml::Node BuildEntityInsertMarkup(const char* name, bool followEntity, bool skipTex);

// The link kinds of the structure command `name`, appended to `kinds`, which is then
// sorted as a whole (LinkKindSortsBefore: by kind, the under limit first in fraction
// mode 1); the count of `kinds`. -1 without the table, for an unknown command, an
// entity command (unless followEntity, which resolves its entity's command instead)
// and a name the code table lacks.
int ResolveExtraEntityCommand(const char* name, std::vector<int>& kinds, bool followEntity);
