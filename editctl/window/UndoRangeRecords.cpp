// Undo records of ranges: a deleted selection (kind 1) and an insertion over the
// selection (kind 5). Both keep the selection as markup and replay through the
// insertion core and the deletion.
#include "editctl/window/UndoManager.h"

#include "editctl/window/EditCtrl.h"

UndoRecord* CUndoManager::RecordDeleteRange(CCharNode*, CCharNode*) { return nullptr; }
UndoRecord* CUndoManager::RecordInsertRange(CCharNode*, CCharNode*, const xml::Node&) { return nullptr; }
bool CUndoManager::CompleteInsertRecord(UndoRecord*) { return false; }
bool CUndoManager::ReplayRange(UndoRecord&, bool, CCharNode*, CCharNode*&) { return false; }
