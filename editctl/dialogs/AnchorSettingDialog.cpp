#include "editctl/dialogs/AnchorSettingDialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cstdio>

#include "editctl/base/FrameUi.h"
#include "editctl/base/UiLanguage.h"
#include "platform/shell/Shell.h"
#include "platform/text/Encoding.h"
#include "platform/ui/DialogItem.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/OwnerWindow.h"
#include "platform/win/UiText.h"

namespace anchor_setting {

namespace {

constexpr int kTemplateId = 1900;

enum class Text {
  Caption, ItemId, SelectTarget, SetId, KindDocument, KindUrl, KindMail, KindNone, Targets, Url, Show,
  MailAddress, MailSubject, MailTest, Mutual, Help, Ok, Cancel,
  DuplicateId, BadId, NoUrl, NoMail, NoId, UndefinedTarget, NotOpened,
};
constexpr UiText kTexts[] = {
    {u"アンカー設定", u"Anchor Setting"},
    {u"アイテムID(&I)", u"&Item ID"},
    {u"ハイパーリンクのリンク先を選択して下さい。", u"Please select the hyperlink target."},
    {u"ハイパーリンクの参照IDを設定して下さい。", u"Please set the reference ID of the hyperlink."},
    {u"文書内(&D)", u"&Document"},
    {u"URL(&U)", u"&URL"},
    {u"メール(&M)", u"&Mail"},
    {u"リンクなし(&N)", u"&No Link"},
    {u"リンク先の項目(&T)", u"&Target Item"},
    {u"アドレス(&A)", u"Web &Address"},
    {u"表示(&S)", u"&Show"},
    {u"メールアドレス(&E)", u"&E-mail Address"},
    {u"件名(&J)", u"Sub&ject"},
    {u"メールテスト(&L)", u"Test Mai&l"},
    {u"相互リンク(&K)", u"Mutual Lin&k"},
    {u"IDだけを設定すると、その項目はハイパーリンクのないアンカーになります。文書内の項目、Webページ、"
     u"メールへのリンクは、それぞれのリンク先で設定します。",
     u"With only an item ID, the item becomes an anchor without a hyperlink. A link to an item of the "
     u"document, a web page or a mail is set with its kind of target."},
    {u"OK", u"OK"},
    {u"キャンセル", u"Cancel"},
    {u"アイテムIDが重複しています。\n別のIDを設定して下さい。",
     u"The item ID is used already.\nPlease set another ID."},
    {u"アイテムIDはアルファベットと数字及び「\"-\"(ハイフン)」と「\"_\"(アンダーバー)」のみを使用して下さい。\n"
     u"※先頭に数字を使うことは出来ません。",
     u"An item ID may hold only letters, digits, \"-\" (hyphen) and \"_\" (underscore).\n"
     u"It must begin with a letter."},
    {u"URLを設定して下さい。", u"Please set the URL."},
    {u"メールアドレスを設定して下さい。", u"Please set the mail address."},
    {u"アイテムIDを設定して下さい。", u"Please set the item ID."},
    {u"リンク先の項目にIDがありません。", u"The target item has no ID."},
    {u"http、https、mailto 以外のリンクは開きません。", u"Only http, https and mailto links are opened."},
};

std::u16string Words(Text which) { return std::u16string(UiTextOf(kTexts, which).In(IsJapaneseThreadLocale())); }

constexpr std::array<int, 4> kKindButtons = {kIdKindDocument, kIdKindUrl, kIdKindMail, kIdKindNone};

char16_t Lower(char16_t ch) { return ch >= u'A' && ch <= u'Z' ? static_cast<char16_t>(ch + 0x20) : ch; }

bool SameIgnoringCase(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) {
           return Lower(x) == Lower(y);
         });
}

bool StartsIgnoringCase(std::u16string_view text, std::u16string_view prefix) {
  return text.size() >= prefix.size() && SameIgnoringCase(text.substr(0, prefix.size()), prefix);
}

// The histories of typed addresses, most recent first, in the library's profile.
constexpr char16_t kUrlSection[] = u"Settings\\AnchorSetting\\URL";
constexpr char16_t kMailSection[] = u"Settings\\AnchorSetting\\Mail";
constexpr char16_t kUrlCount[] = u"UrlCount";
constexpr char16_t kAddressCount[] = u"AddressCount";
constexpr char16_t kSubjectKey[] = u"Subject";

std::u16string EntryName(const char16_t* prefix, int number) {
  char buffer[16];  // room for any int
  std::snprintf(buffer, sizeof buffer, "%03d", number);
  return std::u16string(prefix) + text::Utf8ToUtf16(buffer);
}

// Fills the box from the history; its first entry becomes the text.
void LoadHistory(const ui::DialogItem& box, const char16_t* section, const char16_t* countKey,
                 const char16_t* prefix) {
  const profile::AppProfile& settings = FrameUi().profile;
  const int count = static_cast<int>(settings.GetProfileInt(section, countKey, 0));
  for (int i = 1; i <= count; ++i) {
    const std::u16string entry = settings.GetProfileString(section, EntryName(prefix, i).c_str());
    if (!entry.empty()) box.AddString(entry);
  }
  if (box.Count() > 0) {
    box.SetCurSel(0);
    box.SetText(box.ItemText(0));
  }
}

constexpr std::u16string_view kMailto = u"mailto:";
constexpr std::u16string_view kSubject = u"?subject=";

// The box's text goes to the front of the history (taking the place of the first entry
// it begins), and the history is written back.
void SaveHistory(const ui::DialogItem& box, const char16_t* section, const char16_t* countKey,
                 const char16_t* prefix) {
  const std::u16string typed = box.Text();
  std::vector<std::u16string> entries;
  for (int i = 0; i < box.Count(); ++i) entries.push_back(box.ItemText(i));
  if (!typed.empty()) {
    const auto same = std::find_if(entries.begin(), entries.end(),
                                   [&](const std::u16string& e) { return StartsIgnoringCase(e, typed); });
    if (same == entries.end() || same != entries.begin()) {
      if (same != entries.end()) entries.erase(same);
      entries.insert(entries.begin(), typed);
    }
  }
  profile::AppProfile& settings = FrameUi().profile;
  settings.WriteProfileInt(section, countKey, static_cast<int>(entries.size()));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    settings.WriteProfileString(section, EntryName(prefix, static_cast<int>(i) + 1).c_str(), entries[i].c_str());
  }
}

// Selects the box's entry that begins with text, or types text when there is none.
void SelectOrType(const ui::DialogItem& box, const std::u16string& text) {
  if (text.empty()) return;
  for (int i = 0; i < box.Count(); ++i) {
    if (StartsIgnoringCase(box.ItemText(i), text)) {
      box.SetCurSel(i);
      box.SetText(box.ItemText(i));
      return;
    }
  }
  box.SetText(text);
}

}  // namespace

LinkKind InitialKind(const AnchorValues& current, bool anchorMode) {
  if (!current.href.empty()) {
    if (current.href.find(kMailto) != std::u16string::npos) return LinkKind::Mail;
    return current.href.find(u':') != std::u16string::npos ? LinkKind::Url : LinkKind::Document;
  }
  return !current.id.empty() || anchorMode ? LinkKind::None : LinkKind::Document;
}

bool IsValidItemId(std::u16string_view id) {
  const auto letter = [](char16_t ch) { return (ch >= u'A' && ch <= u'Z') || (ch >= u'a' && ch <= u'z'); };
  if (id.empty() || !letter(id.front())) return false;
  return std::all_of(id.begin() + 1, id.end(), [&](char16_t ch) {
    return letter(ch) || (ch >= u'0' && ch <= u'9') || ch == u'_' || ch == u'-';
  });
}

std::u16string MailLink(std::u16string_view address, std::u16string_view subject) {
  std::u16string link = std::u16string(kMailto) + std::u16string(address);
  if (!subject.empty()) {
    link += std::u16string(kSubject) + text::Utf8ToUtf16(shell::PercentEncode(text::Utf16ToUtf8(subject)));
  }
  return link;
}

}  // namespace anchor_setting

using namespace anchor_setting;

CAnchorSettingDialog::CAnchorSettingDialog(QWidget* parent, AnchorValues current, std::vector<Target> targets,
                                           bool anchorMode)
    : CDialogRs(kTemplateId, parent, FrameUi().resources),
      current_(std::move(current)),
      result_(current_),
      targets_(std::move(targets)),
      anchorMode_(anchorMode) {
  SetCaption(Words(Text::Caption));
  QLabel* idLabel = AddStatic(ui::IDC_STATIC, Words(Text::ItemId));
  QWidget* idEdit = AddEdit(kIdItemId);
  SetLabel(kIdItemId, idLabel);
  QLabel* selectTarget = AddStatic(kIdSelectTarget, Words(Text::SelectTarget));
  QLabel* setId = AddStatic(kIdSetId, Words(Text::SetId));

  auto* kinds = new QHBoxLayout;
  const Text kindTexts[] = {Text::KindDocument, Text::KindUrl, Text::KindMail, Text::KindNone};
  for (std::size_t i = 0; i < kKindButtons.size(); ++i) {
    kinds->addWidget(AddRadioButton(kKindButtons[i], Words(kindTexts[i]), i == 0));
    const auto kind = static_cast<LinkKind>(i);
    OnClicked(kKindButtons[i], [this, kind] { ShowKind(kind); });
  }

  QLabel* targetsLabel = AddStatic(ui::IDC_STATIC, Words(Text::Targets));
  QWidget* targetList = AddListBox(kIdTargets);
  SetLabel(kIdTargets, targetsLabel);
  QLabel* urlLabel = AddStatic(ui::IDC_STATIC, Words(Text::Url));
  QWidget* url = AddComboBox(kIdUrl, ui::ComboStyle::DropDown);
  SetLabel(kIdUrl, urlLabel);
  QPushButton* show = AddButton(kIdShow, Words(Text::Show));
  QLabel* mailLabel = AddStatic(ui::IDC_STATIC, Words(Text::MailAddress));
  QWidget* mail = AddComboBox(kIdMailAddress, ui::ComboStyle::DropDown);
  SetLabel(kIdMailAddress, mailLabel);
  QLabel* subjectLabel = AddStatic(ui::IDC_STATIC, Words(Text::MailSubject));
  QWidget* subject = AddEdit(kIdMailSubject);
  SetLabel(kIdMailSubject, subjectLabel);
  QPushButton* mailTest = AddButton(kIdMailTest, Words(Text::MailTest));
  QLabel* help = AddStatic(kIdHelp, Words(Text::Help));
  help->setWordWrap(true);
  QPushButton* mutual = AddButton(kIdMutual, Words(Text::Mutual));
  QPushButton* ok = AddButton(IDOK, Words(Text::Ok), true);
  QPushButton* cancel = AddButton(IDCANCEL, Words(Text::Cancel));

  OnClicked(IDOK, [this] { Finish(false); });
  OnClicked(kIdMutual, [this] { Finish(true); });
  OnClicked(kIdShow, [this] { OpenLink(Item(kIdUrl).Text()); });
  OnClicked(kIdMailTest, [this] { OpenLink(MailLink(Item(kIdMailAddress).Text(), Item(kIdMailSubject).Text())); });
  OnUpdate(IDOK, [this](ui::CommandUpdate& u) {
    const bool hasId = !Item(kIdItemId).Text().empty();
    switch (Kind()) {
      case LinkKind::Document: u.Enable(hasId || Item(kIdTargets).CurSel() >= 0); break;
      case LinkKind::Url: u.Enable(!Item(kIdUrl).Text().empty()); break;
      case LinkKind::Mail: u.Enable(!Item(kIdMailAddress).Text().empty()); break;
      case LinkKind::None: u.Enable(hasId); break;
    }
  });
  OnUpdate(kIdShow, [this](ui::CommandUpdate& u) { u.Enable(!Item(kIdUrl).Text().empty()); });
  OnUpdate(kIdMailTest, [this](ui::CommandUpdate& u) { u.Enable(!Item(kIdMailAddress).Text().empty()); });
  OnUpdate(kIdMutual, [this](ui::CommandUpdate& u) {
    u.Enable(Kind() == LinkKind::Document && Item(kIdTargets).CurSel() >= 0);
  });

  pages_ = {{{targetsLabel, targetList},
             {urlLabel, url, show},
             {mailLabel, mail, subjectLabel, subject, mailTest},
             {help}}};

  auto* idRow = new QHBoxLayout;
  idRow->addWidget(idLabel);
  idRow->addWidget(idEdit, 1);
  auto* pages = new QGridLayout;
  pages->addWidget(targetsLabel, 0, 0);
  pages->addWidget(targetList, 0, 1, 1, 2);
  pages->addWidget(urlLabel, 1, 0);
  pages->addWidget(url, 1, 1);
  pages->addWidget(show, 1, 2);
  pages->addWidget(mailLabel, 2, 0);
  pages->addWidget(mail, 2, 1);
  pages->addWidget(mailTest, 2, 2);
  pages->addWidget(subjectLabel, 3, 0);
  pages->addWidget(subject, 3, 1);
  pages->addWidget(help, 4, 0, 1, 3);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(mutual);
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* main = new QVBoxLayout(this);
  main->addLayout(idRow);
  main->addWidget(selectTarget);
  main->addWidget(setId);
  main->addLayout(kinds);
  main->addLayout(pages);
  main->addLayout(buttons);
}

bool CAnchorSettingDialog::OnInitDialog() {
  CDialogRs::OnInitDialog();
  Item(kIdItemId).SetText(current_.id);
  LoadHistory(Item(kIdUrl), kUrlSection, kUrlCount, u"Url");
  LoadHistory(Item(kIdMailAddress), kMailSection, kAddressCount, u"Address");
  Item(kIdMailSubject).SetText(FrameUi().profile.GetProfileString(kMailSection, kSubjectKey));
  const ui::DialogItem list = Item(kIdTargets);
  for (const Target& t : targets_) list.AddString(t.href.empty() ? t.id : t.id + u" -->[" + t.href + u"]");
  const LinkKind kind = InitialKind(current_, anchorMode_);
  switch (kind) {
    case LinkKind::Document:
      for (std::size_t i = 0; i < targets_.size(); ++i) {
        if (!current_.href.empty() && SameIgnoringCase(targets_[i].id, current_.href)) {
          list.SetCurSel(static_cast<int>(i));
        }
      }
      break;
    case LinkKind::Url:
      SelectOrType(Item(kIdUrl), current_.href);
      break;
    case LinkKind::Mail:
      if (StartsIgnoringCase(current_.href, kMailto)) {
        std::u16string rest = current_.href.substr(kMailto.size());
        if (const std::size_t at = rest.find(kSubject); at != std::u16string::npos) {
          const std::string subject = text::Utf16ToUtf8(rest.substr(at + kSubject.size()));
          Item(kIdMailSubject).SetText(text::Utf8ToUtf16(shell::PercentDecode(subject)));
          rest.resize(at);
        }
        SelectOrType(Item(kIdMailAddress), rest);
      }
      break;
    case LinkKind::None:
      break;
  }
  // Anchor mode sets only the item ID: the link kinds and their pages go.
  Item(kIdSelectTarget).Show(!anchorMode_);
  Item(kIdSetId).Show(anchorMode_);
  Item(kIdMutual).Show(!anchorMode_);
  for (const int id : kKindButtons) Item(id).Show(!anchorMode_);
  Item(kKindButtons[static_cast<int>(kind)]).SetCheck(BST_CHECKED);
  ShowKind(kind);
  Item(kIdItemId).SetFocus();
  return false;
}

LinkKind CAnchorSettingDialog::Kind() const {
  for (std::size_t i = 0; i < kKindButtons.size(); ++i) {
    if (Item(kKindButtons[i]).Check() == BST_CHECKED) return static_cast<LinkKind>(i);
  }
  return LinkKind::None;
}

void CAnchorSettingDialog::ShowKind(LinkKind kind) {
  for (std::size_t page = 0; page < pages_.size(); ++page) {
    const bool shown = page == static_cast<std::size_t>(kind) || (anchorMode_ && page == pages_.size() - 1);
    for (QWidget* w : pages_[page]) w->setVisible(shown);
  }
}

bool CAnchorSettingDialog::Refuse(int focus, int text) {
  ui::MessageBoxRequest box;
  box.ownerWidget = this;
  box.text = Words(static_cast<Text>(text));
  box.caption = Caption();
  box.type = MB_OK | MB_ICONWARNING;
  ui::ShowMessageBox(std::move(box));
  Item(focus).SetFocus();
  return false;
}

void CAnchorSettingDialog::OpenLink(const std::u16string& link) {
  if (!shell::OpenWebOrMailLink(text::Utf16ToUtf8(link))) Refuse(kIdItemId, static_cast<int>(Text::NotOpened));
}

void CAnchorSettingDialog::Finish(bool mutual) {
  const std::u16string id = Item(kIdItemId).Text();
  const int selected = Item(kIdTargets).CurSel();
  if (!id.empty()) {
    for (const Target& t : targets_) {
      if (SameIgnoringCase(t.id, id)) {
        Refuse(kIdItemId, static_cast<int>(Text::DuplicateId));
        return;
      }
    }
    if (!IsValidItemId(id)) {
      Refuse(kIdItemId, static_cast<int>(Text::BadId));
      return;
    }
  }
  result_.id = id;
  switch (anchorMode_ ? LinkKind::None : Kind()) {
    case LinkKind::Document:
      result_.linkType.clear();
      if (selected >= 0 && selected < static_cast<int>(targets_.size())) {
        if (mutual) {
          mutualTarget_ = selected;
        } else if (targets_[selected].id.empty()) {
          Refuse(kIdTargets, static_cast<int>(Text::UndefinedTarget));
          return;
        } else {
          result_.href = targets_[selected].id;
        }
      }
      break;
    case LinkKind::Url:
      if (Item(kIdUrl).Text().empty()) {
        Refuse(kIdUrl, static_cast<int>(Text::NoUrl));
        return;
      }
      result_.href = Item(kIdUrl).Text();
      result_.linkType = u"URL";
      break;
    case LinkKind::Mail:
      if (Item(kIdMailAddress).Text().empty()) {
        Refuse(kIdMailAddress, static_cast<int>(Text::NoMail));
        return;
      }
      result_.href = MailLink(Item(kIdMailAddress).Text(), Item(kIdMailSubject).Text());
      result_.linkType = u"Mail";
      break;
    case LinkKind::None:
      if (id.empty()) {
        Refuse(kIdItemId, static_cast<int>(Text::NoId));
        return;
      }
      result_.href.clear();
      result_.linkType.clear();
      break;
  }
  EndDialog(IDOK);
}

CAnchorSettingDialog::~CAnchorSettingDialog() {
  if (!HasEnded() || anchorMode_) return;
  // Typed addresses are remembered on OK and on Cancel alike, for the page left open.
  if (Kind() == LinkKind::Url) SaveHistory(Item(kIdUrl), kUrlSection, kUrlCount, u"Url");
  if (Kind() == LinkKind::Mail) {
    SaveHistory(Item(kIdMailAddress), kMailSection, kAddressCount, u"Address");
    FrameUi().profile.WriteProfileString(kMailSection, kSubjectKey, Item(kIdMailSubject).Text().c_str());
  }
}

bool RunAnchorSettingDialog(HWND owner, const AnchorValues& current, const std::vector<Target>& targets,
                            bool anchorMode, AnchorValues* result, int* mutualTarget) {
  CAnchorSettingDialog dialog(ui::ResolveOwner(owner), current, targets, anchorMode);
  if (dialog.DoModal() != IDOK) return false;
  if (result != nullptr) *result = dialog.Result();
  if (mutualTarget != nullptr) *mutualTarget = dialog.MutualTarget();
  return true;
}
