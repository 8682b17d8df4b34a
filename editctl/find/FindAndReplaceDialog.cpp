/*
 * Runs the modal find or replace dialog over an edit control, with two small edit controls as its
 * fields and a CFindReplaceEngine doing the matching. The constructor takes the target's selection
 * as the pattern, mutes its speech echo and builds the widgets; OnInitDialog then creates the
 * engine, fixes the layout and loads the stored texts. Handlers can run before the engine exists,
 * so they test engine_ for null. When a section is exhausted, the search asks the target's parent
 * window for the next one. Closing saves the texts and gives the speech echo back.
 */
#include "editctl/find/FindAndReplaceDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <utility>

#include "editctl/base/FrameUi.h"
#include "editctl/base/LibraryContext.h"
#include "editctl/base/OptionalLibraries.h"
#include "editctl/base/UiLanguage.h"
#include "editctl/dialogs/ReadingEditorHost.h"
#include "editctl/model/LineBlock.h"
#include "editctl/window/EchoTexts.h"
#include "editctl/window/EditCtrl.h"
#include "editctl/window/EditProc.h"
#include "editctl/window/PrivateMessages.h"
#include "editctl/window/SpokenTexts.h"
#include "platform/profile/AppProfile.h"
#include "platform/text/Encoding.h"
#include "platform/ui/QtText.h"
#include "platform/ui/DialogItem.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/OwnerWindow.h"
#include "platform/ui/UiConstants.h"
#include "platform/win/Focus.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Messages.h"
#include "platform/win/QtHost.h"
#include "platform/win/UiText.h"
#include "platform/win/Window.h"
#include "platform/xml/Document.h"
#include "speech/SpeechOutput.h"

using namespace find_replace;

namespace {

// The entries stand in the same order as the rows of kTexts, which Words looks up by this value. A
// text added to one must be added at the same place in the other, or the later words shift.
enum class Text {
  Caption,
  Source,
  Destination,
  StyleCheck,
  Find,
  Next,
  Replace,
  ReplaceNext,
  ReplaceAll,
  Ok,
  Cancel,
  Status,
  SourceToolbar,
  DestinationToolbar,
  ToolText,
  ToolMath,
  ToolChemical,
  ToolTex,
  ToolItalic,
  ToolBold,
  ToolUnderline,
  ToolStrike,
  ToolSuperscript,
  ToolSubscript,
  FindCaption1,
  FindCaption2,
  ReplaceCaption1,
  ReplaceCaption2,
  FindMode1,
  FindMode2,
  ReplaceMode1,
  ReplaceMode2,
  SearchFinished,
  SearchNextSection,
  UnsavedSection,
  UnsavedSections,
  Information,
  Replaced,
  NothingFound,
  ToolTextKeyed,
  ToolMathKeyed,
};
constexpr UiText kTexts[] = {
    {u"検索と置換", u"Find And Replace"},
    {u"検索する内容(&S)", u"&Source"},
    {u"置換後の内容(&D)", u"&Destination"},
    {u"書式を区別しない(&I)", u"&Ignore styles"},
    {u"検索(&F)", u"&Find"},
    {u"次を検索(&N)", u"&Next"},
    {u"置換(&R)", u"&Replace"},
    {u"置換して次へ(&R)", u"&Replace Next"},
    {u"すべて置換(&A)", u"Replace &All"},
    {u"OK", u"OK"},
    {u"キャンセル", u"Cancel"},
    {u"状態", u"Status"},
    {u"検索する内容のツールバー", u"Source toolbar"},
    {u"置換後の内容のツールバー", u"Destination toolbar"},
    {u"テキスト", u"Text"},
    {u"数式", u"Math"},
    {u"化学式", u"Chemical"},
    {u"TeX入力", u"TeX"},
    {u"斜体", u"Italic"},
    {u"太字", u"Bold"},
    {u"下線", u"Underline"},
    {u"取り消し線", u"Strike-out"},
    {u"上付き", u"Superscript"},
    {u"下付き", u"Subscript"},
    {u"検索", u"Find"},
    {u"検索（数式1文字）", u"Find (One Formula Character)"},
    {u"置換", u"Replace"},
    {u"置換（数式1文字）", u"Replace (One Formula Character)"},
    {u"テキストと数式を検索します。", u"Finds text and formulas."},
    {u"数式の1文字を検索します。", u"Finds one formula character."},
    {u"テキストと数式を置換します。", u"Replaces text and formulas."},
    {u"数式の1文字を置換します。", u"Replaces one formula character."},
    {u"検索/置換が終了しました。", u"Find and replace has finished."},
    {u"検索/置換が終了しました。\n以降のセクションも全て置換しますか？",
     u"Find and replace has finished.\nReplace in all the following sections too?"},
    {u"このセクションの変更はまだ保存されていません。\n保存しないまま次のセクションに進みますか？",
     u"The changes to this section are not saved.\nMove on to the next section without saving them?"},
    {u"このセクションの変更はまだ保存されていません。\n保存しないまま以降のセクションに進みますか？",
     u"The changes to this section are not saved.\nMove on to the following sections without saving them?"},
    {u"情報", u"Information"},
    {u"置換しました", u"replaced"},
    {u"見つかりません", u"not found"},
    {u"テキスト(&T)", u"&Text"},
    {u"数式(&M)", u"&Math"},
};
// Both languages need exactly one %d, because OnReplaceAll hands the text to snprintf as its
// format, with a single int.
constexpr UiTextA kReplacedCount = {"%d件置換しました", "%d replaced"};

// The language is chosen from the thread's locale at the moment of the call, so texts already put
// on widgets keep the language they were built with.
std::u16string Words(Text which) { return std::u16string(UiTextOf(kTexts, which).In(IsJapaneseThreadLocale())); }

// The input-mode buttons of the toolbar of the focused field carry the access keys Alt+T and
// Alt+M (the other toolbar's the same words without them, so that no key is shared): the
// the text of a button with its key, the plain text for the other buttons.
Text ModeKeyText(int offset, Text plain) {
  // A result that differs from plain tells BuildToolbar that the button has an access key; offsets
  // other than Text and Math get plain back.
  return offset == kToolText ? Text::ToolTextKeyed : offset == kToolMath ? Text::ToolMathKeyed : plain;
}

// The display modes' resource items, captions and status texts.
struct ModeTexts {
  const char16_t* captionItem;
  Text caption;
  const char16_t* statusItem;
  Text status;
};
// DisplayMode is the index: 0 find, 1 find one formula character, 2 replace, 3 replace one formula
// character. The rows have to keep this order.
constexpr ModeTexts kModeTexts[] = {
    {u"FindCaption1", Text::FindCaption1, u"FindMode1", Text::FindMode1},
    {u"FindCaption2", Text::FindCaption2, u"FindMode2", Text::FindMode2},
    {u"ReplaceCaption1", Text::ReplaceCaption1, u"ReplaceMode1", Text::ReplaceMode1},
    {u"ReplaceCaption2", Text::ReplaceCaption2, u"ReplaceMode2", Text::ReplaceMode2},
};

// The text at a path of the UI-text resource document, or the fallback.
std::u16string ResourceText(const std::u16string& path, const std::u16string& fallback) {
  std::u16string text;
  // Zero means the lookup succeeded. An empty resource text also leads to the fallback, so a blank
  // entry can't leave a caption or message without words.
  if (CallKXRESAPIGetResourceTextW(path.c_str(), &text) != 0 && !text.empty()) return text;
  return fallback;
}

// The item name is set between single quotes in the path, so it must not contain one itself.
std::u16string DialogItemText(const char16_t* item, Text fallback) {
  return ResourceText(
      u"/resource/dialogs/dialog[@id='Find And Replace']/item[@id='" + std::u16string(item) + u"']/text()",
      Words(fallback));
}

// The settings of the dialog, in the library's settings file.
constexpr char16_t kSection[] = u"SETTINGS\\FindAndReplace";
constexpr char16_t kSourceKey[] = u"Source";
constexpr char16_t kDestinationKey[] = u"Destination";
// Holds 1 when styles are compared, the reverse of the "Ignore styles" box that the user sees.
constexpr char16_t kStyleCheckKey[] = u"StyleCheck";

// Markup kept in the settings file whatever its encoding: every character beyond ASCII
// (and every line break) is written as a character reference, which the markup reads
// back as the same character, so nothing becomes "?" in an ANSI file.
std::u16string EscapeForSettings(std::u16string_view markup) {
  // The input is already markup, so "<", "&" and quotes pass through untouched; only line breaks
  // and characters beyond ASCII are rewritten.
  std::u16string out;
  out.reserve(markup.size());
  for (std::size_t i = 0; i < markup.size(); ++i) {
    char32_t c = markup[i];
    // A surrogate pair is joined first so that it gives one reference: D83D DE00 becomes 0x10000 +
    // (0x3D << 10) + 0x200 = 0x1F600, written as "&#x1F600;". The extra ++i skips the second half.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < markup.size() && markup[i + 1] >= 0xDC00 && markup[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (markup[i + 1] - 0xDC00);
      ++i;
    }
    if (c < 0x80 && c != u'\r' && c != u'\n') {
      out.push_back(static_cast<char16_t>(c));
      continue;
    }
    // The longest reference, "&#x10FFFF;", takes 10 characters and the terminator, so 16 bytes are
    // enough.
    char ref[16];
    std::snprintf(ref, sizeof ref, "&#x%X;", static_cast<unsigned>(c));
    out += text::Utf8ToUtf16(ref);
  }
  return out;
}

// Geometry of the template, in pixels of the client area.
constexpr int kMargin = 8;
// Three margins and the button column come off this width: 480 - 24 - 112 leaves 344 pixels for
// the fields.
constexpr int kDialogWidth = 480;
constexpr int kButtonWidth = 112;
constexpr int kButtonHeight = 24;
constexpr int kButtonGap = 2;
constexpr int kLabelHeight = 16;
constexpr int kToolbarHeight = 24;
constexpr int kEditorHeight = 56;
constexpr int kCheckHeight = 20;
constexpr int kStatusHeight = 20;
constexpr int kCheckGapBelowSource = 4;
constexpr int kToolButtonSize = 20;
constexpr int kToolRowGap = 2;
constexpr int kToolSeparator = 6;

// The five button places of the template's column.
constexpr int ButtonTop(int slot) { return kMargin + slot * (kButtonHeight + kButtonGap); }

// The find-again timer starts after the host's section is in: 50 ms, speech switched
// off again, 50 ms, then the timer's 100 ms.
constexpr int kSectionSettleMs = 50;
constexpr int kFindAgainMs = 100;

constexpr COLORREF kStatusOneCharacter = RGB(0, 0, 255);
constexpr COLORREF kStatusGeneral = RGB(0, 128, 0);

}  // namespace

CFindAndReplaceDialog::CFindAndReplaceDialog(bool findMode, QWidget* parent, CEditCtrl* target)
    : CDialogRs(kTemplateId, parent, FrameUi().resources), findMode_(findMode), target_(target) {
  // The echo is muted as long as the dialog lives. speechWasOn_ remembers that it was on, so a
  // target that was silent before is not switched on at the end.
  if (target_ != nullptr && target_->speechEcho) {
    speechWasOn_ = true;
    target_->speechEcho = false;
  }
  if (target_ != nullptr) {
    // The markup has to be read before the selection is collapsed below, because afterwards there
    // is nothing left to read. A selection without child nodes leaves initialPattern_ null, and
    // LoadInitialTexts then takes the stored search text.
    xml::Node selection;
    if (target_->HasSelection() && target_->GetSelectionXml(&selection) && selection.hasChildNodes()) {
      initialPattern_ = selection;
    }
    CCharNode* start = target_->GetSelectionStart();
    CCharNode* end = target_->GetSelectionEnd();
    if (start != nullptr && end != nullptr && start != end) {
      // The search starts at the selection, so the first Find finds the selected run.
      target_->SetSelection(start, start, 0, 0);
      target_->UpdateWindow();
    }
  }
  timer_ = new QTimer(this);
  timer_->setSingleShot(true);
  // pendingTimer_ is a second guard beside stopping the timer: Cancel and done set it to 0, so a
  // timeout that still gets through does nothing. The search goes on through the same command as a
  // click on Find.
  connect(timer_, &QTimer::timeout, this, [this] {
    if (pendingTimer_ != kFindAgainTimer) return;
    pendingTimer_ = 0;
    SendCommand(kIdFind, BN_CLICKED);
  });
  BuildControls();
}

// Covers a dialog that is destroyed without passing through done. The two flags keep the work from
// being done twice, and the body runs before the members are destroyed, so the fields can still be
// read here.
CFindAndReplaceDialog::~CFindAndReplaceDialog() {
  if (!settingsSaved_) SaveSettings();
  if (speechWasOn_ && target_ != nullptr) {
    target_->speechEcho = true;
    speechWasOn_ = false;
  }
}

// ---- controls

void CFindAndReplaceDialog::MakeEditor(int id, QLabel* label, HWND* editor, CEditCtrl** control,
                                       win::QtWindowHost** host, std::unique_ptr<ReadingEditorHost>* keeper) {
  // The results go out through pointers to members because the callback below keeps those
  // pointers: it can be called before they are filled, which is why it tests *control, and it sees
  // the final values later.
  auto made = std::make_unique<ReadingEditorHost>();
  const int width = kDialogWidth - 3 * kMargin - kButtonWidth;
  if (made->Create(id, width, kEditorHeight,
                   [this, control, editor](int code) {
                     // A field reached by Tab holds its text selected, as a dialog's fields
                     // do: what is typed replaces it. It is said.
                     if (code == EN_SETFOCUS && *control != nullptr) {
                       // Compares the address of the member, not the window handle, so it tells
                       // the two fields apart even before the handle has been stored.
                       GiveModeKeys(editor == &destinationEditor_);
                       (*control)->SelectAllAndSay();
                     }
                     if (code != EN_UPDATE && code != EN_CHANGE) return;
                     UpdateModeDisplay();
                     RunIdleUpdate();  // the find buttons follow the source
                   },
                   QLS_DIALOG) &&
      made->Editor() != nullptr) {
    *editor = made->Editor();
    *control = GetEditControl(*editor);
    *host = new win::QtWindowHost(made->Window(), label->text().remove(QLatin1Char('&')), this);
    (*host)->SetDialogKeys(true);  // Tab, Return and Escape are the dialog's
    *keeper = std::move(made);
    // Both branches register a widget under the id, because PlaceControls asks for it without a
    // test. Without a source control the dialog gets no further than OnInitDialog, which ends it.
    AddCustom(id, *host, u"OrvaneMathEditorControl");
  } else {
    // No window system: an empty stand-in keeps the id registered.
    AddCustom(id, new QWidget(this), u"OrvaneMathEditorControl");
  }
  SetLabel(id, label);
}

// Both toolbars use the same offsets and differ only in the base of their ids, so a button's id is
// base plus offset and one set of handlers serves both, given the right editor.
QWidget* CFindAndReplaceDialog::BuildToolbar(int toolbarId, int base) {
  struct Tool {
    int offset;
    Text name;
    bool check;
  };
  // The order is part of the layout: superscript gets a gap before it and italic opens the second
  // row, so the styles must stay together at the end, led by italic.
  static constexpr Tool kTools[] = {
      {kToolText, Text::ToolText, false},
      {kToolMath, Text::ToolMath, false},
      {kToolChemical, Text::ToolChemical, false},
      {kToolTex, Text::ToolTex, false},
      {kToolSuperscript, Text::ToolSuperscript, true},
      {kToolSubscript, Text::ToolSubscript, true},
      {kToolItalic, Text::ToolItalic, true},
      {kToolBold, Text::ToolBold, true},
      {kToolUnderline, Text::ToolUnderline, true},
      {kToolStrike, Text::ToolStrike, true},
  };
  // Two rows, each button as wide as its whole label: the input modes and the scripts, then
  // the styles (shown only while styles are checked).
  auto* bar = new QWidget(this);
  auto* rows = new QVBoxLayout(bar);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(kToolRowGap);
  auto* row = new QHBoxLayout();
  row->setSpacing(0);
  rows->addLayout(row);
  const bool source = toolbarId == kIdSourceToolbar;
  for (const Tool& tool : kTools) {
    // The stretch ends the first row and keeps its buttons at the left when the bar grows wider
    // than they need.
    if (tool.offset == kToolItalic) {
      row->addStretch();
      row = new QHBoxLayout();
      row->setSpacing(0);
      rows->addLayout(row);
    }
    if (tool.offset == kToolSuperscript) row->addSpacing(kToolSeparator);
    const int id = base + tool.offset;
    QPushButton* button = AddButton(id, Words(tool.name));
    // Wide enough for the text with its key; the source's buttons hold the keys at first.
    if (const Text keyed = ModeKeyText(tool.offset, tool.name); keyed != tool.name) {
      button->setText(ui::ToQString(Words(keyed)));
      button->setMinimumWidth(button->sizeHint().width());
      if (!source) button->setText(ui::ToQString(Words(tool.name)));
    }
    // With the bar as parent, the button is placed by the bar's layout; RegisterWithLocator skips
    // it because its parent is no longer the dialog.
    button->setParent(bar);
    // Only the scripts and styles can be shown pressed; UpdateToolbarButton leaves the other
    // buttons' state alone.
    button->setCheckable(tool.check);
    // A click must not take the focus out of the field, or the field would lose its place and be
    // selected anew on the way back, through the EN_SETFOCUS branch in MakeEditor.
    button->setFocusPolicy(Qt::NoFocus);
    button->setMinimumHeight(kToolButtonSize);
    button->setMinimumWidth(button->sizeHint().width());
    row->addWidget(button);
    // The toolbar is built before its editor, so the lambda keeps only which field it serves and
    // reads the handle at the time of the click. Capturing the handle here would keep the value
    // from before MakeEditor ran.
    OnClicked(id, [this, source, offset = tool.offset] {
      OnToolbarCommand(source ? sourceEditor_ : destinationEditor_, offset);
    });
    OnUpdate(id, [this, source, offset = tool.offset](ui::CommandUpdate& update) {
      UpdateToolbarButton(source ? sourceEditor_ : destinationEditor_, offset, update);
    });
  }
  row->addStretch();
  AddCustom(toolbarId, bar, u"ToolbarWindow32");
  SetAccessibleName(toolbarId, Words(source ? Text::SourceToolbar : Text::DestinationToolbar));
  return bar;
}

// Widgets are created from top to bottom, which in Qt is also the default Tab order. The toolbars
// can be built before their editors because their handlers look the editors up late.
void CFindAndReplaceDialog::BuildControls() {
  SetCaption(Words(Text::Caption));
  QLabel* sourceLabel = AddStatic(kIdSourceLabel, Words(Text::Source));
  BuildToolbar(kIdSourceToolbar, kSourceToolbarBase);
  MakeEditor(kIdSource, sourceLabel, &sourceEditor_, &sourceCtrl_, &sourceHost_, &sourceKeeper_);
  QLabel* destinationLabel = AddStatic(kIdDestinationLabel, Words(Text::Destination));
  BuildToolbar(kIdDestinationToolbar, kSourceToolbarBase + kDestinationToolbarOffset);
  MakeEditor(kIdDestination, destinationLabel, &destinationEditor_, &destinationCtrl_, &destinationHost_,
             &destinationKeeper_);
  AddCheckBox(kIdStyleCheck, Words(Text::StyleCheck));
  AddButton(kIdFind, Words(Text::Find), true);
  AddButton(kIdNext, Words(Text::Next));
  AddButton(kIdReplace, Words(Text::Replace));
  AddButton(kIdReplaceNext, Words(Text::ReplaceNext));
  AddButton(kIdReplaceAll, Words(Text::ReplaceAll));
  AddButton(IDOK, Words(Text::Ok));
  AddButton(IDCANCEL, Words(Text::Cancel));
  status_ = AddStatic(kIdStatus, u"");
  SetAccessibleName(kIdStatus, Words(Text::Status));

  OnClicked(kIdFind, [this] { OnFindNext(kIdFind); });
  OnClicked(kIdNext, [this] { OnFindNext(kIdNext); });
  OnClicked(kIdReplace, [] {});
  OnClicked(kIdReplaceNext, [this] { OnReplaceNext(kIdReplaceNext); });
  OnClicked(kIdReplaceAll, [this] { OnReplaceAll(); });
  OnClicked(kIdStyleCheck, [this] { OnStyleCheckClicked(); });
  // The timer is stopped before the dialog ends, so its timeout can't send another Find into a
  // dialog that is closing.
  OnClicked(IDCANCEL, [this] {
    pendingTimer_ = 0;
    timer_->stop();
    EndDialog(IDCANCEL);
  });
  // These commands need a pattern in the source field. Replace Next also needs a current match, so
  // the user starts with Next, and it becomes available once something is found.
  for (int id : {kIdFind, kIdNext, kIdReplace, kIdReplaceNext, kIdReplaceAll}) {
    OnUpdate(id, [this, id](ui::CommandUpdate& update) {
      const bool pattern = engine_ != nullptr && engine_->HasPattern();
      update.Enable(pattern && (id != kIdReplaceNext || engine_->matchFound));
    });
  }
  // The commands share OnKeyCommand with the shortcuts below, so a command acts the same whichever
  // way it arrives.
  for (int command : {kCmdReading, kCmdRuby, kCmdCycleMode, kCmdItalic, kCmdBold, kCmdUnderline, kCmdStrike,
                      kCmdShortPause, kCmdLongPause, kCmdCopy, kCmdCut, kCmdPaste}) {
    OnCommand(command, 0, [this, command] { OnKeyCommand(command); });
  }

  // The accelerator table: F3 finds; the others act on the focused control.
  const auto key = [this](const QKeySequence& keys, std::function<void()> action) {
    // The window context lets the key work whichever child of the dialog has the focus;
    // OnKeyCommand then drops it if that child is not one of the two fields.
    auto* s = new QShortcut(keys, this);
    s->setContext(Qt::WindowShortcut);
    connect(s, &QShortcut::activated, this, std::move(action));
  };
  // A shortcut doesn't pass through the button's enabled state, so the pattern is tested here as
  // well. F3 also works in replace mode, where the Find button is hidden.
  key(QKeySequence(Qt::Key_F3), [this] {
    if (engine_ != nullptr && engine_->HasPattern()) OnFindNext(kIdFind);
  });
  const std::pair<QKeySequence, int> keys[] = {
      {QKeySequence(Qt::CTRL | Qt::Key_Space), kCmdCycleMode},
      {QKeySequence(Qt::CTRL | Qt::Key_I), kCmdItalic},
      {QKeySequence(Qt::CTRL | Qt::Key_B), kCmdBold},
      {QKeySequence(Qt::CTRL | Qt::Key_U), kCmdUnderline},
      {QKeySequence(Qt::CTRL | Qt::Key_S), kCmdStrike},
      {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Down), kCmdReading},
      {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Up), kCmdRuby},
      {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), kCmdShortPause},
      {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L), kCmdLongPause},
  };
  // The command is copied under its own name because a structured binding can't be captured
  // directly before C++20, and the shortcut outlives the loop.
  for (const auto& [sequence, command] : keys) key(sequence, [this, command = command] { OnKeyCommand(command); });
  // Ctrl+M switches between formula and text, as in the document.
  key(QKeySequence(Qt::CTRL | Qt::Key_M), [this] {
    if (HWND editor = FocusedEditor()) {
      const LRESULT mode = SendMessageW(editor, QLM_GETINPUTMODE, 0, 0);
      // IM_OTHER counts as formula input, so both formula modes go to text. Other modes, the
      // scripts included, go to Math, which also ends chemical input.
      OnToolbarCommand(editor, mode == IM_MATH || mode == IM_OTHER ? kToolText : kToolMath);
      RunIdleUpdate();
    }
  });

  PlaceControls();
}

void CFindAndReplaceDialog::PlaceControls() {
  // The fields are as wide as the template's, or as the tool rows need, with every button's
  // whole label (a larger font or a translation).
  QWidget* toolbar = Item(kIdSourceToolbar).Widget();
  const QSize tools = toolbar->layout()->sizeHint();
  // If the tool rows need 400 pixels, the field becomes 400, the dialog 400 + 24 + 112 = 536, and
  // the buttons start at 536 - 8 - 112 = 416. With narrower rows the width stays at 480 and the
  // buttons start at 360.
  const int fieldWidth = std::max(kDialogWidth - 3 * kMargin - kButtonWidth, tools.width());
  const int toolbarHeight = std::max(kToolbarHeight, tools.height());
  const int dialogWidth = fieldWidth + 3 * kMargin + kButtonWidth;
  const int buttonLeft = dialogWidth - kMargin - kButtonWidth;
  int y = kMargin;
  // The six widgets are stacked without gaps except after the source field. With a 42-pixel
  // toolbar the source label is at 8, its toolbar at 24, its field at 66, and the destination
  // label at 66 + 56 + 8 = 130.
  for (int id :
       {kIdSourceLabel, kIdSourceToolbar, kIdSource, kIdDestinationLabel, kIdDestinationToolbar, kIdDestination}) {
    const int height = id == kIdSourceLabel || id == kIdDestinationLabel ? kLabelHeight
                       : id == kIdSource || id == kIdDestination         ? kEditorHeight
                                                                         : toolbarHeight;
    Item(id).Widget()->setGeometry(kMargin, y, fieldWidth, height);
    y += height + (id == kIdSource ? kMargin : 0);
  }
  y += kMargin;
  Item(kIdStyleCheck).Widget()->setGeometry(kMargin, y, fieldWidth, kCheckHeight);
  y += kCheckHeight + kMargin;
  // The status line ignores the margins: it spans the full width and, through the resize below,
  // ends at the bottom edge.
  status_->setGeometry(0, y, dialogWidth, kStatusHeight);
  // The template's button column: Find and Next share the first place; Replace and OK
  // are never shown; CANCEL stands in the fifth.
  const std::pair<int, int> places[] = {{kIdFind, 0},    {kIdNext, 0}, {kIdReplaceNext, 1}, {kIdReplaceAll, 2},
                                        {kIdReplace, 3}, {IDOK, 3},    {IDCANCEL, 4}};
  // A slot is 26 pixels high with its gap, so slot 1 starts at 8 + 26 = 34 and slot 4 at 8 + 104 =
  // 112. Ids that share a slot must not be visible together; ApplyModeLayout sees to that.
  for (const auto& [id, slot] : places) {
    Item(id).Widget()->setGeometry(buttonLeft, ButtonTop(slot), kButtonWidth, kButtonHeight);
  }
  resize(dialogWidth, y + kStatusHeight);
}

// Has to run once, after PlaceControls and before the minimum size is taken and the locator is
// filled, because both record the geometry it leaves behind.
void CFindAndReplaceDialog::ApplyModeLayout() {
  Item(kIdReplace).Show(false);
  Item(IDOK).Show(false);
  if (findMode_) {
    for (int id :
         {kIdDestinationLabel, kIdDestinationToolbar, kIdDestination, kIdNext, kIdReplaceNext, kIdReplaceAll}) {
      Item(id).Show(false);
    }
    QWidget* check = Item(kIdStyleCheck).Widget();
    // QRect::bottom is the last row inside, y + height - 1, hence the + 1. With 42-pixel toolbars
    // the source field ends at 122, so the check box goes from 252 to 126; the status line and the
    // dialog's height then give up the same 126 pixels.
    const int newTop = Item(kIdSource).Widget()->geometry().bottom() + 1 + kCheckGapBelowSource;
    const int moved = check->y() - newTop;
    check->move(check->x(), newTop);
    status_->move(status_->x(), status_->y() - moved);
    resize(width(), height() - moved);
    // Find and CANCEL in a column from Find's place.
    QWidget* find = Item(kIdFind).Widget();
    // In find mode the buttons between the two are hidden, so CANCEL moves up to 26 pixels below
    // Find.
    Item(IDCANCEL).Widget()->move(find->x(), find->y() + kButtonHeight + kButtonGap);
  } else {
    // Find lies on the same place as Next, so only one of them may be shown.
    Item(kIdFind).Show(false);
  }
}

// The rectangles recorded here become the baseline for later resizes, so the controls must already
// stand in their final places for the mode.
void CFindAndReplaceDialog::RegisterWithLocator() {
  locator_.Reset(this);
  for (const ui::DialogItem& item : Items()) {
    const int id = item.Id();
    // Toolbar buttons are children of their bar and move with it. Registering them would mix the
    // bar's coordinates with the dialog's.
    if (item.Widget() == nullptr || item.Widget()->parentWidget() != this) continue;
    // Ids that match none of the tests keep 0 and stay put; the style check box is one of them.
    unsigned flags = 0;
    if (id == kIdSourceLabel || id == kIdSourceToolbar || id == kIdSource || id == kIdDestinationLabel ||
        id == kIdDestinationToolbar || id == kIdDestination || id == kIdStatus) {
      flags = CL_STRETCHWIDTH;
    } else if (id >= kIdFind && id <= kIdReplaceAll) {
      flags = CL_MOVERIGHT;
    } else if (id == IDOK || id == IDCANCEL) {
      flags = CL_MOVERIGHT | CL_MOVEDOWN;
    }
    locator_.Add(id, item.Widget(), flags);
  }
}

// ---- start and end

bool CFindAndReplaceDialog::OnInitDialog() {
  CDialogRs::OnInitDialog();
  // Cleared so that closing writes the settings. If the dialog ends just below, engine_ is still
  // null and SaveSettings writes nothing, which leaves the stored texts as they were.
  settingsSaved_ = false;
  if (target_ == nullptr || sourceCtrl_ == nullptr) {
    EndDialog(IDCANCEL);
    return false;
  }
  // In find mode the engine gets no destination control, although the hidden field exists.
  engine_ = std::make_unique<CFindReplaceEngine>(*target_, *sourceCtrl_, findMode_ ? nullptr : destinationCtrl_);
  // The constructor has collapsed the target's selection to its start, so the search begins in
  // front of the text that was selected.
  engine_->StartAtSelection();
  {
    profile::AppProfile& settings = FrameUi().profile;
    engine_->stylesChecked = settings.GetProfileInt(kSection, kStyleCheckKey, 0) != 0;
  }
  // The box says "ignore", the engine says "check", so the value is turned round: a missing
  // setting reads as 0, styles are not compared, and the box is ticked.
  Item(kIdStyleCheck).SetCheck(engine_->stylesChecked ? BST_UNCHECKED : BST_CHECKED);

  tagQLCOLORINFO colors{};
  const bool haveColors = target_->GetColorInfo(&colors);
  // The fields take over the target's space mode and, if they can be read, its colours. Either
  // handle can be null when its editor couldn't be made.
  for (HWND editor : {sourceEditor_, destinationEditor_}) {
    if (editor == nullptr) continue;
    SendMessageW(editor, QLM_SETALIGN, 0, 0);
    SendMessageW(editor, QLM_SETSPACEMODE, target_->spaceMode, TRUE);
    if (haveColors) SendMessageW(editor, QLM_SETCOLORINFO, 0, reinterpret_cast<LPARAM>(&colors));
  }
  ApplyModeLayout();
  minimumSize_ = size();
  setMinimumSize(minimumSize_);
  // With the minimum and maximum height equal, the user can change only the width; the locator's
  // vertical growth stays 0.
  setMaximumHeight(minimumSize_.height());
  RegisterWithLocator();
  // Brings the style buttons in line with the loaded setting. It reads the box back into the
  // engine, so the box must have been set before this.
  OnStyleCheckClicked();
  {
    // The last texts come back unheard: the selection below says the search text once.
    EchoSilence quietSource(*sourceCtrl_);
    // Optional because the destination control may be null and the guard needs a reference. Both
    // guards end with this block, before SelectAllAndSay speaks.
    std::optional<EchoSilence> quietDestination;
    if (destinationCtrl_ != nullptr) quietDestination.emplace(*destinationCtrl_);
    LoadInitialTexts();
  }
  engine_->UpdateOneCharacterFlags();
  // Called without a condition, because UpdateModeDisplay writes the caption and status only when
  // the flags change, and the first display must appear in any case.
  ShowDisplayMode();
  // The last search text opens selected, and is said: what is typed now replaces it (the
  // field's focus, when the dialog shows, selects it again without a word).
  if (sourceHost_ != nullptr) Item(kIdSource).SetFocus();
  sourceCtrl_->SelectAllAndSay();
  return false;
}

// The text selected in the target wins over the stored search text. The destination comes only
// from the settings, and only in replace mode.
void CFindAndReplaceDialog::LoadInitialTexts() {
  const auto insert = [](HWND editor, const xml::Node& markup) {
    // The message carries the node's address. SendMessageW returns only after the message is
    // handled, so the node needs to live no longer than this call.
    if (editor != nullptr && !markup.isNull())
      SendMessageW(editor, QLM_INSERTMARKUP, 0, reinterpret_cast<LPARAM>(&markup));
  };
  const auto fromSetting = [&insert](HWND editor, const char16_t* key) {
    const std::u16string value = FrameUi().profile.GetProfileString(kSection, key, u"");
    if (value.empty()) return;
    xml::Document doc;
    // Must be set before loading, or spaces that belong to the search text could be dropped.
    doc.setPreserveWhiteSpace(true);
    if (!doc.loadXML(std::u16string_view(value))) return;  // a damaged setting is ignored
    xml::Node p = doc.documentElement().selectSingleNode(u"//p");
    // The paragraph's alignment is taken off so that it doesn't come into the field with the text.
    if (!p.isNull()) p.removeAttribute(std::string_view("align"));
    insert(editor, doc.documentElement());
  };
  if (!initialPattern_.isNull()) {
    insert(sourceEditor_, initialPattern_);
  } else {
    fromSetting(sourceEditor_, kSourceKey);
  }
  if (!findMode_) fromSetting(destinationEditor_, kDestinationKey);
}

// The flag is set first, so done and the destructor don't save a second time, even when there is
// no engine and nothing is written.
void CFindAndReplaceDialog::SaveSettings() {
  settingsSaved_ = true;
  if (engine_ == nullptr) return;
  profile::AppProfile& settings = FrameUi().profile;
  const auto save = [&settings](CEditCtrl* control, const char16_t* key) {
    if (control == nullptr) return;
    xml::Document holder;
    // A temporary engine with the field in all three roles, used only for ReplacementParagraph,
    // which turns a field's content into a paragraph of markup. No search is run with it.
    CFindReplaceEngine reader(*control, *control, control);
    const xml::Node p = reader.ReplacementParagraph(holder);
    // A field that yields no paragraph leaves its previous setting in place.
    if (p.isNull()) return;
    settings.WriteProfileString(kSection, key, EscapeForSettings(p.xml()).c_str());
  };
  save(sourceCtrl_, kSourceKey);
  // In find mode the destination field was never loaded, so saving it would overwrite the stored
  // replacement text.
  if (!findMode_) save(destinationCtrl_, kDestinationKey);
  settings.WriteProfileInt(kSection, kStyleCheckKey, engine_->stylesChecked ? 1 : 0);
}

// Saving and restoring the echo come before the base class ends the dialog, and each is guarded by
// its flag, so the destructor finds nothing left to do.
void CFindAndReplaceDialog::done(int result) {
  pendingTimer_ = 0;
  timer_->stop();
  if (!settingsSaved_) SaveSettings();
  if (speechWasOn_ && target_ != nullptr) {
    target_->speechEcho = true;
    speechWasOn_ = false;
  }
  CDialogRs::done(result);
}

void CFindAndReplaceDialog::resizeEvent(QResizeEvent* event) {
  CDialogRs::resizeEvent(event);
  // Resizes made while the dialog is being built have no effect here: the locator has no children
  // until RegisterWithLocator, and RelocateControls returns at once.
  locator_.RelocateControls(true);
}

// ---- display mode

int CFindAndReplaceDialog::DisplayMode() const {
  // Without an engine the general mode is assumed. In replace mode with a single formula character
  // the result is 2 + 1 = 3, the last row of kModeTexts.
  const bool one = engine_ != nullptr && engine_->FormulaOneCharacterMode();
  return (findMode_ ? 0 : 2) + (one ? 1 : 0);
}

void CFindAndReplaceDialog::UpdateModeDisplay() {
  // The field's callback can arrive before the engine exists, hence the test. The texts are looked
  // up again only when the engine reports true, not at each keystroke.
  if (engine_ != nullptr && engine_->UpdateOneCharacterFlags()) ShowDisplayMode();
}

// Needs an engine, which it uses without a test; OnInitDialog and UpdateModeDisplay call it only
// when there is one.
void CFindAndReplaceDialog::ShowDisplayMode() {
  const int mode = DisplayMode();
  const ModeTexts& texts = kModeTexts[mode];
  SetCaption(DialogItemText(texts.captionItem, texts.caption));
  status_->setText(ui::ToQString(DialogItemText(texts.statusItem, texts.status)));
  const COLORREF color = engine_->FormulaOneCharacterMode() ? kStatusOneCharacter : kStatusGeneral;
  status_->setStyleSheet(QStringLiteral("QLabel { color: rgb(%1, %2, %3); padding-left: 2px; }")
                             .arg(GetRValue(color))
                             .arg(GetGValue(color))
                             .arg(GetBValue(color)));
}

std::u16string CFindAndReplaceDialog::StatusText() const { return ui::ToU16(status_->text()); }

// ---- toolbars and keys

void CFindAndReplaceDialog::OnToolbarCommand(HWND editor, int offset) {
  if (editor == nullptr) return;
  // Reads the editor's present state and sends the opposite, so the dialog keeps no copy that
  // could get out of step with the caret's position.
  const auto toggle = [editor](UINT get, UINT set) {
    SendMessageW(editor, set, SendMessageW(editor, get, 0, 0) != 0 ? FALSE : TRUE, 0);
  };
  switch (offset) {
    case kToolText:
      SendMessageW(editor, QLM_SETINPUTMODE, IM_TEXT, 0);
      break;
    case kToolMath:
      // Math and chemical input share IM_MATH and differ only in this flag, so it is cleared here;
      // otherwise a click on Math during chemical input would change nothing.
      SendMessageW(editor, QLM_SETCHEMICALMODE, FALSE, 0);
      SendMessageW(editor, QLM_SETINPUTMODE, IM_MATH, 0);
      break;
    case kToolChemical:
      SendMessageW(editor, QLM_SETCHEMICALMODE, TRUE, 0);
      SendMessageW(editor, QLM_SETINPUTMODE, IM_MATH, 0);
      break;
    case kToolTex:
      // IM_MATH becomes IM_OTHER, the TeX mode on the formula side; any other mode becomes
      // IM_TEXTTEX, the one on the text side.
      SendMessageW(editor, QLM_SETINPUTMODE,
                   SendMessageW(editor, QLM_GETINPUTMODE, 0, 0) == IM_MATH ? IM_OTHER : IM_TEXTTEX, 0);
      break;
    case kToolSuperscript:
      SendMessageW(editor, QLM_SETINPUTMODE, IM_SUPERSCRIPT, 0);
      break;
    case kToolSubscript:
      SendMessageW(editor, QLM_SETINPUTMODE, IM_SUBSCRIPT, 0);
      break;
    case kToolItalic:
      toggle(QLM_GETITALIC, QLM_SETITALIC);
      break;
    case kToolBold:
      toggle(QLM_GETBOLD, QLM_SETBOLD);
      break;
    case kToolUnderline:
      toggle(QLM_GETUNDERLINE, QLM_SETUNDERLINE);
      break;
    case kToolStrike:
      toggle(QLM_GETSTRIKEOUT, QLM_SETSTRIKEOUT);
      break;
    default:
      break;
  }
}

// Runs as part of the idle update and asks the editor for its state, so the buttons follow the
// caret as well as the commands.
void CFindAndReplaceDialog::UpdateToolbarButton(HWND editor, int offset, ui::CommandUpdate& update) const {
  if (editor == nullptr) return;
  const LRESULT mode = SendMessageW(editor, QLM_GETINPUTMODE, 0, 0);
  const bool chemical = SendMessageW(editor, QLM_GETCHEMICALMODE, 0, 0) != 0;
  const bool math = mode == IM_MATH || mode == IM_OTHER;
  bool checked = false;
  switch (offset) {
    case kToolText:
      checked = mode == IM_TEXT || mode == IM_TEXTTEX;
      break;
    case kToolMath:
      checked = math && !chemical;
      break;
    case kToolChemical:
      checked = math && chemical;
      break;
    case kToolTex:
      checked = mode == IM_TEXTTEX || mode == IM_OTHER;
      break;
    case kToolSuperscript:
      checked = mode == IM_SUPERSCRIPT;
      break;
    case kToolSubscript:
      checked = mode == IM_SUBSCRIPT;
      break;
    case kToolItalic:
      checked = SendMessageW(editor, QLM_GETITALIC, 0, 0) != 0;
      break;
    case kToolBold:
      checked = SendMessageW(editor, QLM_GETBOLD, 0, 0) != 0;
      break;
    case kToolUnderline:
      checked = SendMessageW(editor, QLM_GETUNDERLINE, 0, 0) != 0;
      break;
    case kToolStrike:
      checked = SendMessageW(editor, QLM_GETSTRIKEOUT, 0, 0) != 0;
      break;
    default:
      break;
  }
  // Relies on the offsets from italic to strike being consecutive, as does the loop in
  // OnStyleCheckClicked. Style buttons are enabled only while the engine compares styles; the
  // others don't depend on it.
  const bool styleButton = offset >= kToolItalic && offset <= kToolStrike;
  update.Enable(!styleButton || (engine_ != nullptr && engine_->stylesChecked));
  const int id =
      (editor == sourceEditor_ ? kSourceToolbarBase : kSourceToolbarBase + kDestinationToolbarOffset) + offset;
  // In Qt setChecked emits toggled but not clicked, so showing the state doesn't count as a press
  // of the button.
  if (auto* button = qobject_cast<QPushButton*>(Item(id).Widget()); button != nullptr && button->isCheckable()) {
    button->setChecked(checked);
  }
}

void CFindAndReplaceDialog::OnStyleCheckClicked() {
  if (engine_ == nullptr) return;
  // A ticked box means that styles are ignored, so the engine's flag is its opposite. OnInitDialog
  // makes the same turn in the other direction.
  engine_->stylesChecked = Item(kIdStyleCheck).Check() != BST_CHECKED;
  for (int base : {kSourceToolbarBase, kSourceToolbarBase + kDestinationToolbarOffset}) {
    for (int offset = kToolItalic; offset <= kToolStrike; ++offset) {
      ui::DialogItem button = Item(base + offset);
      button.Show(engine_->stylesChecked);
      button.Enable(false);  // the idle update enables them again
    }
  }
}

void CFindAndReplaceDialog::GiveModeKeys(bool destination) {
  for (const int base : {kSourceToolbarBase, kSourceToolbarBase + kDestinationToolbarOffset}) {
    // With destination true, the source bar gives false == true, no keys, and the other bar true
    // == true, keys. Exactly one bar is keyed, so Alt+T and Alt+M have a single meaning.
    const bool keyed = (base != kSourceToolbarBase) == destination;
    for (const int offset : {kToolText, kToolMath}) {
      const Text plain = offset == kToolText ? Text::ToolText : Text::ToolMath;
      if (auto* button = qobject_cast<QPushButton*>(Item(base + offset).Widget()))
        button->setText(ui::ToQString(Words(keyed ? ModeKeyText(offset, plain) : plain)));
    }
  }
}

// The focus is tested for null first, because an editor that couldn't be made may also have a null
// handle and would otherwise match when nothing has the focus.
HWND CFindAndReplaceDialog::FocusedEditor() const {
  const HWND focus = GetFocus();
  if (focus != nullptr && focus == sourceEditor_) return sourceEditor_;
  if (focus != nullptr && focus == destinationEditor_) return destinationEditor_;
  return nullptr;
}

void CFindAndReplaceDialog::InsertPause(bool longPause) {
  HWND editor = FocusedEditor();
  if (editor == nullptr) return;
  xml::Document fragment;
  // The long pause sits in an mblock of its own, while the short one is plain tex inside the
  // paragraph.
  const char* markup = longPause ? "<p><mblock><tex><char pause=\"long\">HalfSpace</char></tex></mblock></p>"
                                 : "<p><tex><char pause=\"short\">HalfSpace</char></tex></p>";
  if (!fragment.loadXML(std::string_view(markup))) return;
  const xml::Node node = fragment.documentElement();
  // The node belongs to the local document, which is still alive here because SendMessageW waits
  // for the editor to handle the message.
  SendMessageW(editor, QLM_INSERTMARKUP, 0, reinterpret_cast<LPARAM>(&node));
}

void CFindAndReplaceDialog::OnKeyCommand(int command) {
  HWND editor = FocusedEditor();
  if (editor == nullptr) return;
  switch (command) {
    // The cycle runs from text to math, to chemical, and back to text; a script mode goes straight
    // to text.
    case kCmdCycleMode: {
      const LRESULT mode = SendMessageW(editor, QLM_GETINPUTMODE, 0, 0);
      const bool chemical = SendMessageW(editor, QLM_GETCHEMICALMODE, 0, 0) != 0;
      if (mode == IM_TEXT || mode == IM_TEXTTEX) {
        // Goes through the toolbar command, which clears the chemical flag, so the step from text
        // leads to plain math even if the flag was left set.
        OnToolbarCommand(editor, kToolMath);
      } else if ((mode == IM_MATH || mode == IM_OTHER) && !chemical) {
        // Only the flag changes, so the input mode, IM_MATH or IM_OTHER, is carried over into
        // chemical input.
        SendMessageW(editor, QLM_SETCHEMICALMODE, TRUE, 0);
      } else if (mode == IM_MATH || mode == IM_OTHER) {
        SendMessageW(editor, QLM_SETCHEMICALMODE, FALSE, 0);
        SendMessageW(editor, QLM_SETINPUTMODE, IM_TEXT, 0);
      } else {
        SendMessageW(editor, QLM_SETINPUTMODE, IM_TEXT, 0);
      }
      break;
    }
    case kCmdItalic:
      OnToolbarCommand(editor, kToolItalic);
      break;
    case kCmdBold:
      OnToolbarCommand(editor, kToolBold);
      break;
    case kCmdUnderline:
      OnToolbarCommand(editor, kToolUnderline);
      break;
    case kCmdStrike:
      OnToolbarCommand(editor, kToolStrike);
      break;
    case kCmdReading:
      SendMessageW(editor, QLM_YOMI, 0, 0);
      break;
    case kCmdRuby:
      SendMessageW(editor, QLM_RUBY, 0, 0);
      break;
    case kCmdShortPause:
      InsertPause(false);
      break;
    case kCmdLongPause:
      InsertPause(true);
      break;
    case kCmdCopy:
      SendMessageW(editor, WM_COPY, 0, 0);
      break;
    case kCmdCut:
      SendMessageW(editor, WM_CUT, 0, 0);
      break;
    case kCmdPaste:
      SendMessageW(editor, WM_PASTE, 0, 0);
      break;
    default:
      break;
  }
  // Refreshes the toolbar right after the key, without waiting for the next idle time.
  RunIdleUpdate();
}

// ---- the search commands

bool CFindAndReplaceDialog::FindNextMatch() { return engine_ != nullptr && engine_->FindNextMatch(); }

bool CFindAndReplaceDialog::ReplaceCurrentMatch(const xml::Node& replacement) {
  return engine_ != nullptr && engine_->ReplaceCurrentMatch(replacement);
}

// Speaks directly through the speech output, so it is heard although the target's own echo is
// muted. Empty text is dropped, and nothing is said if speech hasn't been started.
void CFindAndReplaceDialog::Say(const std::u16string& text) const {
  if (text.empty() || !IsSpeechStarted()) return;
  OrvaneVXR_ReadTextW(text.c_str(), 0, 1);
}

// Sends WM_NOTIFY to the target's parent in the target's name, as the control itself would, and
// returns the parent's answer. Without a parent the answer is 0, which the callers read as "no
// next section". Needs a target with its control id set.
LRESULT CFindAndReplaceDialog::AskHost(WORD code) const {
  HWND host = target_->hwnd != nullptr ? GetParent(target_->hwnd) : nullptr;
  if (host == nullptr) return 0;
  NMHDR header{};
  header.hwndFrom = target_->hwnd;
  header.idFrom = static_cast<UINT_PTR>(target_->controlId);
  header.code = code;
  return SendMessageW(host, WM_NOTIFY, static_cast<WPARAM>(target_->controlId), reinterpret_cast<LPARAM>(&header));
}

bool CFindAndReplaceDialog::MoveToNextSection(bool* confirmed) {
  // A null confirmed means a single search, which asks at each modified section. Replace All
  // passes a flag instead: the first yes sets it, and the sections that follow are left without
  // another question. An unmodified section raises no question in either case.
  if ((target_->styleWord & SW_MODIFIED) != 0 && (confirmed == nullptr || !*confirmed)) {
    // Loading the next section replaces the target's document: unsaved edits are not
    // loaded over unless the user agrees, and only when there is a section to load.
    if (AskHost(QLN_HASNEXTSECTION) == 0) return false;
    const Text question = confirmed != nullptr ? Text::UnsavedSections : Text::UnsavedSection;
    if (ShowResourceMessage("UnsavedSection", Words(question), MB_YESNO | MB_ICONWARNING) != IDYES) return false;
    if (confirmed != nullptr) *confirmed = true;
  }
  // This notification makes the host move on. After it the target holds another section, so the
  // engine has to take its starting point anew; a 0 means that there was none to move to.
  if (AskHost(QLN_BOTTOMEDGE) == 0) return false;
  engine_->StartAtSelection();
  return true;
}

// Returns at once; Find is sent again about 50 + 50 + 100 = 200 ms later. With the dialog as
// context, Qt drops the waiting calls if the dialog is destroyed in the meantime.
void CFindAndReplaceDialog::StartFindAgainTimer() {
  QTimer::singleShot(kSectionSettleMs, this, [this] {
    if (speechWasOn_) target_->speechEcho = false;
    QTimer::singleShot(kSectionSettleMs, this, [this] {
      pendingTimer_ = kFindAgainTimer;
      timer_->start(kFindAgainMs);
    });
  });
}

// The id names the button to keep under the mouse if the dialog has to move. A section without a
// match leads to the next one, and the timer starts Find again, so empty sections are passed one
// after another until the host has no more or the user declines.
void CFindAndReplaceDialog::OnFindNext(int id) {
  if (engine_ == nullptr || !engine_->HasPattern()) return;
  if (FindNextMatch()) {
    MoveAwayFromSelection(id);
    xml::Node selected;
    // The match is the target's selection by now, so reading the selection gives what was found,
    // as it stands in the document.
    if (target_->GetSelectionXml(&selected)) Say(ReadingOfMarkup(selected));
    return;
  }
  if (MoveToNextSection(nullptr)) {
    StartFindAgainTimer();
    return;
  }
  Say(Words(Text::NothingFound));
  ShowResourceMessage("SearchFinished", Words(Text::SearchFinished), MB_ICONINFORMATION);
  StayOpenAfterTheRun();
}

// The run's end leaves the dialog open with its search text: the keys after the finished
// message's OK reach the dialog, never the document behind it, and Escape closes it.
void CFindAndReplaceDialog::StayOpenAfterTheRun() {
  if (sourceHost_ != nullptr) Item(kIdSource).SetFocus();
  RunIdleUpdate();
}

void CFindAndReplaceDialog::OnReplaceNext(int id) {
  if (engine_ == nullptr) return;
  if (!engine_->matchFound) {
    OnFindNext(id);
    // The search can show a message box, during which the dialog may end, hence the test for
    // HasEnded. matchFound is also still false while the next section is awaited; the replacement
    // then needs another press.
    if (HasEnded() || !engine_->matchFound) return;
  }
  xml::Document holder;
  const xml::Node replacement = engine_->ReplacementParagraph(holder);
  // Without a replacement paragraph nothing is changed and the current match remains.
  if (replacement.isNull()) return;
  if (ReplaceCurrentMatch(replacement)) Say(Words(Text::Replaced));
  // Moves on to the next match even if the replacement failed; only the spoken "replaced" depends
  // on success.
  OnFindNext(id);
}

void CFindAndReplaceDialog::OnReplaceAll() {
  if (engine_ == nullptr) return;
  xml::Document holder;
  // Read once, before the first section, so the same replacement goes into the later sections too.
  const xml::Node replacement = engine_->ReplacementParagraph(holder);
  if (replacement.isNull()) return;
  // The engine keeps the target's redraw off while it replaces.
  const auto replaceSection = [this, &replacement] { return engine_->ReplaceAll(replacement); };
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  int count = replaceSection();
  target_->Redraw(true);
  // Override cursors are stacked in Qt, so each set needs its restore. It is taken off here so
  // that the question below appears with the normal cursor.
  QGuiApplication::restoreOverrideCursor();
  const auto sayCount = [this](int n) {
    char said[64];
    // A count of 12 gives "12 replaced". The longest int is 11 characters, so with either wording
    // the text stays well below 64 bytes.
    std::snprintf(said, sizeof said, kReplacedCount.In(IsJapaneseThreadLocale()).data(), n);
    Say(text::Utf8ToUtf16(said));
  };
  if (AskHost(QLN_HASNEXTSECTION) != 0) {
    // The question is asked only when the host reports another section. A no ends the run with the
    // count spoken but without the finished message.
    if (ShowResourceMessage("SearchNextSection", Words(Text::SearchNextSection), MB_YESNO | MB_ICONQUESTION) != IDYES) {
      sayCount(count);
      return;
    }
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    for (const ui::DialogItem& item : Items()) item.Enable(false);
    bool confirmed = false;
    // Ends when the host has no further section or the user won't leave unsaved changes. The count
    // runs over all sections: 3 in the first and 2 in the second are reported as 5.
    while (MoveToNextSection(&confirmed)) {
      // Loading a section can switch the echo on again, so it is muted before the replacements, as
      // StartFindAgainTimer does for a single search.
      if (speechWasOn_) target_->speechEcho = false;
      count += replaceSection();
    }
    target_->Redraw(true);
    target_->UpdateWindow();
    QGuiApplication::restoreOverrideCursor();
  }
  sayCount(count);
  ShowResourceMessage("SearchFinished", Words(Text::SearchFinished), MB_ICONINFORMATION);
  StayOpenAfterTheRun();
}

int CFindAndReplaceDialog::ShowResourceMessage(const char* key, std::u16string_view defaultText, UINT style) {
  std::u16string text =
      ResourceText(u"/resource/messages/message[@id='" + text::Utf8ToUtf16(key) + u"']", std::u16string(defaultText));
  // Resource texts write a line break as a backslash and an n, two characters that become one line
  // feed here. The search resumes just after it. The built-in texts already contain real line
  // breaks and pass unchanged.
  for (std::size_t at = text.find(u"\\n"); at != std::u16string::npos; at = text.find(u"\\n", at + 1)) {
    text.replace(at, 2, u"\n");
  }
  ui::MessageBoxRequest box;
  box.ownerWidget = this;
  box.text = std::move(text);
  box.caption = Words(Text::Information);
  box.type = style;
  return ui::ShowMessageBox(std::move(box)).id;
}

// Moves the dialog only if it covers the match, and returns true only if it did. No window, no
// selection rectangle or no overlap leaves it where the user put it.
bool CFindAndReplaceDialog::MoveAwayFromSelection(int id) {
  if (target_->hwnd == nullptr) return false;
  RECT r{};
  if (SendMessageW(target_->hwnd, QLM_GETSELECTIONRECT, 0, reinterpret_cast<LPARAM>(&r)) == 0) return false;
  POINT topLeft{r.left, r.top};
  POINT bottomRight{r.right, r.bottom};
  // The rectangle comes in the target's client coordinates, while the dialog's frame is in screen
  // coordinates, so both corners are converted before the comparison.
  ClientToScreen(target_->hwnd, &topLeft);
  ClientToScreen(target_->hwnd, &bottomRight);
  const QRect selection(QPoint(topLeft.x, topLeft.y), QPoint(bottomRight.x, bottomRight.y));
  const QRect dialog = frameGeometry();
  if (!selection.intersects(dialog)) return false;
  // Climbs to the outermost window, whose top edge is the limit for placing the dialog above the
  // match.
  HWND outer = target_->hwnd;
  while (HWND up = GetParent(outer)) outer = up;
  RECT t{};
  GetWindowRect(outer, &t);
  QWidget* button = Item(id).Widget();
  // Must be found out before the move, since the button then leaves the pointer. A hidden button
  // doesn't count, as with F3 in replace mode.
  const bool mouseOnButton = button != nullptr && button->isVisible() && button->underMouse();
  // Above the match is tried first. With a match from 300 to 320 and a dialog 260 high, top is 40;
  // if the outer window starts at 100, that is too high, and the dialog goes below, to 320 + 1 + 4
  // = 325.
  int top = selection.top() - dialog.height();
  if (top < t.top) top = selection.bottom() + 1 + 4;
  move(dialog.left(), top);
  // The pointer goes along with the button, so the user can keep clicking it from match to match.
  if (mouseOnButton) QCursor::setPos(button->mapToGlobal(button->rect().center()));
  return true;
}

// ---- the runner's entry

int RunFindAndReplaceDialog(CEditCtrl& target, bool replaceMode) {
  // The earlier value is put back at the end instead of false, so a call made while the flag was
  // already set doesn't clear it for the outer one.
  const bool wasRunning = target.findReplaceRunning;
  target.findReplaceRunning = true;
  int replaced = 0;
  {
    // The block destroys the dialog before the flag is put back, so the settings are saved and the
    // speech echo restored while the target still counts as running a search. The result is 1 or
    // 0, not the number of replacements.
    CFindAndReplaceDialog dialog(!replaceMode, ui::ResolveOwner(target.hwnd), &target);
    dialog.DoModal();
    replaced = dialog.Replaced() ? 1 : 0;
  }
  target.findReplaceRunning = wasRunning;
  return replaced;
}
