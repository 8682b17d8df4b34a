/*
 * Lets the user edit a picture's placement, size, texts and spoken reading, in a fuller Japanese
 * form or a shorter English one. The constructor copies the picture's texts and keeps a whole copy
 * of it; OnInitDialog then fills the controls while filling_ is set, so that filling does not
 * count as an edit. Later edits pass through Changed, which enables OK, and OnOK writes them into
 * the picture. ChangePicture alone writes to the picture at once, which is why OnCancel puts the
 * copy back. Sizes live in the two up-downs as hundredths of the current unit, and the size fields
 * only show them. The free functions at the end turn the reading editor's first paragraph into
 * markup or text, and text back into a document.
 */
#include "editctl/dialogs/PictureSettingDialog.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "editctl/base/FrameUi.h"
#include "editctl/base/OmlTemplates.h"
#include "editctl/base/ResourceStrings.h"
#include "editctl/base/UiLanguage.h"
#include "editctl/dialogs/PicturePlacementList.h"
#include "editctl/dialogs/ReadingEditorHost.h"
#include "editctl/markup/LineBodyIO.h"
#include "editctl/markup/NodeWriter.h"
#include "editctl/model/LineBlock.h"
#include "editctl/render/PictureData.h"
#include "editctl/render/PictureMarkup.h"
#include "editctl/window/EditCtrl.h"
#include "editctl/window/EditProc.h"
#include "editctl/window/PrivateMessages.h"
#include "platform/text/Encoding.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/OwnerWindow.h"
#include "platform/ui/QtText.h"
#include "platform/win/Focus.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Paint.h"
#include "platform/win/QtHost.h"
#include "platform/win/Window.h"
#include "speech/ReadingExports.h"
#include "speech/SpeechLibrary.h"
#include "speech/SpeechOutput.h"

using namespace picture_setting;

namespace {

constexpr int kTemplateId = 114;
constexpr char16_t kSettingsSection[] = u"Settings";
constexpr char16_t kImageUnitEntry[] = u"ImageUnit";
constexpr char16_t kPlacementSection[] = u"PictureSettingDialog";
constexpr char16_t kPlacementEntry[] = u"Position";
constexpr char16_t kReadingFont[] = u"Times New Roman";
constexpr int kReadingFontPoints = 12;
constexpr char kEditorFont[] = "MS UI Gothic";
constexpr int kArrowStep = 100;  // one whole unit per arrow click
constexpr int kVersion26 = 260;
constexpr double kOlderVersionScale = 0.75;  // 72-dpi markup of versions 2.4 and 2.5
constexpr int kInputModeText = 0;
constexpr int kInputModeMath = 4;
// Only recognised, never sent: ChooseMode asks for chemistry as the math mode plus the chemical
// flag, while ModeChangedByEditor takes 4 and 5 alike as math and lets the flag decide.
constexpr int kInputModeChemicalMath = 5;

// The dialog's texts in its two forms.
struct FormTexts {
  // Both forms below fill these fields by position, so a field added or moved here must be added
  // or moved in both.
  const char16_t* caption;
  const char16_t* placementGroup;
  const char16_t* sizeGroup;
  const char16_t* widthLabel;
  const char16_t* heightLabel;
  const char16_t* fixedRatio;
  const char16_t* titleLabel;
  const char16_t* altLabel;
  const char16_t* readLabel;
  const char16_t* readTest;
  const char16_t* changePicture;
  const char16_t* cancel;
  // Names for the screen reader where the resource gives a control no label.
  const char16_t* unitName;
  const char16_t* widthUpDownName;
  const char16_t* heightUpDownName;
  const char16_t* placementName;
  const char16_t* editorName;
};

constexpr FormTexts kJapanese{u"画像設定",     u"配置(&A)",        u"サイズ(&S)",        u"幅",
                              u"高さ",         u"縦横比を固定する", u"画像タイトル(&T)",  u"代替テキスト(&L)",
                              u"読上テキスト(&R)", u"音声テスト(&E)", u"画像の変更",        u"キャンセル",
                              u"単位",         u"幅の増減",        u"高さの増減",        u"配置",
                              u"読み上げの編集"};
constexpr FormTexts kEnglish{u"Picture Settings", u"L&ayout",     u"&Size",        u"Width",
                             u"Height",          u"Keep the ratio of width and height", u"Picture &Title",
                             u"A&lternative Text", u"&Reading Text", u"Test the R&eading", u"Change the Picture",
                             u"Cancel",          u"Unit",         u"Width up-down", u"Height up-down",
                             u"Layout",          u"Reading editor"};
// Only the Japanese form has them.
constexpr char16_t kTextGroupText[] = u"テキスト";
constexpr char16_t kVoiceText[] = u"読上話者(&V)";

struct Placement {
  int data;  // also the number of its text's string resource
};
// In list order: the list fills its columns top to bottom, so the in-line placements
// stand in the first row and the wrapping ones below them.
constexpr std::array<Placement, 5> kPlacements{
    {{kPlacementTop}, {kPlacementLeft}, {kPlacementMiddle}, {kPlacementRight}, {kPlacementBottom}}};
// The in-line middle placement, selected when the picture's alignment matches no entry above.
constexpr int kDefaultPlacementRow = 2;

struct ModeBox {
  int id;
  const char16_t* text;  // shown only in the Japanese form
  UiText name;
};
constexpr std::array<ModeBox, 3> kModeBoxes{{{kIdTextMode, u"文", {u"テキストモード", u"Text mode"}},
                                             {kIdMathMode, u"数", {u"数式モード", u"Math mode"}},
                                             {kIdChemMode, u"化", {u"化学式モード", u"Chemical formula mode"}}}};

// The index is the unit key that the profile and the combo box's item data hold, so the order must
// not change. The last two numbers are the up-down's range in hundredths of the unit: 50 to 60000
// is 0.50 to 600.00 mm.
constexpr std::array<SizeUnit, 4> kUnits{{
    {{u"ポイント", u"Points"}, u"pt", 1, 72.0, 10, 150000},
    {{u"ミリメートル", u"Millimeters"}, u"mm", 2, 25.4, 50, 60000},
    {{u"インチ", u"Inches"}, u"in", 2, 1.0, 10, 20083},
    {{u"ピクセル", u"Pixels"}, u"px", 0, 96.0, 100, 200000},
}};

constexpr int kEditorWidth = 300;
constexpr int kEditorHeight = 72;
constexpr int kUpDownWidth = 20;
constexpr int kModeBoxSize = 24;

// Halves go away from zero on both sides: 2.5 gives 3 and -2.5 gives -3. The value must fit an
// int, which CommitSizeEdit ensures for typed numbers with its cap.
int RoundAway(double value) { return static_cast<int>(value < 0 ? std::ceil(value - 0.5) : std::floor(value + 0.5)); }

// Only 260 exactly counts; under any other version the dialog scales sizes by kOlderVersionScale
// when it reads them and divides by it when it stores them.
bool IsVersion26() { return Qlt_GetCurrentOmlVersion() == kVersion26; }

std::u16string WithoutReadingMarks(std::u16string text) {
  std::erase_if(text, [](char16_t c) { return c == u'\u0006' || c == u'\u0007' || c == u'\n'; });
  return text;
}

// The leading number of a size field ("52.4", "52.40mm"), read in the C locale.
bool LeadingNumber(std::u16string_view text, double* value) {
  std::string narrow;
  for (char16_t c : text) {
    if (c == u' ' && narrow.empty()) continue;
    // A character outside ASCII ends the number, so a full-width unit after the digits does no
    // harm.
    if (c > 0x7F) break;
    narrow += static_cast<char>(c);
  }
  // from_chars stops at the first character that does not belong to the number, so "52.40mm" gives
  // 52.4. It knows no locale: "52,4" gives 52. An empty field or a bare suffix fails and leaves
  // the value as it was.
  const auto [end, ec] = std::from_chars(narrow.data(), narrow.data() + narrow.size(), *value);
  return ec == std::errc() && end != narrow.data();
}

// Both separate-mode words of the speech library are off while a reading is made for
// the dialog, and come back on every way out.
class SeparateModeOff {
 public:
  SeparateModeOff() {
    if (pOrvaneReadSeparateMode == nullptr) return;
    std::copy_n(pOrvaneReadSeparateMode, kWords, saved_.begin());
    std::fill_n(pOrvaneReadSeparateMode, kWords, 0u);
  }
  ~SeparateModeOff() {
    if (pOrvaneReadSeparateMode != nullptr) std::copy_n(saved_.begin(), kWords, pOrvaneReadSeparateMode);
  }
  SeparateModeOff(const SeparateModeOff&) = delete;
  SeparateModeOff& operator=(const SeparateModeOff&) = delete;

 private:
  static constexpr std::size_t kWords = 2;
  std::array<std::uint32_t, kWords> saved_{};
};

// Replaces every element of the selection by its children.
void UnwrapVoiceElements(const xml::Node& paragraph) {
  const xml::NodeList voiced = paragraph.selectNodes(std::string_view(".//span[@voice]|.//read[@voice]"));
  for (std::size_t i = 0; i < voiced.length(); ++i) {
    const xml::Node element = voiced.item(i);
    // Each child moves to just before its element, so the children keep their order: a voiced span
    // around "ab" leaves plain "ab" in the same spot.
    xml::Node parent = element.parentNode();
    if (parent.isNull()) continue;
    while (const xml::Node child = element.firstChild()) parent.insertBefore(child, element);
    // The loop above has emptied the element, so removing it loses no text.
    parent.removeChild(element);
  }
}

// The reading font on a reading document: its body's face.
void UseReadingFont(const xml::Document& document) {
  xml::Node body = document.selectSingleNode(std::string_view("/OrvaneDocument/body"));
  if (!body.isNull()) body.setAttribute(std::u16string_view(u"fontface"), std::u16string_view(kReadingFont));
}

// The wait cursor for the scope's life.
class WaitCursor {
 public:
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  // Qt stacks override cursors, so each one set needs exactly one restore. Copying is ruled out
  // because a copy would restore once too often.
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

namespace picture_setting {

const SizeUnit& UnitOfKey(int key) {
  // A key out of range falls back to millimetres, so callers can use the reference without a
  // check.
  return key >= 0 && key < static_cast<int>(kUnits.size()) ? kUnits[static_cast<std::size_t>(key)]
                                                          : kUnits[kUnitMillimetre];
}

// Divides by 100 and writes the unit's number of decimals: 5240 is "52.40mm" in millimetres and
// "52px" in pixels. to_chars ignores the locale, so the point is the one LeadingNumber reads back.
std::u16string FormatSizePosition(int position, int unitKey) {
  const SizeUnit& unit = UnitOfKey(unitKey);
  char buffer[32];
  const auto [end, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, position / 100.0, std::chars_format::fixed, unit.decimals);
  std::u16string text(buffer, ec == std::errc() ? end : buffer);
  return text + unit.suffix;
}

}  // namespace picture_setting

// ---- building ----

CPictureSettingDlg::CPictureSettingDlg(HWND parent, CPictureData* picture, CCharNode*)
    : CDialogRs(kTemplateId, ui::ResolveOwner(parent), FrameUi().resources),
      parent_(parent),
      picture_(picture),
      japanese_(IsJapaneseThreadLocale()) {
  // The dialog works on these copies until OK. A null picture leaves them empty, and OnInitDialog
  // then closes the dialog at once.
  if (picture_ != nullptr) {
    alt_ = picture_->m_bstrAlt;
    title_ = picture_->m_bstrTitle;
    readText_ = WithoutReadingMarks(picture_->m_bstrReadText);
    original_ = std::make_unique<CPictureData>(*picture_);
  }
  unitKey_ = static_cast<int>(FrameUi().profile.GetProfileInt(kSettingsSection, kImageUnitEntry, kUnitMillimetre));
  // The profile may hold any number, and unitKey_ is later used as a row of the unit list as well
  // as a key, so it is brought into range here.
  if (unitKey_ < 0 || unitKey_ >= static_cast<int>(kUnits.size())) unitKey_ = kUnitMillimetre;
  BuildControls();
}

CPictureSettingDlg::~CPictureSettingDlg() {
  // Stands in the destructor, so the chosen unit is remembered after Cancel as well as after OK.
  FrameUi().profile.WriteProfileInt(kSettingsSection, kImageUnitEntry, unitKey_);
  // The host shows the editor's window: it goes first, then the windows it showed.
  delete host_;
  reading_.reset();
}

// Creates the same title, alternative text, reading text and mode controls in both forms and hides
// those the English form does not show, so the rest of the class can address them without asking
// for the language. The reading editor is the exception: it is made only for the Japanese form,
// and editor_ is null without it.
void CPictureSettingDlg::BuildControls() {
  const FormTexts& t = japanese_ ? kJapanese : kEnglish;
  SetCaption(t.caption);
  setSizeGripEnabled(japanese_);

  auto* placementGroup = AddGroupBox(kIdPlacementGroup, t.placementGroup);
  auto* placements = AddListBox(kIdPlacementList);
  SetUpPlacementList(placements);
  SetAccessibleName(kIdPlacementList, t.placementName);
  auto* placementLayout = new QHBoxLayout(placementGroup);
  placementLayout->addWidget(placements);
  placementLayout->addStretch();

  auto* sizeGroup = AddGroupBox(kIdSizeGroup, t.sizeGroup);
  auto* sizeLayout = new QGridLayout(sizeGroup);
  const std::array<std::pair<int, int>, 2> sizeIds{{{kIdWidth, kIdWidthUpDown}, {kIdHeight, kIdHeightUpDown}}};
  for (std::size_t i = 0; i < sizeIds.size(); ++i) {
    const auto [editId, upDownId] = sizeIds[i];
    auto* label = AddStatic(ui::IDC_STATIC, i == 0 ? t.widthLabel : t.heightLabel);
    QWidget* edit = AddEdit(editId);
    SetLabel(editId, label);
    // eventFilter turns the field's loss of focus into EN_KILLFOCUS, which the command below
    // answers by committing the typed number.
    edit->installEventFilter(this);
    auto* upDown = new QSpinBox(this);
    // At this width the spin box serves as a pair of arrows; the number is read in the edit beside
    // it, written by FormatSizePosition.
    upDown->setFixedWidth(kUpDownWidth);
    upDown->setSingleStep(kArrowStep);
    upDown->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    AddCustom(upDownId, upDown, u"msctls_updown32");
    SetAccessibleName(upDownId, i == 0 ? t.widthUpDownName : t.heightUpDownName);
    const bool width = i == 0;
    // The code sets the up-downs with their signals blocked, so what arrives here is the user's
    // own step, such as an arrow click.
    connect(upDown, &QSpinBox::valueChanged, this, [this, width](int position) {
      if (!filling_) NewPosition(width, position);
    });
    // Each size takes three columns (label, edit, arrows), so the height starts at column 3.
    const int column = static_cast<int>(i) * 3;
    sizeLayout->addWidget(label, 0, column);
    sizeLayout->addWidget(edit, 0, column + 1);
    sizeLayout->addWidget(upDown, 0, column + 2);
    OnCommand(editId, EN_KILLFOCUS, [this, width] { CommitSizeEdit(width); });
  }
  sizeLayout->addWidget(AddComboBox(kIdUnit), 1, 0, 1, 2);
  SetAccessibleName(kIdUnit, t.unitName);
  sizeLayout->addWidget(AddCheckBox(kIdFixedRatio, t.fixedRatio), 1, 3, 1, 3);

  QGridLayout* textLayout = nullptr;
  QWidget* textGroup = nullptr;
  if (japanese_) {
    textGroup = AddGroupBox(kIdTextGroup, kTextGroupText);
    textLayout = new QGridLayout(textGroup);
  } else {
    textLayout = new QGridLayout;
  }
  const std::array<std::pair<int, const char16_t*>, 3> textIds{
      {{kIdTitle, t.titleLabel}, {kIdAltText, t.altLabel}, {kIdReadText, t.readLabel}}};
  for (std::size_t i = 0; i < textIds.size(); ++i) {
    const auto [id, labelText] = textIds[i];
    auto* label = AddStatic(ui::IDC_STATIC, labelText);
    QWidget* edit = AddEdit(id);
    SetLabel(id, label);
    textLayout->addWidget(label, static_cast<int>(i), 0, Qt::AlignTop);
    textLayout->addWidget(edit, static_cast<int>(i), 1);
    // The edit itself is hidden at the end of this method, together with the test button.
    if (id == kIdReadText && !japanese_) label->hide();
  }
  OnCommand(kIdTitle, EN_CHANGE, [this] {
    title_ = Item(kIdTitle).Text();
    Changed();
  });
  OnCommand(kIdAltText, EN_CHANGE, [this] {
    alt_ = Item(kIdAltText).Text();
    Changed();
  });
  OnCommand(kIdReadText, EN_CHANGE, [this] {
    readText_ = Item(kIdReadText).Text();
    Changed();
  });

  // The reading editor takes the reading-text edit's place, with the input-mode boxes
  // beside it.
  auto* readingRow = new QHBoxLayout;
  auto* modeColumn = new QVBoxLayout;
  for (const ModeBox& box : kModeBoxes) {
    QCheckBox* check = AddCheckBox(box.id, box.text);
    check->setMinimumHeight(kModeBoxSize);
    SetAccessibleName(box.id, box.name.In(japanese_));
    modeColumn->addWidget(check);
    OnClicked(box.id, [this, id = box.id] { ChooseMode(id); });
    if (!japanese_) check->hide();
  }
  modeColumn->addStretch();
  readingRow->addLayout(modeColumn);
  if (japanese_) {
    // This can fail and leave host_ and editor_ null. The plain reading-text edit then stays
    // visible, because OnInitDialog hides it only when there is an editor.
    CreateReadingEditor();
    if (host_ != nullptr) readingRow->addWidget(host_, 1);
  }
  textLayout->addLayout(readingRow, 3, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(AddButton(kIdReadTest, t.readTest));
  buttons->addWidget(AddButton(kIdChangePicture, t.changePicture));
  buttons->addStretch();
  buttons->addWidget(AddButton(IDOK, u"OK", true));
  buttons->addWidget(AddButton(IDCANCEL, t.cancel));
  OnClicked(kIdReadTest, [this] { SpeakReading(); });
  OnClicked(kIdChangePicture, [this] { ChangePicture(); });
  OnClicked(IDOK, [this] { OnOK(); });
  OnClicked(IDCANCEL, [this] { OnCancel(); });
  // Agrees with Changed, which enables the button directly. Both follow changed_, so an update
  // pass cannot undo what Changed did.
  OnUpdate(IDOK, [this](ui::CommandUpdate& update) { update.Enable(changed_); });
  OnCommand(kIdPlacementList, LBN_SELCHANGE, [this] { Changed(); });
  OnCommand(kIdUnit, CBN_SELCHANGE, [this] { ChangeUnit(); });
  OnClicked(kIdFixedRatio, [this] { Changed(); });

  auto* main = new QVBoxLayout(this);
  main->addWidget(placementGroup);
  main->addWidget(sizeGroup);
  if (textGroup != nullptr) {
    main->addWidget(textGroup, 1);
  } else {
    main->addLayout(textLayout);
  }
  main->addLayout(buttons);

  if (japanese_) {
    // Kept from the template without a function: below the visible area.
    AddButton(kIdVoice, kVoiceText)->hide();
    Item(kIdVoice).Enable(false);
    AddStatic(kIdVoiceLabel, kVoiceText)->hide();
  } else {
    Item(kIdReadTest).Show(false);
    Item(kIdReadText).Show(false);
  }
}

void CPictureSettingDlg::CreateReadingEditor() {
  const FormTexts& t = japanese_ ? kJapanese : kEnglish;
  // Held locally until Create succeeds, so after a failure reading_, editor_ and host_ are all
  // still null and the null checks on editor_ elsewhere are enough.
  auto reading = std::make_unique<ReadingEditorHost>();
  const bool made = reading->Create(kIdReadingEditor, kEditorWidth, kEditorHeight,
                                    [this](int code) { OnEditorCommand(code); });
  if (!made) return;
  reading_ = std::move(reading);
  editor_ = reading_->Editor();
  host_ = new win::QtWindowHost(reading_->Window(), ui::ToQString(t.editorName), this);
  host_->setMinimumHeight(kEditorHeight);
  AddCustom(kIdReadingEditor, host_, u"OrvaneMathEditorControl");
  SetAccessibleName(kIdReadingEditor, t.editorName);

  // Pauses and readings typed into the editor (its own keys handle the rest).
  const auto insertPause = [this](const char* length) {
    xml::Document fragment;
    if (!fragment.loadXML(std::string("<p><tex><char pause=\"") + length + "\">HalfSpace</char></tex></p>")) return;
    const xml::Node node = fragment.documentElement();
    // The node goes over by address. SendMessageW returns only when the editor has handled the
    // message, so the local fragment lives long enough.
    SendMessageW(editor_, QLM_INSERTMARKUP, 0, reinterpret_cast<LPARAM>(&node));
  };
  const auto shortcut = [this](const QKeySequence& keys, std::function<void()> action) {
    auto* s = new QShortcut(keys, host_);
    // With this context the keys work only while the host widget has the focus, not in the
    // dialog's other fields.
    s->setContext(Qt::WidgetShortcut);
    connect(s, &QShortcut::activated, this, std::move(action));
  };
  shortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), [insertPause] { insertPause("short"); });
  shortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L), [insertPause] { insertPause("long"); });
  shortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Down), [this] { SendMessageW(editor_, QLM_YOMI, 0, 0); });
  shortcut(QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_Down), [this] { SendMessageW(editor_, QLM_YOMI, 1, 0); });
}

// ---- start ----

bool CPictureSettingDlg::OnInitDialog() {
  // Until this is cleared, Changed and ReadingChanged return at once, so that filling the controls
  // neither enables OK nor marks the reading as edited.
  filling_ = true;
  CDialogRs::OnInitDialog();
  if (picture_ == nullptr) {
    filling_ = false;
    // Without a picture there is nothing to edit, and the caller sees the same result as after
    // Cancel.
    EndDialog(IDCANCEL);
    return true;
  }
  const ui::DialogItem unit = Item(kIdUnit);
  unit.ResetContent();
  for (std::size_t k = 0; k < kUnits.size(); ++k) {
    unit.AddString(kUnits[k].name.In(japanese_));
    // ChangeUnit reads the key from this item data; SetCurSel below uses the key as the row, which
    // works because rows are added in key order.
    unit.SetItemData(static_cast<int>(k), static_cast<LPARAM>(k));
  }
  unit.SetCurSel(unitKey_);

  Item(kIdTitle).SetText(title_);
  Item(kIdAltText).SetText(alt_);
  Item(kIdReadText).SetText(readText_);

  // Through hundredths of an inch, as the size has always been shown.
  int metric[2] = {0, 0};
  picture_->GetSizeMetric(metric, true);
  const SizeUnit& u = UnitOfKey(unitKey_);
  int positions[2];
  for (int i = 0; i < 2; ++i) {
    // With version 260, a metric value of 25400 gives 100 hundredths of an inch and, in
    // millimetres, 100 * 25.4 = 2540, shown as 25.40mm. Under other versions it is 75 and then
    // 1905, shown as 19.05mm; OnOK divides by the same 0.75 on the way back.
    double hundredths = metric[i] / 254.0;
    if (!IsVersion26()) hundredths *= kOlderVersionScale;
    int position = RoundAway(hundredths);
    // Inches need no step here, since the position already counts hundredths of an inch.
    if (unitKey_ != kUnitInch) position = RoundAway(position * u.unitsPerInch);
    positions[i] = position;
  }
  SetPositions(positions[0], positions[1]);
  Item(kIdFixedRatio).SetCheck(picture_->m_bKeepAspect ? BST_CHECKED : BST_UNCHECKED);

  if (editor_ != nullptr) {
    // This is the font of an editor that stays empty; LoadReading sets another one when it has a
    // reading to load.
    SendMessageW(editor_, QLM_SETFONT, kReadingFontPoints, reinterpret_cast<LPARAM>(kEditorFont));
  }
  FillPlacements();
  LoadReading();
  if (editor_ != nullptr) {
    // The hidden edit goes on holding the reading as text, which ReadingChanged keeps up to date.
    Item(kIdReadText).Show(false);
    Item(kIdTextMode).SetCheck(BST_CHECKED);
  }
  if (japanese_) {
    // The layout has to be settled before size() is taken as the smallest size, and the stored
    // placement is applied only after that.
    EnsureLaidOut();
    setMinimumSize(size());
    LoadWindowPlacement(this, kPlacementSection, kPlacementEntry, 1);
  }
  // Cleared only when everything is filled; from here on a change counts as the user's.
  filling_ = false;
  Item(kIdPlacementList).SetFocus();
  // By the Windows convention for this method, false says that the focus has already been set
  // here.
  return false;
}

void CPictureSettingDlg::FillPlacements() {
  const ui::DialogItem list = Item(kIdPlacementList);
  list.ResetContent();
  for (const Placement& placement : kPlacements) {
    // The placement's number doubles as the id of its text, so the names come from the resources
    // in the interface's language.
    const int row = list.AddString(LoadResourceStringW(static_cast<unsigned>(placement.data)));
    // The number is stored twice: OnOK reads it through the dialog item, and the list's delegate
    // reads it from Qt::UserRole to choose the schematic.
    list.SetItemData(row, placement.data);
    static_cast<QListWidget*>(list.Widget())->item(row)->setData(Qt::UserRole, placement.data);
  }
  // Must come after the items are in, because the width is measured from their names.
  FitPlacementItems(static_cast<QListWidget*>(list.Widget()));
  int selected = kDefaultPlacementRow;
  for (std::size_t row = 0; row < kPlacements.size(); ++row) {
    if (kPlacements[row].data - kPlacementTop == picture_->m_nAlign) selected = static_cast<int>(row);
  }
  list.SetCurSel(selected);
}

void CPictureSettingDlg::LoadReading() {
  if (editor_ == nullptr) return;
  // The reading markup as the picture would give it, without storing it in the picture
  // (a dialog that is cancelled changes nothing).
  const std::u16string keptMarkup = picture_->m_bstrReadOml;
  const std::u16string markup = picture_->GetReadMarkup();
  picture_->m_bstrReadOml = keptMarkup;

  xml::Document document = xml::Document::null();
  // The markup is preferred. Only when there is none, or it cannot be turned into a document, is
  // one made from the plain reading text; with neither, the editor stays empty.
  const bool fromMarkup = !markup.empty() && ReadMarkupToText(markup, &document, nullptr, nullptr);
  if (!fromMarkup && (readText_.empty() || !TextToReadingDocument(readText_, &document))) return;
  if (document.isNull()) return;
  SendMessageW(editor_, QLM_SETFONT, kReadingFontPoints, reinterpret_cast<LPARAM>("Times New Roman"));
  UseReadingFont(document);
  const xml::Node node = document.asNode();
  // The address is that of a local node, which the synchronous message outlives nowhere. An
  // EN_UPDATE that loading may raise is ignored because filling_ is still set.
  SendMessageW(editor_, QLM_LOADDOCUMENT, 0, reinterpret_cast<LPARAM>(&node));
}

// ---- sizes ----

QSpinBox* CPictureSettingDlg::UpDown(bool width) const {
  return static_cast<QSpinBox*>(Item(width ? kIdWidthUpDown : kIdHeightUpDown).Widget());
}

void CPictureSettingDlg::SetPositions(int width, int height) {
  const SizeUnit& unit = UnitOfKey(unitKey_);
  for (const bool isWidth : {true, false}) {
    QSpinBox* upDown = UpDown(isWidth);
    // Without the blocker each setValue would come back through valueChanged.
    const QSignalBlocker quiet(upDown);
    // The range goes first: set under the old unit's range, a value such as 150000 would be cut to
    // 60000 when coming from millimetres.
    upDown->setRange(unit.low, unit.high);
    upDown->setValue(isWidth ? width : height);
    // The text is made from the value read back, so it shows the clamped size: 0 in millimetres
    // appears as "0.50mm".
    Item(isWidth ? kIdWidth : kIdHeight).SetText(FormatSizePosition(upDown->value(), unitKey_));
  }
}

// The common path for arrows and typed sizes, with position in hundredths of the current unit. It
// sets the up-down, rewrites the field, moves the other side when the ratio is fixed, and marks
// the dialog as changed.
void CPictureSettingDlg::NewPosition(bool width, int position) {
  QSpinBox* upDown = UpDown(width);
  {
    // Otherwise setValue would raise valueChanged and enter this method again.
    const QSignalBlocker quiet(upDown);
    upDown->setValue(position);  // clamped to the range
  }
  // The exact position is shown and is what OK applies, never a value cut to whole units.
  const int value = upDown->value();
  Item(width ? kIdWidth : kIdHeight).SetText(FormatSizePosition(value, unitKey_));
  if (Item(kIdFixedRatio).Check() == BST_CHECKED) {
    const int orgWidth = picture_->m_nOrgWidth;
    const int orgHeight = picture_->m_nOrgHeight;
    // Without a known original size there is no ratio to follow: the partner stays.
    if (orgWidth > 0 && orgHeight > 0) {
      // For an original of 400 by 300, a width of 5000 gives a height of 5000 * 300 / 400 = 3750,
      // or 37.50mm. MulDiv multiplies in 64 bits and rounds, so large sizes do not overflow.
      const int partner = width ? MulDiv(value, orgHeight, orgWidth) : MulDiv(value, orgWidth, orgHeight);
      QSpinBox* other = UpDown(!width);
      const QSignalBlocker quiet(other);
      // The partner is clamped to the range too, and the side the user set is not adjusted in
      // return; at the limits the ratio gives way.
      other->setValue(partner);
      Item(width ? kIdHeight : kIdWidth).SetText(FormatSizePosition(other->value(), unitKey_));
    }
  }
  Changed();
}

void CPictureSettingDlg::CommitSizeEdit(bool width) {
  double number = 0;
  // The present position is the fallback: with an empty field, text, zero or a negative number,
  // NewPosition writes the old size back into the field.
  int position = UpDown(width)->value();
  if (LeadingNumber(Item(width ? kIdWidth : kIdHeight).Text(), &number) && number > 0) {
    // "52.4" becomes 5240. The cap keeps the conversion to int in range for huge input, and the
    // up-down's own range then cuts it further. A typed unit is not read, so "2in" means 2 of the
    // current unit.
    position = RoundAway(std::min(number * 100, 1e9));
  }
  NewPosition(width, position);
}

bool CPictureSettingDlg::SizeEditHasFocus() const {
  const int id = FocusItem().Id();
  return id == kIdWidth || id == kIdHeight;
}

void CPictureSettingDlg::ChangeUnit() {
  const int index = Item(kIdUnit).CurSel();
  if (index < 0) return;
  const int newKey = static_cast<int>(Item(kIdUnit).ItemData(index));
  const SizeUnit& from = UnitOfKey(unitKey_);
  const SizeUnit& to = UnitOfKey(newKey);
  int positions[2];
  for (const bool isWidth : {true, false}) {
    // Converts through inches: 2540 in millimetres is 25.40 / 25.4 = 1 inch, which becomes 1 * 72
    // * 100 = 7200 in points, shown as 72.0pt.
    double inches = UpDown(isWidth)->value() / 100.0 / from.unitsPerInch;
    positions[isWidth ? 0 : 1] = RoundAway(inches * to.unitsPerInch * 100);
  }
  // Must change before SetPositions, which takes the range, decimals and suffix from it. The
  // positions are already computed by then.
  unitKey_ = newKey;
  const bool wasFilling = std::exchange(filling_, true);  // a unit alone changes nothing
  SetPositions(positions[0], positions[1]);
  filling_ = wasFilling;
}

// ---- reading editor ----

void CPictureSettingDlg::OnEditorCommand(int code) {
  // Both handlers work on markup and may throw; the exception ends here and does not run on into
  // the code that delivers the editor's notification.
  try {
    if (code == EN_UPDATE) ReadingChanged();
    if (code == QLN_MODECHANGE) ModeChangedByEditor();
  } catch (const std::exception&) {
    // The reading stays as it was; the editor keeps what the user typed.
  }
}

void CPictureSettingDlg::ChooseMode(int id) {
  // Keeps exactly one box checked, so the check boxes behave like radio buttons even when the
  // checked one is clicked again.
  for (const ModeBox& box : kModeBoxes) Item(box.id).SetCheck(box.id == id ? BST_CHECKED : BST_UNCHECKED);
  if (editor_ == nullptr) return;
  // The two messages below may make the editor report a mode change. The flag keeps
  // ModeChangedByEditor from answering between them, when only half of the new mode is set.
  const bool wasSetting = std::exchange(settingModes_, true);
  SendMessageW(editor_, QLM_SETINPUTMODE, id == kIdTextMode ? kInputModeText : kInputModeMath, 0);
  // Sent for every choice, so that leaving chemistry for text or math also clears the flag.
  SendMessageW(editor_, QLM_SETCHEMICALMODE, id == kIdChemMode ? TRUE : FALSE, 0);
  settingModes_ = wasSetting;
  Item(kIdReadingEditor).SetFocus();
  // The Qt focus goes to the host widget first, then the keyboard focus to the native window
  // inside it, so the user can type on at once.
  SetFocus(editor_);
}

void CPictureSettingDlg::ModeChangedByEditor() {
  if (settingModes_ || editor_ == nullptr) return;
  const LRESULT mode = SendMessageW(editor_, QLM_GETINPUTMODE, 0, 0);
  const bool chemical = SendMessageW(editor_, QLM_GETCHEMICALMODE, 0, 0) != 0;
  int id = kIdTextMode;
  // Any mode other than the two math ones counts as text, whatever the chemical flag says.
  if (mode == kInputModeMath || mode == kInputModeChemicalMath) id = chemical ? kIdChemMode : kIdMathMode;
  for (const ModeBox& box : kModeBoxes) Item(box.id).SetCheck(box.id == id ? BST_CHECKED : BST_UNCHECKED);
}

void CPictureSettingDlg::ReadingChanged() {
  if (filling_) return;
  std::u16string text;
  // A failed call covers an emptied editor as well, so the text is cleared and no old reading is
  // left in the edit.
  if (!ReadEditorToMarkup(editor_, nullptr, &text)) text.clear();
  // Tells OnOK to take text and markup from the editor. While it is unset, OnOK leaves the stored
  // markup alone.
  readingEdited_ = true;
  Item(kIdReadText).SetText(text);
  Changed();
}

void CPictureSettingDlg::SpeakReading() {
  if (editor_ == nullptr) return;
  xml::Document whole = xml::Document::null();
  // Speaks the first paragraph with its markup if the editor can give one; otherwise the plain
  // reading string below is spoken instead. The document starts as null so that an unanswered
  // message is noticed.
  if (SendMessageW(editor_, QLM_GETRANGEDOCUMENT, 0, reinterpret_cast<LPARAM>(&whole)) != 0 && !whole.isNull()) {
    const xml::Node paragraph = whole.selectSingleNode(std::string_view("//body/p"));
    if (!paragraph.isNull()) {
      OrvaneVXR_ReadA(paragraph, 0, nullptr, 1);
      return;
    }
  }
  std::u16string text;
  if (ReadEditorToMarkup(editor_, nullptr, &text)) OrvaneVXR_ReadTextA(text::Utf16ToUtf8(text).c_str(), 0, 1);
}

// ---- the picture ----

void CPictureSettingDlg::ChangePicture() {
  ui::OpenFileRequest request;
  request.owner = parent_;
  request.title = PictureOpenTitle();
  request.filter = PictureFileFilter();
  request.flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
  const ui::OpenFileAnswer answer = ui::ShowOpenFileDialog(request);
  if (!answer.ok || answer.paths.empty()) return;
  const std::string* path = &answer.paths.front();
  {
    const WaitCursor wait;
    // Loaded into a separate object, so that a file that cannot be read leaves the present picture
    // whole.
    CPictureData loaded;
    if (!loaded.LoadFromFile(*path)) return;  // the picture stays as it was
    // Goes straight into the caller's picture, without waiting for OK, so the window behind can
    // show it. From now on a fixed ratio follows the new picture's original size.
    picture_->Assign(loaded);
  }
  Changed();
  if (parent_ != nullptr) {
    InvalidateRect(parent_, nullptr, TRUE);
    // Paints at once, since the dialog is still open over the window.
    UpdateWindow(parent_);
  }
}

void CPictureSettingDlg::Changed() {
  if (filling_) return;
  changed_ = true;
  // Enables the button right away, without waiting for the next command update.
  Item(IDOK).Enable(true);
}

void CPictureSettingDlg::OnOK() {
  if (SizeEditHasFocus()) {
    // Enter in a size field takes the field's value and leaves the dialog open.
    CommitSizeEdit(FocusItem().Id() == kIdWidth);
    // With the focus off the size field, the next Enter gets past this check and closes the
    // dialog.
    Item(IDOK).SetFocus();
    return;
  }
  const SizeUnit& unit = UnitOfKey(unitKey_);
  // Turns a position into hundredths of a millimetre: 7200 in points is 7200 / 72 * 25.4 = 2540,
  // 100 in inches is also 2540, and millimetres pass unchanged. Under versions other than 260,
  // 1905 becomes 1905 / 0.75 = 2540, the reverse of the scaling in OnInitDialog.
  const auto metric = [&](int position) {
    double hundredthsMm = position;
    if (unitKey_ == kUnitPoint || unitKey_ == kUnitPixel) hundredthsMm = position / unit.unitsPerInch * 25.4;
    if (unitKey_ == kUnitInch) hundredthsMm = position * 25.4;
    if (!IsVersion26()) hundredthsMm /= kOlderVersionScale;
    return RoundAway(hundredthsMm);
  };
  const int width = metric(UpDown(true)->value());
  const int height = metric(UpDown(false)->value());
  // A fixed ratio lets the height follow the width, which needs a known original size.
  const bool follow = Item(kIdFixedRatio).Check() == BST_CHECKED && picture_->m_nOrgWidth > 0 &&
                      picture_->m_nOrgHeight > 0;
  // A height of 0 stands for one that follows from the width; otherwise both sides are passed as
  // shown.
  picture_->SetSizeMetric(width, follow ? 0 : height, false);

  picture_->m_bstrAlt = alt_;
  picture_->m_bstrTitle = title_;
  picture_->m_bstrReadText = readText_;
  // An untouched reading keeps its stored markup; writing it anew from the editor could alter it
  // without any edit by the user.
  if (readingEdited_) {
    xml::Node paragraph;
    std::u16string text;
    if (ReadEditorToMarkup(editor_, &paragraph, &text)) {
      picture_->m_bstrReadText = text;
      picture_->m_bstrReadOml = paragraph.xml();
    } else {
      // The user emptied the reading.
      picture_->m_bstrReadText.clear();
      picture_->m_bstrReadOml.clear();
    }
  }
  const ui::DialogItem list = Item(kIdPlacementList);
  const int row = list.CurSel();
  // Without a selection the row is negative and the picture keeps its alignment.
  if (row >= 0) picture_->m_nAlign = static_cast<int>(list.ItemData(row)) - kPlacementTop;
  EndDialog(IDOK);
}

void CPictureSettingDlg::OnCancel() {
  // Only ChangePicture can have altered the picture before OK, and it calls Changed, so an
  // unchanged dialog has nothing to put back. The repaint removes a new picture already shown in
  // the window.
  if (changed_ && original_ != nullptr) {
    picture_->Assign(*original_);
    if (parent_ != nullptr) InvalidateRect(parent_, nullptr, TRUE);
  }
  EndDialog(IDCANCEL);
}

void CPictureSettingDlg::done(int result) {
  // Saved before the base class finishes the dialog, while the window still has its place and
  // size. Only the Japanese form does this, as only it loads the placement.
  if (japanese_) SaveWindowPlacement(this, kPlacementSection, kPlacementEntry);
  CDialogRs::done(result);
}

bool CPictureSettingDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut) {
    // Passes the focus loss on as a command, which reaches CommitSizeEdit. The event is not
    // consumed, so the edit still handles it itself.
    if (watched == Item(kIdWidth).Widget()) SendCommand(kIdWidth, EN_KILLFOCUS);
    if (watched == Item(kIdHeight).Widget()) SendCommand(kIdHeight, EN_KILLFOCUS);
  }
  return CDialogRs::eventFilter(watched, event);
}

void CPictureSettingDlg::mousePressEvent(QMouseEvent* event) {
  // A click on the dialog's face does not move the focus, but it ends the typing.
  if (SizeEditHasFocus()) CommitSizeEdit(FocusItem().Id() == kIdWidth);
  CDialogRs::mousePressEvent(event);
}

// ---- entry points ----

bool ShowPictureSettingDialog(HWND parent, CPictureData* picture, CCharNode* owner) {
  // A null picture counts as not changed, and no dialog appears. Otherwise true means that OnOK
  // has already written the choices into the picture.
  if (picture == nullptr) return false;
  CPictureSettingDlg dialog(parent, picture, owner);
  return dialog.DoModal() == IDOK;
}

// Makes markup for p, reading text for text, or both; either pointer may be null. An output is
// written only when it could be made, so after false both keep their old values and the caller has
// to clear them.
bool ReadEditorToMarkup(HWND editor, xml::Node* p, std::u16string* text) {
  CEditCtrl* control = editor != nullptr ? GetEditControl(editor) : nullptr;
  if (control == nullptr || control->lines.GetCount() == 0) return false;
  // Only the first line block is read; further blocks in the editor do not enter the result.
  const CLineBlock* line = control->lines.GetItem(0);
  if (line == nullptr) return false;
  // Stays in force for the rest of the function, through both passes and each return.
  const SeparateModeOff separateOff;
  bool produced = false;
  if (p != nullptr) {
    xml::Document document;
    xml::Node paragraph;
    // The writer reports success with 0. A paragraph without children counts as nothing produced,
    // which is how OnOK learns that the user emptied the reading.
    if (WriteParagraphAttributes(*line, paragraph, document, -1, -1, WriterOptions{}) == 0 && !paragraph.isNull() &&
        !paragraph.firstChild().isNull()) {
      document.appendChild(paragraph);
      *p = paragraph;
      produced = true;
    }
  }
  if (text != nullptr) {
    xml::Document document;
    WriterOptions reading;
    // The text needs a second pass of its own, because the writer is run in its reading mode here
    // and not for the markup.
    reading.readMode = 1;
    xml::Node paragraph;
    if (WriteParagraphAttributes(*line, paragraph, document, -1, -1, reading) == 0 && !paragraph.isNull() &&
        !paragraph.firstChild().isNull()) {
      document.appendChild(paragraph);
      // Takes the voice elements away but keeps their contents, so the reading string is made from
      // the words without a change of voice.
      UnwrapVoiceElements(paragraph);
      xml::Node result;
      if (OrvaneVXR_GetReadString(paragraph, &result, 1) && !result.isNull()) {
        *text = result.text();
        produced = true;
      }
    }
  }
  return produced;
}

bool TextToReadingDocument(std::u16string_view text, xml::Document* document) {
  // Empty text is refused, so LoadReading leaves the editor empty and does not load a blank
  // paragraph.
  if (text.empty() || document == nullptr) return false;
  xml::Document made;
  xml::Node body;
  if (Qlt_GetOrvaneDocEx(&made, nullptr, &body, 1) == 0 || body.isNull()) return false;
  xml::Node paragraph = made.createElement(std::string_view("p"));
  // Added as a text node, so characters such as "<" in the reading stay text and are not parsed as
  // markup. The whole text forms a single paragraph.
  paragraph.appendChild(made.createTextNode(text));
  body.appendChild(paragraph);
  *document = made;
  // The caller's document is assigned only at this point; after a failure it is unchanged.
  return true;
}
