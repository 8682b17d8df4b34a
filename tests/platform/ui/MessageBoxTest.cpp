#include "platform/ui/MessageBox.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

#include "platform/ui/OwnerWindow.h"
#include "platform/ui/QtMessageBoxPresenter.h"
#include "platform/ui/ScriptError.h"
#include "platform/ui/ScriptedMessageBoxPresenter.h"
#include "platform/win/ThreadLocale.h"

namespace {

using ui::MessageBoxButtonsOf;
using ui::MessageBoxRequest;
using ui::ScriptedMessageBoxPresenter;

TEST(MessageBoxButtons, FollowTheTypeBitsAsWindowsDoes) {
  struct Case {
    UINT type;
    std::vector<int> ids;
    int defaultId;
    int escapeId;
  };
  const Case cases[] = {
      {MB_OK, {IDOK}, IDOK, IDOK},
      {MB_OKCANCEL | MB_DEFBUTTON2, {IDOK, IDCANCEL}, IDCANCEL, IDCANCEL},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, {IDABORT, IDRETRY, IDIGNORE}, IDIGNORE, 0},
      {MB_YESNOCANCEL | MB_DEFBUTTON3, {IDYES, IDNO, IDCANCEL}, IDCANCEL, IDCANCEL},
      {MB_YESNO | MB_ICONQUESTION, {IDYES, IDNO}, IDYES, 0},
      {MB_YESNO | MB_DEFBUTTON3, {IDYES, IDNO}, IDYES, 0},  // no third button: the first
      {MB_RETRYCANCEL, {IDRETRY, IDCANCEL}, IDRETRY, IDCANCEL},
      {MB_CANCELTRYCONTINUE | MB_DEFBUTTON2, {IDCANCEL, IDTRYAGAIN, IDCONTINUE}, IDTRYAGAIN, IDCANCEL},
      {MB_YESNOCANCEL | MB_HELP | MB_DEFBUTTON4, {IDYES, IDNO, IDCANCEL, IDHELP}, IDHELP, IDCANCEL},
      {MB_OK | MB_HELP, {IDOK, IDHELP}, IDOK, IDOK},
      {7, {}, 0, 0},
      {0xF | MB_ICONERROR, {}, 0, 0},
  };
  for (const Case& c : cases) {
    ui::MessageBoxButtons buttons = MessageBoxButtonsOf(c.type);
    EXPECT_EQ(buttons.ids, c.ids) << "type " << std::hex << c.type;
    EXPECT_EQ(buttons.defaultId, c.defaultId) << "type " << std::hex << c.type;
    EXPECT_EQ(buttons.escapeId, c.escapeId) << "type " << std::hex << c.type;
  }
}

TEST(MessageBoxButtons, CancelTextLabelsTheOnlyOkButton) {
  MessageBoxRequest request;
  request.type = MB_OK;
  request.buttonTexts = {{IDCANCEL, u"閉じる"}};
  ASSERT_NE(ui::MessageBoxButtonLabel(request, IDOK), nullptr);
  EXPECT_EQ(*ui::MessageBoxButtonLabel(request, IDOK), u"閉じる");
  request.buttonTexts.push_back({IDOK, u"了解"});
  EXPECT_EQ(*ui::MessageBoxButtonLabel(request, IDOK), u"了解");
  request.type = MB_OKCANCEL;
  request.buttonTexts = {{IDCANCEL, u"やめる"}};
  EXPECT_EQ(ui::MessageBoxButtonLabel(request, IDOK), nullptr);
}

class ScriptedMessageBox : public ::testing::Test {
 protected:
  ScriptedMessageBoxPresenter presenter;
  ui::ScopedMessageBoxPresenter scope{presenter};
};

TEST_F(ScriptedMessageBox, AnswersInOrderAndRecordsEveryBox) {
  presenter.Answer(IDNO).Answer(IDOK);
  EXPECT_EQ(MessageBoxW(nullptr, u"Save changes?", u"Editor", MB_YESNO | MB_ICONQUESTION), IDNO);
  EXPECT_EQ(MessageBoxA(nullptr, "印刷できません", nullptr, MB_OK | MB_ICONERROR | MB_TOPMOST), IDOK);

  ASSERT_EQ(presenter.Asked().size(), 2u);
  EXPECT_EQ(presenter.Asked()[0].text, u"Save changes?");
  EXPECT_EQ(presenter.Asked()[0].caption, u"Editor");
  EXPECT_EQ(presenter.Asked()[0].type, MB_YESNO | MB_ICONQUESTION);
  EXPECT_EQ(presenter.Asked()[1].text, u"印刷できません");
  EXPECT_EQ(presenter.Asked()[1].caption, u"Error");  // a null caption, as Windows shows it
  EXPECT_EQ(presenter.PendingAnswers(), 0u);
}

// A null caption is the system's error title in the interface's language.
TEST_F(ScriptedMessageBox, ANullCaptionIsTheErrorTitleOfTheInterfaceLanguage) {
  const LCID before = GetThreadLocale();
  for (const auto& [locale, caption] : {std::pair{kLocaleJapanese, u"エラー"}, std::pair{kLocaleEnglishUs, u"Error"}}) {
    SetThreadLocale(locale);
    presenter.Answer(IDOK);
    MessageBoxW(nullptr, u"x", nullptr, MB_OK);
    EXPECT_EQ(presenter.Asked().back().caption, caption);
  }
  SetThreadLocale(before);
}

TEST_F(ScriptedMessageBox, ReturnsCheckStatesAndCarriesCustomTexts) {
  presenter.Answer(IDCANCEL, false, true);
  MessageBoxRequest request;
  request.text = u"置換しますか?";
  request.caption = u"置換";
  request.type = MB_YESNOCANCEL | MB_HELP;
  request.buttonTexts = {{IDYES, u"はい(&Y)"}, {IDNO, u"いいえ(&N)"}, {IDCANCEL, u"全て置換(&A)"}, {IDHELP, u"中止(&C)"}};
  request.checkBox = u"今後このメッセージを表示しない";
  request.secondCheckBox = u"Second";
  EXPECT_EQ(ui::ShowMessageBox(request), (ui::MessageBoxAnswer{IDCANCEL, false, true}));
  ASSERT_EQ(presenter.Asked().size(), 1u);
  EXPECT_EQ(presenter.Asked()[0].buttonTexts.size(), 4u);
  EXPECT_EQ(presenter.Asked()[0].checkBox, request.checkBox);
}

TEST_F(ScriptedMessageBox, SecondCheckBoxComesOnlyWithAFirst) {
  presenter.Answer(IDOK);
  MessageBoxRequest request;
  request.secondCheckBox = u"orphan";
  ui::ShowMessageBox(request);
  EXPECT_FALSE(presenter.Asked()[0].secondCheckBox.has_value());
}

TEST_F(ScriptedMessageBox, RefusedTypeShowsNothingAndAnswersZero) {
  EXPECT_EQ(MessageBoxW(nullptr, u"x", u"y", 9), 0);
  EXPECT_TRUE(presenter.Asked().empty());
}

TEST_F(ScriptedMessageBox, UnscriptedOrUnfittingAnswersFailLoudly) {
  struct Case {
    const char* name;
    std::function<void(ScriptedMessageBoxPresenter&)> script;
    MessageBoxRequest request;
  };
  MessageBoxRequest yesNo;
  yesNo.type = MB_YESNO;
  MessageBoxRequest checked = yesNo;
  checked.checkBox = u"Don't ask me again";
  const Case cases[] = {
      {"no answer left", [](ScriptedMessageBoxPresenter&) {}, yesNo},
      {"button the box lacks", [](ScriptedMessageBoxPresenter& p) { p.Answer(IDCANCEL); }, yesNo},
      {"check without check box", [](ScriptedMessageBoxPresenter& p) { p.Answer(IDYES, true); }, yesNo},
      {"second check without second box", [](ScriptedMessageBoxPresenter& p) { p.Answer(IDYES, true, true); }, checked},
  };
  for (const Case& c : cases) {
    ScriptedMessageBoxPresenter local;
    ui::ScopedMessageBoxPresenter localScope(local);
    c.script(local);
    EXPECT_THROW(ui::ShowMessageBox(c.request), ui::ScriptError) << c.name;
    EXPECT_EQ(local.Failures().size(), 1u) << c.name;
  }
}

TEST(MessageBoxPresenterScope, RestoresThePreviousPresenter) {
  ui::MessageBoxPresenter& original = ui::CurrentMessageBoxPresenter();
  EXPECT_NE(dynamic_cast<ui::QtMessageBoxPresenter*>(&original), nullptr);
  ScriptedMessageBoxPresenter outer, inner;
  {
    ui::ScopedMessageBoxPresenter outerScope(outer);
    {
      ui::ScopedMessageBoxPresenter innerScope(inner);
      EXPECT_EQ(&ui::CurrentMessageBoxPresenter(), &inner);
    }
    EXPECT_EQ(&ui::CurrentMessageBoxPresenter(), &outer);
  }
  EXPECT_EQ(&ui::CurrentMessageBoxPresenter(), &original);
}

// The real presenter, shown under the offscreen platform. `act` runs once the box is the
// active modal widget; a box it leaves open is closed after a while so that no test hangs.
void WhenBoxShown(std::function<void(QMessageBox&)> act) {
  auto* poll = new QTimer;
  poll->setInterval(10);
  QObject::connect(poll, &QTimer::timeout, [poll, act] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible()) return;
    poll->stop();
    poll->deleteLater();
    act(*box);
    QTimer::singleShot(2000, box, [box] {
      ADD_FAILURE() << "the box was left open";
      box->done(0);
    });
  });
  poll->start();
}

std::vector<QPushButton*> ButtonsInOrder(QMessageBox& box) {
  std::vector<QPushButton*> buttons;
  for (QAbstractButton* b : box.buttons()) buttons.push_back(qobject_cast<QPushButton*>(b));
  std::sort(buttons.begin(), buttons.end(), [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
  return buttons;
}

QString AccessibleName(QObject* object) {
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(object);
  return accessible != nullptr ? accessible->text(QAccessible::Name) : QString();
}

TEST(QtMessageBox, ShowsRelabelledButtonsInWindowsOrderWithTwoCheckBoxes) {
  MessageBoxRequest request;
  request.text = u"置換しますか?";
  request.caption = u"置換";
  request.type = MB_YESNOCANCEL | MB_HELP | MB_DEFBUTTON2 | MB_ICONWARNING;
  request.buttonTexts = {{IDCANCEL, u"全て置換(&A)"}, {IDHELP, u"中止(&C)"}};
  request.checkBox = u"今後このメッセージを表示しない";
  request.secondCheckBox = u"Also for other documents";

  QStringList texts;
  QString defaultText;
  QString captionSeen;
  QString descriptionSeen;
  QStringList checkNames;
  bool checkBoxesStacked = false;
  WhenBoxShown([&](QMessageBox& box) {
    QDir().mkpath(QStringLiteral(SAYVANE_TEST_OUTPUT_DIR));
    box.grab().save(QStringLiteral(SAYVANE_TEST_OUTPUT_DIR "/ui_message_box.png"));
    captionSeen = box.windowTitle();
    descriptionSeen = box.accessibleDescription();
    std::vector<QPushButton*> buttons = ButtonsInOrder(box);
    for (QPushButton* b : buttons) texts << b->text();
    if (box.defaultButton() != nullptr) defaultText = box.defaultButton()->text();
    QList<QCheckBox*> checks = box.findChildren<QCheckBox*>();
    std::sort(checks.begin(), checks.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
    for (QCheckBox* c : checks) checkNames << AccessibleName(c);
    if (checks.size() == 2) {
      checkBoxesStacked = checks[0]->geometry().bottom() <= checks[1]->geometry().top() &&
                          checks[1]->geometry().bottom() <= buttons.front()->mapTo(&box, QPoint(0, 0)).y();
      QTest::mouseClick(checks[1], Qt::LeftButton);
    }
    QTest::mouseClick(buttons[2], Qt::LeftButton);  // the relabelled Cancel
  });
  ui::MessageBoxAnswer answer = ui::ShowMessageBox(request);  // the Qt presenter is the default

  EXPECT_EQ(answer, (ui::MessageBoxAnswer{IDCANCEL, false, true}));
  EXPECT_EQ(captionSeen, QStringLiteral("置換"));
  EXPECT_EQ(descriptionSeen, QStringLiteral("置換しますか?"));
  ASSERT_EQ(texts.size(), 4);
  EXPECT_EQ(texts[2], QStringLiteral("全て置換(&A)"));
  EXPECT_EQ(texts[3], QStringLiteral("中止(&C)"));
  EXPECT_EQ(defaultText, texts[1]);  // MB_DEFBUTTON2: No
  EXPECT_EQ(checkNames, (QStringList{QStringLiteral("今後このメッセージを表示しない"), QStringLiteral("Also for other documents")}));
  EXPECT_TRUE(checkBoxesStacked);
}

TEST(QtMessageBox, EscapeAnswersOkInAnOkBoxAndDoesNothingInAYesNoBox) {
  WhenBoxShown([](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); });
  EXPECT_EQ(MessageBoxW(nullptr, u"Done.", u"Editor", MB_OK | MB_ICONINFORMATION), IDOK);

  bool stillOpen = false;
  WhenBoxShown([&](QMessageBox& box) {
    QTest::keyClick(&box, Qt::Key_Escape);
    box.close();
    stillOpen = box.isVisible();
    QTest::mouseClick(ButtonsInOrder(box)[0], Qt::LeftButton);
  });
  EXPECT_EQ(MessageBoxW(nullptr, u"Print hidden boxes?", u"確認", MB_YESNO | MB_TOPMOST), IDYES);
  EXPECT_TRUE(stillOpen);
}

QWidget* g_ownerWidget = nullptr;

TEST(QtMessageBox, OwnerHandleIsResolvedThroughTheInstalledHook) {
  QWidget owner;
  g_ownerWidget = &owner;
  HWND handle = reinterpret_cast<HWND>(&owner);
  ui::OwnerResolver previous = ui::SetOwnerResolver([](HWND h) -> QWidget* {
    return h == reinterpret_cast<HWND>(g_ownerWidget) ? g_ownerWidget : nullptr;
  });
  QWidget* parentSeen = nullptr;
  WhenBoxShown([&](QMessageBox& box) {
    parentSeen = box.parentWidget();
    QTest::keyClick(&box, Qt::Key_Return);
  });
  EXPECT_EQ(MessageBoxW(handle, u"Owned", u"Editor", MB_OKCANCEL), IDOK);  // Return: the default, OK
  EXPECT_EQ(parentSeen, &owner);
  ui::SetOwnerResolver(previous);
}

}  // namespace
