// Anchors and links through the built program with the keyboard alone, in each interface
// language, offscreen, the program's own key events (SAYVANE_KEYS): an anchor made with
// Ctrl+K, a link to it made with Ctrl+K and the target list, the link followed with F12
// and gone back from with Shift+F12, then removed with Ctrl+Shift+K; each step heard; the
// context menu on a link follows, edits and removes it by its access keys. The
// linked document reloaded and saved again stays the same. Ctrl+F1 after a page break
// names the page as well as the line and the character.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <string>

#include "tests/app/ProgramWalkFixture.h"

namespace {

class LinkWalkTest : public test_support::ProgramWalkTest {
 protected:
  LinkWalkTest() : ProgramWalkTest("link-walk") {}
};

QStringList Keys(std::initializer_list<const char *> keys) {
  QStringList list;
  for (const char *key : keys) list << QString::fromUtf8(key);
  return list;
}

const QStringList kSave = Keys({"Ctrl+S", "wait:100"});
const std::string kPlain = "<p>Top target</p><p>See here</p>";
// The first paragraph made the anchor "top": selected, Ctrl+K, the item ID typed, OK.
const QStringList kMakeAnchor =
    Keys({"Ctrl+Home", "Shift+End", "Ctrl+K", "wait:100", "text:top", "Return", "wait:100"});
// The second made a link to it: selected, Ctrl+K, the target list (Alt+T), its first entry, OK.
const QStringList kMakeLink =
    Keys({"Ctrl+End", "Home", "Shift+End", "Ctrl+K", "wait:100", "Alt+T", "Down", "Return", "wait:100"});

TEST_P(LinkWalkTest, AnchorAndLinkMadeFollowedGoneBackFromAndRemovedByKeys) {
  const test_support::Walk linked = Run("linked.oml", Document(kPlain), kMakeAnchor + kMakeLink + kSave);
  EXPECT_NE(linked.document.find("<p><a id=\"top\">Top target</a></p>"), std::string::npos) << linked.document;
  EXPECT_NE(linked.document.find("<p><a href=\"top\">See here</a></p>"), std::string::npos) << linked.document;
  EXPECT_NE(linked.said.find(Text("アンカーを設定しました", "anchor set")), std::string::npos) << linked.said;
  EXPECT_NE(linked.said.find(Text("リンクを設定しました", "link set")), std::string::npos) << linked.said;

  // Followed and come back from: the saved document is unchanged, the moves are heard in order.
  const test_support::Walk followed = RunOnCopy(
      "followed.oml", "linked.oml", Keys({"Ctrl+End", "Left", "F12", "wait:100", "Shift+F12", "wait:100"}) + kSave);
  EXPECT_EQ(followed.document, linked.document);
  const std::size_t moved = followed.said.find(Text("アンカー top へ移動しました", "moved to anchor top"));
  const std::size_t back = followed.said.find(Text("リンク元へ戻りました", "moved back to the link"));
  ASSERT_NE(moved, std::string::npos) << followed.said;
  ASSERT_NE(back, std::string::npos) << followed.said;
  EXPECT_LT(moved, back) << followed.said;

  // The link removed where it stands, the anchor after following it: the plain text is back.
  const test_support::Walk removed = RunOnCopy(
      "removed.oml", "linked.oml",
      Keys({"Ctrl+End", "Left", "F12", "wait:100", "Ctrl+Shift+K", "Ctrl+End", "Left", "Ctrl+Shift+K", "wait:100"}) +
          kSave);
  EXPECT_EQ(removed.document.find("<a"), std::string::npos) << removed.document;
  EXPECT_NE(removed.document.find("<p>Top target</p>"), std::string::npos) << removed.document;
  EXPECT_NE(removed.document.find("<p>See here</p>"), std::string::npos) << removed.document;
  // The anchor is said removed, the link as a link.
  const std::size_t anchorGone = removed.said.find(Text("アンカーを解除しました", "anchor removed"));
  const std::size_t linkGone = removed.said.find(Text("リンクを解除しました", "link removed"));
  ASSERT_NE(anchorGone, std::string::npos) << removed.said;
  ASSERT_NE(linkGone, std::string::npos) << removed.said;
  EXPECT_LT(anchorGone, linkGone) << removed.said;
  EXPECT_EQ(removed.said.find(Text("アンカーを解除しました", "anchor removed"), anchorGone + 1), std::string::npos)
      << removed.said;

  // Saved, reloaded and saved again: the same file.
  EXPECT_EQ(RunOnCopy("reloaded.oml", "linked.oml", Keys({"Ctrl+End", "text:q", "Backspace"}) + kSave).document,
            linked.document);
}

// On a link, the context menu (Shift+F10) offers its Link submenu (K): follow it (F), edit it
// in the anchor dialog (E), remove it (R); each is heard.
TEST_P(LinkWalkTest, ContextMenuOnALinkFollowsEditsAndRemovesIt) {
  const std::string linked = Document("<p><a id=\"top\">Top target</a></p><p><a href=\"top\">See here</a></p>");
  const QStringList menu = Keys({"Ctrl+End", "Left", "Shift+F10", "wait:300", "K", "wait:200"});
  const test_support::Walk followed = Run("followed.oml", linked, menu + Keys({"F", "wait:200"}));
  EXPECT_NE(followed.said.find(Text("アンカー top へ移動しました", "moved to anchor top")), std::string::npos)
      << followed.said;

  const test_support::Walk edited = Run("edited.oml", linked, menu + Keys({"E", "wait:300", "front:", "Escape"}));
  EXPECT_NE(edited.said.find(Text("front アンカー設定", "front Anchor Setting")), std::string::npos) << edited.said;

  const test_support::Walk removed = Run("removed.oml", linked, menu + Keys({"R", "wait:200"}) + kSave);
  EXPECT_NE(removed.said.find(Text("リンクを解除しました", "link removed")), std::string::npos) << removed.said;
  EXPECT_NE(removed.document.find("<p>See here</p>"), std::string::npos) << removed.document;
  EXPECT_NE(removed.document.find("<a id=\"top\">Top target</a>"), std::string::npos) << removed.document;
}

TEST_P(LinkWalkTest, CaretPositionNamesThePageAfterAPageBreak) {
  const test_support::Walk walk = Run("paged.oml", Document("<p>first</p><page/><p>second</p><p>third</p>"),
                                      Keys({"Ctrl+F1", "wait:100", "Ctrl+End", "Home", "Ctrl+F1", "wait:100"}));
  EXPECT_NE(walk.said.find(Text("1行,1文字目,1ページ", "line 1, character 1, page 1")), std::string::npos) << walk.said;
  EXPECT_NE(walk.said.find(Text("3行,1文字目,2ページ", "line 3, character 1, page 2")), std::string::npos) << walk.said;
}

INSTANTIATE_TEST_SUITE_P(Languages, LinkWalkTest, ::testing::Values(true, false),
                         [](const auto &info) { return std::string(info.param ? "Japanese" : "English"); });

}  // namespace
