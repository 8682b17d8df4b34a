// What the node queries ask of the tables beside them (the category numbers of the
// code table, the text-style-encode tables) and of a picture (its texts and
// placement). The defaults answer from the library's own tables; tests install fakes
// with ScopedNodeQueryServices.
#pragma once

#include <string>

struct tagCODEDATA;

class INodeQueryServices {
 public:
  virtual ~INodeQueryServices() = default;
  // The number the category table gives a lower-case category name; 0 when unknown.
  virtual int CodeCategoryNumber(const char* lowerCaseName) const = 0;
  // Whether the record is in the table of the current text-style-encode mode.
  virtual bool IsStyledCodeData(const tagCODEDATA* record) const = 0;
};

INodeQueryServices& NodeQueryServices();
// Installs services (not owned); null restores the defaults. Returns the previous ones.
INodeQueryServices* SetNodeQueryServices(INodeQueryServices* services);

// OrvaneCodeDataCategorys and the current text-style-encode mode.
class DefaultNodeQueryServices : public INodeQueryServices {
 public:
  int CodeCategoryNumber(const char* lowerCaseName) const override;
  bool IsStyledCodeData(const tagCODEDATA* record) const override;
};

class ScopedNodeQueryServices {
 public:
  explicit ScopedNodeQueryServices(INodeQueryServices& services) : previous_(SetNodeQueryServices(&services)) {}
  ~ScopedNodeQueryServices() { SetNodeQueryServices(previous_); }
  ScopedNodeQueryServices(const ScopedNodeQueryServices&) = delete;
  ScopedNodeQueryServices& operator=(const ScopedNodeQueryServices&) = delete;

 private:
  INodeQueryServices* previous_;
};

// What the node queries read of a node's picture. The picture class of the drawing
// code implements it beside IPictureData; a picture without it answers empty texts,
// alignment 0 (top) and size 0.
class IPictureInfo {
 public:
  virtual ~IPictureInfo() = default;
  // 0 top, 1 middle, 2 bottom, 3 left, 4 right (3 and 4 float).
  virtual int GetAlignment() const = 0;
  virtual std::u16string GetAltText() const = 0;
  virtual std::u16string GetTitle() const = 0;
  // The two stored size values.
  virtual int GetFirstSize() const = 0;
  virtual int GetSecondSize() const = 0;
  // The place a floating picture had among its line's nodes before the layout put the
  // line's floating pictures first; -1 when it has not been moved. The document is
  // written with the picture back at that place.
  virtual int GetLineHome() const { return -1; }
  virtual void SetLineHome(int /*index*/) {}
};
