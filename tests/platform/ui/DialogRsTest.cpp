// The dialog base retitled by a resource XML, run by the scripted runner (offscreen).
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTableView>
#include <QApplication>
#include <gtest/gtest.h>

#include "platform/ui/DialogRs.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/QtText.h"

namespace {

enum : int {
  kTwoLines = 100,
  kNameLabel = 101,
  kName = 102,
  kKindLabel = 103,
  kKind = 104,
  kTabs = 105,
  kColumns = 106,
  kAmpersand = 107,
  kApply = 108,
  kTipOnly = 109,
};

// A dialog with one control of each kind the resource texts treat apart.
class SampleDialog : public CDialogRs {
 public:
  explicit SampleDialog(const ui::ModuleResources& resources, std::u16string_view caption = u"Sample",
                        std::u16string_view twoLines = u"First\nSecond")
      : CDialogRs(148, nullptr, resources) {
    SetCaption(caption);
    AddStatic(kTwoLines, twoLines);
    SetLabel(kName, AddStatic(kNameLabel, u"&Name:"));
    AddEdit(kName);
    AddStatic(kKindLabel, u"Kind:");
    AddComboBox(kKind);
    SetAccessibleName(kKind, u"Kind");
    auto* tabs = new QTabBar(this);
    tabs->addTab(QStringLiteral("One"));
    tabs->addTab(QStringLiteral("Two"));
    tabs->setProperty("text", QStringLiteral("Pages"));
    AddCustom(kTabs, tabs, u"SysTabControl32");
    SetAccessibleName(kTabs, u"Pages");
    auto* view = new QTableView(this);
    view->setModel(new QStandardItemModel(0, 2, view));
    view->setProperty("text", QStringLiteral("Columns"));
    AddCustom(kColumns, view, u"SysListView32");
    SetAccessibleName(kColumns, u"Columns");
    AddButton(kAmpersand, u"Salt && &Pepper");
    AddButton(kTipOnly, u"Tip only");
    AddButton(kApply, u"&Apply");
    AddButton(IDOK, u"&OK", true);
    AddButton(IDCANCEL, u"Cancel");
    OnClicked(kApply, [this] { ++applied; });
    OnClicked(kTipOnly, [] {});
  }

  int applied = 0;
  int initCount = 0;

 protected:
  bool OnInitDialog() override {
    ++initCount;
    return CDialogRs::OnInitDialog();
  }
};

constexpr char16_t kResources[] = uR"(<resource><dialogs>
  <dialog id="Sample" caption="Beispiel\tDialog">
    <item id="First\nSecond">Erste\r\nZweite</item>
    <item id="Name:" tips="Your name, as it is printed">&amp;Name é𝑥:</item>
    <item id="Kind:"><tips>Which kind</tips></item>
    <item id="Pages">Eins;Zwei\tDrei</item>
    <item id="Columns">A,,B,C</item>
    <item id="Salt  Pepper">Salz</item>
    <item id="Tip only" tips=" &#x3000;&#x9;"><!-- a comment that the blank attribute hides --></item>
    <item id="OK" tips="Close"><!-- the attribute wins -->O&amp;K</item>
  </dialog>
  <dialog id="Don't &quot;panic&quot;" caption="Found"/>
  <dialog id="Lines"><item id="A\\nB">double</item></dialog>
  <dialog id="Spaced"><item id="A B">spaced</item></dialog>
</dialogs></resource>)";

ui::ModuleResources LoadedResources() {
  xml::Document document;
  EXPECT_TRUE(document.loadXML(std::u16string_view(kResources)));
  ui::ModuleResources resources;
  resources.SetResourceXml(document);
  return resources;
}

std::u16string TabText(const ui::DialogItem& item, int index) {
  return ui::ToU16(static_cast<QTabBar*>(item.Widget())->tabText(index));
}

std::u16string ColumnTitle(const ui::DialogItem& item, int column) {
  auto* view = static_cast<QTableView*>(item.Widget());
  return ui::ToU16(view->model()->headerData(column, Qt::Horizontal).toString());
}

TEST(CDialogRs, ResourceXmlRetitlesCaptionControlsTabsAndColumns) {
  const ui::ModuleResources resources = LoadedResources();
  SampleDialog dialog(resources);
  ui::DialogRunner run(dialog);

  EXPECT_EQ(dialog.Caption(), u"Beispiel\tDialog");
  EXPECT_EQ(run.Item(kTwoLines).Text(), u"Erste\r\nZweite");
  EXPECT_EQ(run.Item(kNameLabel).Text(), u"&Name é𝑥:");  // wide all the way, nothing lost
  EXPECT_EQ(run.Item(kAmpersand).Text(), u"Salz");       // "&&" left the key with both characters
  EXPECT_EQ(run.Item(IDOK).Text(), u"O&K");
  EXPECT_EQ(run.Item(kKindLabel).Text(), u"Kind:");  // an item without text keeps the template's
  EXPECT_EQ(TabText(run.Item(kTabs), 0), u"Eins");
  EXPECT_EQ(TabText(run.Item(kTabs), 1), u"Zwei");  // a third title has no tab
  EXPECT_EQ(ColumnTitle(run.Item(kColumns), 0), u"A");
  EXPECT_EQ(ColumnTitle(run.Item(kColumns), 1), u"B");  // empty pieces dropped; a third has no column
}

TEST(CDialogRs, TipsGoToTheLabelledControlAndBlankTipsToNone) {
  const ui::ModuleResources resources = LoadedResources();
  SampleDialog dialog(resources);
  ui::DialogRunner run(dialog);

  EXPECT_EQ(run.Item(kName).ToolTip(), u"Your name, as it is printed");
  EXPECT_EQ(run.Item(kNameLabel).ToolTip(), u"");
  EXPECT_EQ(run.Item(kKind).ToolTip(), u"Which kind");
  EXPECT_EQ(run.Item(IDOK).ToolTip(), u"Close");
  EXPECT_EQ(run.Item(kTipOnly).ToolTip(), u"");
  ASSERT_EQ(dialog.Tips().size(), 3u);
  EXPECT_EQ(dialog.Tips()[1].id, kKindLabel);
}

TEST(CDialogRs, ALabelWithoutTabStopAfterItPassesItsTipToTheListThatFollows) {
  const ui::ModuleResources resources = LoadedResources();
  CDialogRs dialog(1, nullptr, resources);
  dialog.SetCaption(u"Sample");
  dialog.AddStatic(kKindLabel, u"Kind:");
  dialog.AddListBox(kKind)->setFocusPolicy(Qt::NoFocus);
  ui::DialogRunner run(dialog);
  EXPECT_EQ(run.Item(kKindLabel).ToolTip(), u"Which kind");
  EXPECT_EQ(run.Item(kKind).ToolTip(), u"Which kind");
  ASSERT_EQ(dialog.Tips().size(), 1u);
  EXPECT_EQ(dialog.Tips()[0].id, kKind);
}

TEST(CDialogRs, EachRunAppliesTheTextsAgainFromTheTemplate) {
  const ui::ModuleResources resources = LoadedResources();
  SampleDialog dialog(resources);
  for (int runCount = 0; runCount < 2; ++runCount) {
    ui::DialogRunner run(dialog);
    EXPECT_EQ(dialog.Caption(), u"Beispiel\tDialog");
    EXPECT_EQ(run.Item(kAmpersand).Text(), u"Salz");
    EXPECT_EQ(dialog.Tips().size(), 3u);
    run.Click(IDCANCEL);
    EXPECT_EQ(dialog.Caption(), u"Sample");
    EXPECT_EQ(run.Item(kName).ToolTip(), u"");
  }
  EXPECT_EQ(dialog.initCount, 2);
}

TEST(CDialogRs, KeysWithQuotesAndLineFeedsAreFound) {
  const ui::ModuleResources resources = LoadedResources();
  SampleDialog quoted(resources, u"Don't \"panic\"");
  ui::DialogRunner quotedRun(quoted);
  EXPECT_EQ(quoted.Caption(), u"Found");

  // A two-line label is looked up as A\nB, then A\\nB, then "A B".
  SampleDialog doubled(resources, u"Lines", u"A\nB");
  ui::DialogRunner doubledRun(doubled);
  EXPECT_EQ(doubledRun.Item(kTwoLines).Text(), u"double");
  SampleDialog spaced(resources, u"Spaced", u"A\r\nB");
  ui::DialogRunner spacedRun(spaced);
  EXPECT_EQ(spacedRun.Item(kTwoLines).Text(), u"spaced");
}

TEST(CDialogRs, WithoutResourceXmlTheTemplateTextsStay) {
  const ui::ModuleResources resources;
  SampleDialog dialog(resources);
  ui::DialogRunner run(dialog);
  EXPECT_EQ(dialog.Caption(), u"Sample");
  EXPECT_EQ(run.Item(kNameLabel).Text(), u"&Name:");
  EXPECT_TRUE(dialog.Tips().empty());
  EXPECT_EQ(resources.MessageText(u"Any"), std::nullopt);
}

TEST(CDialogRs, AcceleratorKeysBecomeCommandsBeforeTheControlSeesThem) {
  ui::ModuleResources resources;
  resources.SetAcceleratorTable(148, {{QKeyCombination(Qt::Key_Return), kApply}});
  SampleDialog dialog(resources);
  ui::DialogRunner run(dialog);
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(run.Item(kName).Widget(), &press);
  EXPECT_EQ(dialog.applied, 1);
  EXPECT_FALSE(run.Ended());  // the default button did not see the key
  // A push button whose command no handler serves is disabled at idle time.
  EXPECT_FALSE(run.Item(kAmpersand).IsEnabled());
}

TEST(ReplaceResourceEscapes, NamedEscapesOnly) {
  EXPECT_EQ(ui::ReplaceResourceEscapes(u"a\\r\\n\\t\\ab\\x\\"), u"a\r\n\t\ab\\x\\");
  EXPECT_EQ(ui::ReplaceResourceEscapes(u"\\\\n"), u"\\\n");
}

}  // namespace
