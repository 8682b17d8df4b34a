// What one export shares between its steps, and the steps' entry points.
//
// The page is built as an HtmlNode tree (HtmlTree.h) from the working document: the
// caller's OML document, or its copy when old picture sizes are upgraded. Formulas are
// drawn before any paragraph is converted, into one list of files that maps each formula
// element to its picture: the drawing and the conversion can never number them apart.
#pragma once

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

#include "htmlconv/HtmlTree.h"
#include "htmlconv/ImagesFolder.h"
#include "platform/xml/Dom.h"

namespace htmlconv {

struct Rgb {
  std::uint8_t red = 255;
  std::uint8_t green = 255;
  std::uint8_t blue = 255;
};

struct ConversionContext {
  explicit ConversionContext(const std::filesystem::path& htmlPath) : images(htmlPath) {}

  ImagesFolder images;
  // Each formula element of the working document and the file drawn for it.
  std::unordered_map<xml::Node, std::string, xml::NodeHash> formulaFiles;
  int formulaCounter = 0;
  int pictureCounter = 0;
  // The page background behind rasterised vector pictures.
  Rgb background;
  bool japanese = false;
  // Problems the caller hears about: formulas without a picture, pictures not written.
  int missingFormulas = 0;
  int failedPictures = 0;
  // Parts left out because a number in them is damaged (a table, a paragraph's size).
  int damagedParts = 0;
  // Ids already on the page: an id is written once.
  std::set<std::string> ids;
};

// ---- shared operations on OML nodes

// The attribute as UTF-8 text; `fallback` when the node has no such attribute.
std::string AttributeText(const xml::Node& node, std::string_view name, std::string_view fallback = {});
// The attribute as a decimal integer; `fallback` when absent. A value that is not a
// decimal integer throws xml::DomError: the element holding it is damaged, and its caller
// leaves that element out (counted in damagedParts) and writes the rest.
int AttributeInt(const xml::Node& node, std::string_view name, int fallback);
// A number with a unit: 0 gives "0"; others five decimals at most, trailing zeros and
// point dropped (7.875 gives "7.875mm", 30 gives "30mm").
std::string FormatMeasure(double value, std::string_view unit);

// ---- steps

// The content of an OML element (a paragraph or an element inside one) into target.
void ConvertOmlElement(const xml::Node& source, HtmlNode& target, ConversionContext& context);
// An OML cell-form table as an HTML table appended to target; nothing is appended when a
// number of the table is damaged (xml::DomError).
void ConvertTable(const xml::Node& table, HtmlNode& target, ConversionContext& context);
// The picture of an OML `img` saved into the images folder, as an `img` element; null
// when the picture is left out (undecodable data is left out silently, a failed save is
// counted).
std::unique_ptr<HtmlNode> WritePictureFile(const xml::Node& source, ConversionContext& context);
// Draws every formula of the working document into the images folder and fills
// context.formulaFiles. The number of formulas found.
int RenderMathBlocks(const xml::Document& working, ConversionContext& context);
// The `img` of a formula element, or null (counted as missing) when its picture is not there.
std::unique_ptr<HtmlNode> FormulaPicture(const xml::Node& formula, ConversionContext& context);
// The generated style sheet appended to the page's `style` element.
void WriteHtmlStyle(const xml::Node& body, HtmlNode& style);

// Whether an OML paragraph holds a table, which a `p` of the page cannot hold.
bool HoldsTable(const xml::Node& paragraph);

}  // namespace htmlconv
