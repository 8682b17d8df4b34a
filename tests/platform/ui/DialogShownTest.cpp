// The test dialog shown for real under the offscreen platform, driven by simulated input.
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "TitleDialog.h"
#include "platform/ui/DialogPresenter.h"

namespace {

using namespace test_dialog;

QString SpokenName(QWidget* widget) {
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
  return accessible != nullptr ? accessible->text(QAccessible::Name) : QString();
}

// The text of the first label the accessibility relations give for the widget.
QString LabelledBy(QWidget* widget) {
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
  if (accessible == nullptr) return {};
  for (const auto& [label, relation] : accessible->relations(QAccessible::Label)) {
    return label->text(QAccessible::Name);
  }
  return {};
}

TEST(DialogShown, UserFillsTheDialogAndEveryControlHasASpokenName) {
  TitleSettings settings;
  TitleDialog dialog(&settings);
  ASSERT_NE(dynamic_cast<ui::QtDialogPresenter*>(&ui::CurrentDialogPresenter()), nullptr);

  std::map<int, QString> spoken;
  QString sizeLabelledBy;
  bool unnamed = true;
  bool okEnabledAfterTyping = false;
  bool mnemonicFocusesPaper = false;
  QTimer::singleShot(0, &dialog, [&] {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    for (const ui::DialogItem& item : dialog.Items()) {
      if (item.Id() != ui::IDC_STATIC) spoken[item.Id()] = SpokenName(item.Widget());
      if (item.Id() == kSize) sizeLabelledBy = LabelledBy(item.Widget());
    }
    unnamed = !dialog.UnnamedItems().empty();
    QDir().mkpath(QStringLiteral(SAYVANE_TEST_OUTPUT_DIR));
    dialog.grab().save(QStringLiteral(SAYVANE_TEST_OUTPUT_DIR "/ui_title_dialog.png"));

    QTest::keyClicks(dialog.Item(kTitle).Widget(), QStringLiteral("Shown"));
    QTest::qWait(20);  // the idle update runs from the event loop
    okEnabledAfterTyping = dialog.Item(IDOK).IsEnabled();
    QWidget* italic = dialog.Item(kItalic).Widget();
    QTest::mouseClick(italic, Qt::LeftButton, {}, QPoint(6, italic->height() / 2));
    QTest::keyClick(&dialog, Qt::Key_P, Qt::AltModifier);
    mnemonicFocusesPaper = dialog.FocusItem().Id() == kPaper;
    auto* paper = static_cast<QListWidget*>(dialog.Item(kPaper).Widget());
    QTest::mouseClick(paper->viewport(), Qt::LeftButton, {}, paper->visualItemRect(paper->item(0)).center());
    QTest::mouseClick(dialog.Item(IDOK).Widget(), Qt::LeftButton);
  });
  QTimer::singleShot(5000, &dialog, [&] {
    if (dialog.isVisible()) dialog.EndDialog(-2);  // never leave a test hanging
  });

  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_FALSE(unnamed);
  EXPECT_EQ(spoken[kTitle], QStringLiteral("Title text"));
  // On Linux, Qt names a combo box by its value and points to its label by a relation.
  EXPECT_EQ(dialog.Item(kSize).Widget()->accessibleName(), QStringLiteral("フォント設定"));
  EXPECT_EQ(sizeLabelledBy, QStringLiteral("フォント設定"));
  EXPECT_EQ(spoken[kItalic], QStringLiteral("Italic"));
  EXPECT_EQ(spoken[kPaper], QStringLiteral("Paper"));
  EXPECT_EQ(spoken[IDOK], QStringLiteral("OK"));
  EXPECT_EQ(spoken[kTitleGroup], QStringLiteral("タイトル設定"));
  EXPECT_TRUE(okEnabledAfterTyping);
  EXPECT_TRUE(mnemonicFocusesPaper);
  EXPECT_EQ(settings.title, u"Shown");
  EXPECT_TRUE(settings.italic);
  EXPECT_EQ(settings.paper, 0);
  EXPECT_EQ(dialog.Item(kPaperInfo).Text(), u"B4\nrow 0");  // the user's choice notified the dialog
}

TEST(DialogShown, EscapeCancels) {
  TitleSettings settings;
  settings.title = u"T";
  TitleDialog dialog(&settings);
  QTimer::singleShot(0, &dialog, [&] {
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QTest::keyClick(&dialog, Qt::Key_Escape);
  });
  QTimer::singleShot(5000, &dialog, [&] {
    if (dialog.isVisible()) dialog.EndDialog(-2);
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

TEST(DialogShown, InputWithoutNotificationStillRunsUpdateHandlers) {
  ui::Dialog dialog;
  dialog.SetCaption(u"Idle");
  QLabel* label = dialog.AddStatic(ui::IDC_STATIC, u"Click me");
  label->setMinimumSize(100, 30);
  dialog.AddButton(IDOK, u"OK");
  int updates = 0;
  dialog.OnUpdate(IDOK, [&](ui::CommandUpdate&) { ++updates; });
  int before = 0;
  int after = 0;
  QTimer::singleShot(0, &dialog, [&] {
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QTest::qWait(20);
    before = updates;
    QTest::mouseClick(label, Qt::LeftButton);
    QTest::qWait(20);
    after = updates;
    dialog.EndDialog(IDOK);
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_GE(before, 1);  // the pass before the dialog appears
  EXPECT_GT(after, before);
}

}  // namespace
