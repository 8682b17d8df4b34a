#include "platform/ui/QtMessageBoxPresenter.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QShowEvent>
#include <map>

#include "platform/ui/Menu.h"
#include "platform/ui/OwnerWindow.h"
#include "platform/ui/QtText.h"
#include "platform/win/UiText.h"

namespace ui {

namespace {

// The buttons of the message-box types with their labels in the interface language, as
// the system's boxes label them: the toolkit's own labels would stay English under a
// Japanese interface.
struct StandardButtonEntry {
  int id;
  QMessageBox::StandardButton standard;  // NoButton: the toolkit has none
  UiText label;
};

constexpr StandardButtonEntry kStandardButtons[] = {
    {IDOK, QMessageBox::Ok, {u"OK", u"OK"}},
    {IDCANCEL, QMessageBox::Cancel, {u"キャンセル", u"Cancel"}},
    {IDABORT, QMessageBox::Abort, {u"中止(&A)", u"&Abort"}},
    {IDRETRY, QMessageBox::Retry, {u"再試行(&R)", u"&Retry"}},
    {IDIGNORE, QMessageBox::Ignore, {u"無視(&I)", u"&Ignore"}},
    {IDYES, QMessageBox::Yes, {u"はい(&Y)", u"&Yes"}},
    {IDNO, QMessageBox::No, {u"いいえ(&N)", u"&No"}},
    {IDCLOSE, QMessageBox::Close, {u"閉じる(&C)", u"&Close"}},
    {IDHELP, QMessageBox::Help, {u"ヘルプ", u"Help"}},
    {IDTRYAGAIN, QMessageBox::NoButton, {u"再試行(&T)", u"&Try Again"}},
    {IDCONTINUE, QMessageBox::NoButton, {u"続行(&C)", u"&Continue"}},
};

struct IconEntry {
  UINT bits;
  QMessageBox::Icon icon;
};

constexpr IconEntry kIcons[] = {
    {MB_ICONHAND, QMessageBox::Critical},
    {MB_ICONQUESTION, QMessageBox::Question},
    {MB_ICONEXCLAMATION, QMessageBox::Warning},
    {MB_ICONASTERISK, QMessageBox::Information},
};

// QMessageBox holds one check box; the second goes into its grid directly below the first.
// QMessageBox rebuilds its grid when its contents change, so the placement is (re)done
// when the box is shown, after all contents are set.
class TwoCheckBoxMessageBox : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;
  void SetSecondCheckBox(QCheckBox* box) { second_ = box; }

 protected:
  void showEvent(QShowEvent* event) override {
    PlaceSecondCheckBox();
    QMessageBox::showEvent(event);
  }

 private:
  void PlaceSecondCheckBox() {
    auto* grid = qobject_cast<QGridLayout*>(layout());
    if (second_ == nullptr || checkBox() == nullptr || grid == nullptr) return;
    if (grid->indexOf(second_) >= 0) return;
    int index = grid->indexOf(checkBox());
    if (index < 0) return;
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
    // The row under the first check box holds only a narrow spacer in column 0.
    grid->addWidget(second_, row + 1, column, 1, columnSpan, Qt::AlignLeft | Qt::AlignTop);
    second_->show();
  }

  QCheckBox* second_ = nullptr;
};

QPushButton* AddButton(QMessageBox& box, int id) {
  for (const StandardButtonEntry& entry : kStandardButtons) {
    if (entry.id != id) continue;
    const QString text = ToQString(entry.label.Current());
    if (entry.standard == QMessageBox::NoButton) return box.addButton(text, QMessageBox::ActionRole);
    // The standard button keeps its role in the toolkit's accessibility; it gets a neutral
    // role in the box so that the buttons stay in the box type's order and Escape follows
    // the Windows rule.
    QPushButton* button = box.addButton(entry.standard);
    box.removeButton(button);
    box.addButton(button, QMessageBox::ActionRole);
    button->setText(text);
    return button;
  }
  return nullptr;
}

void SetIcon(QMessageBox& box, UINT type) {
  UINT bits = type & MB_ICONMASK;
  if (bits == MB_USERICON) {
    QIcon icon = QApplication::windowIcon();
    if (!icon.isNull()) box.setIconPixmap(icon.pixmap(32, 32));
    return;
  }
  for (const IconEntry& entry : kIcons) {
    if (entry.bits == bits) box.setIcon(entry.icon);
  }
}

const UiText* StandardLabel(int id) {
  for (const StandardButtonEntry& entry : kStandardButtons) {
    if (entry.id == id) return &entry.label;
  }
  return nullptr;
}

// One line of text as it is said: line breaks and tabs become single spaces.
std::u16string OneLine(std::u16string_view text) {
  std::u16string line;
  for (char16_t c : text) {
    const bool gap = c == u'\n' || c == u'\r' || c == u'\t';
    if (gap && (line.empty() || line.back() == u' ')) continue;
    line += gap ? u' ' : c;
  }
  while (!line.empty() && line.back() == u' ') line.pop_back();
  return line;
}

}  // namespace

std::u16string MessageBoxSpokenText(const MessageBoxRequest& request) {
  const bool japanese = IsJapaneseLocale(GetThreadLocale());
  std::u16string spoken = OneLine(request.text);
  for (const auto* box : {&request.checkBox, &request.secondCheckBox}) {
    if (box->has_value()) spoken += u' ' + SpokenLabel(OneLine(**box));
  }
  std::u16string buttons;
  for (int id : MessageBoxButtonsOf(request.type).ids) {
    std::u16string label;
    if (const std::u16string* relabelled = MessageBoxButtonLabel(request, id)) {
      label = *relabelled;
    } else if (const UiText* standard = StandardLabel(id)) {
      label = std::u16string(standard->In(japanese));
    }
    label = SpokenLabel(label);
    if (label.empty()) continue;
    if (!buttons.empty()) buttons += japanese ? u"、" : u", ";
    buttons += label;
  }
  if (!buttons.empty()) spoken += (spoken.empty() ? u"" : u" ") + buttons;
  return spoken;
}

MessageBoxAnswer QtMessageBoxPresenter::Present(const MessageBoxRequest& request) {
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
    qWarning("MessageBox \"%s\" not shown: no QApplication", qUtf8Printable(ToQString(request.text)));
    return {};
  }
  QWidget* parent = request.ownerWidget != nullptr ? request.ownerWidget : ResolveOwner(request.owner);
  TwoCheckBoxMessageBox box(parent);
  box.setWindowTitle(ToQString(request.caption));
  box.setTextFormat(Qt::PlainText);
  box.setText(ToQString(request.text));
  box.setAccessibleDescription(ToQString(request.text));
  SetIcon(box, request.type);

  MessageBoxButtons buttons = MessageBoxButtonsOf(request.type);
  std::map<QAbstractButton*, int> idOf;
  for (int id : buttons.ids) {
    QPushButton* button = AddButton(box, id);
    if (const std::u16string* label = MessageBoxButtonLabel(request, id)) button->setText(ToQString(*label));
    idOf[button] = id;
    if (id == buttons.defaultId) box.setDefaultButton(button);
    if (id == buttons.escapeId) box.setEscapeButton(button);
  }

  QCheckBox* first = nullptr;
  QCheckBox* second = nullptr;
  if (request.checkBox) {
    first = new QCheckBox(ToQString(*request.checkBox));
    box.setCheckBox(first);
    if (request.secondCheckBox) {
      second = new QCheckBox(ToQString(*request.secondCheckBox), &box);
      box.SetSecondCheckBox(second);
    }
  }

  if (request.type & MB_TOPMOST) box.setWindowFlag(Qt::WindowStaysOnTopHint);
  bool taskModal = (request.type & (MB_TASKMODAL | MB_SYSTEMMODAL)) != 0;
  box.setWindowModality(parent != nullptr && !taskModal ? Qt::WindowModal : Qt::ApplicationModal);

  box.exec();
  MessageBoxAnswer answer;
  auto pressed = idOf.find(box.clickedButton());
  answer.id = pressed != idOf.end() ? pressed->second : buttons.escapeId;
  answer.checked = first != nullptr && first->isChecked();
  answer.secondChecked = second != nullptr && second->isChecked();
  return answer;
}

}  // namespace ui
