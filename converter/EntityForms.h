// The LaTeX and MathML forms of the code table's entities (data/converter/entity-forms.tsv).
//
// Every entity name of the code table has a record: its LaTeX form (math mode, amsmath
// and amssymb names), its LaTeX form in text where it differs, the character MathML
// shows and the MathML element that carries it.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace converter {

enum class MathmlElement { Identifier, Operator, Number, Text };

struct EntityForm {
  std::string latexMath;   // e.g. "\\alpha", "\\leq", "\\sum"
  std::string latexText;   // in running text where a text command exists ("\\S", "\\textyen"); empty: math form in "$...$"
  std::string mathmlText;  // the character(s), UTF-8
  MathmlElement mathml = MathmlElement::Identifier;
  bool stretchy = false;   // a delimiter that grows with its content
};

using EntityFormTable = std::map<std::string, EntityForm, std::less<>>;

// Loads the embedded forms (once). False when the data cannot be read.
bool LoadEntityForms();
// The form of an entity name (exact, case-sensitive); null when it has none. Loads the
// forms on first use.
const EntityForm* FindEntityForm(std::string_view entityName);
// Every entity name that has a form, in the order of the data file.
const std::vector<std::string>& EntityFormNames();

// Reads the text of entity-forms.tsv into `table` (names in file order into `names`).
// False on the first malformed record, with its line number and reason in `error`: a
// record has six fields, a non-empty name seen once, a math form, an element of
// mi/mo/mn/mtext and a stretchy flag of 0 or 1.
bool ParseEntityForms(std::string_view text, EntityFormTable& table, std::vector<std::string>& names,
                      std::string& error);

}  // namespace converter
