// CEditBase: the holder of a document's lines, shared by the edit control (CEditCtrl),
// the read-only math view and the off-screen holders of the drawing exports. It holds
// the lines, the two selection ends, the font set (first base) and the colours.
//
// Virtual slots, in order: Layout, Reformat, NotifyParent, SetSelection,
// GetSelectionStart, GetSelectionEnd, LoadBody, TextOutEx, NumberHeadings. The holder's
// own versions are the quiet ones (a holder without a window); the control overrides
// Reformat, NotifyParent, SetSelection, the selection ends and TextOutEx.
//
// Style flags (the window style bits of a control; 0 for holders without a window):
// see EditStyle below. Ownership: the holder owns its lines and the marked-range
// regions; the caret and anchor nodes point into the lines.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "editctl/model/LineBlock.h"
#include "editctl/model/LineBlocks.h"
#include "editctl/model/LineNavigation.h"
#include "editctl/render/FontSet.h"
#include "editctl/render/LineLayout.h"
#include "editctl/window/ColorInfo.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/win/types.h"
#include "platform/xml/Node.h"

// Style flags of the control (window style bits).
enum EditStyle : std::uint32_t {
  QLS_READONLY = 0x1,           // every editing command refuses
  QLS_DIALOG = 0x2,             // a field in a dialog: no paragraph breaks
  QLS_NOPAGEFRAME = 0x4,        // plain display without pages
  QLS_MATHINPUT = 0x8,          // start in math input mode
  QLS_NOTITLESPACE = 0x10,      // the page title line takes no room
  QLS_ARROWCURSOR = 0x20,       // the pointer stays the arrow over the pages
  QLS_STEPDISPLAY = 0x40,       // step-by-step display
  QLS_NOCTRLSWITCH = 0x80,      // Ctrl alone does not switch the input mode
  QLS_NOVSCROLL = 0x100,
  QLS_NOHSCROLL = 0x200,
  QLS_LINESTYLELABELS = 0x400,  // line-style labels (only with QLS_NOPAGEFRAME)
  QLS_NOSPEECHECHO = 0x1000,    // speech echo off at start
  QLS_KEEPCARETLINE = 0x2000,   // the caret line stays marked without focus
  QLS_TABTODIALOG = 0x4000,
  QLS_ENTERTODIALOG = 0x8000,
};

// A marked range: start line and index, end line and index, two values kept with it.
struct MarkedRange {
  int startLine = 0;
  int startIndex = 0;
  int endLine = 0;
  int endIndex = 0;
  int kept[2] = {0, 0};
};

class CEditBase : public CFontSet, public tagQLCOLORINFO, public ILineBlockHolder, public IColumnEditHost {
 public:
  static constexpr std::string_view kDefaultFaceName = "MS UI Gothic";
  // A highlight level no recognition cost reaches: nothing is highlighted until set.
  static constexpr std::uint8_t kNoHighlight = 0;

  CEditBase(std::uint32_t styleFlags, std::uint16_t layoutWord);
  ~CEditBase() override;
  CEditBase(const CEditBase&) = delete;
  CEditBase& operator=(const CEditBase&) = delete;

  // --- virtual slots ---
  // Lays the lines out at `width` (LayoutLine) and stacks them one row gap apart;
  // returns the height laid out. Mode 0 lays out every line. Mode 1, the pass after an
  // edit, lays out only the lines that need it (marked changed, rows forgotten, never
  // laid out); every other line keeps its layout and moves to its place. When the line
  // list knows which lines were told changed (no line added or removed since the last
  // pass), only those are visited and the lines after them moved, so a keystroke costs
  // what its line costs, not what the document holds. A change of width, fonts or
  // display options asks for mode 0. A line laid out is no longer marked changed.
  virtual int Layout(HDC dc, int mode, bool collectRegion, int width, int height);
  // Renumbers the headings (the control also lays the changed lines out again).
  void Reformat(int mode, int redraw) override;
  void NotifyParent(int code) override;
  bool SetSelection(CCharNode* caret, CCharNode* anchor, int reserved, int flag) override;
  virtual CCharNode* GetSelectionStart() const;
  virtual CCharNode* GetSelectionEnd() const;
  // Rebuilds the lines from the `body` below node; the body reader attaches here.
  // Returns 0 when read, -1 when no body reader exists or no body was found.
  virtual int LoadBody(const xml::Node& markup);
  virtual int TextOutEx(HDC dc, int x, int y, UINT options, const RECT* rect, const char16_t* text, int count,
                        bool skip);
  virtual int NumberHeadings();

  // What line layout reads of this holder (fonts, spacing, labels, options); the holder's
  // pass and the control's page pass lay their lines out with it.
  LineLayoutHolder LineLayoutSettings();
  // Whether a pass over the changed lines lays this line out again: it changed, it was
  // never laid out, or it is a styled line (its label may have changed with other lines).
  static bool LineNeedsLayout(const CLineBlock& line);

  // --- ILineBlockHolder ---
  CCharNode* GetCaretNode() const override { return caretNode; }
  CCharNode* GetAnchorNode() const override { return anchorNode; }
  // The holder answers the column command of aligned arrays itself.
  IColumnEditHost* GetColumnEditHost() override { return this; }

  // --- IColumnEditHost: the keys as the input being handled has them ---
  // A holder without an edit history records nothing; the control records for undo.
  void RecordLineChange(CCharNodes& line) override;
  bool IsControlKeyDown() const override;
  bool IsShiftKeyDown() const override;

  // --- queries and small setters ---
  void UpdateMargins();
  CCharNode* GetCurrentNode() const { return caretNode; }
  bool HasSelection() const { return caretNode != anchorNode; }
  CCharNode* GetNodeAt(int line, int flatIndex) const;
  bool GetColorInfo(tagQLCOLORINFO* out) const;
  bool SetColorInfo(const tagQLCOLORINFO* info);
  bool GetChemicalInput() const { return chemicalInput; }
  // True only when the value changed.
  bool SetChemicalInput(bool on);
  // With an empty selection, selects the word at the caret: a run of math nodes, or of
  // printable text characters; false when nothing changed.
  bool SelectWordAtCaret();
  CCharNode* FindNodeByAttribute(std::string_view name, std::string_view value, bool select);
  int CollectAnchorNodes(std::vector<CCharNode*>& out, bool needId, bool needHref) const;
  std::uint32_t GetStyleFlags() const { return styleFlags; }
  // The line list reads the single-line, formula-only and line-tag bits, which share
  // their values with QLS_DIALOG, QLS_MATHINPUT and QLS_LINESTYLELABELS.
  std::uint32_t GetLineHolderOptions() const override { return styleFlags; }

  // --- fields ---
  CCharNode* caretNode = nullptr;   // where editing takes place; null in an empty holder
  CCharNode* anchorNode = nullptr;  // the other selection end; the caret node when none
  CLineBlocks lines;                // lines.owner is this holder
  std::uint8_t highlightLevel = kNoHighlight;
  RECT extent{};
  std::uint32_t styleFlags = 0;
  std::uint16_t layoutWord = 0;
  int firstSectionNumber = 1;
  int gapDivisorX = 5;
  int gapDivisorY = 2;
  bool narrowFont = false;
  bool layoutSwitch1 = true;
  bool layoutSwitch2 = false;
  bool notificationsSuppressed = false;
  bool highlightMode = false;
  HRGN markedRegions[2] = {nullptr, nullptr};  // owned
  MarkedRange markedRanges[2];
  // While a reading highlight is repainted, frame pictureInHandFrame (1-based) of this
  // animated picture is shown in its place; none otherwise.
  const IPictureData* pictureInHand = nullptr;
  int pictureInHandFrame = 0;
  bool chemicalInput = false;
  int textSpacing = 1;
  int secondSpacing = 1;
  int extraLineGap = 1;
  // Added to characters 160-223 before output (holders of the scalable drawing exports).
  std::uint16_t halfwidthOffset = 0;
  // Text measured by its extent, not by its drawing rectangle (scalable drawing exports).
  bool exactMeasure = false;

 protected:
  // Which pass placed the lines last. A pass over the changed lines moves the others by
  // what its own last pass left, so after the other pass it lays every line out.
  enum class LinePlacement { None, Stacked, Pages };
  LinePlacement linePlacement = LinePlacement::None;

 private:
  // Lays one line out with its top at y; false when it cannot be (layout off, no nodes).
  using LineLayouter = std::function<bool(CLineBlock& line, int y)>;
  // The two ways of Layout; both return where a line after the last would go and
  // collect the lines they could not lay out.
  int LayOutEveryLine(bool all, int gap, const LineLayouter& layOut, std::vector<CLineBlock*>& unplaced);
  int LayOutToldLines(std::vector<CLineBlock*>& told, int gap, const LineLayouter& layOut,
                      std::vector<CLineBlock*>& unplaced);

  bool linesUnplaced_ = false;  // the last pass left a line unplaced: the next one visits every line
  // The first section number the headings were last numbered from, and the last number.
  int numberedFrom_ = 0;
  int lastSectionNumber_ = 0;
};
