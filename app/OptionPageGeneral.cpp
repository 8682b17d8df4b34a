/*
 * Edits settings that live in three places: the profile, the editing control and the library's own
 * modes. The constructor gathers them into members, and OnInitPage puts the members into the
 * controls. OnApply takes the controls back through TakeControls, settles the picture editor first
 * because only that can fail, and then passes the values on to the control, the library and the
 * profile. The applied copies of page layout and styles tell it whether the view must be made
 * again, only told of new styles, or left alone.
 */
#include "app/OptionPageGeneral.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

#include "app/AppSettings.h"
#include "app/AppUtility.h"
#include "editctl/base/FractionMode.h"
#include "editctl/base/LibraryModes.h"
#include "editctl/base/PaintTool.h"
#include "editctl/library/LibraryModeExports.h"
#include "editctl/window/PrivateMessages.h"
#include "platform/text/Encoding.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UiConstants.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/UiText.h"

using namespace option_general;

namespace {

namespace s = app::settings;

// The control's window style bit of the line-style labels.
constexpr LPARAM kLineStyleLabelsStyle = 0x400;

// Each entry finds its text by position in kTexts, so both lists must grow and shrink together.
enum class Text {
  Title,
  MathKeyGroup,
  MathKeyCtrl,
  MathKeyCtrlSpace,
  SpaceGroup,
  TextSpaces,
  MathSpaces,
  TexSpaces,
  EntityGroup,
  EntityNone,
  EntityText,
  EntityLatex,
  FractionGroup,
  NumeratorFirst,
  DenominatorFirst,
  PageLayout,
  EnableStyle,
  CtrlUpDown,
  DirectTableEdit,
  DisplayGroup,
  CaretWidth,
  DesktopCaretWidth,
  Pixel,
  Pixels,
  PictureEditor,
  ChoosePictureEditor,
  NoPictureEditor,
};
// An ampersand marks the access key, which is the same in both languages: W for the caret width, P
// for the picture editor, B for browsing. The last row must keep its %1 in each language, because
// OnApply searches for it and the replace would throw if it were not found.
constexpr UiText kTexts[] = {
    {u"全般", u"General"},
    {u"数式モードの切り替えキー", u"Key that switches to math input"},
    {u"Ctrlキー", u"Ctrl"},
    {u"Ctrl + スペースキー", u"Ctrl+Space"},
    {u"スペース文字の表示", u"Show spaces"},
    {u"テキストのスペース", u"Spaces in text"},
    {u"数式のスペース", u"Spaces in formulas"},
    {u"TeXの特殊スペース", u"TeX special spaces"},
    {u"未確定コマンド入力(\\～)", u"Unfinished command input (\\...)"},
    {u"何もしない", u"Leave as typed"},
    {u"文字列に変換", u"Convert to text"},
    {u"LaTeXコマンドに変換", u"Convert to LaTeX commands"},
    {u"分数内のカーソル移動", u"Cursor movement in fractions"},
    {u"分子→分母", u"Numerator, then denominator"},
    {u"分母→分子", u"Denominator, then numerator"},
    {u"ページフレームを表示する", u"Show the page frame"},
    {u"タイトル、章、節などの設定を有効にする", u"Enable titles, chapters, sections and other paragraph styles"},
    {u"Ctrl＋↑↓で添え字に移動", u"Ctrl+Up/Down moves into scripts"},
    {u"表を直接編集できるようにする", u"Allow tables to be edited in place"},
    {u"カーソルと画像", u"Caret and pictures"},
    {u"カーソルの幅(&W):", u"Caret &width:"},
    {u"デスクトップの幅", u"Desktop's width"},
    {u" ピクセル", u" pixel"},
    {u" ピクセル", u" pixels"},
    {u"画像エディタ(&P):", u"&Picture editor:"},
    {u"選択(&B)...", u"&Browse..."},
    {u"画像エディタ %1 が見つかりません。プログラムのファイルを選択してください。",
     u"The picture editor %1 cannot be found. Choose the program's file."},
};

std::u16string_view Words(Text which) { return UiTextOf(kTexts, which).Current(); }

// Takes section, name and default from one setting object, so reading and Store cannot disagree
// about the key.
int Setting(const app::OptionSheetHost& host, const app::IntSetting& setting) {
  return static_cast<int>(host.settings->GetProfileInt(setting.section, setting.name, setting.defaultValue));
}

void Store(app::OptionSheetHost& host, const app::IntSetting& setting, int value) {
  host.settings->WriteProfileInt(setting.section, setting.name, value);
}

int Checked(bool on) { return on ? BST_CHECKED : BST_UNCHECKED; }

}  // namespace

COptionPageGeneral::COptionPageGeneral(app::OptionSheetHost& host) : ui::PropertyPage(Words(Text::Title)), host_(host) {
  mathKey_ = Qlt_GetMathModeKey();
  // Any nonzero mode is folded to 1, the value that OnInitPage compares with to check the
  // denominator-first radio.
  fracMode_ = Qlt_GetFracMode() != 0 ? 1 : 0;
  // Without a view the control's modes are the ones it would be given: the profile's.
  int spaceMode = Setting(host_, s::kSpaceMode);
  entityMode_ = Setting(host_, s::kEntityMode);
  // With a view open, the control's present modes replace the profile's, so the page shows what
  // the user is working with.
  if (HWND control = host_.Control()) {
    spaceMode = static_cast<int>(SendMessageW(control, QLM_GETSPACEMODE, 0, 0));
    entityMode_ = static_cast<int>(SendMessageW(control, QLM_GETENTITYMODE, 0, 0));
  }
  // The space mode is a set of bits: 1 for text, 2 for formulas, 4 for TeX spaces. A mode of 5
  // therefore checks the text and TeX boxes and leaves the formula box clear. OnApply packs the
  // bits the same way.
  textSpaces_ = (spaceMode & 1) != 0;
  mathSpaces_ = (spaceMode & 2) != 0;
  texSpaces_ = (spaceMode & 4) != 0;
  // The applied copy starts equal to the value read, so an Apply without a change here does not
  // touch the view.
  pageLayout_ = appliedPageLayout_ = Setting(host_, s::kPageLayout) != 0;
  styles_ = appliedStyles_ = Setting(host_, s::kEnableStyle) != 0;
  ctrlUpDown_ = Setting(host_, s::kCtrlAndUpDownSuper) != 0;
  directTableEdit_ = Setting(host_, s::kDirectTableEdit) != 0;
  caretWidth_ = Setting(host_, s::kCaretWidth);
  // The width also serves as the index into the combo box, so a stored value outside 0 to
  // kWidestCaret falls back to 0, the desktop's width.
  if (caretWidth_ < 0 || caretWidth_ > app::kWidestCaret) caretWidth_ = 0;
  // The library's path is UTF-8 and the field holds UTF-16; OnApply converts back before it
  // compares the two.
  pictureEditor_ = text::Utf8ToUtf16(PaintToolPath());

  const auto changes = [this](int id) { OnClicked(id, [this] { SetModified(); }); };

  QGroupBox* mathKey = AddGroupBox(ui::IDC_STATIC, Words(Text::MathKeyGroup));
  auto* mathKeyRow = new QHBoxLayout(mathKey);
  mathKeyRow->addWidget(AddRadioButton(kMathKeyCtrl, Words(Text::MathKeyCtrl), true));
  mathKeyRow->addWidget(AddRadioButton(kMathKeyCtrlSpace, Words(Text::MathKeyCtrlSpace)));

  QGroupBox* spaces = AddGroupBox(kSpaceGroup, Words(Text::SpaceGroup));
  auto* spaceColumn = new QVBoxLayout(spaces);
  spaceColumn->addWidget(AddCheckBox(kTextSpaces, Words(Text::TextSpaces)));
  spaceColumn->addWidget(AddCheckBox(kMathSpaces, Words(Text::MathSpaces)));
  spaceColumn->addWidget(AddCheckBox(kTexSpaces, Words(Text::TexSpaces)));

  QGroupBox* entity = AddGroupBox(kEntityGroup, Words(Text::EntityGroup));
  auto* entityColumn = new QVBoxLayout(entity);
  entityColumn->addWidget(AddRadioButton(kEntityNone, Words(Text::EntityNone), true));
  entityColumn->addWidget(AddRadioButton(kEntityText, Words(Text::EntityText)));
  entityColumn->addWidget(AddRadioButton(kEntityLatex, Words(Text::EntityLatex)));

  QGroupBox* fraction = AddGroupBox(kFractionGroup, Words(Text::FractionGroup));
  auto* fractionColumn = new QVBoxLayout(fraction);
  fractionColumn->addWidget(AddRadioButton(kNumeratorFirst, Words(Text::NumeratorFirst), true));
  fractionColumn->addWidget(AddRadioButton(kDenominatorFirst, Words(Text::DenominatorFirst)));

  QGroupBox* display = AddGroupBox(kDisplayGroup, Words(Text::DisplayGroup));
  auto* displayGrid = new QGridLayout(display);
  QLabel* caretLabel = AddStatic(ui::IDC_STATIC, Words(Text::CaretWidth));
  QComboBox* caretWidth = AddComboBox(kCaretWidth);
  // The desktop entry must come first: it takes index 0, and each width added after it then has
  // its own number as index. Index 3 is 3 pixels, so setting and selection need no conversion.
  caretWidth->addItem(QString::fromStdU16String(std::u16string(Words(Text::DesktopCaretWidth))));
  for (int width = 1; width <= app::kWidestCaret; ++width) {
    caretWidth->addItem(QString::number(width) +
                        QString::fromStdU16String(std::u16string(Words(width == 1 ? Text::Pixel : Text::Pixels))));
  }
  SetLabel(kCaretWidth, caretLabel);
  displayGrid->addWidget(caretLabel, 0, 0);
  // Spans two columns, to end level with the browse button in the row below.
  displayGrid->addWidget(caretWidth, 0, 1, 1, 2);
  QLabel* editorLabel = AddStatic(ui::IDC_STATIC, Words(Text::PictureEditor));
  QWidget* editor = AddEdit(kPictureEditor);
  SetLabel(kPictureEditor, editorLabel);
  displayGrid->addWidget(editorLabel, 1, 0);
  displayGrid->addWidget(editor, 1, 1);
  displayGrid->addWidget(AddButton(kChoosePictureEditor, Words(Text::ChoosePictureEditor)), 1, 2);
  OnClicked(kChoosePictureEditor, [this] { ChoosePictureEditor(); });
  OnCommand(kCaretWidth, CBN_SELCHANGE, [this] { SetModified(); });
  OnCommand(kPictureEditor, EN_CHANGE, [this] { SetModified(); });

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(mathKey);
  auto* groups = new QHBoxLayout;
  groups->addWidget(spaces);
  groups->addWidget(fraction);
  layout->addLayout(groups);
  layout->addWidget(entity);
  layout->addWidget(AddCheckBox(kPageLayout, Words(Text::PageLayout)));
  layout->addWidget(AddCheckBox(kEnableStyle, Words(Text::EnableStyle)));
  layout->addWidget(AddCheckBox(kCtrlUpDown, Words(Text::CtrlUpDown)));
  layout->addWidget(AddCheckBox(kDirectTableEdit, Words(Text::DirectTableEdit)));
  layout->addWidget(display);
  layout->addStretch(1);

  // The browse button is not in this list, since it marks the page only once a file has been
  // chosen. The combo box and the edit report changes through their own notifications above.
  for (int id :
       {kMathKeyCtrl, kMathKeyCtrlSpace, kTextSpaces, kMathSpaces, kTexSpaces, kEntityNone, kEntityText, kEntityLatex,
        kNumeratorFirst, kDenominatorFirst, kPageLayout, kEnableStyle, kCtrlUpDown, kDirectTableEdit}) {
    changes(id);
  }
}

void COptionPageGeneral::OnInitPage() {
  // Any key value other than 1 is shown as Ctrl.
  Item(mathKey_ == 1 ? kMathKeyCtrlSpace : kMathKeyCtrl).SetCheck(BST_CHECKED);
  const int entityRadios[] = {kEntityNone, kEntityText, kEntityLatex};
  // The range check guards the array index; a mode outside 0 to 2 leaves all three radios clear.
  if (entityMode_ >= 0 && entityMode_ <= 2) Item(entityRadios[entityMode_]).SetCheck(BST_CHECKED);
  Item(fracMode_ == 1 ? kDenominatorFirst : kNumeratorFirst).SetCheck(BST_CHECKED);
  Item(kTextSpaces).SetCheck(Checked(textSpaces_));
  Item(kMathSpaces).SetCheck(Checked(mathSpaces_));
  Item(kTexSpaces).SetCheck(Checked(texSpaces_));
  Item(kPageLayout).SetCheck(Checked(pageLayout_));
  Item(kEnableStyle).SetCheck(Checked(styles_));
  Item(kCtrlUpDown).SetCheck(Checked(ctrlUpDown_));
  Item(kDirectTableEdit).SetCheck(Checked(directTableEdit_));
  // The hidden controls have been given their values above like the visible ones, and must be:
  // TakeControls reads them back, and a check box left unset would be stored as off on the next
  // Apply.
  for (int id : {kEntityGroup, kEntityNone, kEntityText, kEntityLatex, kPageLayout, kDirectTableEdit}) {
    Item(id).Show(false);
  }
  Item(kDirectTableEdit).Enable(false);
  Item(kCaretWidth).SetCurSel(caretWidth_);
  Item(kPictureEditor).SetText(pictureEditor_);
}

void COptionPageGeneral::ChoosePictureEditor() {
  // Starts from the text in the field, not from the stored path, so an entry not yet applied is
  // what the file dialog is given.
  const std::string current = text::Utf16ToUtf8(Item(kPictureEditor).Text());
  // When no file comes back, both the field and the modified mark stay as they were.
  if (const std::optional<std::string> chosen = ChoosePaintToolFile(host_.Control(), current)) {
    Item(kPictureEditor).SetText(text::Utf8ToUtf16(*chosen));
    SetModified();
  }
}

// Copies the controls into the members and changes nothing outside the page, so OnApply can still
// refuse afterwards.
void COptionPageGeneral::TakeControls() {
  mathKey_ = Item(kMathKeyCtrlSpace).Check() == BST_CHECKED ? 1 : 0;
  const int entityRadios[] = {kEntityNone, kEntityText, kEntityLatex};
  for (int mode = 0; mode < 3; ++mode) {
    // Assigned only for a checked radio. With none checked, a mode such as 3 stays in the member
    // and is sent and stored as it was.
    if (Item(entityRadios[mode]).Check() == BST_CHECKED) entityMode_ = mode;
  }
  fracMode_ = Item(kDenominatorFirst).Check() == BST_CHECKED ? 1 : 0;
  textSpaces_ = Item(kTextSpaces).Check() == BST_CHECKED;
  mathSpaces_ = Item(kMathSpaces).Check() == BST_CHECKED;
  texSpaces_ = Item(kTexSpaces).Check() == BST_CHECKED;
  pageLayout_ = Item(kPageLayout).Check() == BST_CHECKED;
  styles_ = Item(kEnableStyle).Check() == BST_CHECKED;
  ctrlUpDown_ = Item(kCtrlUpDown).Check() == BST_CHECKED;
  directTableEdit_ = Item(kDirectTableEdit).Check() == BST_CHECKED;
  // A combo box without a selection reports a negative index, which becomes 0, the desktop's
  // width.
  caretWidth_ = std::max(0, Item(kCaretWidth).CurSel());
  pictureEditor_ = Item(kPictureEditor).Text();
}

// Returns false only when the picture editor is refused. That test comes before the other settings
// are stored or sent, so a refused Apply leaves the profile, the control and the library's modes
// as they were.
bool COptionPageGeneral::OnApply() {
  TakeControls();
  // A picture editor that names no program keeps the page open, its field in hand.
  const std::string editor = text::Utf16ToUtf8(pictureEditor_);
  // An unchanged path is not tested again, so an editor that has since been removed does not stop
  // the user from applying other settings.
  if (editor != PaintToolPath()) {
    // An empty field is a valid choice: it clears the setting and is not looked up as a program.
    if (editor.empty()) {
      ClearPaintTool();
    } else if (!Qlt_SetPaintToolPath(editor.c_str())) {
      std::u16string message(Words(Text::NoPictureEditor));
      // The 2 is the length of "%1"; the message shows the path as the user typed it.
      message.replace(message.find(u"%1"), 2, pictureEditor_);
      MessageBoxW(host_.Control(), message.c_str(), nullptr, MB_OK | MB_ICONEXCLAMATION);
      Item(kPictureEditor).SetFocus();
      return false;
    }
  }
  Store(host_, s::kCaretWidth, caretWidth_);
  app::ApplyCaretWidth(app::CaretWidthFor(caretWidth_), host_.Control());
  // The reverse of the split in the constructor: text and TeX spaces without formula spaces give 1
  // | 4 = 5.
  const int spaceMode = (textSpaces_ ? 1 : 0) | (mathSpaces_ ? 2 : 0) | (texSpaces_ ? 4 : 0);
  // Without a view there is nothing to send to; the values stored in the profile below are then
  // what a later view is given.
  if (HWND control = host_.Control()) {
    SendMessageW(control, QLM_SETSPACEMODE, static_cast<WPARAM>(spaceMode), TRUE);
    SendMessageW(control, QLM_SETENTITYMODE, static_cast<WPARAM>(entityMode_), 0);
    SendMessageW(control, QLM_SETCTRLUPDOWNSUPER, ctrlUpDown_ ? 1 : 0, 0);
  }
  Qlt_SetFracMode(fracMode_);
  Qlt_SetMathModeKey(mathKey_);

  Store(host_, s::kEntityMode, entityMode_);
  Store(host_, s::kPageLayout, pageLayout_ ? 1 : 0);
  // The host may come without this callback, so it is tested before the call, as recreateView is.
  if (host_.setFractionMode) host_.setFractionMode(fracMode_);
  Store(host_, s::kEnableStyle, styles_ ? 1 : 0);
  Store(host_, s::kSpaceMode, spaceMode);
  Store(host_, s::kCtrlAndUpDownSuper, ctrlUpDown_ ? 1 : 0);
  Store(host_, s::kDirectTableEdit, directTableEdit_ ? 1 : 0);
  // The library is called only when its table mode differs from the check.
  if (Qlt_IsArrayTableMode() != directTableEdit_) Qlt_SetArrayTableMode(directTableEdit_ ? 1 : 0);

  // A changed page layout needs a new view, while a change of styles alone can be sent to the
  // existing control. If neither changed, the view is left alone.
  if (pageLayout_ == appliedPageLayout_) {
    if (styles_ != appliedStyles_) {
      // The first message carries the style bits to remove, then those to add: switching styles on
      // sends 0 and 0x400, switching them off sends 0x400 and 0. The second message switches the
      // labels themselves.
      if (HWND control = host_.Control()) {
        // The control's style says it too, as a view made now would have it: the labels
        // follow that style whenever the page frame changes.
        SendMessageW(control, QLM_MODIFYSTYLE, styles_ ? 0 : kLineStyleLabelsStyle,
                     styles_ ? kLineStyleLabelsStyle : 0);
        SendMessageW(control, QLM_SETLINESTYLELABELS, styles_ ? 1 : 0, 0);
      }
      // Styles and the page frame do not go together: the frame goes, and the page says
      // so, or the next Apply would store the page layout on again.
      if (pageLayout_ && styles_) {
        host_.HidePageFrame();
        pageLayout_ = false;
        Item(kPageLayout).SetCheck(BST_UNCHECKED);
      }
    }
  } else if (host_.recreateView) {
    // Runs after the settings have been stored, because a new view takes its modes from the
    // profile. Styles need no message of their own on this path.
    host_.recreateView();
  }
  // A second Apply (or OK after Apply) changes only what changed since.
  appliedPageLayout_ = pageLayout_;
  appliedStyles_ = styles_;
  return true;
}
