// Picture references of a caller's OML document, rewritten in place: relative `src`
// paths made absolute against the document's folder (the main program does this on
// every document it opens), absolute paths on the document's own volume made relative,
// and picture files embedded as Base64 text.
//
// Only pictures that are direct children of a paragraph count: the `img` element
// children (name compared exactly) of every element "//p[img]" selects, at any depth,
// so a picture in a table cell's paragraph counts and one inside a span or a box does not.
//
// Paths are UTF-8. A "volume" is a filesystem device: two paths share one when the
// nearest existing folder or file on each path lies on the same device (st_dev).
// Relative sources begin with "./" or "../", or with the backslash forms ".\" and
// "..\" that documents written elsewhere carry; inside such a source a backslash also
// separates folders. Relative paths are written with "/" (and read back by the
// absolute conversion).
//
// What must stay true:
//  - Making a path relative changes `src` only; the picture's content (embedded data)
//    is never touched.
//  - A path is never cut to fit: a document path, or a path to be written, longer than
//    kMaxPicturePathLength characters leaves the pictures unchanged.
//  - Embedding reads only files inside the folder tree of the document's own file
//    (symbolic links resolved, so a link cannot lead out of it): a relative `src` is
//    taken against that folder, and a source outside it (a system file, "../..") is
//    left as the reference it is and not counted. A document that was not loaded from
//    a file has no folder and embeds nothing. A file that cannot be read, is not a
//    regular file or is empty leaves its picture unchanged.
//
// The caller keeps ownership of the document. DOM failures reach the caller as
// xml::DomError; what was changed before the failure stays.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/xml/Document.h"

// The longest path, in characters, these services read or write.
inline constexpr int kMaxPicturePathLength = 259;

// Calls visit(img) for every picture below root in document order: every `img` element
// that is a direct child of a `p` element at any depth. The tree is walked node by node,
// so a document of any size is visited without a list of its paragraphs; visit may
// change a picture's attributes and content, not the paragraphs themselves.
void ForEachParagraphPicture(const xml::Node& root, const std::function<void(xml::Node& img)>& visit);

// The folder tree a document's pictures may be read from: the resolved folder of the
// file the document was loaded from. None for a document not loaded from a file.
std::optional<std::filesystem::path> PictureFolderOfDocument(const xml::Document& document);
// The resolved path of the regular file that source (a path or a "file:" URL; a
// relative one taken against folder, backslashes as separators) names, when it lies
// inside folder (a resolved path, as PictureFolderOfDocument gives it). None for an
// empty source, a missing file, or one outside the tree (symbolic links resolved).
std::optional<std::filesystem::path> PictureFileInside(const std::string& source, const std::filesystem::path& folder);

extern "C" {
// Turns every relative `src` into an absolute path against the folder of documentPath
// (the full path of the document's file; null takes the document's own load path).
// The number of `src` attributes rewritten; 0 for a null document or no usable path.
int Qlt_SetImageAbsolutePath(const xml::Document& document, const char* documentPath);
// Turns every absolute `src` on the same volume as the document's folder into a path
// relative to that folder ("./..." or "../..."). documentPath as above. The number of
// pictures rewritten; 0 for a null document or no usable path.
int Qlt_SetImageRelativePath(const xml::Document& document, const char* documentPath);
// Embeds the file of every picture whose `src` names a readable file inside the
// document's folder tree: `src` is removed, `filename` gets the file's name and the
// content becomes the file's Base64 text (a line break after every 80 characters; the
// saved file writes it with the document's own line ends). The number
// of pictures embedded; -1 for a null document.
int Qlt_ImageToBase64(const xml::Document& document);
// 1 when both absolute paths lie on the same filesystem device, else 0 (also for a
// null or relative path).
int IsSameVolume(const char* path1, const char* path2);
}
