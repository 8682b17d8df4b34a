/*
 * Turns constant tables into the objects the cell content dialog shows and listens to: menu,
 * toolbars, accelerators, tooltips and icons. The builders walk their tables in order and give a
 * fresh model on each call, while icons are rendered on first request and kept. InputModeFor,
 * ToggledMathMode and BoxKindFor hold no editor state: the caller passes the mode or box kind read
 * from the edit control and applies the answer itself. The command id ties the tables together, so
 * a new command needs a row in each table where it should appear.
 */
#include "editctl/tables/CellContentDialogMenu.h"

#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <map>
#include <string_view>

#include "editctl/tables/CellContentIconData.h"
#include "platform/win/VirtualKeys.h"

namespace cell_content {
namespace {

// One line of menu 202: a popup opens a level, End closes it.
enum class Row { Item, Separator, Popup, End };
// The rows form a tree written depth first: what follows a Popup belongs to it until the matching
// End. BuildCellContentMenu relies on each Popup having exactly one End.
struct MenuRow {
  Row row;
  // Used for Item rows alone; Popup, Separator and End carry 0.
  int id;
  // The part after the tab only displays a shortcut. The key itself is bound in
  // CellContentAccelerators, so a changed shortcut has to be changed in both places.
  std::u16string_view japanese;
  std::u16string_view english;
};

// Handwriting input (32798) is not listed: the pad's library does not exist on this system.
// The Japanese resource's "無音に設定" (3419) and "話者切り替え" (4105) are not listed
// either: neither has any effect in this edit control.
constexpr MenuRow kMenu[] = {
    {Row::Popup, 0, u"ファイル(&F)", u"&File"},
    {Row::Item, kCmdOk, u"決定(&O)", u"&Ok"},
    {Row::Item, kCmdCancel, u"閉じる(&X)", u"E&xit"},
    {Row::End, 0, {}, {}},
    {Row::Popup, 0, u"編集(&E)", u"&Edit"},
    {Row::Item, kCmdCut, u"切り取り(&T)\tCtrl+X", u"Cu&t\tCtrl+X"},
    {Row::Item, kCmdCopy, u"コピー(&C)\tCtrl+C", u"&Copy\tCtrl+C"},
    {Row::Item, kCmdPaste, u"貼り付け(&P)\tCtrl+V", u"&Paste\tCtrl+V"},
    {Row::Separator, 0, {}, {}},
    {Row::Item, kCmdUndo, u"元に戻す(&U)\tCtrl+Z", u"&Undo\tCtrl+Z"},
    {Row::Item, kCmdRedo, u"やり直し(&R)\tCtrl+Y", u"&Redo\tCtrl+Y"},
    {Row::Separator, 0, {}, {}},
    {Row::Item, kCmdCopyAsImage, u"選択範囲を画像としてコピー", u"Copy as Image"},
    {Row::Item, kCmdPasteMetafile, u"拡張メタファイルを貼り付け", u"Paste Enhanced Metafile "},
    {Row::End, 0, {}, {}},
    {Row::Popup, 0, u"挿入(&N)", u"I&nsert"},
    {Row::Item, kCmdInsertGraphic, u"画像の挿入(&I)", u"&Insert Graphic"},
    {Row::Separator, 0, {}, {}},
    {Row::Item, kCmdShortPause, u"短いポーズを挿入\tCtrl+Shift+S", u"Short Pause"},
    {Row::Item, kCmdLongPause, u"長いポーズを挿入\tCtrl+Shift+L", u"Long Pause"},
    {Row::Item, kCmdHighlightSplit, u"ハイライト分割を挿入\tCtrl+Shift+/", u"Highlight Split"},
    {Row::End, 0, {}, {}},
    {Row::Popup, 0, u"書式(&O)", u"F&ormat"},
    {Row::Item, kCmdTextMode, u"テキストモード(&T)", u"&Text Mode"},
    {Row::Item, kCmdMathMode, u"数式モード(&M)", u"&Math Mode"},
    {Row::Item, kCmdSuperscript, u"脚注書式(上付き)(&S)", u"Footnote(&super)"},
    {Row::Item, kCmdSubscript, u"脚注書式(下付き)(&U)", u"Footnote(s&ub)"},
    {Row::Separator, 0, {}, {}},
    {Row::Item, kCmdItalic, u"斜体(&I)", u"&Italic"},
    {Row::Item, kCmdBold, u"太字(&B)", u"&Bold"},
    {Row::Separator, 0, {}, {}},
    {Row::Popup, 0, u"囲み線(&A)", u"Fr&ame Line"},
    {Row::Item, kCmdBoxStandard, u"標準(&S)", u"&Standard"},
    {Row::Item, kCmdBoxDouble, u"二重枠(&D)", u"&Double Line"},
    {Row::Item, kCmdBoxRounded, u"角丸枠(&R)", u"&Round Corner"},
    {Row::Item, kCmdBoxBoldRounded, u"太角丸枠(&B)", u"&Bold Round Corner"},
    {Row::Item, kCmdBoxShadow, u"影つき(&A)", u"S&hadow"},
    {Row::Item, kCmdBoxCircle, u"丸囲み(&C)", u"&Circle"},
    {Row::Separator, 0, {}, {}},
    {Row::Item, kCmdBoxReset, u"枠解除(&E)", u"R&eset"},
    {Row::End, 0, {}, {}},
    {Row::Separator, 0, {}, {}},
    {Row::Item, kCmdRuby, u"ルビ設定(&R)", u"&Ruby"},
    {Row::Item, kCmdYomi, u"読み設定(&Y)", u"Yomi(Read Test)"},
    {Row::Separator, 0, {}, {}},
    {Row::Item, kCmdForeColor, u"文字の色(&O)", u"Set f&ore color"},
    {Row::Item, kCmdBackColor, u"背景色(&C)", u"Set ba&ck color"},
    {Row::Item, kCmdFont, u"フォント設定(&F)", u"&Font Setting"},
    {Row::End, 0, {}, {}},
    {Row::Popup, 0, u"機能(&U)", u"Fun&ction"},
    {Row::Popup, 0, u"メニューレベル", u"Math Level"},
    {Row::Item, kCmdLevel1, u"中学校数学", u"Junior High School Math"},
    {Row::Item, kCmdLevel1 + 1, u"高校数学", u"Senior High School Math"},
    {Row::Item, kCmdLevel1 + 2, u"理工系大学数学", u"University Math"},
    {Row::Item, kCmdLevel4, u"専門数学", u"Professional Math"},
    {Row::Item, kCmdLevelNone, u"指定無し", u"No Level Setting"},
    {Row::End, 0, {}, {}},
    {Row::Item, kCmdLevelCustom, u"メニューレベルのカスタマイズ", u"Custom Setting"},
    {Row::End, 0, {}, {}},
    {Row::Popup, 0, u"ヘルプ(&H)", u"&Help"},
    {Row::Item, kCmdAbout, u"バージョン情報(&A)", u"&About"},
    {Row::End, 0, {}, {}},
};

// Toolbar resource 212 in resource order; 0 is a separator.
constexpr int kToolBar[] = {
    kCmdCut,
    kCmdCopy,
    kCmdPaste,
    0,
    kCmdUndo,
    kCmdRedo,
    0,
    kCmdHandwriting,
    0,
    kCmdTextMode,
    kCmdMathMode,
    kCmdChemicalMode,
    kCmdLatexMode,
    kCmdSuperscript,
    kCmdSubscript,
    0,
    kCmdItalic,
    kCmdBold,
    kCmdUnderline,
    kCmdStrikeout,
    0,
    kCmdFont,
    0,
    kCmdBoxToggle,
    kCmdBox7,
    kCmdBoxStandard,
    kCmdBoxDouble,
    kCmdBoxRounded,
    kCmdBoxBoldRounded,
    kCmdBoxShadow,
    kCmdBoxCircle,
    kCmdBox13,
    kCmdBoxReset,
    0,
    kCmdLevel1,
    kCmdLevel1 + 1,
    kCmdLevel1 + 2,
    kCmdLevel4,
    kCmdLevelNone,
    kCmdLevelCustom,
    0,
    kCmdInsertGraphic,
    kCmdForeColor,
    kCmdBackColor,
    kCmdHighlightSplit,
    kCmdShortPause,
    kCmdLongPause,
    kCmdSilence,
    40036,
    7000,
    0,
    kCmdOk,
    kCmdCancel,
    kCmdAbout,
};

// The font button and 7000 open drop-downs; the handwriting button is a check button.
constexpr int kDropDownButtons[] = {kCmdFont, 7000};

// Texts are handed out as they stand, so a %d in one is still to be filled in by whoever shows it.
struct ToolTip {
  int id;
  std::u16string_view japanese;
  std::u16string_view english;
};
constexpr ToolTip kToolTips[] = {
    {kCmdTextMode, u"テキスト", u"Text"},
    {kCmdMathMode, u"数式", u"Math"},
    {kCmdChemicalMode, u"化学式", u"Chemical formula"},
    {kCmdLatexMode, u"LaTeX", u"LaTeX"},
    {kCmdItalic, u"斜体", u"Italic"},
    {kCmdBold, u"太字", u"Bold"},
    {kCmdUnderline, u"下線", u"Underline"},
    {kCmdStrikeout, u"打消し線", u"Strikeout"},
    {kCmdFontSmaller, u"フォントのサイズを小さくする", u"Make the font smaller"},
    {kCmdFontLarger, u"フォントサイズを大きくする", u"Make the font larger"},
    {kCmdHandwriting, u"手書き入力", u"Handwriting input"},
    {kCmdCopy, u"コピー", u"Copy"},
    {kCmdCut, u"切り取り", u"Cut"},
    {kCmdPaste, u"貼り付け", u"Paste"},
    {kCmdUndo, u"元に戻す", u"Undo"},
    {kCmdRedo, u"繰り返す", u"Redo"},
    {kCmdFont, u"フォントサイズ(%dpt)", u"Font size (%dpt)"},
};

// Command -> icon file among the embedded pictures (the program's own command pictures).
struct CommandPicture {
  int id;
  // The name under which the picture is looked up in the embedded icon module. A name that is not
  // found there gives a null icon, not an error.
  std::string_view file;
};
constexpr CommandPicture kPictures[] = {
    {kCmdCut, "edit-cut.svg"},
    {kCmdCopy, "edit-copy.svg"},
    {kCmdPaste, "edit-paste.svg"},
    {kCmdUndo, "edit-undo.svg"},
    {kCmdRedo, "edit-redo.svg"},
    {kCmdTextMode, "mode-text.svg"},
    {kCmdMathMode, "mode-math.svg"},
    {kCmdChemicalMode, "mode-chemistry.svg"},
    {kCmdLatexMode, "mode-tex.svg"},
    {kCmdSuperscript, "text-superscript.svg"},
    {kCmdSubscript, "text-subscript.svg"},
    {kCmdItalic, "format-italic.svg"},
    {kCmdBold, "format-bold.svg"},
    {kCmdUnderline, "format-underline.svg"},
    {kCmdStrikeout, "format-strikeout.svg"},
    {kCmdFont, "font-size.svg"},
    {kCmdFontSmaller, "font-smaller.svg"},
    {kCmdFontLarger, "font-larger.svg"},
    {kCmdBoxStandard, "box.svg"},
    {kCmdBoxDouble, "box-double.svg"},
    {kCmdBoxRounded, "box-rounded.svg"},
    {kCmdBoxBoldRounded, "box-rounded-bold.svg"},
    {kCmdBoxShadow, "box-shadowed.svg"},
    {kCmdBoxCircle, "box-circle.svg"},
    {kCmdBoxReset, "box-remove.svg"},
    {kCmdLevel1, "display-level-1.svg"},
    {kCmdLevel1 + 1, "display-level-2.svg"},
    {kCmdLevel1 + 2, "display-level-3.svg"},
    {kCmdLevel4, "display-level-4.svg"},
    {kCmdInsertGraphic, "import-image.svg"},
};
constexpr int kIconSizes[] = {16, 24};

// Draws the SVG once for each size in kIconSizes, so that QIcon has a sharp pixmap for both 16 and
// 24 pixels instead of scaling one. Text that is not valid SVG gives a null icon.
QIcon MakeIcon(std::string_view svg) {
  QSvgRenderer renderer(QByteArray(svg.data(), static_cast<qsizetype>(svg.size())));
  if (!renderer.isValid()) return {};
  QIcon icon;
  for (int size : kIconSizes) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels; without this fill, the areas the picture leaves unpainted
    // would show garbage.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    // Painting must be finished before the image is turned into a pixmap.
    painter.end();
    icon.addPixmap(QPixmap::fromImage(image));
  }
  return icon;
}

// FVIRTKEY marks the key as a virtual key code, not a character. Letters and digits can still be
// written as 'C' or '0', because their virtual key codes equal their uppercase ASCII codes. The
// command must fit in 16 bits, which the ids up to 57664 do.
ui::Accel Key(std::uint8_t modifiers, std::uint16_t key, int command) {
  return ui::Accel{static_cast<std::uint8_t>(ui::FVIRTKEY | modifiers), key, static_cast<std::uint16_t>(command)};
}

}  // namespace

ui::Menu BuildCellContentMenu(bool japanese) {
  ui::Menu bar;
  // The stack of menus being filled, the innermost last. Within "Frame Line", for example, it
  // holds the bar, "Format" and "Frame Line". A parent gets no new entry while its child is open,
  // so the address taken from AppendPopup is used only as long as the parent's list stays
  // unchanged.
  std::vector<ui::Menu*> open{&bar};
  for (const MenuRow& r : kMenu) {
    const std::u16string_view text = japanese ? r.japanese : r.english;
    switch (r.row) {
      case Row::Item:
        open.back()->AppendCommand(r.id, text);
        break;
      case Row::Separator:
        open.back()->AppendSeparator();
        break;
      case Row::Popup:
        open.push_back(&open.back()->AppendPopup(text));
        break;
      case Row::End:
        // Returns to the parent level. One End too many would take the bar itself off the stack,
        // and the next row would then use back() on an empty vector.
        open.pop_back();
        break;
    }
  }
  return bar;
}

// These are the same two texts as the Help row of kMenu. They are written twice, so a change to
// one must be made in the other, or the title no longer matches the menu.
std::u16string HelpMenuTitle(bool japanese) { return japanese ? u"ヘルプ(&H)" : u"&Help"; }

ui::ToolBarModel BuildCellContentToolBar() {
  ui::ToolBarModel bar;
  bar.controlId = kIdToolBar;
  for (int id : kToolBar) bar.buttons.push_back(id == 0 ? ui::ToolButton::Separator() : ui::ToolButton::Button(id));
  // Drop-downs are marked by command id, so this runs after the buttons have been added.
  for (int id : kDropDownButtons) bar.SetDropDown(id);
  return bar;
}

// Taken from kToolBar, this list leaves the clipboard, undo, handwriting, input mode (text, math,
// chemical, LaTeX), character format and font buttons. Separators have no id and are not covered.
// The vector is built once and lives as long as the program, so the reference may be kept.
const std::vector<int>& RemovedToolBarButtons() {
  static const std::vector<int> removed = {
      kCmdSuperscript, kCmdSubscript,      kCmdBoxToggle,  kCmdBox7,        kCmdBoxStandard,   kCmdBoxDouble,
      kCmdBoxRounded,  kCmdBoxBoldRounded, kCmdBoxShadow,  kCmdBoxCircle,   kCmdBox13,         kCmdBoxReset,
      kCmdLevel1,      kCmdLevel1 + 1,     kCmdLevel1 + 2, kCmdLevel4,      kCmdLevelNone,     kCmdOk,
      kCmdCancel,      kCmdAbout,          7000,           kCmdLevelCustom, kCmdInsertGraphic, kCmdForeColor,
      kCmdBackColor,   kCmdHighlightSplit, kCmdShortPause, kCmdLongPause,   kCmdSilence,       40036};
  return removed;
}

ui::ToolBarModel BuildFontSizeBar() {
  ui::ToolBarModel bar;
  bar.controlId = kIdFontSizeBar;
  bar.buttons = {ui::ToolButton::Button(kCmdFontLarger), ui::ToolButton::Button(kCmdFontSmaller)};
  return bar;
}

// Copy and paste each have two keys. The modifiers are part of the match: Ctrl+V pastes, while
// Ctrl+Shift+V is kCmdVoiceChange. Select all is in neither kMenu nor kToolBar, so Ctrl+A is its
// only entry in these tables.
ui::AcceleratorTable CellContentAccelerators() {
  using ui::FCONTROL;
  using ui::FSHIFT;
  constexpr std::uint8_t kCtrlShift = FCONTROL | FSHIFT;
  return ui::AcceleratorTable({
      Key(FCONTROL, 'C', kCmdCopy),
      Key(FCONTROL, VK_INSERT, kCmdCopy),
      Key(FCONTROL, 'X', kCmdCut),
      Key(FCONTROL, 'V', kCmdPaste),
      Key(FSHIFT, VK_INSERT, kCmdPaste),
      Key(FCONTROL, 'Y', kCmdRedo),
      Key(FCONTROL, 'A', kCmdSelectAll),
      Key(FCONTROL, 'Z', kCmdUndo),
      Key(kCtrlShift, VK_UP, kCmdRuby),
      Key(kCtrlShift, VK_DOWN, kCmdYomi),
      Key(kCtrlShift, 'V', kCmdVoiceChange),
      Key(kCtrlShift, VK_HELP, kCmdHighlightSplit),
      Key(kCtrlShift, 'L', kCmdLongPause),
      Key(kCtrlShift, 'S', kCmdShortPause),
      Key(FCONTROL, '0', kCmdSilence),
  });
}

std::u16string CellContentToolTip(int id, bool japanese) {
  for (const ToolTip& t : kToolTips)
    if (t.id == id) return std::u16string(japanese ? t.japanese : t.english);
  return {};
}

// Makes pixmaps and changes an unlocked map, so it belongs on the GUI thread once the Qt
// application object exists.
QIcon CellContentCommandIcon(int id) {
  static std::map<int, QIcon> made;
  if (const auto it = made.find(id); it != made.end()) return it->second;
  QIcon icon;
  for (const CommandPicture& p : kPictures) {
    if (p.id != id) continue;
    const std::string_view svg = SayvaneEmbeddedText(cell_content_icons::kModule, p.file);
    if (!svg.empty()) icon = MakeIcon(svg);
    break;
  }
  // A null icon is stored too, so a command without a picture is searched for only once.
  made.emplace(id, icon);
  return icon;
}

// Modes 1 and 5 are 0 and 4 with TeX switched on, and most cases move along one of these two axes.
// Only kCmdChemicalMode turns the chemical switch on; the other mode commands turn it off. A
// command that is no mode command gives nullopt.
std::optional<InputModeChange> InputModeFor(int command, int m) {
  switch (command) {
    case kCmdTextMode:
      // TeX is kept when coming from math (5 becomes 1), but choosing text while already in 1
      // drops it and gives 0. The math command mirrors this: 1 becomes 5, and 5 becomes 4.
      return InputModeChange{false, m == 5 ? 1 : 0, false};
    case kCmdMathMode:
      return InputModeChange{false, m == 1 ? 5 : 4, false};
    case kCmdChemicalMode:
      return InputModeChange{true, 4, false};
    case kCmdLatexMode:
      if (m == 1) return InputModeChange{false, 0, false};
      if (m == 5) return InputModeChange{false, 4, false};
      // Here TeX is being switched on: 4 becomes 5, while 0, 2 and 3 become 1. Only this direction
      // asks for the character formats to be cleared; the two lines above, which switch TeX off,
      // leave them alone.
      return InputModeChange{false, m == 4 ? 5 : 1, true};
    case kCmdSuperscript:
      // A second press returns to plain text, and a press in subscript (3) goes straight to
      // superscript (2).
      return InputModeChange{false, m == 2 ? 0 : 2, false};
    case kCmdSubscript:
      return InputModeChange{false, m == 3 ? 0 : 3, false};
    default:
      return std::nullopt;
  }
}

// Applying it twice gives back the first mode, and TeX is kept both ways. The text and math
// commands differ in this, since they can drop TeX.
std::optional<int> ToggledMathMode(int m) {
  switch (m) {
    case 0:
      return 4;
    case 4:
      return 0;
    case 1:
      return 5;
    case 5:
      return 1;
    default:
      return std::nullopt;
  }
}

// Kind 0 means no box and is a valid answer, so callers must test whether there is a value, not
// whether it is zero. With a double box (2) at the caret, kCmdBoxDouble gives 0 and
// kCmdBoxStandard gives 1.
std::optional<int> BoxKindFor(int command, int k) {
  // Each kind command sets its kind, or clears the box when the caret's box already is one.
  static const std::map<int, int> kKinds = {
      {kCmdBoxStandard, 1}, {kCmdBoxDouble, 2}, {kCmdBoxRounded, 3}, {kCmdBoxBoldRounded, 4},
      {kCmdBoxShadow, 5},   {kCmdBoxCircle, 6}, {kCmdBox7, 7},       {kCmdBox13, 13},
  };
  // The toggle and reset commands are not in kKinds, so they have to be answered before the
  // lookup. The toggle removes a box of whatever kind and otherwise sets kind 1.
  if (command == kCmdBoxToggle) return k == 0 ? 1 : 0;
  if (command == kCmdBoxReset) return 0;
  const auto it = kKinds.find(command);
  if (it == kKinds.end()) return std::nullopt;
  return k == it->second ? 0 : it->second;
}

}  // namespace cell_content
