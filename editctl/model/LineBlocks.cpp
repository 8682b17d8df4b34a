#include "editctl/model/LineBlocks.h"

#include <new>
#include <utility>

#include "editctl/model/ItemArrayImpl.h"
#include "editctl/model/LineBlock.h"

template class CItemArray<CLineBlock>;

bool bShowLineStyleLabels = false;

CLineBlocks::CLineBlocks() = default;

CLineBlocks::~CLineBlocks() { RemoveAll(); }

void CLineBlocks::RenumberLines() {
  for (int i = 0; i < GetCount(); ++i) GetItem(i)->index = i;
}

CLineBlock* CLineBlocks::AddLine(std::unique_ptr<CLineBlock> line) {
  CLineBlock* added = line.get();
  if (!Add(std::move(line))) return nullptr;
  added->SetOwner(this);
  added->index = GetCount() - 1;
  return added;
}

CLineBlock* CLineBlocks::InsertNewLineAfter(int position) {
  if (position < 0 || position >= GetCount()) return nullptr;
  auto line = std::make_unique<CLineBlock>(this);
  CLineBlock* added = line.get();
  try {
    items.insert(items.begin() + position + 1, std::move(line));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  RenumberLines();
  return added;
}

bool CLineBlocks::RemoveAt(int position) {
  if (!CItemArray<CLineBlock>::RemoveAt(position)) return false;
  RenumberLines();
  return true;
}

int CLineBlocks::RebuildAllFlatNodes() {
  int total = 0;
  for (int i = 0; i < GetCount(); ++i) {
    CLineBlock* line = GetItem(i);
    line->index = i;
    line->RebuildFlatNodes();
    total += line->GetFlatCount();
  }
  return total;
}

void CLineBlocks::SetAllFlatNodesDirty(bool enabled) {
  for (int i = 0; i < GetCount(); ++i) GetItem(i)->SetLayoutEnabled(enabled);
}
