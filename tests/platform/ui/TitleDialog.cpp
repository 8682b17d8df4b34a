#include "TitleDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/ui/MessageBox.h"

namespace test_dialog {

namespace {
constexpr const char16_t* kSizeNames[] = {u"最小", u"小", u"中", u"大", u"最大"};
}

TitleDialog::TitleDialog(TitleSettings* settings, QWidget* parent) : ui::Dialog(parent), settings_(settings) {
  SetCaption(u"Page title");

  QGroupBox* group = AddGroupBox(kTitleGroup, u"タイトル設定(&T)");
  QLabel* titleLabel = AddStatic(ui::IDC_STATIC, u"Title &text");
  QWidget* title = AddEdit(kTitle);
  SetLabel(kTitle, titleLabel);
  QLabel* sizeLabel = AddStatic(ui::IDC_STATIC, u"フォント設定(&F)");
  QComboBox* size = AddComboBox(kSize);
  SetLabel(kSize, sizeLabel);
  QCheckBox* italic = AddCheckBox(kItalic, u"&Italic");
  auto* groupLayout = new QGridLayout(group);
  groupLayout->addWidget(titleLabel, 0, 0);
  groupLayout->addWidget(title, 0, 1);
  groupLayout->addWidget(sizeLabel, 1, 0);
  groupLayout->addWidget(size, 1, 1);
  groupLayout->addWidget(italic, 2, 1);

  QLabel* paperLabel = AddStatic(ui::IDC_STATIC, u"&Paper");
  QListWidget* paper = AddListBox(kPaper);
  SetLabel(kPaper, paperLabel);
  QLabel* info = AddStatic(kPaperInfo, u"");
  QRadioButton* portrait = AddRadioButton(kPortrait, u"P&ortrait", true);
  QRadioButton* landscape = AddRadioButton(kLandscape, u"&Landscape");
  QPushButton* clear = AddButton(kClearTitle, u"&Clear title");
  QPushButton* ok = AddButton(IDOK, u"OK", true);
  QPushButton* cancel = AddButton(IDCANCEL, u"Cancel");

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(clear);
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* main = new QVBoxLayout(this);
  main->addWidget(group);
  main->addWidget(paperLabel);
  main->addWidget(paper);
  main->addWidget(info);
  main->addWidget(portrait);
  main->addWidget(landscape);
  main->addLayout(buttons);

  OnCommand(kPaper, LBN_SELCHANGE, [this] { ShowPaperInfo(); });
  OnCommand(kPaper, LBN_DBLCLK, [this] { SendCommand(IDOK, BN_CLICKED); });
  OnClicked(kClearTitle, [this] { ClearTitle(); });
  OnClicked(IDOK, [this] { Accept(); });

  auto whileTitled = [this](ui::CommandUpdate& update) { update.Enable(!Item(kTitle).Text().empty()); };
  OnUpdate(IDOK, whileTitled);
  OnUpdate(kSize, whileTitled);
  OnUpdate(kItalic, whileTitled);
}

bool TitleDialog::OnInitDialog() {
  ++initCount_;
  if (settings_ == nullptr) {
    EndDialog(IDCANCEL);
    return true;
  }
  ui::DialogItem size = Item(kSize);
  size.ResetContent();
  for (const char16_t* name : kSizeNames) size.AddString(name);
  if (size.SetCurSel(settings_->size) == CB_ERR) size.SetCurSel(2);

  ui::DialogItem paper = Item(kPaper);
  paper.ResetContent();
  for (int row = 0; row < 3; ++row) {
    paper.SetItemData(paper.AddString(kPaperNames[row]), 100 + row);
  }
  if (paper.SetCurSel(settings_->paper) == LB_ERR) paper.SetCurSel(1);
  SendCommand(kPaper, LBN_SELCHANGE);

  Item(kTitle).SetText(settings_->title);
  Item(kItalic).SetCheck(settings_->italic ? BST_CHECKED : BST_UNCHECKED);
  Item(settings_->landscape ? kLandscape : kPortrait).SetCheck(BST_CHECKED);
  return true;
}

void TitleDialog::ShowPaperInfo() {
  ui::DialogItem paper = Item(kPaper);
  int row = paper.CurSel();
  std::u16string info;
  if (row != LB_ERR) info = paper.ItemText(row) + u"\nrow " + static_cast<char16_t>(u'0' + paper.ItemData(row) - 100);
  Item(kPaperInfo).SetText(info);
}

void TitleDialog::ClearTitle() {
  ui::MessageBoxRequest request;
  request.ownerWidget = this;
  request.text = u"Clear the title?";
  request.caption = Caption();
  request.type = MB_YESNO | MB_ICONQUESTION;
  if (ui::ShowMessageBox(request).id == IDYES) Item(kTitle).SetText(u"");
}

void TitleDialog::Accept() {
  settings_->title = Item(kTitle).Text();
  settings_->size = Item(kSize).CurSel();
  settings_->italic = Item(kItalic).Check() == BST_CHECKED;
  settings_->paper = Item(kPaper).CurSel();
  settings_->landscape = Item(kLandscape).Check() == BST_CHECKED;
  EndDialog(IDOK);
}

}  // namespace test_dialog
