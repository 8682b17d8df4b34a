#include "app/FunctionKeyPalette.h"

#include <QHBoxLayout>
#include <QPushButton>

#include "app/FunctionKeys.h"
#include "platform/ui/QtText.h"
#include "platform/win/UiText.h"

namespace {

// The palette's name and the name of a key the table leaves empty, for the screen reader.
constexpr UiText kPaletteName = {u"ファンクションキー", u"Function keys"};
constexpr UiText kNoKey = {u"(なし)", u"(none)"};


}  // namespace

FunctionKeyPalette::FunctionKeyPalette(std::function<void(unsigned)> run, bool japanese, QWidget* parent)
    : QWidget(parent), run_(std::move(run)), japanese_(japanese) {
  setObjectName(QStringLiteral("FunctionKeyPalette"));
  setAccessibleName(ui::ToQString(kPaletteName.In(japanese_)));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  for (int i = 0; i < app::kFunctionKeyCount; ++i) {
    auto* button = new QPushButton(this);
    button->setObjectName(QStringLiteral("FunctionKeyF%1").arg(app::kFirstFunctionKey + i));
    button->setFocusPolicy(Qt::NoFocus);  // the caret stays in the document
    button->setMinimumWidth(48);
    const unsigned command = app::ID_FUNCTION_KEY_FIRST + static_cast<unsigned>(i);
    connect(button, &QPushButton::clicked, this, [this, command] {
      if (run_) run_(command);
    });
    layout->addWidget(button);
    buttons_[static_cast<std::size_t>(i)] = button;
  }
  Update(xml::Document::null(), false);
}

QPushButton* FunctionKeyPalette::Button(int number) const {
  const int index = number - app::kFirstFunctionKey;
  return index >= 0 && index < app::kFunctionKeyCount ? buttons_[static_cast<std::size_t>(index)] : nullptr;
}

void FunctionKeyPalette::Update(const xml::Document& table, bool mathMode) {
  for (int i = 0; i < app::kFunctionKeyCount; ++i) {
    const int number = app::kFirstFunctionKey + i;
    QPushButton* button = buttons_[static_cast<std::size_t>(i)];
    const app::FunctionKeyLabel label = app::FunctionKeyLabelOf(table, number);
    const QString key = QStringLiteral("F%1").arg(number);
    const QString caption = QString::fromStdU16String(label.caption);
    button->setText(label.present ? QString::fromStdU16String(label.label) + caption : QString());
    button->setEnabled(label.present);
    // Screen readers say the key and what it inserts; a key the table lacks says so.
    const QString none = ui::ToQString(kNoKey.In(japanese_));
    button->setAccessibleName(key + QLatin1Char(' ') + (label.present ? caption : none));
  }
  setVisible(mathMode);
}
