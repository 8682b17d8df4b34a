// The document node model of the edit control: one header for its users.
//
// Class tree
//   CItemArray<T>                 owning array of T (ItemArray.h)
//   CParentSupport<T>             back pointer to the owner (not owned)
//   CCharNodes : CItemArray<CCharNode>, CParentSupport<CCharNode>
//       a sequence of nodes: a line (CLineBlock derives from it) or a child sequence
//   CCharLinks                    the child sequences of one node, embedded in it (one
//       word), sorted by link kind; also keeps the node's side record and code record
//   CCharNode                     one character, code symbol, structure, picture or text
//   NodeExtras                    the fields few nodes use, in the side record
//   CSpanData                     span attributes of a span (or ruby) node
//
// Ownership: a line owns its nodes; a node owns its CCharLinks, which own the child
// sequences, which own their nodes, and so on down. A node also owns its picture
// (while NF_PICTURE), table data, ruby text, span data and own text (NodeExtras); it
// holds one reference on its markup element, which lives in the model's document of
// kept markup (KeptMarkup.h). Code records (CodeData) belong to the code table.
//
// Memory: a document holds one node per character, so the node is kept to 48 bytes:
// what few nodes use waits in the side record, made on first use (CharLinks.h), and
// nodes come from a pool of node-sized blocks (NodePool.h).
// Nothing frees itself: an operation that empties a child sequence reports it
// (NodeDeletion) and the owner removes the sequence.
//
// Invariants every operation restores: node->parent is the sequence holding it and
// node->index its position; seq->parent is the owning node (null for a line or free
// sequence) and seq->index its position among the owner's links; links are sorted by
// kind; no child sequence stays empty. `level` is 0 in a line and one more per owner.
//
//   line:  [ a ][ frac ][ b ][ CR ]          (kind -1 sequence, isLine)
//                  |links
//                  +-- 64 lower limit: [ y ][ Null ]    (denominator)
//                  +-- 49 upper limit: [ x ][ Null ]    (numerator)
//   a superscript of b: b.links = { 145: [ 2 ][ Null ] }
//   a framed box: code "fbox", style in bits 12-17, content in link 80
//   a ruby box:   style 15, base in link 80, reading in rubyText
//   a span:       NF_SPAN, content in link 256, attributes in spanData
//
// A node's character (ch) is one Unicode scalar value (NodeChar.h): a character beyond
// U+FFFF is one node with no code record, written back as the user's character.
//
// Node kinds (NodeKind): 0 text, 1 TeX run in text, 2 text superscript, 3 text
// subscript, 4 mathematics, 5 TeX run in mathematics. A HalfSpace node of kind 1 is a
// short pause, of kind 5 a long pause.
//
// Node flag bits (CCharNode::flags): 0 NF_MARK, 1 NF_BOLD, 2 NF_ITALIC, 3 NF_UNDERLINE,
// 4 NF_STRIKE, 6 NF_ARRAYOPEN, 7 NF_ARRAYCLOSE, 8 NF_INBOX, 9 NF_PICTURE, 10 NF_TEXT,
// 11 NF_ROWSTART, 12-17 box style (QLBOX_*; 15 ruby), 18 NF_ANSWERBOX, 19 NF_ERROR,
// 20 NF_BASELINE, 21 NF_EXHISSAN, 22 NF_SPAN, 23 NF_VERTICALREAD, 24-25 highlight split,
// 26 NF_COMBINE (24-26 block the bold, italic and kind setters), 27 NF_CHEMICAL.
// Bold and italic follow the code record's variant while a record is set.
//
// Sequence flag bits (CCharNodes::flags): 0 equation array, 1 numbered.
// Link kinds and their markup names: LinkKind.h.
//
// The model reaches the library frame, the window and the markup readers only through
// ModelServices.h; the code table through CodeTableServices.h.
#pragma once

#include "editctl/model/CharLinks.h"
#include "editctl/model/CharNode.h"
#include "editctl/model/CharNodes.h"
#include "editctl/model/CodeTableServices.h"
#include "editctl/model/LinkKind.h"
#include "editctl/model/ModelServices.h"
#include "editctl/model/NameTables.h"
#include "editctl/model/NodeParts.h"
#include "editctl/model/SpanData.h"
