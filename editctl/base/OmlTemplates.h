// Markup versions and document templates: the library's current markup version, the
// version queries, and the new empty documents made from the template files.
//
// The current version is one process-wide code, 260 at load, and always one of the
// three markup versions 240, 250 and 260: Qlt_SetCurrentOmlVersion refuses any other
// value, so what the INI file gets at exit is the version in force (240 picks the 2.4
// template, 260 the 2.5 template with the 2.6 rewrite, 250 the plain 2.5 template).
//
// Templates: the library carries Orvane24Doc.tmp and Orvane25Doc.tmp in a Japanese and
// an English variant (data/templates/ja, data/templates/en; they differ in the body font
// face, the encoding name's case and the Japanese 2.4 file's byte order mark). They are
// a stored format: their bytes, odd values of the 2.4 declarations included, stay as
// they are. WriteTemplateFiles puts them into the library's folder, and new documents
// are parsed from there, so an edited template (Qlt_SetDefaultFont) is what new
// documents get. Each template file keeps its own version's labels: the 2.6 rewrite is
// applied to new documents only, never saved into Orvane25Doc.tmp, which 250 uses too.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/xml/Dom.h"

inline constexpr std::string_view kOrvane24DocFileName = "Orvane24Doc.tmp";
inline constexpr std::string_view kOrvane25DocFileName = "Orvane25Doc.tmp";

// The bytes of an embedded template (fileName is kOrvane24DocFileName or
// kOrvane25DocFileName); empty for another name.
std::string_view EmbeddedTemplate(std::string_view fileName, bool japanese);

// Writes both templates of the given language into folder, each when the file is missing
// or, when libraryTime is given, older than it (a current file, perhaps edited by the
// user, stays). Each file is written whole or not at all. False when a file that had to
// be written could not be.
bool WriteTemplateFiles(const std::filesystem::path& folder, bool japanese,
                        std::optional<std::filesystem::file_time_type> libraryTime = std::nullopt);

// The folder the template files are read from (the library's folder); until it is set,
// new documents cannot be made.
void SetTemplateFolder(const std::filesystem::path& folder);
// The template path of the current version.
std::string TemplatePathOfCurrentVersion();

// Back to the state at load: current version 260, no template folder.
void ResetOmlTemplateState();

// True for the three markup versions 240, 250 and 260.
bool IsMarkupVersion(int versionCode);
// The INI text of a version code ("2.4", "2.5", "2.6"; any other code, which the
// setter never stores, as the default "2.6") and back: the leading decimal number of
// the text below 2.5 is 240, below 2.6 is 250, else 260; an empty text or one without a
// leading number reads as the default 260.
std::string OmlVersionSettingText(int versionCode);
int OmlVersionFromSettingText(std::u16string_view text);

extern "C" {
int Qlt_GetCurrentOmlVersion();
// Makes version (240, 250 or 260) current and returns it; any other value is refused:
// nothing changes and the answer is 0.
int Qlt_SetCurrentOmlVersion(int version);
int Qlt_GetCurrentOmlxVersion();            // 330 for 260, else 320
int Qlt_SetCurrentOmlxVersion(int version);  // 330 gives 260, any other value 250
int Qlt_IsOML25();                           // 1 unless the current version is 240
// The template path of the current version; owned by the library, valid until the next
// call or unload.
const char* Qlt_GetOrvaneDocFileName();
}

// The version code of the document holding `document` (-1 when unknown), and its
// sectioned-form code: 320 for 240 and 250, 330 for 260, -1 otherwise.
int Qlt_GetOmlVersion(const xml::Node& document);
int Qlt_GetOmlxVersion(const xml::Node& document);

// A new document parsed from the template of the current version, white space kept;
// under 260 its root says version "2.6" and its comment "Version 2.6". On success the
// document replaces *document and the result is 1. A template that is missing or not
// well-formed shows a message box ("Sayvane": the reason, then the source line)
// and gives 0 with *document unchanged; so does a null document argument (without a box).
int Qlt_GetOrvaneDoc(xml::Document* document);
// Sets the font of new documents in the template file of the current version (face as
// UTF-8, size in points): body/@fontsize becomes "<size>pt" when its leading number
// differs, body/@fontface the face when it differs, and the file is saved over itself
// with its own version and comment. 1 after a save; 0 for a null face, nothing to
// change, a template that is missing or not well-formed (shown as Qlt_GetOrvaneDoc
// shows it) or one that cannot be saved.
extern "C" int Qlt_SetDefaultFont(const char* face, std::int16_t size);
// As Qlt_GetOrvaneDoc; when prepare is not 0 it also empties /OrvaneDocument/body and
// hands out the head and body elements through the arguments that are not null.
// A DOM failure while it does so reaches the caller as xml::DomError.
int Qlt_GetOrvaneDocEx(xml::Document* document, xml::Node* head, xml::Node* body, int prepare);
