// The XML text the XHTML export builds: elements opened and closed in order, text and
// attribute values always escaped.
//
// What must stay true: nothing taken from a document can become markup. Every text and
// attribute value passes through Escape, which writes "<", "&", ">" (so "]]>" cannot
// appear either) and, in attributes, both quotes as references, and drops what XML 1.0
// cannot carry at all (C0 controls other than tab, line feed and carriage return,
// U+FFFE, U+FFFF; unpaired surrogates arrive here as U+FFFD). Names are the writer's own
// literals, never document text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace converter {

class MarkupOut {
 public:
  // Starts `<name` ; attributes follow with Attr, then Open or Empty ends the tag.
  void Start(std::string_view name) {
    out_ += '<';
    out_ += name;
    pending_.emplace_back(name);
  }
  void Attr(std::string_view name, std::string_view value) {
    out_ += ' ';
    out_ += name;
    out_ += "=\"";
    Escape(value, true);
    out_ += '"';
  }
  // Ends the start tag; the element stays open until Close.
  void Open() { out_ += '>'; }
  // Ends the start tag as an empty element.
  void Empty() {
    out_ += "/>";
    pending_.pop_back();
  }
  void Close() {
    out_ += "</";
    out_ += pending_.back();
    out_ += '>';
    pending_.pop_back();
  }
  // `<name>text</name>`.
  void Element(std::string_view name, std::string_view text) {
    Start(name);
    Open();
    Text(text);
    Close();
  }
  void Text(std::string_view utf8) { Escape(utf8, false); }
  // The writer's own markup (declarations, fixed text); never document text.
  void Raw(std::string_view markup) { out_ += markup; }
  int Depth() const { return static_cast<int>(pending_.size()); }
  std::string& str() { return out_; }

 private:
  void Escape(std::string_view utf8, bool attribute) {
    for (std::size_t i = 0; i < utf8.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(utf8[i]);
      switch (c) {
        case '<': out_ += "&lt;"; continue;
        case '>': out_ += "&gt;"; continue;
        case '&': out_ += "&amp;"; continue;
        case '"':
          out_ += attribute ? "&quot;" : "\"";
          continue;
        case '\'':
          out_ += attribute ? "&#39;" : "'";
          continue;
        case '\t':
        case '\n':
        case '\r':
          // An attribute value's white space would be normalised to a blank on reading.
          if (attribute) {
            out_ += "&#" + std::to_string(c) + ';';
          } else {
            out_ += static_cast<char>(c);
          }
          continue;
        default:
          break;
      }
      if (c < 0x20) continue;
      // U+FFFE and U+FFFF (EF BF BE / EF BF BF) are not XML characters.
      if (c == 0xEF && i + 2 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) == 0xBF &&
          (static_cast<unsigned char>(utf8[i + 2]) & 0xFE) == 0xBE) {
        i += 2;
        continue;
      }
      out_ += static_cast<char>(c);
    }
  }

  std::string out_;
  std::vector<std::string> pending_;
};

}  // namespace converter
