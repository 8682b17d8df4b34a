// The colour dialog where no window can be seen: it is cancelled at once instead of
// waiting for a choice nobody can make; the scripted presenter answers in its place.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include "platform/ui/ColorDialog.h"

TEST(ColorDialogTest, AnUnseenScreenCancelsAndAScriptedChoiceIsGiven) {
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("offscreen"));
  EXPECT_FALSE(ui::ShowColorDialog({nullptr, RGB(0, 0xA2, 0)}).ok);

  ui::ScriptedColorDialogPresenter scripted;
  scripted.Choose(RGB(12, 34, 56));
  ui::ScopedColorDialogPresenter scope(scripted);
  const ui::ColorDialogAnswer answer = ui::ShowColorDialog({nullptr, RGB(0, 0xA2, 0)});
  EXPECT_TRUE(answer.ok);
  EXPECT_EQ(answer.color, RGB(12, 34, 56));
  ASSERT_EQ(scripted.Asked().size(), 1u);
  EXPECT_EQ(scripted.Asked().front().initial, RGB(0, 0xA2, 0));
}
