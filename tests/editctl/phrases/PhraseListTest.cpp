// The phrase list and the phrase editor run by script over a real edit control: phrases
// inserted by their number keys, registration of the selection by number and by Append,
// the refusals of Delete, moves, entries whose phrase has no record, the spoken entry,
// and the report of a store that could not be saved when the list closes.
#include <QApplication>
#include <QKeyEvent>

#include "editctl/phrases/PhraseInsertList.h"
#include "editctl/phrases/PhraseItemEdit.h"
#include "speech/SpeechOutput.h"
#include "tests/editctl/phrases/PhraseFixture.h"

namespace {

using namespace phrase_test;
using namespace phrase_list;
using ui::DialogRunner;

class PhraseLibrary : public test_support::StartedLibraries {
 public:
  PhraseLibrary() : StartedLibraries("phrases_list_library") {}
};
// Registration has to happen before the tests run, so it is done while this constant is
// initialised. The test framework takes ownership of the environment, so it is not deleted here.
const auto* const kLibrary = ::testing::AddGlobalTestEnvironment(new PhraseLibrary);

// Presses a key in the list, as the user does with the focus there.
void Press(DialogRunner& run, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  // The event can live on the stack because sendEvent delivers it before returning and does not
  // take it over.
  QKeyEvent press(QEvent::KeyPress, key, modifiers);
  QApplication::sendEvent(run.Item(kIdList).Widget(), &press);
  // The idle update is run by hand so that the checks after a key press see button states that
  // match the new selection.
  run.dialog().RunIdleUpdate();
}

// Counts dialogs instead of running them.
struct CountingPresenter : ui::DialogPresenter {
  int runs = 0;
  // Answers like a cancelled dialog, so the caller carries on without a result.
  int Run(ui::Dialog&) override {
    ++runs;
    return IDCANCEL;
  }
};

using PhraseListTest = PhraseTest;

TEST_F(PhraseListTest, EntriesAreLabelledAsTheNumberKeys) {
  EXPECT_EQ(EntryLabel(0), u"1");
  EXPECT_EQ(EntryLabel(8), u"9");
  // Follows the keyboard, where 0 comes after 9 and stands for the tenth entry. From index 10 on,
  // the label is the index plus one.
  EXPECT_EQ(EntryLabel(9), u"0");
  EXPECT_EQ(EntryLabel(10), u"11");
  EXPECT_EQ(EntryLabel(99), u"100");
}

TEST_F(PhraseListTest, NumberKeysInsertTheirPhraseIntoTheControl) {
  struct Case {
    int key;
    Qt::KeyboardModifiers modifiers;
    const char* expected;
    int remembered;
  };
  // Three ways to press the same number: the digit row, the function key and the keypad. The
  // remembered number counts from 1, so key 0 gives 10.
  const Case cases[] = {
      {Qt::Key_1, Qt::NoModifier, "one", 1},     {Qt::Key_F1, Qt::NoModifier, "one", 1},
      {Qt::Key_1, Qt::KeypadModifier, "one", 1}, {Qt::Key_0, Qt::NoModifier, "ten", 10},
      {Qt::Key_F10, Qt::NoModifier, "ten", 10},  {Qt::Key_0, Qt::KeypadModifier, "ten", 10},
  };
  for (const Case& c : cases) {
    // Both the store in memory and its file are dropped, so a round cannot see phrases left by the
    // one before.
    PhraseStore().Discard();
    fs::remove(StorePath());
    LoadStore({"<p>one</p>", "<p/>", "<p/>", "<p/>", "<p/>", "<p/>", "<p/>", "<p/>", "<p/>", "<p>ten</p>"});
    // MakeControl overwrites control_ and TearDown destroys just the last window, so the previous
    // one has to go here.
    if (control_ != nullptr) DestroyWindow(control_);
    MakeControl("<p>x</p>");
    // The script is queued before the message is sent, because the dialog opens and ends inside
    // SendMessageW. That also keeps the captured references valid.
    dialogs_.Expect([&](DialogRunner& run) { Press(run, c.key, c.modifiers); });
    EXPECT_EQ(SendMessageW(control_, QLM_PHRASELIST, 0, 0), TRUE) << c.key;
    EXPECT_NE(ControlParagraphs().find(c.expected), std::string::npos) << c.key << " " << ControlParagraphs();
    EXPECT_EQ(RememberedSelection(), c.remembered);
  }
}

TEST_F(PhraseListTest, OkInsertsTheSelectedPhraseAndCancelInsertsNothing) {
  LoadStore({"<p>one</p>", "<p>two</p>"});
  MakeControl("<p>x</p>");
  // Remembered numbers count from 1 and list positions from 0, so 2 selects position 1.
  RememberSelection(2);
  dialogs_.Expect([](DialogRunner& run) {
    EXPECT_EQ(run.Item(kIdList).CurSel(), 1);  // the phrase used last
    // A freshly loaded store offers ten phrases, although just two were given contents.
    EXPECT_EQ(run.Item(kIdList).Count(), 10);
    EXPECT_FALSE(run.Item(kIdReplace).IsVisible());
    EXPECT_FALSE(run.Item(kIdDelete).IsEnabled());
    run.Escape();
  });
  EXPECT_EQ(SendMessageW(control_, QLM_PHRASELIST, 0, 0), FALSE);
  // Cancelling leaves the document alone, which the FALSE result by itself would not show.
  EXPECT_EQ(ControlParagraphs().find("two"), std::string::npos);

  RememberSelection(0);  // nothing remembered: the first phrase
  dialogs_.Expect([](DialogRunner& run) {
    EXPECT_EQ(run.Item(kIdList).CurSel(), 0);
    run.Select(kIdList, 1).Click(IDOK);
  });
  EXPECT_EQ(SendMessageW(control_, QLM_PHRASELIST, 0, 0), TRUE);
  EXPECT_NE(ControlParagraphs().find("two"), std::string::npos);
  EXPECT_EQ(RememberedSelection(), 2);
}

TEST_F(PhraseListTest, AnEmptyPhraseIsRefusedAndTheListStaysOpen) {
  LoadStore();
  MakeControl("<p>x</p>");
  // Switched to English so that the refusal can be compared as an English text.
  SetJapaneseUiOverride(false);
  boxes_.Answer(IDOK);
  dialogs_.Expect([](DialogRunner& run) {
    // The key still moves the selection to position 1; it is the insertion that is refused, so the
    // script has to close the list itself.
    Press(run, Qt::Key_2);
    EXPECT_FALSE(run.Ended());
    EXPECT_EQ(run.Item(kIdList).CurSel(), 1);
    run.Escape();
  });
  EXPECT_EQ(SendMessageW(control_, QLM_PHRASELIST, 0, 0), FALSE);
  EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{u"The phrase has no content."});
}

TEST_F(PhraseListTest, RegistrationByNumberReplacesThePhraseOnYes) {
  LoadStore({"<p>one</p>", "<p>two</p>", "<p>three</p>"});
  MakeControl("<p>abc</p>");
  SelectAbc();
  ASSERT_TRUE(c_->HasSelection());
  // Answers are used in order: the first press of 3 gets No, the second Yes.
  boxes_.Answer(IDNO).Answer(IDYES);
  dialogs_.Expect([](DialogRunner& run) {
    EXPECT_TRUE(run.Item(kIdReplace).IsVisible());
    EXPECT_FALSE(run.Item(IDOK).IsVisible());
    EXPECT_FALSE(run.Item(kIdDelete).IsVisible());
    EXPECT_NE(run.dialog().Caption().find(u"(登録モード)"), std::u16string::npos);
    Press(run, Qt::Key_3);  // No: the list stays
    EXPECT_FALSE(run.Ended());
    // With Yes the list closes by itself, so the script needs no further click.
    Press(run, Qt::Key_3);
  });
  EXPECT_EQ(SendMessageW(control_, QLM_REGISTERPHRASE, 0, 0), TRUE);
  EXPECT_EQ(boxes_.Asked().size(), 2u);
  EXPECT_EQ(boxes_.Asked()[1].text, u"項目の内容を置き換えますか？");
  EXPECT_NE(StoredParagraphs(2).find("abc"), std::string::npos);
  // The neighbour is checked to catch a replacement that lands one position off.
  EXPECT_EQ(StoredParagraphs(1), "<p>two</p>");
  EXPECT_EQ(RememberedSelection(), 3);
  // The list saved the store when it closed; the control's document is as it was.
  EXPECT_FALSE(PhraseStore().IsChanged());
  // Looks at the file itself, since an unchanged flag alone does not show what was written.
  EXPECT_NE(ReadBytes(StorePath()).find("abc"), std::string::npos);
  EXPECT_NE(ControlParagraphs().find("abc"), std::string::npos);
}

TEST_F(PhraseListTest, AppendInRegistrationModeStoresTheSelection) {
  LoadStore();
  MakeControl("<p>abc</p>");
  SelectAbc();
  // One script is enough: in registration mode Append takes the control's selection directly and
  // closes the list, without opening the phrase editor.
  dialogs_.Expect([](DialogRunner& run) { run.Click(kIdAppend); });
  EXPECT_EQ(SendMessageW(control_, QLM_REGISTERPHRASE, 0, 0), TRUE);
  // The ten initial phrases plus one; the new phrase is at index 10 and is remembered as number
  // 11.
  ASSERT_EQ(PhraseStore().GetItemCount(), 11);
  EXPECT_NE(StoredParagraphs(10).find("abc"), std::string::npos);
  EXPECT_EQ(RememberedSelection(), 11);
}

TEST_F(PhraseListTest, RegisteringWithoutSelectionOpensNoDialog) {
  LoadStore();
  MakeControl("<p>abc</p>");
  CountingPresenter counting;
  // Takes the place of the fixture's scripted presenter until the end of the test, so an unwanted
  // dialog would be counted.
  ui::ScopedDialogPresenter scope(counting);
  EXPECT_EQ(SendMessageW(control_, QLM_REGISTERPHRASE, 0, 0), FALSE);
  EXPECT_EQ(counting.runs, 0);
}

TEST_F(PhraseListTest, DeleteRefusesTheFirstTenAndAsksForTheOthers) {
  LoadStore();
  ASSERT_TRUE(PhraseStore().AppendItem(Item("<p>eleven</p>")));
  ASSERT_TRUE(PhraseStore().AppendItem(Item("<p>twelve</p>")));
  MakeControl("<p>x</p>");
  // One answer for the refusal, then No and Yes for the two confirmations.
  boxes_.Answer(IDOK).Answer(IDNO).Answer(IDYES);
  dialogs_.Expect([](DialogRunner& run) {
    // Position 9 is the tenth phrase, the last protected one; position 10 is the first that can be
    // deleted.
    run.Select(kIdList, 9);
    EXPECT_FALSE(run.Item(kIdDelete).IsEnabled());
    Press(run, Qt::Key_Delete);  // the key works whatever the button's state: a refusal
    EXPECT_EQ(run.Item(kIdList).Count(), 12);
    run.Select(kIdList, 10);
    EXPECT_TRUE(run.Item(kIdDelete).IsEnabled());
    run.Click(kIdDelete);  // No
    EXPECT_EQ(run.Item(kIdList).Count(), 12);
    run.Click(kIdDelete);  // Yes
    EXPECT_EQ(run.Item(kIdList).Count(), 11);
    EXPECT_EQ(run.Item(kIdList).CurSel(), 10);  // on the phrase that moved up
    // Labels follow the position, so the former twelfth phrase is now shown as 11.
    EXPECT_EQ(run.Item(kIdList).ItemText(10), u"11");
    run.Escape();
  });
  // FALSE reports that nothing was inserted. The deletion stands even though the list was left
  // with Escape.
  EXPECT_EQ(SendMessageW(control_, QLM_PHRASELIST, 0, 0), FALSE);
  ASSERT_EQ(boxes_.Asked().size(), 3u);
  EXPECT_EQ(boxes_.Asked()[0].text, u"１～１０番目までは削除できません");
  EXPECT_EQ(boxes_.Asked()[1].text, u"選択したアイテムを削除しますか？");
  EXPECT_EQ(PhraseStore().GetItemCount(), 11);
  EXPECT_EQ(StoredParagraphs(10), "<p>twelve</p>");
  EXPECT_FALSE(PhraseStore().IsChanged());  // saved as the list closed
}

TEST_F(PhraseListTest, MovesSwapNeighboursAndStopAtTheEnds) {
  LoadStore({"<p>a</p>", "<p>b</p>"});
  MakeControl("<p>x</p>");
  dialogs_.Expect([](DialogRunner& run) {
    run.Select(kIdList, 0);
    EXPECT_FALSE(run.Item(kIdMoveUp).IsEnabled());
    run.Click(kIdMoveDown);
    // The selection travels with the moved phrase, so a repeated move would carry the same phrase
    // on.
    EXPECT_EQ(run.Item(kIdList).CurSel(), 1);
    run.Select(kIdList, 9);
    EXPECT_FALSE(run.Item(kIdMoveDown).IsEnabled());
    EXPECT_TRUE(run.Item(kIdMoveUp).IsEnabled());
    run.Escape();
  });
  SendMessageW(control_, QLM_PHRASELIST, 0, 0);
  // Read after Escape, so the swap belongs to the store and is not undone by cancelling.
  EXPECT_EQ(StoredParagraphs(0), "<p>b</p>");
  EXPECT_EQ(StoredParagraphs(1), "<p>a</p>");
}

TEST_F(PhraseListTest, EntriesWithoutRecordOrPictureAreSafe) {
  // Phrase 1's picture is damaged, phrase 2 has no contents at all.
  WriteBytes(StorePath(),
             "<OrvaneDocument last_update=\"x\"><head/><body>"
             "<section title_text=\"01\" image_data=\"@@@\"><contents><p>one</p></contents></section>"
             "<section title_text=\"02\" image_data=\"AAAA\"/>"
             "</body></OrvaneDocument>");
  MakeControl("<p>x</p>");
  dialogs_.Expect([](DialogRunner& run) {
    // The cast to a reference throws if another dialog is open, which fails the test instead of
    // continuing with a wrong object.
    auto& list = dynamic_cast<CPhraseInsertList&>(run.dialog());
    // A damaged picture does not cost the entry its record; missing contents do.
    EXPECT_NE(list.Record(0), nullptr);
    EXPECT_EQ(list.Record(1), nullptr);
    run.Select(kIdList, 1);
    EXPECT_FALSE(run.Item(kIdEdit).IsEnabled());
    EXPECT_FALSE(run.Item(kIdMoveUp).IsEnabled());
    Press(run, Qt::Key_2);  // nothing to insert: the list stays
    EXPECT_FALSE(run.Ended());
    // Sent directly because a disabled button cannot be clicked. The command handlers must cope by
    // themselves with an entry that has no record or a number beyond the list.
    run.dialog().SendCommand(kIdMoveUp, BN_CLICKED);
    run.dialog().SendCommand(kIdEdit, BN_CLICKED);
    run.dialog().SendCommand(kIdFirstNumber + 7, BN_CLICKED);  // past the end
    EXPECT_EQ(run.Item(kIdList).CurSel(), 1);
    // The phrase with the damaged picture can still be inserted.
    Press(run, Qt::Key_1);
  });
  EXPECT_EQ(SendMessageW(control_, QLM_PHRASELIST, 0, 0), TRUE);
  EXPECT_NE(ControlParagraphs().find("one"), std::string::npos);
}

TEST_F(PhraseListTest, SelectingAnEntryReadsItsNumberAndPhrase) {
  LoadStore({"<p>one</p>", "<p>あいう</p>"});
  MakeControl("<p>x</p>");
  SendMessageW(control_, QLM_SETSPEECHECHO, 1, 0);
  std::string heard;
  dialogs_.Expect([&heard](DialogRunner& run) {
    run.Select(kIdList, 1);
    // Taken inside the script, right after the selection, before closing the list can produce
    // other speech.
    heard = LastReadingText();
    run.Escape();
  });
  SendMessageW(control_, QLM_PHRASELIST, 0, 0);
  EXPECT_NE(heard.find("2番"), std::string::npos) << heard;
  EXPECT_NE(heard.find("あいう"), std::string::npos) << heard;

  // The second run selects a phrase with different text, so finding "one" would mean the
  // switched-off echo still spoke.
  SendMessageW(control_, QLM_SETSPEECHECHO, 0, 0);
  dialogs_.Expect([&heard](DialogRunner& run) {
    run.Select(kIdList, 0);
    heard = LastReadingText();
    run.Escape();
  });
  SendMessageW(control_, QLM_PHRASELIST, 0, 0);
  EXPECT_EQ(heard.find("one"), std::string::npos) << heard;
}

TEST_F(PhraseListTest, AppendThroughTheEditorAndAnUnchangedEditorAddsNothing) {
  LoadStore();
  MakeControl("<p>x</p>");
  // Three scripts are used in the order the dialogs open: the list, then the two editors. The
  // editors run inside the list's Append clicks, so each click returns after its editor has
  // closed.
  dialogs_.Expect([](DialogRunner& run) {
    run.Click(kIdAppend);
    EXPECT_EQ(run.Item(kIdList).Count(), 10);
    run.Click(kIdAppend);
    EXPECT_EQ(run.Item(kIdList).Count(), 11);
    EXPECT_EQ(run.Item(kIdList).CurSel(), 10);
    run.Escape();
  });
  // The first editor is closed untouched: OK is not even offered.
  dialogs_.Expect([](DialogRunner& run) {
    EXPECT_FALSE(run.Item(IDOK).IsEnabled());
    EXPECT_TRUE(run.dialog().UnnamedItems().empty());
    run.Escape();
  });
  dialogs_.Expect([](DialogRunner& run) {
    auto& editor = dynamic_cast<CPhraseItemEdit&>(run.dialog());
    xml::Document fragment = Item("<p>typed</p>");
    const xml::Node p = fragment.selectSingleNode(std::string_view("//p"));
    // The node is passed by address, so fragment and p must stay alive until SendMessageW returns.
    SendMessageW(editor.Editor(), QLM_INSERTMARKUP, 0, reinterpret_cast<LPARAM>(&p));
    // OK is disabled until the editor notices a change; this update lets it do so before the
    // click.
    run.dialog().RunIdleUpdate();
    run.Click(IDOK);
  });
  // Adding a phrase is not inserting one, so leaving with Escape still gives FALSE.
  EXPECT_EQ(SendMessageW(control_, QLM_PHRASELIST, 0, 0), FALSE);
  ASSERT_EQ(PhraseStore().GetItemCount(), 11);
  EXPECT_NE(StoredParagraphs(10).find("typed"), std::string::npos);
}

TEST_F(PhraseListTest, EditChangesTheSelectedPhraseAndItsPicture) {
  LoadStore({"<p>a</p>"});
  // Kept from before the edit, because the new picture can be checked just by being different.
  const std::u16string before = PhraseStore().GetItemSection(0).getAttribute(std::string_view("image_data"));
  MakeControl("<p>x</p>");
  dialogs_.Expect([](DialogRunner& run) {
    run.Select(kIdList, 0).Click(kIdEdit);
    run.Escape();
  });
  dialogs_.Expect([](DialogRunner& run) {
    auto& editor = dynamic_cast<CPhraseItemEdit&>(run.dialog());
    xml::Document fragment = Item("<p>bcd</p>");
    const xml::Node p = fragment.selectSingleNode(std::string_view("//p"));
    SendMessageW(editor.Editor(), QLM_INSERTMARKUP, 0, reinterpret_cast<LPARAM>(&p));
    run.dialog().RunIdleUpdate();
    run.Click(IDOK);
  });
  SendMessageW(control_, QLM_PHRASELIST, 0, 0);
  EXPECT_NE(StoredParagraphs(0).find("bcd"), std::string::npos) << StoredParagraphs(0);
  // An edit must renew the stored picture together with the text, or the list would show the old
  // phrase.
  EXPECT_NE(PhraseStore().GetItemSection(0).getAttribute(std::string_view("image_data")), before);
  EXPECT_NE(ReadBytes(StorePath()).find("bcd"), std::string::npos);
}

TEST_F(PhraseListTest, EditorCommandsSwitchModesAndStyles) {
  // The editor is built and driven directly, without the list, so its commands can be run one by
  // one.
  CPhraseItemEdit editor(nullptr, nullptr, false, Item("<p>a</p>"));
  DialogRunner run(editor);
  using namespace phrase_item_edit;
  ASSERT_NE(editor.Editor(), nullptr);
  EXPECT_TRUE(editor.IsPressed(kCmdText));
  // Repeated switching goes round text, math, chemical and back to text. TeX is not part of that
  // round and is reached by its own command.
  editor.RunCommand(kCmdSwitchMode);
  EXPECT_TRUE(editor.IsPressed(kCmdMath));
  editor.RunCommand(kCmdSwitchMode);
  EXPECT_TRUE(editor.IsPressed(kCmdChemical));
  editor.RunCommand(kCmdSwitchMode);
  EXPECT_TRUE(editor.IsPressed(kCmdText));
  editor.RunCommand(kCmdTex);
  EXPECT_TRUE(editor.IsPressed(kCmdTex));
  // Returns to text mode before the bold command is tried as a toggle: on with the first call, off
  // with the second.
  editor.RunCommand(kCmdText);
  editor.RunCommand(kCmdBold);
  EXPECT_TRUE(editor.IsPressed(kCmdBold));
  editor.RunCommand(kCmdBold);
  EXPECT_FALSE(editor.IsPressed(kCmdBold));
  run.Escape();
  EXPECT_EQ(run.Result(), IDCANCEL);
}

TEST_F(PhraseListTest, AStoreThatCannotBeSavedIsReportedWhenTheListCloses) {
  LoadStore();
  MakeControl("<p>abc</p>");
  SelectAbc();
  fs::rename(StorePath(), folder_ / "kept.omlx");
  // A directory with something in it takes the store file's place, so the file can be neither
  // written nor put over it.
  fs::create_directories(StorePath() / "inside");
  SetJapaneseUiOverride(false);
  boxes_.Answer(IDOK);
  dialogs_.Expect([](DialogRunner& run) { run.Click(kIdAppend); });
  // The registration itself succeeded in memory, so the result is TRUE despite the failed save.
  EXPECT_EQ(SendMessageW(control_, QLM_REGISTERPHRASE, 0, 0), TRUE);
  ASSERT_EQ(boxes_.Asked().size(), 1u);
  EXPECT_NE(boxes_.Asked()[0].text.find(u"The phrases could not be saved."), std::u16string::npos);
  // The store stays marked as changed and keeps its eleven phrases, so a later save still has them
  // to write.
  EXPECT_TRUE(PhraseStore().IsChanged());
  EXPECT_EQ(PhraseStore().GetItemCount(), 11);
}

TEST_F(PhraseListTest, AFileThatCannotBeReadIsReportedAndLeftAlone) {
  // The markup breaks off before its closing tags, so it cannot be parsed.
  WriteBytes(StorePath(), "<OrvaneDocument><body>");
  MakeControl("<p>x</p>");
  boxes_.Answer(IDOK);
  dialogs_.Expect([](DialogRunner& run) {
    EXPECT_EQ(run.Item(kIdList).Count(), 0);
    run.Click(kIdAppend);  // the editor is cancelled below; nothing can be stored anyway
    run.Escape();
  });
  // Answers the editor that Append opens; without it that second dialog would have no script.
  dialogs_.Expect([](DialogRunner& run) { run.Escape(); });
  SendMessageW(control_, QLM_PHRASELIST, 0, 0);
  ASSERT_EQ(boxes_.Asked().size(), 1u);
  EXPECT_NE(boxes_.Asked()[0].text.find(u"読み込めませんでした"), std::u16string::npos);
  // Compared byte for byte: closing the list must not replace the unreadable file with an empty
  // store.
  EXPECT_EQ(ReadBytes(StorePath()), "<OrvaneDocument><body>");
}

TEST_F(PhraseListTest, EveryControlHasAnAccessibleName) {
  LoadStore();
  for (const bool japanese : {true, false}) {
    // Set before the list is built, so that the caption and control names come out in the language
    // under test.
    SetJapaneseUiOverride(japanese);
    CPhraseInsertList list(nullptr, nullptr, xml::Document::null());
    // Declared after the list, so it is destroyed first and does not outlive the dialog it drives.
    DialogRunner run(list);
    EXPECT_TRUE(list.UnnamedItems().empty());
    EXPECT_EQ(list.Caption(), japanese ? u"フレーズの挿入" : u"Phrase Insert");
    run.Escape();
  }
}

}  // namespace
