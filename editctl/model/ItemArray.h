// The two small templates every list of the node model is built from.
//
// CItemArray<T> owns its items: an item is freed when it is removed (RemoveAt,
// RemoveAll) or when the array is destroyed, and Detach hands one out without freeing
// it. Storage is one std::unique_ptr per item, so no path can leak or double-free an
// item. RemoveAt is virtual: a list whose items carry their own position (the lines of
// CLineBlocks) renumbers after it.
//
// Every change of the items made through these operations (added, removed, taken out)
// ends in ItemsChanged, the one place where a list whose owner keeps something
// collected from the items (a line's flat list of nodes) forgets it. A derived class
// that changes `items` directly calls ItemsChanged itself. Destruction frees the items
// without it: the owners above may be going away too.
//
// The member functions are defined in ItemArrayImpl.h and instantiated once, in the
// .cpp of the class that holds the items, because T is incomplete where the lists are
// declared (a node embeds its list of sequences, a sequence holds nodes). A header that
// declares a CItemArray<T> base also declares `extern template class CItemArray<T>`.
#pragma once

#include <memory>
#include <vector>

// Gives back the storage of a vector beyond its elements when that is a large share of
// it: a list read in grows by doubling and would keep up to half its storage unused.
// A small or nearly full vector is left alone, so that a list that grows again by one
// is not moved on every call.
template <class V>
void ReleaseSpareCapacity(V& v) {
  if (v.capacity() - v.size() > v.size() / 8 + 4) v.shrink_to_fit();
}

template <class T>
class CItemArray {
 public:
  CItemArray();
  virtual ~CItemArray();
  CItemArray(const CItemArray&) = delete;
  CItemArray& operator=(const CItemArray&) = delete;

  int GetCount() const { return static_cast<int>(items.size()); }
  bool IsEmpty() const { return items.empty(); }
  // The item at index, or null when index is outside 0..count-1.
  T* GetItem(int index) const;

  // Appends the item and takes ownership; false (the item freed) for a null item or
  // when the array cannot grow.
  bool Add(std::unique_ptr<T> item);
  // Frees the item at index and closes the gap; false for a bad index.
  virtual bool RemoveAt(int index);
  // Takes the item at index out of the array without freeing it; null for a bad index.
  std::unique_ptr<T> Detach(int index);
  // Takes every item out, in order, leaving the array empty.
  std::vector<std::unique_ptr<T>> TakeAll();
  // Frees every item, the last first.
  void RemoveAll();
  // Gives back spare storage (ReleaseSpareCapacity); the items stay as they are.
  void ReleaseSpare() { ReleaseSpareCapacity(items); }

 protected:
  // After any change of the items; cheap (it marks, never walks the items).
  virtual void ItemsChanged() {}
  // RemoveAll without ItemsChanged, for destructors.
  void FreeAll();

  std::vector<std::unique_ptr<T>> items;
};

// The pointer to the object a list belongs to. Not owning.
template <class T>
class CParentSupport {
 public:
  T* GetParent() const { return parent; }
  void SetParent(T* owner) { parent = owner; }

  T* parent = nullptr;
};
