// Pictures of a document written as files beside an export target.
//
// A picture travels inside the markup as Base64 text of an `img` element directly under
// a line; LaTeX and XHTML need it as a file. Every such picture is written into the
// picture folder as "image%03d" (numbered from 1 in document order; a picture that cannot
// be decoded uses up its number) with ".jpg" or ".png", and, for LaTeX, also as ".eps"
// through jpeg2ps or bmeps when one of them is installed. The element's `filename` then
// names the file relative to the target: "./<folder>/image001.png".
//
// What must stay true: files go only into the picture folder, by absolute paths, never
// into whatever folder is current; a `filename` is rewritten only for a picture whose
// file was written; every failure is reported to the caller. The DOM given is changed
// (its `filename`s), so callers pass an export copy, never the open document.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/shell/Process.h"
#include "platform/xml/Document.h"

namespace app {

struct PictureExportOptions {
  std::string folderName;  // empty: the target's name with "_images" in place of its extension
  bool eps = false;        // also make EPS files (LaTeX)
  bool resize = false;     // scale to the displayed size (XHTML)
  // Runs a converter tool (in the console); null runs none.
  std::function<shell::ProcessOutcome(const shell::ProcessRequest&)> runTool;
  // Shows "n,d" progress (empty clears it); null shows none.
  std::function<void(int done, int total)> progress;
  // Called once before the first picture, when there is one (the console is shown).
  std::function<void()> beforeFirst;
};

struct PictureExportResult {
  int pictures = 0;    // pictures found
  int written = 0;     // files written (JPEG or PNG)
  std::string folder;  // the picture folder (absolute); empty with no picture
  // What failed, one line each (UTF-8, in the interface language): the folder, each
  // picture that could not be read or written.
  std::vector<std::string> failures;
};

// The picture folder of a target: folderName beside it, else "<target stem>_images";
// for a ".tex" or ".txt" target the blanks of its file name become "_" first.
std::string PictureFolderOf(const std::string& target, const std::string& folderName);
// Pixels of a width or height text ("40mm", "120"): millimetres at 96 dpi, taken as
// three quarters for a document older than version 2.6; other units as the number itself.
double PicturePixels(const std::u16string& text, double number, int omlVersion);

PictureExportResult ExportPictures(const std::string& target, const xml::Document& dom,
                                   const PictureExportOptions& options);

}  // namespace app
