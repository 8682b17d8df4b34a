// Member definitions of CItemArray<T>; included only where the array is explicitly
// instantiated for a complete T (see ItemArray.h).
#pragma once

#include <new>
#include <utility>

#include "editctl/model/ItemArray.h"

template <class T>
CItemArray<T>::CItemArray() = default;

template <class T>
CItemArray<T>::~CItemArray() {
  FreeAll();
}

template <class T>
bool CItemArray<T>::Add(std::unique_ptr<T> item) {
  if (!item) return false;
  try {
    items.push_back(std::move(item));
  } catch (const std::bad_alloc&) {
    return false;
  }
  ItemsChanged();
  return true;
}

template <class T>
bool CItemArray<T>::RemoveAt(int index) {
  std::unique_ptr<T> item = Detach(index);
  return item != nullptr;
}

template <class T>
std::unique_ptr<T> CItemArray<T>::Detach(int index) {
  if (index < 0 || index >= GetCount()) return nullptr;
  std::unique_ptr<T> item = std::move(items[static_cast<std::size_t>(index)]);
  items.erase(items.begin() + index);
  ItemsChanged();
  return item;
}

template <class T>
std::vector<std::unique_ptr<T>> CItemArray<T>::TakeAll() {
  std::vector<std::unique_ptr<T>> taken = std::move(items);
  items.clear();
  ItemsChanged();
  return taken;
}

template <class T>
void CItemArray<T>::RemoveAll() {
  FreeAll();
  ItemsChanged();
}

template <class T>
void CItemArray<T>::FreeAll() {
  // The items of a document read long ago lie cold in memory, and waiting for each in
  // turn is most of what freeing them costs: each is fetched a few items ahead.
  constexpr std::size_t kFetchAhead = 8;
  // The last first, and out of the array before it is freed, so that a destructor that
  // looks at the array never sees a half-destroyed item.
  while (!items.empty()) {
    if (items.size() > kFetchAhead) __builtin_prefetch(items[items.size() - 1 - kFetchAhead].get());
    std::unique_ptr<T> last = std::move(items.back());
    items.pop_back();
    last.reset();
  }
  items.shrink_to_fit();
}
