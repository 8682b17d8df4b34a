// What the read table dialogs (the select dialog and the property dialog) share: their
// texts in the two interface languages, the message boxes they show, and the file
// questions both ask.
//
// Every text a user of these dialogs reads or hears is here, Japanese and English side by
// side, so that the two interfaces stay whole: a dialog takes the set of the interface's
// language (IsJapaneseThreadLocale) once, when it is built.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/ui/UiConstants.h"

class QWidget;

struct ReadTableDialogTexts {
  // The select dialog.
  const char16_t* selectCaption;
  const char16_t* property;
  const char16_t* createClone;
  const char16_t* import;
  const char16_t* remove;
  const char16_t* ok;
  const char16_t* cancel;
  std::array<const char16_t*, 5> columns;  // description, language, version, file name, date
  const char16_t* listName;                // what a screen reader calls the list
  const char16_t* statusBarName;
  const char16_t* readOnly;       // said of a read-only file
  const char16_t* listSeparator;  // between the parts of a spoken row
  const char16_t* editMenu;
  const char16_t* openFolder;
  const char16_t* importTitle;
  const char16_t* importFilter;
  // The property dialog.
  const char16_t* propertyCaption;
  const char16_t* descriptionLabel;
  const char16_t* languageLabel;
  const char16_t* versionLabel;
  const char16_t* fileNameLabel;
  // Messages.
  const char16_t* mustNotRemove;
  const char16_t* askDelete;
  const char16_t* currentNotRemovable;  // the file in use: choose another first
  const char16_t* newDescription;
  const char16_t* newFileName;
  const char16_t* sameFileName;
  const char16_t* emptyFileName;
  const char16_t* badFileName;  // "/", "\", ".." or a control character
  const char16_t* cannotWrite;  // followed by a line with the file's path
};

// The texts of the interface's language.
const ReadTableDialogTexts& ReadTableTexts();

// The fixed parts around the file name part: a read-setting file is "ReadSetting_<part>.txt".
inline constexpr char16_t kReadSettingPrefix[] = u"ReadSetting_";
inline constexpr char16_t kReadSettingSuffix[] = u".txt";

// The dialogs' boxes stand above everything, as the library's other questions do, and
// belong to the dialog that asks (owner).
inline constexpr UINT kReadTableBoxOnTop = MB_TOPMOST | MB_TASKMODAL;
int ReadTableMessageBox(QWidget* owner, const std::u16string& text, UINT type);
// A failed file operation: the system's text for the error and the file it concerns.
void ShowReadTableFileError(QWidget* owner, const std::error_code& error, const std::filesystem::path& file);
// A Settings value that could not be written to the file.
void ShowReadTableWriteError(QWidget* owner, const std::filesystem::path& file);

// The file name of a path, without its folder.
std::u16string FileNameOf(const std::filesystem::path& path);
// Whether two paths name one existing file, however they are spelled.
bool IsSameFile(const std::filesystem::path& a, const std::filesystem::path& b);
// Whether a path names the current read-setting file.
bool IsCurrentReadSetting(const std::filesystem::path& file);
// A [Settings] value of a read-setting file, empty when missing, cut to at most maxBytes
// bytes of the ANSI code page (on a character boundary).
std::u16string ReadSettingValue(const std::filesystem::path& file, const char16_t* key, std::u16string_view fallback,
                                std::size_t maxBytes);
// Writes a [Settings] value; false when the file could not be written.
bool WriteReadSettingValue(const std::filesystem::path& file, const char16_t* key, const std::u16string& value);
