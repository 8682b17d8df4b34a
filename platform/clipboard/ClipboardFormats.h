// Registered clipboard formats: stands in for RegisterClipboardFormat,
// GetClipboardFormatName and IsClipboardFormatAvailable.
//
// A name gets a number the first time it is registered and keeps it for the life of the
// process; names compare without regard to (ASCII) case, as on Windows, and the
// spelling of the first registration is the one reported. Numbers start at
// kFirstRegisteredClipboardFormat, above the standard formats. The clipboard itself
// carries a registered format as a MIME type made from its name (ClipboardMimeType), so
// that other programs of the product find the data under the same name.
//
// One table per process (this layer is a shared library); used from the user-interface
// thread only.
#pragma once

#include <string>

#include "platform/win/types.h"

// The standard formats the product reads or offers.
inline constexpr UINT CF_TEXT = 1;
inline constexpr UINT CF_BITMAP = 2;
inline constexpr UINT CF_DIB = 8;
inline constexpr UINT CF_UNICODETEXT = 13;
inline constexpr UINT CF_ENHMETAFILE = 14;

// The MIME type enhanced metafiles travel under.
inline constexpr char kEnhancedMetafileMimeType[] = "image/x-emf";

inline constexpr UINT kFirstRegisteredClipboardFormat = 0xC000;
inline constexpr UINT kLastRegisteredClipboardFormat = 0xFFFF;

extern "C" {
// The number of the named format, registering it when it is new; 0 for a null or empty
// name, or when every number is taken.
UINT RegisterClipboardFormatW(const char16_t* name);
// Copies the registered name of format (cut to size - 1 characters) and returns its
// length; 0 for an unregistered format, a null buffer or size 0.
int GetClipboardFormatNameW(UINT format, char16_t* buffer, int size);
// Stands in for IsClipboardFormatAvailable: TRUE when the system clipboard now offers
// data of the format: text for CF_UNICODETEXT, text or the product's TeX text for CF_TEXT,
// an image or "image/png" for CF_BITMAP and CF_DIB, kEnhancedMetafileMimeType for
// CF_ENHMETAFILE, a registered format's MIME type (ClipboardMimeType) for it ("Csv" also
// as "text/csv"). FALSE for any other format and without a GUI application.
BOOL IsClipboardFormatAvailable(UINT format);
}

// The MIME type a registered format travels under: "application/x-qt-windows-mime;value=\"<name>\""
// as Qt names Windows formats, so data keeps its name across programs; empty for an
// unregistered format.
std::string ClipboardMimeType(UINT format);
