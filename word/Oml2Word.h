// The Word 2007 writer library libOML2WORD.so: an OML document as a Word document
// (Office Open XML with Office Math, WordPackage.h).
#pragma once

#include "platform/win/types.h"
#include "platform/xml/Document.h"

// Writes exportCopy as a Word document at path (UTF-8), whole or not at all. Nonzero on
// success. A failure is told to the user in a message box owned by mainFrame, in the
// interface's language; success is not. No exception leaves it.
int Oml2WordWin(HWND mainFrame, const xml::Document& exportCopy, const char* path);
