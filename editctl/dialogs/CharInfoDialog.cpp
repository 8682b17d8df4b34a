/*
 * Shows one document node as a text report with check boxes for its flag bits, and walks from it
 * to its neighbours. NodeReport gathers the text as UTF-8 through the Put helpers and converts it
 * to UTF-16 once at the end. The dialog's start and the Parent, Prev and Next buttons go through
 * Show, which replaces node_, the state that the report, the boxes and the next move share. The
 * node is borrowed, so it must stay alive while the dialog shows it. The caption's double click is
 * separate: it changes the library's current markup version, not the node.
 */
#include "editctl/dialogs/CharInfoDialog.h"

#include <QCheckBox>
#include <QEvent>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdarg>
#include <cstdio>

#include "editctl/base/FrameUi.h"
#include "editctl/base/OmlTemplates.h"
#include "editctl/base/UiLanguage.h"
#include "editctl/model/CharLinks.h"
#include "editctl/model/CharNode.h"
#include "editctl/model/CharNodes.h"
#include "editctl/model/LineBlock.h"
#include "editctl/model/LinkKind.h"
#include "editctl/model/SpanData.h"
#include "editctl/window/EditCtrl.h"
#include "editctl/window/PrivateMessages.h"
#include "platform/codetable/CodeData.h"
#include "platform/text/Encoding.h"
#include "platform/ui/OwnerWindow.h"
#include "platform/win/UiText.h"

namespace char_info {

namespace {

constexpr char kLineEnd[] = "\r\n";

// One printf-formatted piece of the report (UTF-8).
[[gnu::format(printf, 2, 3)]] void Put(std::string& out, const char* format, ...) {
  // One call adds at most 511 bytes, the buffer less its terminator; table markup and ruby, which
  // can be longer, are appended to the report directly.
  char buffer[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  out += buffer;
}

std::string Utf8(std::u16string_view text) { return text::Utf16ToUtf8(text); }

const char* KindName(int kind) {
  // The kind is the index into these names, 0 for TEXT to 5 for MATH+LaTeX; any other value gives
  // an empty string and leaves the MODE line without a name.
  constexpr const char* kNames[] = {"TEXT", "LaTeX", "TEXT+SUP", "TEXT+SUB", "MATH", "MATH+LaTeX"};
  return kind >= 0 && kind < static_cast<int>(std::size(kNames)) ? kNames[kind] : "";
}

// Gives the constant's own name for a style; PutPlace prints the number beside it, so a style
// reported as Unknown can still be told apart.
const char* BoxStyleName(int style) {
  switch (style) {
    case QLBOX_NONE: return "QLBOX_NONE";
    case QLBOX_NORMAL: return "QLBOX_NORMAL";
    case QLBOX_DOUBLE: return "QLBOX_DOUBLE";
    case QLBOX_ROUND: return "QLBOX_ROUND";
    case QLBOX_BROUND: return "QLBOX_BROUND";
    case QLBOX_SHADOW: return "QLBOX_SHADOW";
    case QLBOX_CIRCLE: return "QLBOX_CIRCLE";
    case QLBOX_HIDE: return "QLBOX_HIDE";
    case QLBOX_WAKA_REMARK: return "QLBOX_WAKA_REMARK";
    case QLBOX_EQNO: return "QLBOX_EQNO";
    case QLBOX_LEQNO: return "QLBOX_LEQNO";
    case QLBOX_ADDITIONALSTART: return "QLBOX_ADDITIONALSTART";
    case QLBOX_RUBY: return "QLBOX_RUBY";
    default: return "Unknown";
  }
}

void PutCodeRecord(std::string& out, const tagCODEDATA& code) {
  Put(out, "UNICODE\t0x%04X%s", code.unicode, kLineEnd);
  Put(out, "String\t%s%s", code.name, kLineEnd);
  Put(out, "OCRCODE\t0x%04X%s", code.code, kLineEnd);
  Put(out, "DISPCODE\t0x%04X%s", code.dispChar, kLineEnd);
  // The font record and the category may both be null and then print as empty fields. The face
  // name is kept in a local string so that the pointer handed to Put stays valid during the call.
  const std::string face = code.logFont != nullptr ? Utf8(code.logFont->lfFaceName) : std::string();
  Put(out, "FONTNAME\t%s%s", face.c_str(), kLineEnd);
  const tagCODECATEGORY* category = code.category;
  Put(out, "CATEGORY\t%s %s%s", category != nullptr ? category->name : "",
      category != nullptr ? category->displayName : "", kLineEnd);
  Put(out, "Math Level\t%d%s", code.DisplayLevel(), kLineEnd);
}

void PutCharacter(std::string& out, const CCharNode& node) {
  // The code record is preferred; a node without one is described by its text if it is a text
  // node, and by its character code and display name otherwise.
  if (const tagCODEDATA* code = node.GetCodeDataForDisplay(false)) {
    PutCodeRecord(out, *code);
  } else if (node.IsTextNode()) {
    // A grapheme cluster: its text and each UTF-16 unit of it.
    const std::u16string& cluster = node.Text();
    // The number in brackets counts UTF-16 units, not visible characters: the single character
    // U+1F600 prints (2), and its CODES line reads [D83D][DE00].
    Put(out, "Clustra\t%s (%d)%s", Utf8(cluster).c_str(), static_cast<int>(cluster.size()), kLineEnd);
    out += "CODES\t";
    for (const char16_t unit : cluster) Put(out, "[%04X]", static_cast<unsigned>(unit));
    out += kLineEnd;
    out += kLineEnd;
  } else {
    std::u16string name;
    node.GetDisplayName(name);
    Put(out, "UNICODE\t0x%04X%s", static_cast<unsigned>(node.GetCharCode()), kLineEnd);
    Put(out, "String \t\"%s\"%s", Utf8(name).c_str(), kLineEnd);
  }
}

void PutPlace(std::string& out, CCharNode& node) {
  // The size is taken from the same rectangle as the corners: (10,20)-(50,45) prints 40x25.
  RECT r{};
  node.GetRectWithLinks(r);
  Put(out, "Rect\t(%d,%d)-(%d,%d)%s", r.left, r.top, r.right, r.bottom, kLineEnd);
  Put(out, "Size\t%dx%d%s", r.right - r.left, r.bottom - r.top, kLineEnd);
  if (node.IsUnderline()) Put(out, "Font-UnderLine:On%s", kLineEnd);
  if (node.IsStrike()) Put(out, "Font-Strile:On%s", kLineEnd);
  // A node may have no line block; the line's rectangle is then left out and the Line Index
  // further down prints -1.
  if (const auto* line = static_cast<const CLineBlock*>(node.GetLineBlock())) {
    const RECT& l = line->rect;
    Put(out, "  Line Rect\t(%d,%d)-(%d,%d)%s", l.left, l.top, l.right, l.bottom, kLineEnd);
    Put(out, "  Line Size\t%dx%d%s", l.right - l.left, l.bottom - l.top, kLineEnd);
  }
  const int box = node.StoredBoxStyle();
  Put(out, "BoxStyle\t%d(%s)%s", box, BoxStyleName(box), kLineEnd);
  const auto* line = static_cast<const CLineBlock*>(node.GetLineBlock());
  Put(out, "Line Index\t%d%s", line != nullptr ? line->index : -1, kLineEnd);
  Put(out, "Node Index\t%d(by Line %d)%s", node.index, node.flatIndex, kLineEnd);
}

// The table markup one tag a line.
std::string TableLines(std::u16string_view xmlText) {
  // The first pass puts a newline before each opening angle bracket and after each closing one. It
  // can work byte by byte, since the bytes of a multi-byte UTF-8 character are all 0x80 or above
  // and never match a bracket.
  std::string text = Utf8(xmlText);
  std::string spread;
  for (const char c : text) {
    if (c == '>') {
      spread += ">\n";
    } else if (c == '<') {
      spread += "\n<";
    } else {
      spread += c;
    }
  }
  std::string out;
  for (std::size_t i = 0; i < spread.size(); ++i) {
    // The second pass writes only the last newline of a run, as CR LF. Two adjacent tags have two
    // newlines between them after the first pass and so end up one line apart, with no blank line.
    // Markup that begins with a tag still gets one line end in front of it.
    if (spread[i] != '\n') {
      out += spread[i];
    } else if (i + 1 >= spread.size() || spread[i + 1] != '\n') {
      out += kLineEnd;
    }
  }
  return out;
}

}  // namespace

std::u16string NodeReport(CCharNode& node) {
  std::string out;
  Put(out, "MODE\t%s%s", KindName(node.GetEffectiveKind()), kLineEnd);
  Put(out, "FLAGS  \t0x%08X%s", node.flags, kLineEnd);
  PutCharacter(out, node);
  Put(out, "Font Type\t%d%s", node.GetFontIndex(), kLineEnd);
  Put(out, "Font Size\t%d%s", node.GetLimitPlacement(), kLineEnd);
  // One number is enough when the two levels agree; when they differ, the display level follows in
  // brackets, so a size level of 1 with a display level of 2 prints 1(2).
  if (node.GetSizeLevel() == node.GetDisplayLevel()) {
    Put(out, "Font Level\t%d%s", node.GetSizeLevel(), kLineEnd);
  } else {
    Put(out, "Font Level\t%d(%d)%s", node.GetSizeLevel(), node.GetDisplayLevel(), kLineEnd);
  }
  PutPlace(out, node);
  if (const int count = node.links.GetCount(); count > 0) {
    Put(out, "--- Sub Nodes is %d ---%s", count, kLineEnd);
    for (int k = 0; k < count; ++k) {
      const CCharNodes* link = node.links.GetItem(k);
      const std::string name(LinkKindName(link->linkKind, true, false));
      Put(out, "      Type=0x%02X(%s) Nodes=%d%s", static_cast<unsigned>(link->linkKind), name.c_str(),
          link->GetCount(), kLineEnd);
    }
    out += kLineEnd;
  }
  // Span data can exist without any values; testing the count as well keeps the heading from
  // standing alone.
  if (const CSpanData* span = node.SpanData(); span != nullptr && span->GetCount() > 0) {
    Put(out, "SPAN Attributes%s", kLineEnd);
    for (const auto& [key, value] : span->Values()) {
      Put(out, "  %s=\"%s\"%s", key.c_str(), Utf8(value).c_str(), kLineEnd);
    }
  }
  if (node.HasTable()) {
    Put(out, "--- Table XML Data---------%s", kLineEnd);
    out += TableLines(node.TableData()->element.xml());
  }
  if (const std::optional<std::u16string>& ruby = node.RubyText(); ruby.has_value()) {
    Put(out, "--- RUBY ---------%s", kLineEnd);
    out += Utf8(*ruby);
  }
  return text::Utf8ToUtf16(out);
}

// Each suffix begins with a space because it is appended straight to the caption; the empty result
// for other versions leaves the caption as it is.
std::u16string VersionSuffix(int version) {
  switch (version) {
    case 260: return u" Oml-Ver2.6 / Omlx-Ver3.3";
    case 250: return u" Oml-Ver2.5 / Omlx-Ver3.2";
    case 240: return u" Oml-Ver2.4";
    default: return {};
  }
}

}  // namespace char_info

namespace {

using namespace char_info;

constexpr int kTemplateId = 125;

// The values index kTexts, so a new entry must go to the same position in both.
enum class Text { Caption, Parent, Prev, Next, Ok, Report, BoxStyle, BoxStyleNumber };
constexpr UiText kTexts[] = {
    {u"文字ノード情報", u"CharNode Information"},
    {u"親ノードへ(&P)", u"Move to &Parent Node"},
    {u"前のノード(&V)", u"Pre&v Node"},
    {u"次のノード(&N)", u"&Next Node"},
    {u"OK", u"OK"},
    {u"ノード情報", u"Node report"},
    {u"囲みスタイル", u"Box Style"},
    {u"囲みスタイルの番号", u"Box style number"},
};

// The flag boxes' labels, in the order of kFlagBoxes.
constexpr UiText kFlagTexts[] = {
    {u"更新フラグ", u"Update Flag"},
    {u"太字フラグ(テキスト/上付き/下付き)", u"Bold Flag(TEXT/SUP/SUB)"},
    {u"斜体フラグ(テキスト/上付き/下付き)", u"Italic Flag(TEXT/SUP/SUB)"},
    {u"下線フラグ", u"Underline Flag"},
    {u"打消し線フラグ", u"Strikeout Flag"},
    {u"削除フラグ", u"Delete Flag"},
    {u"<MathPar> 左括弧", u"<MathPar> Left Par"},
    {u"<MathPar> 右括弧", u"<MathPar> Right Par"},
    {u"囲みスタイル", u"Box Style"},
    {u"画像フラグ", u"Image Flag"},
    {u"左折り返しフラグ", u"Wordwrap Left Flag"},
    {u"隠し文字", u"Hidden Char"},
    {u"エラーフラグ", u"Error Flag"},
    {u"筆算フラグ", u"Hissan Flag"},
    {u"拡張フラグ", u"Extra Flag"},
    {u"<SPAN>", u"<SPAN>"},
};
// Labels and boxes are paired by index: label 10, Wordwrap Left Flag, belongs to box 9013 and bit
// 11. The check catches a missing or extra entry but not a changed order, so both lists must be
// edited together.
static_assert(std::size(kFlagTexts) == std::size(kFlagBoxes));

std::u16string Words(Text which) { return std::u16string(UiTextOf(kTexts, which).In(IsJapaneseThreadLocale())); }

}  // namespace

CCharInfoDlg::CCharInfoDlg(CEditCtrl* control, CCharNode* node, QWidget* parent)
    : CDialogRs(kTemplateId, parent, FrameUi().resources), control_(control), node_(node) {
  caption_ = Words(Text::Caption);
  SetCaption(caption_);
  auto* report = static_cast<QPlainTextEdit*>(AddEdit(kIdReport, {.multiLine = true, .readOnly = true}));
  SetAccessibleName(kIdReport, Words(Text::Report));
  // The report reads as a tooltip does, in a serif face of 20 pixels.
  QFont font(QStringLiteral("Times New Roman"));
  font.setPixelSize(20);
  report->setFont(font);
  // Names and values in the report are separated by tabs, so the wide tab stop lines the values up
  // in a column; with wrapping off, each report line stays one line on screen.
  report->setTabStopDistance(80);
  report->setLineWrapMode(QPlainTextEdit::NoWrap);
  QPalette colours = report->palette();
  // The colours come from the palette's tooltip roles rather than fixed values, so the report
  // matches the colour scheme in force when the dialog is built.
  colours.setColor(QPalette::Base, colours.color(QPalette::ToolTipBase));
  colours.setColor(QPalette::Text, colours.color(QPalette::ToolTipText));
  report->setPalette(colours);
  report->setMinimumSize(420, 380);

  auto* flags = new QGridLayout;
  const bool japanese = IsJapaneseThreadLocale();
  for (std::size_t i = 0; i < std::size(kFlagBoxes); ++i) {
    flags->addWidget(AddCheckBox(kFlagBoxes[i].id, UiTextOf(kFlagTexts, i).In(japanese)), static_cast<int>(i), 0);
  }
  auto* boxStyle = new QHBoxLayout;
  QLabel* label = AddStatic(ui::IDC_STATIC, Words(Text::BoxStyle));
  boxStyle->addWidget(label);
  boxStyle->addWidget(AddStatic(kIdBoxStyle, u"0"));
  // The static text holds a bare number, which would mean nothing when read aloud without this
  // name.
  SetAccessibleName(kIdBoxStyle, Words(Text::BoxStyleNumber));
  auto* side = new QVBoxLayout;
  side->addLayout(flags);
  side->addLayout(boxStyle);
  side->addWidget(AddButton(kIdParent, Words(Text::Parent)));
  side->addWidget(AddButton(kIdPrev, Words(Text::Prev)));
  side->addWidget(AddButton(kIdNext, Words(Text::Next)));
  side->addStretch();
  side->addWidget(AddButton(IDOK, Words(Text::Ok), true));
  auto* main = new QHBoxLayout(this);
  main->addWidget(report, 1);
  main->addLayout(side);

  // The boxes show the node; a click changes nothing in it, so the box goes back.
  for (const FlagBox& box : kFlagBoxes) OnClicked(box.id, [this] { ShowFlags(); });
  // The handlers read node_ at the time of the click, so each move starts from the node now shown,
  // not from the one the dialog was opened with.
  OnClicked(kIdParent, [this] { Show(node_ != nullptr ? node_->GetParentNode() : nullptr); });
  OnClicked(kIdPrev, [this] { Show(node_ != nullptr ? node_->GetPrev(false, false) : nullptr); });
  OnClicked(kIdNext, [this] { Show(node_ != nullptr ? node_->GetNext(false, false) : nullptr); });
  // Only the Parent button is disabled when there is nowhere to go. Prev and Next stay enabled,
  // and at either end Show receives null and does nothing.
  OnUpdate(kIdParent,
           [this](ui::CommandUpdate& update) { update.Enable(node_ != nullptr && node_->GetParentNode() != nullptr); });
}

bool CCharInfoDlg::OnInitDialog() {
  CDialogRs::OnInitDialog();
  // caption_ keeps the plain caption, so the suffix is always added afresh and repeated version
  // switches do not pile up suffixes.
  SetCaption(caption_ + VersionSuffix(Qlt_GetCurrentOmlVersion()));
  Show(node_);
  return true;
}

// Another node: the report and the boxes show it; no node (none before the first, say)
// leaves the dialog as it was.
void CCharInfoDlg::Show(CCharNode* node) {
  if (node == nullptr) return;
  node_ = node;
  Item(kIdReport).SetText(NodeReport(*node));
  if (auto* report = qobject_cast<QPlainTextEdit*>(Item(kIdReport).Widget())) {
    // The cursor goes back to the start so that each new node's report is read from its first
    // line.
    report->moveCursor(QTextCursor::Start);
    report->ensureCursorVisible();
  }
  ShowFlags();
  // The Parent button's state depends on node_, so the update handlers run after the node has been
  // replaced.
  RunIdleUpdate();
}

void CCharInfoDlg::ShowFlags() {
  // Each box tests its own bit: flags 0x00040003 have bits 0, 1 and 18 set and check boxes 9003,
  // 9004 and 9015. Without a node the flags count as 0, which clears every box.
  const std::uint32_t flags = node_ != nullptr ? node_->flags : 0;
  for (const FlagBox& box : kFlagBoxes)
    Item(box.id).SetCheck(((flags >> box.bit) & 1u) != 0 ? BST_CHECKED : BST_UNCHECKED);
  // The style is a number spread over bits 12 to 17, so it is masked and shifted down rather than
  // shown as a box: flags 0x00003000 give 3.
  Item(kIdBoxStyle).SetText(text::Utf8ToUtf16(std::to_string((flags & NF_BOXSTYLE_MASK) >> NF_BOXSTYLE_SHIFT)));
}

void CCharInfoDlg::SwitchMarkupVersion() {
  const int before = Qlt_GetCurrentOmlVersion();
  const int now = Qlt_SetCurrentOmlVersion(before == 260 ? 250 : 260);
  // The parent is notified only if the version really changed, by comparing what the setter
  // returned with the version before; the caption is refreshed either way from the version in
  // force.
  if (now != before && control_ != nullptr) control_->NotifyParent(QLN_VERSIONCHANGE);
  SetCaption(caption_ + VersionSuffix(Qlt_GetCurrentOmlVersion()));
}

bool CCharInfoDlg::event(QEvent* event) {
  // The caption is the window frame's: its double click comes as a non-client event.
  if (event->type() == QEvent::NonClientAreaMouseButtonDblClick) {
    SwitchMarkupVersion();
    // Returning true ends the handling here, so the base class does not act on the double click as
    // well.
    return true;
  }
  return CDialogRs::event(event);
}

bool ShowCharInfoDialog(CEditCtrl* control, CCharNode* node) {
  // A null node is refused before any window is built. The control may be null: the owner is then
  // resolved from a null handle, and a version switch notifies nobody.
  if (node == nullptr) return false;
  CCharInfoDlg dialog(control, node, ui::ResolveOwner(control != nullptr ? control->hwnd : nullptr));
  return dialog.DoModal() == IDOK;
}
