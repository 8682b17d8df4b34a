// The link control: its text messages, the text rectangle centred in the control, hovering
// with the mouse held while over the text, and what a click and the keys open.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QTest>
#include <string>
#include <vector>

#include "platform/ui/HyperLinkControl.h"

namespace {

class HyperLinkControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::HyperLinkControl::SetOpener([this](const std::u16string& text) { opened.push_back(text); });
  }
  void TearDown() override { ui::HyperLinkControl::SetOpener({}); }
  std::vector<std::u16string> opened;
};

TEST_F(HyperLinkControlTest, TextMessages) {
  ui::HyperLinkControl link(u"https://example.org/");
  EXPECT_EQ(link.TextLength(), 20);
  char16_t buffer[8];
  EXPECT_EQ(link.GetText(buffer, 8), 7);  // cut to the buffer with its NUL
  EXPECT_EQ(std::u16string(buffer), u"https:/");
  EXPECT_EQ(link.GetText(buffer, 0), 0);
  link.SetText(static_cast<const char16_t*>(nullptr));
  EXPECT_EQ(link.Text(), u"");
  EXPECT_EQ(link.TextLength(), 0);
  link.SetText(u"abc");
  EXPECT_EQ(link.accessibleName(), QStringLiteral("abc"));
  QFont font = link.font();
  font.setPointSize(20);
  link.SetLinkFont(font, false);
  EXPECT_EQ(link.LinkFont().pointSize(), 20);
}

TEST_F(HyperLinkControlTest, TextRectangleIsCentred) {
  ui::HyperLinkControl link(u"Sayvane");
  link.resize(300, 60);
  QFont underlined = link.LinkFont();
  underlined.setUnderline(true);
  const QFontMetrics metrics(underlined);
  const int width = metrics.horizontalAdvance(QStringLiteral("Sayvane"));
  EXPECT_EQ(link.TextRect(), QRect((300 - width) / 2, (60 - metrics.height()) / 2, width, metrics.height()));
}

TEST_F(HyperLinkControlTest, HoverHoldsTheMouseUntilItLeavesTheText) {
  ui::HyperLinkControl link(u"open me");
  link.resize(200, 40);
  link.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&link));
  QTest::mouseMove(&link, link.TextRect().center());
  EXPECT_TRUE(link.IsHovering());
  EXPECT_EQ(QWidget::mouseGrabber(), &link);
  QTest::mouseMove(&link, QPoint(1, 1));
  EXPECT_FALSE(link.IsHovering());
  EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

TEST_F(HyperLinkControlTest, ClickAndKeysOpenTheTextWhateverItHolds) {
  ui::HyperLinkControl link(u"not a url");
  link.resize(200, 40);
  link.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&link));
  QTest::mouseMove(&link, link.TextRect().center());
  QTest::mouseClick(&link, Qt::LeftButton, {}, link.TextRect().center());
  EXPECT_FALSE(link.IsHovering());
  EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
  link.setFocus();
  QTest::keyClick(&link, Qt::Key_Return);
  QTest::keyClick(&link, Qt::Key_Space);
  QTest::keyClick(&link, Qt::Key_A);
  EXPECT_EQ(opened, (std::vector<std::u16string>{u"not a url", u"not a url", u"not a url"}));
}

}  // namespace
