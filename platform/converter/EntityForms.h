// The LaTeX and MathML forms of the code table's entities (data/converter/entity-forms.tsv).
//
// Every entity name of the code table has a record: its LaTeX form (math mode, amsmath
// and amssymb names), its LaTeX form in text where it differs, the character MathML
// shows and the MathML element that carries it.
#pragma once

#include <string>
#include <string_view>

namespace converter {

enum class MathmlElement { Identifier, Operator, Number, Text };

struct EntityForm {
  std::string latexMath;   // e.g. "\\alpha", "\\leq", "\\sum"
  std::string latexText;   // in running text where a text command exists ("\\S", "\\textyen"); empty: math form in "$...$"
  std::string mathmlText;  // the character(s), UTF-8
  MathmlElement mathml = MathmlElement::Identifier;
  bool stretchy = false;   // a delimiter that grows with its content
};

// Loads the embedded forms (once). False when the data cannot be read.
bool LoadEntityForms();
// The form of an entity name; null when it has none.
const EntityForm* FindEntityForm(std::string_view entityName);

}  // namespace converter
