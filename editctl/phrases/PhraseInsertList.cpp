/*
 * A modal dialog that lists the stored phrases with their pictures and either inserts one into the
 * edit control or, in registration mode, stores the given document as a phrase. List entries,
 * records_ and the phrase store share one index, so whatever adds, deletes or moves a phrase has
 * to change all three alike. OnInitDialog fills the list from the store through AddEntry, and the
 * delegate paints entries from the records. Buttons, double clicks and number commands lead to
 * InsertSelected, ChoosePhrase, Append, Edit, Delete and Move. Changes reach the store at once,
 * but are saved when the dialog is destroyed.
 */
#include "editctl/phrases/PhraseInsertList.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <string>

#include "editctl/base/FrameUi.h"
#include "editctl/base/MessageBoxes.h"
#include "editctl/base/OmlTemplates.h"
#include "editctl/base/UiLanguage.h"
#include "editctl/phrases/PhraseItemEdit.h"
#include "editctl/phrases/PhraseStore.h"
#include "editctl/window/EditCtrl.h"
#include "editctl/window/PrivateMessages.h"
#include "platform/imagekit/ImageKitQt.h"
#include "platform/profile/AppProfile.h"
#include "platform/text/Encoding.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/OwnerWindow.h"
#include "platform/ui/QtText.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Messages.h"
#include "platform/win/UiText.h"
#include "platform/win/Window.h"
#include "speech/ReadingExports.h"
#include "speech/SpeechOutput.h"

using namespace phrase_list;

namespace {

constexpr int kTemplateId = 6200;
constexpr char16_t kSettingsSection[] = u"Settings\\PhraseInsert";
// Holds the phrase's number counted from 1, not its index.
constexpr char16_t kSelectIndexEntry[] = u"SelectIndex";
// Entry geometry: the number box at the left, the picture a little right of it.
constexpr int kNumberBoxWidth = 40;
constexpr int kPictureGap = 10;
// Height of an entry that has no phrase record or no size hint yet.
constexpr int kMeasuredHeight = 40;
constexpr int kHighestEntry = 200;

// The values pick rows of kTexts by position, so a new text has to be put at the same place in
// both.
enum class Text {
  Caption,
  RegistrationSuffix,
  CommentInsert,
  CommentAppend,
  ListLabel,
  MoveUp,
  MoveDown,
  Delete,
  Append,
  Edit,
  Replace,
  Ok,
  Cancel,
  DeleteError,
  DeletePrompt,
  ReplacePrompt,
  ReplaceError,
  Spoken,
  EntryName,
};
constexpr UiText kTexts[] = {
    {u"フレーズの挿入", u"Phrase Insert"},
    {u" (登録モード)", u" (Registration Mode)"},
    {u"番号キー (1～9、0) または F1～F10 で、その番号のフレーズを挿入します。",
     u"Press a number key (1 to 9, 0) or F1 to F10 to insert the phrase of that number."},
    {u"「追加」で選択範囲を新しいフレーズにします。番号キーでその番号のフレーズと置き換えます。",
     u"Append makes the selection a new phrase. A number key replaces the phrase of that number."},
    {u"フレーズ(&P)", u"&Phrases"},
    {u"上へ(&U)", u"Move &Up"},
    {u"下へ(&D)", u"Move &Down"},
    {u"削除(&L)", u"De&lete"},
    {u"追加(&A)", u"&Append"},
    {u"編集(&E)", u"&Edit"},
    {u"置換(&R)", u"&Replace"},
    {u"OK", u"OK"},
    {u"キャンセル", u"Cancel"},
    {u"１～１０番目までは削除できません", u"Phrases 1 to 10 cannot be deleted."},
    {u"選択したアイテムを削除しますか？", u"Delete the selected phrase?"},
    {u"項目の内容を置き換えますか？", u"Replace the content of this phrase?"},
    {u"置き換えできませんでした。", u"Replace Error!"},
    {u"%d番 ", u"Number %d: "},
    {u"フレーズ %d", u"Phrase %d"},
};

// The language is looked up at each call, so a text follows the locale of the calling thread at
// that moment.
std::u16string Words(Text which) { return std::u16string(UiTextOf(kTexts, which).In(IsJapaneseThreadLocale())); }

// Replaces the first "%d" by hand rather than through a format function, so other percent signs in
// the text do no harm and a text without "%d" comes back unchanged.
std::u16string WithNumber(std::u16string format, int number) {
  const std::size_t at = format.find(u"%d");
  if (at != std::u16string::npos) format.replace(at, 2, text::Utf8ToUtf16(std::to_string(number)));
  return format;
}

// Asks for the message under its id and hands over the built-in words as the fallback text.
std::u16string MessageText(std::u16string_view id, Text fallback) {
  std::u16string text;
  GetResourceMessageTextW(id, text, Words(fallback));
  return text;
}

// Whether any paragraph under the body holds an element or text.
bool BodyHasContent(const xml::Node& body) {
  // The path starts at the body and looks at its direct paragraphs. A body holding nothing but
  // empty paragraphs counts as having no content.
  return !body.isNull() && !body.selectSingleNode(std::string_view("./p/*|./p/text()")).isNull();
}

// Draws an entry: its number box and its picture, in the colours of its state.
class PhraseEntryDelegate : public QStyledItemDelegate {
 public:
  // The list is the parent and so deletes the delegate. The dialog is used just for reading its
  // records.
  PhraseEntryDelegate(const CPhraseInsertList* dialog, QListWidget* list)
      : QStyledItemDelegate(list), dialog_(dialog), list_(list) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QPalette& palette = option.palette;
    const bool selected = (option.state & QStyle::State_Selected) != 0;
    // The list's focus is asked directly and chooses between the active and inactive highlight
    // colours for the selected entry.
    const bool focused = list_->hasFocus();
    QColor face = palette.color(QPalette::Active, QPalette::Button);
    QColor faceText = palette.color(QPalette::Active, QPalette::ButtonText);
    if (selected) {
      const QPalette::ColorGroup group = focused ? QPalette::Active : QPalette::Inactive;
      face = palette.color(group, QPalette::Highlight);
      faceText = palette.color(group, QPalette::HighlightedText);
    }
    const QRect entry = option.rect;
    const QRect box(entry.left(), entry.top(), kNumberBoxWidth, entry.height());
    // Pen and clip are changed below. Without the restore at the end the clip would cut off the
    // entries painted next.
    painter->save();
    painter->fillRect(box, face);
    DrawRaisedEdge(*painter, box, palette, true);
    painter->setPen(faceText);
    // The label comes from the row, not from the entry's text, so it is right for the position
    // even before Renumber has run.
    painter->drawText(box, Qt::AlignCenter, ui::ToQString(EntryLabel(index.row())));

    // QRect's right() is the last pixel inside. For an entry of 300 pixels from 0 the box ends at
    // 39, and the rest starts at 40 with a width of 299 - 39 = 260.
    const QRect rest(box.right() + 1, entry.top(), entry.right() - box.right(), entry.height());
    painter->fillRect(rest, palette.color(QPalette::Active, QPalette::Base));
    DrawRaisedEdge(*painter, rest, palette, false);
    // An entry without contents has a null record and is painted as a number box beside an empty
    // field.
    if (const PhraseRecord* record = dialog_->Record(index.row()); record != nullptr) {
      if (const QImage* picture = IKQImage(record->picture); picture != nullptr && !picture->isNull()) {
        // A shorter picture is centred: 28 pixels in a height of 40 start 6 below the top. A
        // taller one starts at the top so that its beginning shows, and the clip cuts the rest.
        const int top =
            picture->height() < rest.height() ? rest.top() + (rest.height() - picture->height()) / 2 : rest.top();
        painter->setClipRect(rest);
        painter->drawImage(QPoint(rest.left() + kPictureGap, top), *picture);
      }
    }
    painter->restore();
  }

  // SetEntryHeight stores the hint for each entry. The fallback serves an entry that is measured
  // before its hint is set.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QVariant hint = index.data(Qt::SizeHintRole);
    if (hint.isValid()) return hint.toSize();
    return QSize(option.rect.width(), kMeasuredHeight);
  }

 private:
  // A raised edge: all round for the number box, only top and bottom for the rest.
  static void DrawRaisedEdge(QPainter& painter, const QRect& r, const QPalette& palette, bool sides) {
    // Light lines at the top and left and dark ones at the bottom and right give the raised look.
    painter.setPen(palette.color(QPalette::Active, QPalette::Light));
    painter.drawLine(r.topLeft(), r.topRight());
    if (sides) painter.drawLine(r.topLeft(), r.bottomLeft());
    painter.setPen(palette.color(QPalette::Active, QPalette::Dark));
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    if (sides) painter.drawLine(r.topRight(), r.bottomRight());
  }

  const CPhraseInsertList* dialog_;
  QListWidget* list_;
};

// Called while the base class is being constructed, so the accelerators are registered before the
// dialog gets its resources.
const ui::ModuleResources& ListResources() {
  RegisterPhraseAccelerators();
  return FrameUi().resources;
}

}  // namespace

// Labels follow the keys: index 0 gives "1", and a fixed phrase numbered 10 gives "0". Later
// phrases show their number with at least two digits, so index 10 gives "11" once it is past the
// fixed ones.
std::u16string phrase_list::EntryLabel(int index) {
  const int number = index + 1;
  char buffer[16];
  if (number <= kFixedPhraseCount) {
    std::snprintf(buffer, sizeof buffer, "%d", number % 10);
  } else {
    std::snprintf(buffer, sizeof buffer, "%02d", number);
  }
  return text::Utf8ToUtf16(buffer);
}

// Builds the controls, layouts and command handlers. The entries themselves are added in
// OnInitDialog. A null registration document, as ShowPhraseList passes it, opens the list for
// inserting.
CPhraseInsertList::CPhraseInsertList(QWidget* parent, CEditCtrl* owner, const xml::Document& registration)
    : CDialogRs(kTemplateId, parent, ListResources()), owner_(owner), registration_(registration) {
  // Asked once, so the speech setting stays the same while the dialog is open. Without an owner
  // window there is no speech.
  speech_ = owner_ != nullptr && owner_->hwnd != nullptr && SendMessageW(owner_->hwnd, QLM_GETSPEECHECHO, 0, 0) != 0;
  // The store outlives the dialog, so a list opened later finds the phrases already loaded.
  if (!PhraseStore().IsLoaded()) PhraseStore().Load();

  SetCaption(Words(Text::Caption));
  QLabel* insertComment = AddStatic(kIdCommentInsert, Words(Text::CommentInsert));
  QLabel* appendComment = AddStatic(kIdCommentAppend, Words(Text::CommentAppend));
  for (QLabel* l : {insertComment, appendComment}) l->setWordWrap(true);
  QLabel* listLabel = AddStatic(ui::IDC_STATIC, Words(Text::ListLabel));
  QListWidget* list = AddListBox(kIdList);
  SetLabel(kIdList, listLabel);
  list->setItemDelegate(new PhraseEntryDelegate(this, list));
  // Entry heights differ with their pictures, so the view must ask for the size of each one.
  list->setUniformItemSizes(false);
  list->setMinimumSize(360, 240);
  QPushButton* moveUp = AddButton(kIdMoveUp, Words(Text::MoveUp));
  QPushButton* moveDown = AddButton(kIdMoveDown, Words(Text::MoveDown));
  QPushButton* remove = AddButton(kIdDelete, Words(Text::Delete));
  QPushButton* append = AddButton(kIdAppend, Words(Text::Append));
  QPushButton* edit = AddButton(kIdEdit, Words(Text::Edit));
  QPushButton* replace = AddButton(kIdReplace, Words(Text::Replace));
  QPushButton* ok = AddButton(IDOK, Words(Text::Ok), true);
  QPushButton* cancel = AddButton(IDCANCEL, Words(Text::Cancel));

  auto* side = new QVBoxLayout;
  for (QPushButton* b : {moveUp, moveDown, remove, append, edit, replace}) side->addWidget(b);
  side->addStretch(1);
  side->addWidget(ok);
  side->addWidget(cancel);
  auto* listColumn = new QVBoxLayout;
  listColumn->addWidget(insertComment);
  listColumn->addWidget(appendComment);
  listColumn->addWidget(listLabel);
  listColumn->addWidget(list, 1);
  auto* main = new QHBoxLayout(this);
  main->addLayout(listColumn, 1);
  main->addLayout(side);

  OnCommand(kIdList, LBN_SELCHANGE, [this] { Speak(); });
  OnCommand(kIdList, LBN_DBLCLK, [this] { InsertSelected(); });
  OnClicked(IDOK, [this] { InsertSelected(); });
  OnClicked(IDCANCEL, [this] { EndDialog(IDCANCEL); });
  OnClicked(kIdAppend, [this] { Append(); });
  OnClicked(kIdEdit, [this] { Edit(); });
  OnClicked(kIdDelete, [this] { Delete(); });
  OnClicked(kIdMoveUp, [this] { Move(-1); });
  OnClicked(kIdMoveDown, [this] { Move(1); });
  // Replace takes the same way as the number command of the selected entry, including its
  // question.
  OnClicked(kIdReplace, [this] {
    if (const int selected = Selected(); selected >= 0) ChoosePhrase(selected);
  });
  // The number commands have consecutive ids, one for each fixed phrase. n is captured by value so
  // that each handler keeps its own index.
  for (int n = 0; n < kFixedPhraseCount; ++n) {
    OnCommand(kIdFirstNumber + n, BN_CLICKED, [this, n] { ChoosePhrase(n); });
  }
  OnUpdate(kIdEdit, [this](ui::CommandUpdate& u) { u.Enable(Record(Selected()) != nullptr); });
  // Mirrors the test in Delete, so the button is grey for the fixed phrases.
  OnUpdate(kIdDelete, [this](ui::CommandUpdate& u) { u.Enable(Selected() >= kFixedPhraseCount); });
  OnUpdate(kIdMoveUp, [this](ui::CommandUpdate& u) {
    const int s = Selected();
    // Move exchanges the contents of two entries, so both need a record. An entry without contents
    // blocks moving past it.
    u.Enable(s > 0 && Record(s) != nullptr && Record(s - 1) != nullptr);
  });
  OnUpdate(kIdMoveDown, [this](ui::CommandUpdate& u) {
    const int s = Selected();
    u.Enable(s >= 0 && Record(s) != nullptr && Record(s + 1) != nullptr);
  });
}

// Saves on whichever way the dialog was left, Cancel included, as the changes are already in the
// store. Nothing is written when nothing changed.
CPhraseInsertList::~CPhraseInsertList() {
  if (!PhraseStore().IsChanged() || PhraseStore().Save()) return;
  // An exception leaving a destructor would end the program, so a failed report is logged instead.
  // The message belongs to the parent, since this dialog is going away.
  try {
    ReportPhraseSaveFailure(parentWidget());
  } catch (const std::exception& error) {
    qCritical("the phrase save failure could not be reported: %s", error.what());
  }
}

// The cast relies on kIdList having been created by AddListBox in the constructor.
QListWidget* CPhraseInsertList::List() const { return static_cast<QListWidget*>(Item(kIdList).Widget()); }

int CPhraseInsertList::Selected() const { return Item(kIdList).CurSel(); }

// Accepts indexes out of range, so callers may pass Selected() with nothing selected or the
// neighbour of the first or last entry. Null also stands for an entry whose contents could not be
// had.
const PhraseRecord* CPhraseInsertList::Record(int index) const {
  if (index < 0 || index >= static_cast<int>(records_.size())) return nullptr;
  return records_[index].get();
}

// Sets up the controls for the mode, fills the list and restores the last selection. Replace and
// its hint take the place of the editing buttons and OK when registering.
bool CPhraseInsertList::OnInitDialog() {
  CDialogRs::OnInitDialog();
  const bool registering = IsRegistrationMode();
  for (const int id : {static_cast<int>(kIdMoveUp), static_cast<int>(kIdMoveDown), static_cast<int>(kIdDelete),
                       static_cast<int>(kIdEdit), IDOK}) {
    Item(id).Show(!registering);
  }
  Item(kIdReplace).Show(registering);
  Item(kIdCommentInsert).Show(!registering);
  Item(kIdCommentAppend).Show(registering);
  if (registering) SetCaption(Caption() + Words(Text::RegistrationSuffix));
  if (PhraseStore().LastLoadFoundBadFile()) ReportPhraseLoadFailure(this);

  const ui::DialogItem list = Item(kIdList);
  // The entries and the records are emptied together, as they are matched by index.
  list.ResetContent();
  records_.clear();
  const int count = PhraseStore().GetItemCount();
  // Going upwards matters: each entry is inserted at its own index, which must not lie beyond the
  // current end.
  for (int i = 0; i < count; ++i) AddEntry(i);

  int remembered = 1;
  {
    profile::CProfileScope scope(FrameUi().profile);
    remembered = static_cast<int>(FrameUi().profile.GetProfileInt(kSettingsSection, kSelectIndexEntry, 1));
  }
  // The remembered number may be too high for the present list: 12 with 10 phrases is skipped, and
  // the next line selects the first entry.
  if (remembered > 0 && remembered <= list.Count()) list.SetCurSel(remembered - 1);
  if (list.CurSel() < 0 && list.Count() > 0) list.SetCurSel(0);
  list.SetFocus();
  // By the Windows dialog convention false says that the focus has been set here and must not be
  // moved to the first control.
  return false;
}

// Adds the store's phrase `index` as the entry of that index.
void CPhraseInsertList::AddEntry(int index) {
  // Inserts the list entry and its record at the same index. A phrase without contents still gets
  // an entry, with a null record, so that later indexes stay in step with the store.
  const ui::DialogItem list = Item(kIdList);
  list.InsertString(index, text::Utf8ToUtf16(std::to_string(index + 1)));
  auto record = std::make_unique<PhraseRecord>();
  record->contents = PhraseStore().GetItemContents(index);
  // A phrase whose picture cannot be had is still a phrase: it is drawn without one.
  if (!record->contents.isNull()) record->picture = PhraseStore().GetItemImage(index, false);
  records_.insert(records_.begin() + index, record->contents.isNull() ? nullptr : std::move(record));
  // Needs the record in place, because the height comes from its picture.
  SetEntryHeight(index);
  Renumber();
}

// Fits the entry to its picture plus 8 pixels, with a floor from the font and a ceiling of 200. A
// picture 60 high gives 68, one 250 high gives 200, and with a character width of 7 an entry
// without a picture gets 23.
void CPhraseInsertList::SetEntryHeight(int index) {
  QListWidgetItem* entry = List()->item(index);
  if (entry == nullptr) return;
  const PhraseRecord* record = Record(index);
  int height = kMeasuredHeight;
  if (record != nullptr) {
    const QImage* picture = IKQImage(record->picture);
    const int pictureHeight = picture != nullptr ? picture->height() : 0;
    height = std::min(kHighestEntry, std::max(fontMetrics().averageCharWidth() + 16, pictureHeight + 8));
  }
  // Only the height counts here: paint takes the width from the rectangle the view gives it.
  entry->setSizeHint(QSize(1, height));
}

// Entry texts and their spoken names follow the positions after a change.
void CPhraseInsertList::Renumber() {
  QListWidget* list = List();
  for (int i = 0; i < list->count(); ++i) {
    QListWidgetItem* entry = list->item(i);
    entry->setText(QString::number(i + 1));
    entry->setData(Qt::AccessibleTextRole, ui::ToQString(WithNumber(Words(Text::EntryName), i + 1)));
  }
}

// Reads the selected phrase with its number in front. When there is no body, or the reading call
// returns 0, the number is spoken alone, so the user still hears where the selection is.
void CPhraseInsertList::Speak() {
  const int selected = Selected();
  if (!speech_ || selected < 0) return;
  const std::u16string number = WithNumber(Words(Text::Spoken), selected + 1);
  const PhraseRecord* record = Record(selected);
  const xml::Node body =
      record != nullptr ? record->contents.selectSingleNode(std::string_view("//body")) : xml::Node();
  if (body.isNull() || OrvaneVXR_ReadA(body, 0, text::Utf16ToUtf8(number).c_str(), 1) == 0) {
    OrvaneVXR_ReadTextW(number.c_str(), 0, 1);
  }
}

// Takes the number counted from 1, so callers pass index + 1, and OnInitDialog subtracts it again.
void CPhraseInsertList::RememberSelection(int number) {
  profile::CProfileScope scope(FrameUi().profile);
  FrameUi().profile.WriteProfileInt(kSettingsSection, kSelectIndexEntry, number);
}

// Returns false without touching the control when the phrase has no content. With content it
// returns true even if there is no owner to insert into, so the callers then close the dialog as
// usual.
bool CPhraseInsertList::InsertIntoOwner(const xml::Document& contents) {
  const xml::Node body = contents.selectSingleNode(std::string_view("/OrvaneDocument/body"));
  if (!BodyHasContent(body)) return false;
  if (owner_ != nullptr) owner_->InsertFragment(CEditCtrl::kInsertAtCaret, body, true, nullptr, true);
  return true;
}

// Serves OK and double click. In registration mode it does nothing, so a double click cannot
// insert there. If nothing could be inserted, the dialog stays open and the remembered number is
// unchanged.
void CPhraseInsertList::InsertSelected() {
  if (IsRegistrationMode()) return;
  const int selected = Selected();
  const PhraseRecord* record = Record(selected);
  if (record == nullptr || !InsertIntoOwner(record->contents)) return;
  RememberSelection(selected + 1);
  EndDialog(IDOK);
}

// Serves the number commands and Replace. It inserts the phrase of that index or, in registration
// mode, puts the registered document in its place after a question. An index past the end of the
// list is ignored.
void CPhraseInsertList::ChoosePhrase(int index) {
  const ui::DialogItem list = Item(kIdList);
  if (index < 0 || index >= list.Count()) return;
  list.SetCurSel(index);
  // Painted at once rather than queued, so the chosen entry is seen as selected before a question
  // appears or the dialog closes.
  List()->viewport()->repaint();
  if (!IsRegistrationMode()) {
    const PhraseRecord* record = Record(index);
    if (record == nullptr || IsPhraseItemEmpty(record->contents, this)) return;
    if (!InsertIntoOwner(record->contents)) return;
    RememberSelection(index + 1);
    EndDialog(IDOK);
    return;
  }
  profile::CProfileScope scope(FrameUi().profile);
  // There is nothing to register, so the dialog closes as cancelled before the user is asked.
  if (IsPhraseItemEmpty(registration_, this)) {
    EndDialog(IDCANCEL);
    return;
  }
  const std::u16string prompt = MessageText(u"PhraseListItemReplace", Text::ReplacePrompt);
  const int answer = MessageBox2W(nullptr, prompt.c_str(), u"", MB_YESNO | MB_ICONQUESTION | MB_TASKMODAL | MB_TOPMOST,
                                  u"PhraseListItemReplace", IDYES, 0, nullptr);
  // Any other answer leaves the list open, so another phrase can be chosen.
  if (answer != IDYES) return;
  // The stored picture is updated after the contents it shows. The list itself need not be
  // refreshed, since the dialog closes here.
  if (PhraseStore().SetItemContents(index, registration_)) {
    PhraseStore().UpdateItemImage(index, true);
    RememberSelection(index + 1);
    EndDialog(IDOK);
    return;
  }
  ui::MessageBoxRequest box;
  box.ownerWidget = this;
  box.text = Words(Text::ReplaceError);
  box.caption = Caption();
  box.type = MB_OK;
  ui::ShowMessageBox(std::move(box));
  EndDialog(IDCANCEL);
}

// In registration mode the given document is appended and the dialog closes. Otherwise the user
// writes a new phrase in the editor, and the list stays open with that phrase selected.
void CPhraseInsertList::Append() {
  xml::Document phrase = registration_;
  if (!IsRegistrationMode()) {
    xml::Document fresh;
    xml::Node body;
    if (Qlt_GetOrvaneDocEx(&fresh, nullptr, &body, 1) == 0 || body.isNull()) return;
    // Gives the editor one empty paragraph to start in.
    body.appendNewElement(std::string_view("p"));
    CPhraseItemEdit editor(this, owner_, speech_, fresh);
    if (editor.DoModal() != IDOK) return;
    phrase = editor.Document();
  }
  {
    profile::CProfileScope scope(FrameUi().profile);
    // Leaving the editor with OK but no content adds nothing.
    if (IsPhraseItemEmpty(phrase, this)) return;
  }
  if (!PhraseStore().AppendItem(phrase)) return;
  // The new phrase is the store's last: with 12 phrases after appending, its index is 11, also the
  // next free place in the list.
  const int index = PhraseStore().GetItemCount() - 1;
  AddEntry(index);
  Item(kIdList).SetCurSel(index);
  List()->viewport()->update();
  if (IsRegistrationMode()) {
    RememberSelection(index + 1);
    EndDialog(IDOK);
  }
}

// Goes to records_ directly because Record() hands out a const pointer and the record is changed
// here. The record, its picture and the height are touched only after the store has accepted the
// new contents.
void CPhraseInsertList::Edit() {
  const int selected = Selected();
  PhraseRecord* record =
      selected >= 0 && selected < static_cast<int>(records_.size()) ? records_[selected].get() : nullptr;
  if (record == nullptr) return;
  CPhraseItemEdit editor(this, owner_, speech_, record->contents);
  if (editor.DoModal() != IDOK) return;
  if (!PhraseStore().SetItemContents(selected, editor.Document())) return;
  // The record takes what the store now holds, and the editor's document if the store gives
  // nothing back.
  const xml::Document stored = PhraseStore().GetItemContents(selected);
  record->contents = stored.isNull() ? editor.Document() : stored;
  // The record's old picture must be freed before the pointer is overwritten, or it would leak.
  IKFreeMemory(record->picture);
  record->picture = PhraseStore().GetItemImage(selected, true);
  SetEntryHeight(selected);
  List()->viewport()->update();
}

void CPhraseInsertList::Delete() {
  const int selected = Selected();
  if (selected < 0) return;
  // The test is repeated here so that the rule holds for the command itself and not just for its
  // button.
  if (selected < kFixedPhraseCount) {
    ui::MessageBoxRequest box;
    box.ownerWidget = this;
    box.text = MessageText(u"PhraseListItemDeleteError", Text::DeleteError);
    box.caption = Caption();
    box.type = MB_OK | MB_ICONHAND;
    ui::ShowMessageBox(std::move(box));
    return;
  }
  const std::string prompt = text::Utf16ToUtf8(MessageText(u"PhraseListItemDeletePrompt", Text::DeletePrompt));
  const std::string caption = text::Utf16ToUtf8(Caption());
  if (MessageBox2A(nullptr, prompt.c_str(), caption.c_str(), MB_YESNO | MB_ICONQUESTION, "PhraseListItemDeletePrompt",
                   IDYES, 0, nullptr) != IDYES) {
    return;
  }
  // The store goes first: if it refuses, list and records remain as they were and still match it.
  // Afterwards both drop the same index.
  if (!PhraseStore().DeleteItem(selected)) return;
  const ui::DialogItem list = Item(kIdList);
  list.DeleteString(selected);
  records_.erase(records_.begin() + selected);
  Renumber();
  // The user stays where the phrase was: on the next one, or the last.
  if (list.Count() > 0) list.SetCurSel(std::min(selected, list.Count() - 1));
  List()->viewport()->update();
}

// Exchanges a phrase with its neighbour, step being -1 for up and 1 for down. The list entries
// stay where they are and the records behind them change places, so no renumbering is needed.
void CPhraseInsertList::Move(int step) {
  const int selected = Selected();
  const int other = selected + step;
  if (Record(selected) == nullptr || Record(other) == nullptr) return;
  std::swap(records_[selected], records_[other]);
  PhraseStore().SetItemContents(selected, records_[selected]->contents);
  PhraseStore().SetItemContents(other, records_[other]->contents);
  // Marks the store as changed so that the destructor saves the new order.
  PhraseStore().SetChanged(true);
  // The heights are stored on the entries, which did not move, so both must be worked out again
  // from the exchanged pictures.
  SetEntryHeight(selected);
  SetEntryHeight(other);
  // The selection goes along with the moved phrase, so pressing the button again moves it further.
  Item(kIdList).SetCurSel(other);
  List()->viewport()->update();
}

// True when the dialog ended with OK, which means that a phrase was inserted, replaced or appended
// in registration mode. Editing the list and then cancelling gives false, though the changes are
// kept. The dialog is a local, so its destructor has tried to save before the caller goes on.
bool RunPhraseInsertList(CEditCtrl* owner, const xml::Document& registration) {
  CPhraseInsertList dialog(ui::ResolveOwner(owner != nullptr ? owner->hwnd : nullptr), owner, registration);
  return dialog.DoModal() == IDOK;
}
