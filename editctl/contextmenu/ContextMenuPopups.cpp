// The open menu: what a popup shows as it opens, the pictures and names of the
// code items, the speaking of the highlighted item and the dispatch of the
// chosen command.
#include <QAction>
#include <QFont>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>
#include <QTimer>

#include "editctl/base/UiLanguage.h"
#include "editctl/contextmenu/ContextMenu.h"
#include "editctl/dialogs/EntityInsertMarkup.h"
#include "editctl/model/CharNode.h"
#include "editctl/model/CharNodes.h"
#include "editctl/window/EditCtrl.h"
#include "editctl/window/PrivateMessages.h"
#include "editctl/window/RecognizePaste.h"
#include "editctl/window/SpokenTexts.h"
#include "platform/codetable/Glyphbank.h"
#include "platform/text/Encoding.h"
#include "platform/ui/Menu.h"
#include "platform/ui/QtText.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Messages.h"
#include "platform/win/UiText.h"
#include "platform/win/Window.h"
#include "speech/SpeechOutput.h"

namespace {

constexpr unsigned kUndoCommand = 57643;
constexpr unsigned kRedoCommand = 57644;
constexpr unsigned kPasteCommand = 57637;
constexpr unsigned kCutCommand = 57635;
constexpr unsigned kCopyCommand = 57634;
constexpr unsigned kDeleteCommand = 57632;
constexpr unsigned kReadVerticallyCommand = 3410;
constexpr unsigned kToTableCommands[] = {40110, 40111, 40112};
constexpr int kSpeechDelayMs = 100;
constexpr int kGlyphPictureSize = 24;
constexpr UiText kScriptModeText = {u"添字属性の変更(&M)", u"Script &Mode Change"};
// The link submenu and its entries, with the keys that give the same commands.
constexpr UiText kLinkMenuText = {u"リンク(&K)", u"Lin&k"};
constexpr std::pair<unsigned, UiText> kLinkEntries[] = {
    {kFollowLinkCommand, {u"リンク先へ移動(&F)\tF12", u"&Follow Link\tF12"}},
    {kEditLinkCommand, {u"リンクの編集(&E)...\tCtrl+K", u"&Edit Link...\tCtrl+K"}},
    {kRemoveLinkCommand, {u"リンクの解除(&R)\tCtrl+Shift+K", u"&Remove Link\tCtrl+Shift+K"}},
};

// The link kinds of right subscripts and superscripts, first and second level.
bool IsRightScript(int linkKind) { return linkKind == 128 || linkKind == 129 || linkKind == 145 || linkKind == 146; }

// The code's glyph as a menu picture; a null icon for a code without one.
QIcon GlyphIcon(const tagCODEDATA* record) {
  if (record == nullptr || record->glyph == 0) return {};
  QPixmap picture(kGlyphPictureSize, kGlyphPictureSize);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  QFont font = painter.font();
  if (record->logFont != nullptr && record->logFont->lfFaceName[0] != 0)
    font.setFamily(QString::fromUtf16(record->logFont->lfFaceName));
  font.setPixelSize(kGlyphPictureSize * 3 / 4);
  painter.setFont(font);
  const char32_t glyph = record->glyph;
  painter.drawText(picture.rect(), Qt::AlignCenter, QString::fromUcs4(&glyph, 1));
  painter.end();
  return QIcon(picture);
}

std::u16string Trimmed(std::u16string_view text) {
  const std::size_t first = text.find_first_not_of(u' ');
  if (first == std::u16string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(u' ');
  return std::u16string(text.substr(first, last - first + 1));
}

// The reading of a unit command (its first `span` with a `yomi`); empty when none.
std::u16string UnitReading(const std::u16string& commandName) {
  const xml::Node command = ExtraEntityCommandNamed(commandName);
  const xml::Node span = command ? command.selectSingleNode(std::string_view(".//span[@yomi]")) : xml::Node();
  return span ? span.getAttribute(std::string_view("yomi")) : std::u16string();
}

}  // namespace

bool CContextMenu::SpeechOn() const { return control_ != nullptr && control_->speechEcho && IsSpeechStarted(); }

void CContextMenu::OnInitMenuPopup(ui::Menu& popup) {
  if (!popup.Empty() && popup.At(popup.Count() - 1).IsSeparator()) popup.RemoveAt(popup.Count() - 1);
  const bool codeMenu = &popup == GetCodeMenu();
  const bool tableMenu = &popup == GetTableMenu();
  CEditCtrl* control = control_;
  if (control == nullptr) return;
  if ((codeMenu || tableMenu) && control->caretNode != nullptr) {
    const CCharNodes* sequence = control->caretNode->GetParentNodes();
    const int script = popup.PositionOf(static_cast<int>(kScriptModeCommand));
    if (sequence != nullptr && IsRightScript(sequence->linkKind)) {
      const int at = popup.PositionOf(static_cast<int>(kDeleteCommand));
      if (script < 0 && at >= 0) {
        popup.InsertAt(static_cast<std::size_t>(at) + 2,
                       ui::MenuItem::Command(kScriptModeCommand, kScriptModeText.In(IsJapaneseThreadLocale())));
        popup.InsertAt(static_cast<std::size_t>(at) + 3, ui::MenuItem::Separator());
      }
    } else if (script >= 0) {
      popup.RemoveAt(static_cast<std::size_t>(script));
      popup.RemoveAt(static_cast<std::size_t>(script));
    }
  }
  if (codeMenu || tableMenu) OfferLinkEntries(popup);
  // Recognise and paste, while an OCR program is set and a picture is on the clipboard.
  if (codeMenu) InsertRecognizePasteMenuItems(popup, false);
  if (codeMenu || tableMenu || &popup == GetPictureMenu()) {
    const HWND window = control->hwnd;
    popup.Enable(static_cast<int>(kUndoCommand), SendMessageW(window, EM_CANUNDO, 0, 0) != 0);
    popup.Enable(static_cast<int>(kRedoCommand), SendMessageW(window, QLM_CANREDO, 0, 0) != 0);
    popup.Enable(static_cast<int>(kPasteCommand), SendMessageW(window, QLM_CANPASTE, 0, 0) != 0);
    const bool selected = control->HasSelection();
    // Cut, Copy and Delete work on the selection: without one they are not offered.
    for (unsigned id : {kCutCommand, kCopyCommand, kDeleteCommand}) popup.Enable(static_cast<int>(id), selected);
    popup.Enable(static_cast<int>(kClearFormatsCommand), selected);
    for (unsigned id : kToTableCommands) popup.Enable(static_cast<int>(id), selected);
    for (std::size_t i = 0; i < popup.Count(); ++i) {
      ui::MenuItem& item = popup.At(i);
      for (unsigned id : kToTableCommands) {
        if (item.IsPopup() && item.id == static_cast<int>(id)) item.enabled = selected;
      }
    }
  }
  if (tableMenu && control->caretNode != nullptr) {
    // The table the caret stands in says whether it is read down its columns.
    CCharNode* table = control->caretNode;
    while (table != nullptr && !table->IsCode3976Node() && table->IsInCode3976Node()) table = table->GetParentNode();
    if (table != nullptr && table->IsCode3976Node())
      popup.Check(static_cast<int>(kReadVerticallyCommand), (table->flags & NF_VERTICALREAD) != 0);
  }
  if (codeMenu || tableMenu) {
    AddRecentSection(popup, tableMenu);
    control->EnableStyleMenuItem(popup);
  }
}

void CContextMenu::OfferLinkEntries(ui::Menu& popup) {
  const bool offered = !popup.Empty() && popup.At(0).IsPopup() && popup.SubMenuAt(0)->PositionOf(
                                                                       static_cast<int>(kFollowLinkCommand)) >= 0;
  const bool onLink = control_ != nullptr && control_->LinkAtCaret() != nullptr;
  if (offered == onLink) return;
  if (offered) {
    popup.RemoveAt(0);
    popup.RemoveAt(0);  // its separator
    return;
  }
  const bool japanese = IsJapaneseThreadLocale();
  auto entries = std::make_shared<ui::Menu>();
  for (const auto& [id, text] : kLinkEntries) entries->AppendCommand(static_cast<int>(id), text.In(japanese));
  popup.InsertAt(0, ui::MenuItem::Separator());
  popup.InsertAt(0, ui::MenuItem::Popup(kLinkMenuText.In(japanese), std::move(entries)));
}

void CContextMenu::AddRecentSection(ui::Menu& popup, bool tableMenu) {
  // The section of the last opening goes: it starts at the one disabled separator.
  for (std::size_t i = popup.Count(); i-- > 0;) {
    if (!popup.At(i).IsSeparator() || popup.At(i).enabled) continue;
    while (popup.Count() > i) popup.RemoveAt(popup.Count() - 1);
    break;
  }
  const unsigned from = tableMenu ? tableFirst_ : first_;
  const unsigned to = tableMenu ? next_ : tableFirst_;
  bool separated = false;
  for (const MenuItemKey& key : recent_) {
    for (unsigned id = from; id < to; ++id) {
      const CMenuItemData* item = Item(id);
      if (item == nullptr || !(item->Key() == key)) continue;
      if (!separated) {
        ui::MenuItem separator = ui::MenuItem::Separator();
        separator.enabled = false;
        popup.Append(std::move(separator));
        separated = true;
      }
      popup.AppendCommand(static_cast<int>(id), MenuEntryText(item->GetText()));
      break;
    }
  }
}

void CContextMenu::PrepareQtMenu(QMenu& menu) {
  QObject::connect(&menu, &QMenu::hovered, &menu, [this](QAction* action) {
    if (Item(action->data().toUInt()) != nullptr) {
      OnMenuSelect(action->data().toUInt());
      return;
    }
    // The entry's words without its access-key mark and its key text.
    QString words = action->text().section(QLatin1Char('\t'), 0, 0);
    words.remove(QRegularExpression(QStringLiteral("\\(&.\\)|&(?=.)")));
    OnEntrySelect(words.trimmed().toStdU16String());
  });
  for (QAction* action : menu.actions()) {
    if (action->menu() != nullptr) {
      PrepareQtMenu(*action->menu());
      continue;
    }
    const CMenuItemData* item = Item(action->data().toUInt());
    if (item == nullptr) continue;
    action->setIcon(GlyphIcon(item->GetCodeData()));
    // The name a screen reader gives the entry: the reading the menu speaks.
    const QString name = ui::ToQString(SpokenText(*item));
    action->setIconText(name);
    action->setToolTip(name);
    if (hideLabels_) action->setText(QString());
  }
}

bool CContextMenu::OnMenuSelect(unsigned id) {
  if (Item(id) == nullptr) return false;
  highlighted_ = id;
  highlightedWords_.clear();
  SpeakWhenResting();
  return false;
}

void CContextMenu::OnEntrySelect(std::u16string words) {
  highlighted_ = 0;
  highlightedWords_ = std::move(words);
  if (!highlightedWords_.empty()) SpeakWhenResting();
}

void CContextMenu::SpeakWhenResting() {
  if (!SpeechOn()) return;
  std::unique_ptr<QTimer>& timer = speechTimer_.timer;
  if (timer == nullptr) {
    timer = std::make_unique<QTimer>();
    timer->setSingleShot(true);
    QObject::connect(timer.get(), &QTimer::timeout, [this] { ReadSelectedItme(); });
  }
  timer->start(kSpeechDelayMs);
}

std::u16string CContextMenu::SpokenText(const CMenuItemData& item) const {
  std::u16string text;
  if (item.IsUnit()) text = IsJapaneseThreadLocale() ? UnitReading(item.GetExtraEntity()) : item.GetText();
  const std::u16string& comment = item.GetComment();
  // A comment in another language than the interface's gives way to the reading.
  const bool own = item.IsCommentInLanguage();
  if (text.empty() && !own) text = CodeReading(item.GetCode(), item.GetStyle());
  if (text.empty() && !comment.empty() && !item.IsEntityRead()) {
    // The part before a gloss in parentheses is the symbol in either language;
    // a whole comment is said only in its own language.
    const std::size_t paren = comment.find(u'(');
    if (paren != std::u16string::npos)
      text = Trimmed(std::u16string_view(comment).substr(0, paren));
    else if (own)
      text = item.GetText().empty() ? comment : item.GetText();
  }
  // A comment that only names the TeX command ("\prime(...)") is no reading.
  if (!text.empty() && text.front() == u'\\') text.clear();
  if (text.empty()) text = CodeReading(item.GetCode(), item.GetStyle());
  if (text.empty()) text = item.GetText();
  if (!text.empty() && text.front() == u'\\') text.erase(0, 1);
  return text;
}

bool CContextMenu::ReadSelectedItme() {
  const CMenuItemData* item = Highlighted();
  if (!SpeechOn() || (item == nullptr && highlightedWords_.empty())) return false;
  const std::u16string text = item != nullptr ? SpokenText(*item) : highlightedWords_;
  // The menu's words are not the document's: the last-reading window keeps what
  // it had.
  const HWND last = OrvaneVXR_GetLastReadingCtrl();
  if (last != nullptr) OrvaneVXR_SetLastReadingCtrl(nullptr);
  OrvaneVXR_ReadTextW(text.c_str(), 0, 0);
  if (last != nullptr) OrvaneVXR_SetLastReadingCtrl(last);
  return true;
}

bool CContextMenu::OnCommand(unsigned id) {
  if (const CMenuItemData* item = Item(id)) {
    InsertCode(item);
    return true;
  }
  if (control_ == nullptr) return false;
  if (id == kLastUsedTagCommand) {
    const int command = control_->GetLastUsedTag().command;
    return command != CEditCtrl::kNoLastUsedTag && control_->OnLineStyleCommand(command);
  }
  if (id >= kClearLineStyleCommand && id <= kClearCharStyleCommand)
    return control_->OnLineStyleCommand(static_cast<int>(id));
  for (const auto& [command, message] : {std::pair{kFollowLinkCommand, QLM_FOLLOWLINK},
                                         std::pair{kEditLinkCommand, QLM_LINK},
                                         std::pair{kRemoveLinkCommand, QLM_REMOVEANCHOR}}) {
    if (id == command) return SendMessageW(control_->hwnd, message, 0, 0) != 0;
  }
  control_->OnCommand(static_cast<int>(id), 0, nullptr);
  return true;
}
