/*
 * Fills a dialog with a tree of the character table, one branch per category and one row per named
 * character, and speaks the row the user moves to. Each row carries the address of its table
 * record, from which SpeakCurrent builds the spoken text anew. The reading column is filled once,
 * in the reading mode in force when the dialog is built, whereas speech follows the mode in force
 * at that moment.
 */
#include "app/CodePalette.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/codetable/Glyphbank.h"
#include "platform/text/Encoding.h"
#include "platform/ui/UiConstants.h"
#include "platform/win/UiText.h"
#include "speech/ReadingExports.h"
#include "speech/SpeechLibrary.h"
#include "speech/SpeechOutput.h"

namespace {

// The enumerators stand in the same order as the rows of kTexts; add or move both together.
enum class Text { Caption, Tree, Character, Name, Reading, Close };
constexpr UiText kTexts[] = {
    {u"コードパレット", u"Code Palette"},
    {u"文字の一覧", u"Characters"},
    {u"文字", u"Character"},
    {u"名前", u"Name"},
    {u"読み", u"Reading"},
    {u"閉じる", u"Close"},
};

QString Words(Text which, bool japanese) {
  return QString::fromStdU16String(std::u16string(UiTextOf(kTexts, which).In(japanese)));
}

std::u16string EntityName(const tagCODEDATA& record) {
  return record.entityName != nullptr ? text::Utf8ToUtf16(record.entityName) : std::u16string();
}

// The reading is looked up by entity name, so a record without a name has none.
std::u16string Reading(const tagCODEDATA& record) {
  const std::u16string name = EntityName(record);
  return name.empty() ? std::u16string() : CharReadingIn(name, OrvaneVXR_GetReadMode());
}

}  // namespace

namespace app {

// A reading "summation" with the name "sum" gives "summation sum"; when both are equal the word is
// given once, and without a reading the name stands alone.
std::u16string CodePaletteEntryText(const tagCODEDATA& record) {
  const std::u16string reading = Reading(record);
  const std::u16string name = EntityName(record);
  if (reading.empty()) return name;
  return name.empty() || reading == name ? reading : reading + u' ' + name;
}

}  // namespace app

CCodePalette::CCodePalette(QWidget* owner, bool japanese) : ui::Dialog(owner) {
  SetCaption(Words(Text::Caption, japanese).toStdU16String());
  tree_ = new QTreeWidget(this);
  tree_->setColumnCount(3);
  tree_->setHeaderLabels(
      {Words(Text::Character, japanese), Words(Text::Name, japanese), Words(Text::Reading, japanese)});
  tree_->header()->setStretchLastSection(true);
  for (int c = 0; c < nCategoryCount; ++c) {
    const tagCODECATEGORY& category = pCategorys[c];
    if (category.codeCount <= 0) continue;
    auto* group = new QTreeWidgetItem(tree_, {QString::fromUtf8(CategoryDisplayName(category, japanese))});
    for (int i = 0; i < category.codeCount; ++i) {
      const tagCODEDATA* record = category.codes[i];
      // An unnamed record would have nothing to show or speak beyond its glyph, so it gets no row.
      if (record == nullptr || record->entityName == nullptr || *record->entityName == '\0') continue;
      const char32_t glyph = record->glyph;
      auto* row = new QTreeWidgetItem(
          group, {glyph != 0 ? QString::fromUcs4(&glyph, 1) : QString(), QString::fromUtf8(record->entityName),
                  QString::fromStdU16String(Reading(*record))});
      // The address is kept as an integer in the first column, so the table's records must stay in
      // place while the dialog lives.
      row->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<qulonglong>(reinterpret_cast<quintptr>(record))));
    }
    // A category whose records were all skipped would be an empty branch; deleting the item also
    // takes it out of the tree.
    if (group->childCount() == 0) delete group;
  }
  // The first column is as wide as the longest category name, so no name is cut.
  tree_->resizeColumnToContents(0);
  AddCustom(app::kCodePaletteTree, tree_, u"SysTreeView32");
  SetAccessibleName(app::kCodePaletteTree, Words(Text::Tree, japanese).toStdU16String());
  QPushButton* close = AddButton(IDCANCEL, Words(Text::Close, japanese).toStdU16String(), true);
  OnClicked(IDCANCEL, [this] { EndDialog(IDCANCEL); });
  // Connected after the rows are added, so filling the tree cannot speak.
  connect(tree_, &QTreeWidget::currentItemChanged, this, [this] { SpeakCurrent(); });

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tree_);
  layout->addWidget(close, 0, Qt::AlignRight);
  resize(480, 420);
  tree_->setFocus();
}

void CCodePalette::SpeakCurrent() const {
  const QTreeWidgetItem* item = tree_->currentItem();
  if (item == nullptr) return;
  const auto* record =
      reinterpret_cast<const tagCODEDATA*>(static_cast<quintptr>(item->data(0, Qt::UserRole).toULongLong()));
  // Category rows store no address, which reads back as 0 and so as a null record; their caption
  // is spoken instead.
  const std::u16string text = record != nullptr ? app::CodePaletteEntryText(*record) : item->text(0).toStdU16String();
  if (!text.empty()) OrvaneVXR_ReadTextW(text.c_str(), 0, 0);
}
