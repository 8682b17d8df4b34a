// The narrow interfaces through which the node model reaches the rest of the
// edit-control library, and the readers of markup that live above it.
//
// The model depends on platform layers only; what it needs of the library frame (the
// markup version, the word-tag tables), of the window (the Shift key) and of the
// markup readers is asked through these interfaces. The first edit control the
// library creates installs the window's implementation (SetModelServices), which asks
// the window's key state for Shift; until then, and after a reset, the defaults below
// answer. Tests install fakes with ScopedModelServices.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/xml/Node.h"

class CCharNode;
class CCharNodes;
struct TextRunStyle;

class IModelServices {
 public:
  virtual ~IModelServices() = default;
  // The library's current markup version code: 240, 250 or 260.
  virtual int CurrentOmlVersion() const = 0;
  // Whether the Shift key is held (the kind switch maps a few typed signs to codes).
  virtual bool IsShiftKeyDown() const = 0;
  // The number of word tags the style tag file defines (`wordTagNameNumber`).
  virtual int DefinedWordTagCount() const = 0;
  // The position of name in the list of undefined word tags (`undefineWordTagName`),
  // appended when absent (exact comparison); -1 when the list cannot grow.
  virtual int AddUndefinedWordTag(std::string_view name) = 0;
};

// Markup readers of the library (the mixed-content reader and the sequence reader).
// They are above the model, so the model operations that read markup take one.
class IModelMarkupReader {
 public:
  virtual ~IModelMarkupReader() = default;
  // Reads the content of `element` into the sequence of `at`, in front of it
  // (`InsertMarkupContent` (node, element, style, 0)). May throw xml::DomError.
  virtual void InsertMarkupContent(CCharNode& at, const xml::Node& element, const TextRunStyle* style) = 0;
  // Builds a child sequence of `owner` from a link element (`mlink`, `box`, `rb`, `span`,
  // ...), ended by a Null node; null when nothing could be read. `linkKind` is the kind
  // the caller computed from the element. May throw xml::DomError.
  virtual std::unique_ptr<CCharNodes> ReadChildSequence(const xml::Node& element, CCharNode& owner, int linkKind,
                                                        const TextRunStyle* style) = 0;
};

// The installed services; never null.
IModelServices& ModelServices();
// Installs services (not owned); null restores the defaults. Returns the previous ones
// (null when the defaults were active).
IModelServices* SetModelServices(IModelServices* services);

// The defaults: the library's current markup version and its style tag tables (the
// frame's `wordTagNameNumber` and `undefineWordTagName`); Shift never held, since the
// model knows no keyboard (the window installs services that ask it).
class DefaultModelServices : public IModelServices {
 public:
  int CurrentOmlVersion() const override;
  bool IsShiftKeyDown() const override { return false; }
  int DefinedWordTagCount() const override;
  int AddUndefinedWordTag(std::string_view name) override;
};

// Installs services for a scope and restores the previous ones.
class ScopedModelServices {
 public:
  explicit ScopedModelServices(IModelServices& services) : previous_(SetModelServices(&services)) {}
  ~ScopedModelServices() { SetModelServices(previous_); }
  ScopedModelServices(const ScopedModelServices&) = delete;
  ScopedModelServices& operator=(const ScopedModelServices&) = delete;

 private:
  IModelServices* previous_;
};
