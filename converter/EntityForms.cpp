#include "converter/EntityForms.h"

#include "converter/EntityFormData.h"
#include "platform/text/DataLines.h"

#include <array>
#include <cstddef>
#include <utility>

namespace converter {
namespace {

constexpr std::size_t kFieldCount = 6;  // entity, latex-math, latex-text, mathml-text, element, stretchy
constexpr std::string_view kNone = "-";

struct ElementName {
  std::string_view name;
  MathmlElement element;
};
constexpr std::array<ElementName, 4> kElements{{
    {"mi", MathmlElement::Identifier},
    {"mo", MathmlElement::Operator},
    {"mn", MathmlElement::Number},
    {"mtext", MathmlElement::Text},
}};

bool ParseElement(std::string_view name, MathmlElement& element) {
  for (const ElementName& entry : kElements) {
    if (entry.name == name) {
      element = entry.element;
      return true;
    }
  }
  return false;
}

using text::SplitTabs;

// Reads one record; an empty result means success, otherwise the reason.
std::string ParseRecord(std::string_view line, EntityFormTable& table, std::vector<std::string>& names) {
  const std::vector<std::string_view> fields = SplitTabs(line);
  if (fields.size() != kFieldCount) return "expected 6 tab-separated fields";
  const std::string_view entity = fields[0];
  if (entity.empty()) return "empty entity name";
  if (table.find(entity) != table.end()) return "entity \"" + std::string(entity) + "\" appears twice";
  EntityForm form;
  if (fields[1].empty()) return "empty latex-math form";
  form.latexMath = fields[1];
  if (fields[2].empty()) return "empty latex-text form (\"-\" means none)";
  if (fields[2] != kNone) form.latexText = fields[2];
  if (fields[3].empty()) return "empty mathml-text";
  form.mathmlText = fields[3];
  if (!ParseElement(fields[4], form.mathml)) return "mathml-element is not mi, mo, mn or mtext";
  if (fields[5] != "0" && fields[5] != "1") return "stretchy is not 0 or 1";
  form.stretchy = fields[5] == "1";
  names.emplace_back(entity);
  table.emplace(std::string(entity), std::move(form));
  return {};
}

struct LoadedForms {
  bool ok = false;
  EntityFormTable table;
  std::vector<std::string> names;
};

// Parsed on first use; a function-local static, so concurrent first calls are safe.
// A malformed file leaves the table empty: no entity then has a form, rather than some.
const LoadedForms& Forms() {
  static const LoadedForms forms = [] {
    LoadedForms loaded;
    std::string error;
    loaded.ok = ParseEntityForms(SayvaneEmbeddedText(entity_form_data::kModule, "entity-forms.tsv"), loaded.table,
                                 loaded.names, error);
    if (!loaded.ok) {
      loaded.table.clear();
      loaded.names.clear();
    }
    return loaded;
  }();
  return forms;
}

}  // namespace

bool ParseEntityForms(std::string_view text, EntityFormTable& table, std::vector<std::string>& names,
                      std::string& error) {
  if (text.empty()) {
    error = "no entity forms";
    return false;
  }
  return text::ForEachDataLine(text, [&](std::string_view line, int lineNumber) {
    const std::string reason = ParseRecord(line, table, names);
    if (reason.empty()) return true;
    error = "entity-forms.tsv line " + std::to_string(lineNumber) + ": " + reason;
    return false;
  });
}

bool LoadEntityForms() { return Forms().ok; }

const EntityForm* FindEntityForm(std::string_view entityName) {
  const EntityFormTable& table = Forms().table;
  const auto found = table.find(entityName);
  return found == table.end() ? nullptr : &found->second;
}

const std::vector<std::string>& EntityFormNames() { return Forms().names; }

}  // namespace converter
