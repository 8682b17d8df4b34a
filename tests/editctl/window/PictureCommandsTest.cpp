// The picture commands through a real control: a picture selected by a click shows its
// resize handles, a drag of a handle by mouse messages resizes it with undo and redo, and
// the insert-picture command inserts files (one picture, or an animation of several),
// refusing where a picture cannot go and asking about files of no picture format.
#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "editctl/base/FrameUi.h"
#include "editctl/base/UiLanguage.h"
#include "editctl/markup/TableReading.h"
#include "editctl/render/PictureData.h"
#include "editctl/render/PictureMarkup.h"
#include "editctl/tables/TableMarkup.h"
#include "platform/imagekit/ImageKit.h"
#include "platform/text/Encoding.h"
#include "platform/ui/DialogPresenter.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/ScriptedMessageBoxPresenter.h"
#include "platform/win/Cursor.h"
#include "platform/win/Focus.h"
#include "platform/win/Paint.h"
#include "platform/win/Rect.h"
#include "tests/editctl/window/EditControlFixture.h"

namespace {

// Going through a 16-bit signed value first keeps a negative coordinate intact: -3 is packed as
// 0xFFFD, which a signed read of that word gives back as -3.
LPARAM At(int x, int y) {
  return MAKELPARAM(static_cast<WORD>(static_cast<std::int16_t>(x)), static_cast<WORD>(static_cast<std::int16_t>(y)));
}

// Converted to UTF-8 so that the expectations, the Japanese ones included, can be ordinary string
// literals.
std::string Attr(const xml::Node& element, const char* name) {
  return text::Utf16ToUtf8(element.getAttribute(std::string_view(name)));
}

// The `img` elements the readers were handed, in order.
std::vector<xml::Node>& ReadImgs() {
  // One list for the whole process, so it outlives a test. SetUp empties it, and a test that loads
  // or inserts more than once empties it again before counting.
  static std::vector<xml::Node> imgs;
  return imgs;
}

// The library's own picture reader, with every `img` it is handed recorded.
using PictureReader = decltype(TableReadingHooks::readPicture);
// The wrapped reader is held by value. SetUp stores the result back into the same hook it was
// taken from, so a reference to the hook would end up calling the wrapper itself without end.
PictureReader RecordingReader(PictureReader reader) {
  return [reader](const xml::Node& img, std::string* problem) -> std::unique_ptr<IPictureData> {
    // Recorded before the real reader runs, so an element that reader refuses is counted too. The
    // deep copy brings the nested frame elements along, which the animation test selects from the
    // record later.
    ReadImgs().push_back(img.cloneNode(true));
    return reader(img, problem);
  };
}

// Runs the control with the table and picture markup hooks installed and a private temporary
// folder for the picture files. The hooks are process-wide state: SetUp saves them, installs the
// library's and then wraps the picture reader, and TearDown puts the saved ones back. Tests load
// markup or insert files, drive the control by messages, and look at the result through Pictures()
// and ReadImgs().
class PictureCommandsTest : public EditControlFixture {
 protected:
  void SetUp() override {
    // Saved ahead of every other step, so that what TearDown restores is the state from before
    // this fixture touched anything.
    previousHooks_ = GetTableReadingHooks();
    EditControlFixture::SetUp();
    InstallTableMarkupHooks();
    InstallPictureMarkupHooks();
    TableReadingHooks hooks = GetTableReadingHooks();
    // Must follow the two installs: it wraps whichever reader they have left in place.
    hooks.readPicture = RecordingReader(hooks.readPicture);
    SetTableReadingHooks(std::move(hooks));
    ReadImgs().clear();
    // mkdtemp writes the folder's actual name over the X characters, so this has to be a writable
    // array and not a pointer to a literal.
    char pattern[] = "/tmp/sayvane-pictures-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    CreateControl(QLS_NOPAGEFRAME);
  }
  void TearDown() override {
    RemovePictureMarkupHooks();
    // Comes after the removal above, so the saved hooks have the last word whatever the removal
    // leaves set.
    SetTableReadingHooks(previousHooks_);
    std::filesystem::remove_all(folder_);
    EditControlFixture::TearDown();
  }

  // The default 20 x 10 is well under an inch at 96 dpi; the test of skipped files relies on that
  // to see a picture shown at its own pixel size. A failed save is reported with EXPECT because
  // gtest's ASSERT macros cannot be used in a function that returns a value.
  std::string WritePng(const std::string& name, int width = 20, int height = 10) {
    const std::string path = (folder_ / name).string();
    IKImage image = IKCreateImage(width, height, IK_FORMAT_RGB24);
    EXPECT_TRUE(IKPngFileSave(path, image, false, 0, 0, 0, {}));
    IKFreeImage(image);
    return path;
  }
  // A file that cannot be opened gives an empty vector and no failure of its own.
  static std::vector<std::uint8_t> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::string WriteBytes(const std::string& name, const std::vector<unsigned char>& bytes) {
    const std::string path = (folder_ / name).string();
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file is complete before its path is returned.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  // Supplies a file of another kind than the PNGs; the animation test expects it to be read back
  // as kPictureKindGif.
  std::string WriteGif(const std::string& name) {
    return WriteBytes(name, {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00, 0xFF, 0xFF,
                             0xFF, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02,
                             0x02, 0x44, 0x01, 0x00, 0x3B});
  }

  // Collects the picture nodes in line order, then in order within the line. The flat nodes are
  // rebuilt first so that the walk sees the current content. The pointers belong to the control,
  // so tests call this again after a resize, undo or redo instead of keeping an earlier result.
  std::vector<CCharNode*> Pictures() {
    std::vector<CCharNode*> out;
    c_->lines.RebuildAllFlatNodes();
    for (int i = 0; i < c_->lines.GetCount(); ++i) {
      CLineBlock* line = c_->lines.GetItem(i);
      for (int k = 0; k < line->GetFlatCount(); ++k) {
        if (line->GetFlatNode(k)->IsPicture()) out.push_back(line->GetFlatNode(k));
      }
    }
    return out;
  }
  // The node must hold a CPictureData, as the picture nodes in these tests do: the result of the
  // cast is dereferenced directly.
  static CPictureData& PictureOf(CCharNode* node) { return *dynamic_cast<CPictureData*>(node->Picture()); }
  // A node's rect is in document coordinates, while mouse messages and the handles' frame use
  // client coordinates. Subtracting the view origin converts it: a left edge of 100 with the view
  // scrolled by 30 gives 70.
  RECT ClientRectOf(const CCharNode* node) const {
    RECT r = node->rect;
    const POINT origin = c_->ViewOrigin();
    OffsetRect(&r, -origin.x, -origin.y);
    return r;
  }
  // Loads a line with one 80 x 40 picture file and selects it with a click.
  CCharNode* LoadAndSelectPicture() {
    // The text on both sides gives the picture neighbours; the selection test needs the node after
    // it as the anchor.
    Load("<p>ab<img src=\"" + WritePng("pic.png", 80, 40) + "\" width=\"80\" height=\"40\"/>cd</p>");
    std::vector<CCharNode*> pictures = Pictures();
    EXPECT_EQ(pictures.size(), 1u);
    // EXPECT does not stop the function, so an empty result has to be handled here. Callers check
    // for null with ASSERT_NE.
    if (pictures.empty()) return nullptr;
    const RECT r = ClientRectOf(pictures[0]);
    SetFocus(control_);  // a first click into an unfocused control only focuses it
    SendMessageW(control_, WM_LBUTTONDOWN, MK_LBUTTON, At((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    return pictures[0];
  }

  // The hooks as they were before SetUp, for TearDown to restore.
  TableReadingHooks previousHooks_;
  // Holds the files a test writes; it is deleted with its contents in TearDown.
  std::filesystem::path folder_;
};

TEST_F(PictureCommandsTest, AClickSelectsThePictureAndShowsItsHandles) {
  CCharNode* picture = LoadAndSelectPicture();
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(c_->caretNode, picture);
  // The selection covers just the picture: the caret stands on it and the anchor on the node that
  // follows.
  EXPECT_EQ(c_->anchorNode, picture->GetNext(false, false));
  ASSERT_TRUE(c_->resizeHandles.IsVisible());
  const RECT frame = ClientRectOf(picture);
  EXPECT_EQ(c_->resizeHandles.GetFrame(), frame);
  EXPECT_EQ(frame.right - frame.left, 80);

  // The pointer over the bottom-right handle shows the diagonal cursor.
  SendMessageW(control_, WM_MOUSEMOVE, 0, At(frame.right - 2, frame.bottom - 2));
  EXPECT_EQ(win::SystemCursorId(GetCursor()), IDC_SIZENWSE);

  // The handles are painted over the picture: the handle's white inside, its black edge.
  InvalidateRect(control_, nullptr, FALSE);
  // Sends the pending paint at once, so the backing image read next already has the handles on it.
  UpdateWindow(control_);
  const QImage* image = WindowBackingImage(control_);
  ASSERT_NE(image, nullptr);
  // The right and bottom of a RECT are exclusive, so frame.right - 1 is the last column, where the
  // handle's edge lies, and 4 pixels in is within the handle. The mask drops the alpha byte of the
  // pixel.
  EXPECT_EQ(image->pixel(frame.right - 4, frame.bottom - 4) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(image->pixel(frame.right - 1, frame.bottom - 4) & 0xFFFFFF, 0u);
  std::filesystem::create_directories(SAYVANE_TEST_OUTPUT_DIR);
  EXPECT_TRUE(image->save(QString::fromStdString(std::string(SAYVANE_TEST_OUTPUT_DIR) + "/picture_handles.png")));

  // Moving the caret elsewhere hides them.
  c_->SetSelection(Node(0, 0), nullptr, 0, 0);
  EXPECT_FALSE(c_->resizeHandles.IsVisible());
}

TEST_F(PictureCommandsTest, DraggingTheCornerResizesWithUndoAndRedo) {
  CCharNode* picture = LoadAndSelectPicture();
  ASSERT_NE(picture, nullptr);
  const RECT frame = c_->resizeHandles.GetFrame();
  // The drag's own loop takes these; the press starts it on the bottom-right handle.
  PostMessageW(control_, WM_MOUSEMOVE, MK_LBUTTON, At(frame.left + 120, frame.top + 60));
  // Both messages are posted before the press is sent, because the send does not return until the
  // drag has ended; the drag loop finds them waiting in the queue. The release point decides the
  // size, not the earlier move to 120. It lies 160 from the left edge, so the width is 160, and
  // the height is 160 * 40 / 80 = 80 although the pointer is only 70 down. The press 3 pixels
  // inside the corner adds nothing to the width.
  PostMessageW(control_, WM_LBUTTONUP, 0, At(frame.left + 160, frame.top + 70));
  SendMessageW(control_, WM_LBUTTONDOWN, MK_LBUTTON, At(frame.right - 3, frame.bottom - 3));

  // Fetched again, since the resize may have replaced the node or its picture.
  picture = Pictures().at(0);
  EXPECT_EQ(PictureOf(picture).m_nWidth, 160);  // the height follows at the ratio
  EXPECT_EQ(PictureOf(picture).m_nHeight, 80);
  EXPECT_EQ(picture->rect.right - picture->rect.left, 160);
  EXPECT_EQ(c_->resizeHandles.GetFrame(), ClientRectOf(picture));
  EXPECT_NE(c_->styleWord & SW_MODIFIED, 0);
  // The drag must have let go of the mouse by the time the press returns.
  EXPECT_EQ(GetCapture(), nullptr);

  ASSERT_EQ(SendMessageW(control_, EM_UNDO, 0, 0), TRUE);
  picture = Pictures().at(0);
  EXPECT_EQ(PictureOf(picture).m_nWidth, 80);
  EXPECT_EQ(PictureOf(picture).m_nHeight, 40);
  EXPECT_EQ(picture->rect.right - picture->rect.left, 80);

  ASSERT_EQ(SendMessageW(control_, QLM_REDO, 0, 0), TRUE);
  picture = Pictures().at(0);
  EXPECT_EQ(PictureOf(picture).m_nWidth, 160);
  EXPECT_EQ(PictureOf(picture).m_nHeight, 80);
}

TEST_F(PictureCommandsTest, ARightButtonOrAFlatFrameLeavesThePictureAlone) {
  CCharNode* picture = LoadAndSelectPicture();
  ASSERT_NE(picture, nullptr);
  RECT frame = c_->resizeHandles.GetFrame();
  PostMessageW(control_, WM_MOUSEMOVE, MK_LBUTTON, At(frame.left + 120, frame.top + 60));
  // Ends the drag in place of a left release. The move before it asked for 120 pixels, yet the
  // width stays 80 and no undo step is recorded.
  PostMessageW(control_, WM_RBUTTONUP, 0, At(frame.left + 120, frame.top + 60));
  SendMessageW(control_, WM_LBUTTONDOWN, MK_LBUTTON, At(frame.right - 3, frame.bottom - 3));
  EXPECT_EQ(PictureOf(Pictures().at(0)).m_nWidth, 80);
  EXPECT_FALSE(c_->undoManager.CanUndo());

  // The right edge dragged onto the left one: no picture of no width.
  frame = c_->resizeHandles.GetFrame();
  PostMessageW(control_, WM_LBUTTONUP, 0, At(frame.left, frame.top + 10));
  // Halfway down the right side, the press takes the handle that changes the width alone. The
  // release queued above is at the left edge, which would make the width 0.
  SendMessageW(control_, WM_LBUTTONDOWN, MK_LBUTTON, At(frame.right - 3, (frame.top + frame.bottom) / 2));
  EXPECT_EQ(PictureOf(Pictures().at(0)).m_nWidth, 80);
  EXPECT_EQ(PictureOf(Pictures().at(0)).m_nHeight, 40);
  EXPECT_FALSE(c_->undoManager.CanUndo());
  // After the refused drag the handles are back around the unchanged picture.
  EXPECT_EQ(c_->resizeHandles.GetFrame(), ClientRectOf(Pictures().at(0)));
}

TEST_F(PictureCommandsTest, ADoubleClickOnTheSelectedPictureOpensItsSettings) {
  CancellingDialogPresenter presenter;
  ui::ScopedDialogPresenter scope(presenter);
  CCharNode* picture = LoadAndSelectPicture();
  ASSERT_NE(picture, nullptr);
  // Forgets what the load and the selecting click sent to the host, so the check at the end sees
  // only what the double click caused.
  rec().log.clear();
  const RECT r = ClientRectOf(picture);
  SendMessageW(control_, WM_LBUTTONDBLCLK, MK_LBUTTON, At((r.left + r.right) / 2, (r.top + r.bottom) / 2));
  EXPECT_EQ(presenter.runs, 1);
  EXPECT_EQ(PictureOf(Pictures().at(0)).m_nWidth, 80);
  EXPECT_FALSE(c_->undoManager.CanUndo());
  // The dialog took the double click: the host is not told of it.
  for (const wintest::Logged& l : rec().Of(WM_COMMAND)) EXPECT_NE(HIWORD(l.wParam), QLN_DOUBLECLICK);
}

TEST_F(PictureCommandsTest, AConversionRecordsItsUndoThroughTheControl) {
  CCharNode* picture = LoadAndSelectPicture();
  ASSERT_NE(picture, nullptr);
  CPictureData& data = PictureOf(picture);
  // Copied before the change: this is the state that undo returns to, and its ownership passes to
  // the control in PictureChanged.
  auto previous = std::make_unique<CPictureData>(data);
  data.m_bstrAlt = u"灰色";
  IPictureHost& host = *c_;
  host.PictureChanged(data, std::move(previous));
  ASSERT_TRUE(c_->undoManager.CanUndo());
  ASSERT_EQ(SendMessageW(control_, EM_UNDO, 0, 0), TRUE);
  // The loaded markup gave the picture no alt text, so undo brings back an empty one.
  EXPECT_EQ(PictureOf(Pictures().at(0)).m_bstrAlt, u"");
  ASSERT_EQ(SendMessageW(control_, QLM_REDO, 0, 0), TRUE);
  EXPECT_EQ(PictureOf(Pictures().at(0)).m_bstrAlt, u"灰色");
}

TEST_F(PictureCommandsTest, InsertFromAFileWritesSizesOnlyWhenBothAreGiven) {
  const std::string path = WritePng("photo.png", 300, 150);  // 96 dpi
  const std::vector<std::uint8_t> bytes = FileBytes(path);
  // An empty attribute text stands for a size that is not written to the markup. In the first case
  // 25.4 mm is one inch, 96 pixels, and 12.7 mm is 48. Without both sizes, 300 pixels are 3.125
  // inches, cut to 3, which is 288 pixels. The height is half of that, 144, so it follows the
  // picture's ratio and is not cut to whole inches by itself.
  const struct {
    double width, height;
    const char* widthAttr;
    const char* heightAttr;
    int pixelWidth, pixelHeight;  // at 96 dpi
  } cases[] = {
      {25.4, 12.7, "25.4mm", "12.7mm", 96, 48},
      // No size: the file's own, in whole inches of its resolution (3 inches, 76.2 mm).
      {0, 25.4, "", "", 288, 144},
      {0, 0, "", "", 288, 144},
  };
  for (const auto& c : cases) {
    Load("<p>ab</p>");
    // Each case must see only the element its own insertion produces.
    ReadImgs().clear();
    ASSERT_EQ(c_->InsertPicture(path.c_str(), c.width, c.height), 1);
    ASSERT_EQ(ReadImgs().size(), 1u);
    EXPECT_EQ(Attr(ReadImgs()[0], "filename"), "photo.png");
    EXPECT_EQ(Attr(ReadImgs()[0], "width"), c.widthAttr);
    EXPECT_EQ(Attr(ReadImgs()[0], "height"), c.heightAttr);
    ASSERT_EQ(Pictures().size(), 1u);
    // The file itself is read, not a placeholder made for it.
    const CPictureData& picture = PictureOf(Pictures()[0]);
    EXPECT_EQ(picture.m_data, bytes);
    EXPECT_EQ(picture.m_nKind, kPictureKindPng);
    EXPECT_EQ(picture.m_pszFileName, "photo.png");
    // The file's pixel width is kept apart from the shown size, so it is 300 in all three cases.
    EXPECT_EQ(picture.m_nOrgWidth, 300);
    EXPECT_EQ(picture.m_nWidth, c.pixelWidth);
    EXPECT_EQ(picture.m_nHeight, c.pixelHeight);
    EXPECT_TRUE(c_->undoManager.CanUndo());
  }
  // A file that is not there: nothing, silently.
  EXPECT_EQ(c_->InsertPicture((folder_ / "missing.png").string().c_str(), 0, 0), 0);
}

TEST_F(PictureCommandsTest, NoPictureInsideAFormulaOrInAReadOnlyControl) {
  ui::ScriptedMessageBoxPresenter boxes;
  ui::ScopedMessageBoxPresenter scopeBoxes(boxes);
  ui::ScriptedFileDialogPresenter dialogs;
  ui::ScopedFileDialogPresenter scopeDialogs(dialogs);
  const std::string path = WritePng("photo.png");

  Load("<p><mblock><munit entity=\"1\">frac<mlink type=\"upper\"><munit>1</munit></mlink>"
       "<mlink type=\"under\"><munit>2</munit></mlink></munit></mblock></p>");
  CCharNode* inside = nullptr;
  // Finds the first node of the line that lies inside the formula, by its display level. The walk
  // ends when Node returns null past the last one, and the assertion below catches a formula that
  // was not built.
  for (int k = 0; inside == nullptr && Node(0, k) != nullptr; ++k) {
    if (Node(0, k)->GetDisplayLevel() > 0) inside = Node(0, k);
  }
  ASSERT_NE(inside, nullptr);
  c_->SetSelection(inside, nullptr, 0, 0);
  // One answer for each of the two refused calls, the first with the Japanese interface and the
  // second with the English one.
  boxes.Answer(IDOK).Answer(IDOK);
  SetJapaneseUiOverride(true);
  EXPECT_EQ(c_->InsertPicture(path.c_str(), 0, 0), 0);
  SetJapaneseUiOverride(false);
  EXPECT_EQ(c_->InsertPicture(path.c_str(), 0, 0), 0);
  // Clears the override, so that later steps run in the default language.
  SetJapaneseUiOverride(std::nullopt);
  ASSERT_EQ(boxes.Asked().size(), 2u);
  EXPECT_EQ(boxes.Asked()[0].text, u"ここに画像を挿入することは出来ません。");
  EXPECT_EQ(boxes.Asked()[1].text, u"A picture cannot be inserted here.");
  EXPECT_NE(boxes.Asked()[0].type & MB_ICONERROR, 0u);
  // MB_TYPEMASK keeps only the button set, leaving out the icon bits checked above.
  EXPECT_EQ(boxes.Asked()[0].type & MB_TYPEMASK, static_cast<UINT>(MB_OKCANCEL));
  EXPECT_TRUE(Pictures().empty());
  EXPECT_FALSE(c_->undoManager.CanUndo());

  // A new read-only control replaces the fixture's one for the rest of the test.
  CreateControl(QLS_NOPAGEFRAME | QLS_READONLY);
  Load("<p>ab</p>");
  EXPECT_EQ(SendMessageW(control_, QLM_INSERTPICTURE, 0, 0), 0);
  EXPECT_EQ(c_->InsertPicture(path.c_str(), 0, 0), 0);
  // The command gave up before asking for a file.
  EXPECT_TRUE(dialogs.Asked().empty());
  EXPECT_EQ(boxes.Asked().size(), 2u);  // read-only refuses silently
  EXPECT_TRUE(Pictures().empty());
}

TEST_F(PictureCommandsTest, SeveralFilesBecomeOneAnimationInNameOrder) {
  ui::ScriptedFileDialogPresenter dialogs;
  ui::ScopedFileDialogPresenter scope(dialogs);
  const std::string b = WritePng("b.png");
  const std::string a = WritePng("A.png");
  const std::string c = WriteGif("c.gif");
  // Deliberately not in name order; the expected result is A.png, b.png, c.gif.
  dialogs.Choose({b, a, c});
  Load("<p>ab</p>");
  SetJapaneseUiOverride(true);  // the frames' texts are the interface's
  ASSERT_EQ(SendMessageW(control_, QLM_INSERTPICTURE, 0, 0), 1);
  SetJapaneseUiOverride(std::nullopt);
  ASSERT_EQ(dialogs.Asked().size(), 1u);
  EXPECT_EQ(dialogs.Asked()[0].flags, 0x206u);
  EXPECT_EQ(ui::ParseFileFilter(dialogs.Asked()[0].filter).size(), 2u);

  // Three files give one recorded element: the first file is the outer img and the other two are
  // nested in it, and the reader is handed the outer one only.
  ASSERT_EQ(ReadImgs().size(), 1u);
  const xml::Node img = ReadImgs()[0];
  EXPECT_EQ(Attr(img, "filename"), "A.png");
  EXPECT_EQ(Attr(img, "alt"), "フレーム 1,");
  EXPECT_EQ(Attr(img, "width"), "");
  const xml::NodeList frames = img.selectNodes(u"img");
  ASSERT_EQ(frames.length(), 2);
  EXPECT_EQ(Attr(frames.item(0), "filename"), "b.png");
  EXPECT_EQ(Attr(frames.item(0), "alt"), "フレーム 2,");
  EXPECT_EQ(Attr(frames.item(1), "filename"), "c.gif");
  EXPECT_EQ(Attr(frames.item(1), "alt"), "フレーム 3,");
  // Read back by the library's reader: one animated picture with the two frames.
  ASSERT_EQ(Pictures().size(), 1u);
  const CPictureData& animation = PictureOf(Pictures()[0]);
  EXPECT_EQ(animation.m_bstrAlt, u"フレーム 1,");
  // The animation's own picture is the first file, so m_frames holds just the other two and index
  // 0 is b.png.
  ASSERT_EQ(animation.m_frames.GetCount(), 2);
  EXPECT_EQ(animation.m_frames.GetAt(0)->m_bstrAlt, u"フレーム 2,");
  EXPECT_EQ(animation.m_frames.GetAt(1)->m_bstrAlt, u"フレーム 3,");
  EXPECT_EQ(animation.m_frames.GetAt(0)->m_data, FileBytes(b));
  EXPECT_EQ(animation.m_frames.GetAt(1)->m_nKind, kPictureKindGif);
}

TEST_F(PictureCommandsTest, AFileOfNoPictureFormatIsSkippedOrStopsTheCommand) {
  ui::ScriptedMessageBoxPresenter boxes;
  ui::ScopedMessageBoxPresenter scopeBoxes(boxes);
  ui::ScriptedFileDialogPresenter dialogs;
  ui::ScopedFileDialogPresenter scopeDialogs(dialogs);
  const std::string good = WritePng("good.png");
  // Named like a PNG but holding plain text, so it can be refused only by its content.
  const std::string bad = WriteBytes("notes.png", {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'});

  // OK skips the file: the valid one alone is inserted, as a single picture.
  Load("<p>ab</p>");
  dialogs.Choose({good, bad});
  boxes.Answer(IDOK);
  SetJapaneseUiOverride(true);
  ASSERT_EQ(SendMessageW(control_, QLM_INSERTPICTURE, 0, 0), 1);
  SetJapaneseUiOverride(std::nullopt);
  // The valid file raises no question; only the bad one is asked about.
  ASSERT_EQ(boxes.Asked().size(), 1u);
  EXPECT_EQ(boxes.Asked()[0].text, u"notes.pngは画像のフォーマットが不正です。");
  ASSERT_EQ(ReadImgs().size(), 1u);
  EXPECT_EQ(Attr(ReadImgs()[0], "filename"), "good.png");
  EXPECT_EQ(Attr(ReadImgs()[0], "alt"), "");
  ASSERT_EQ(Pictures().size(), 1u);
  EXPECT_EQ(PictureOf(Pictures()[0]).m_nWidth, 20);  // under an inch: its own pixels
  EXPECT_EQ(PictureOf(Pictures()[0]).m_nHeight, 10);

  // Cancel stops: nothing is inserted. A cancelled dialog inserts nothing either.
  Load("<p>ab</p>");
  // Drops the element recorded by the first part, so an empty list below shows that neither
  // attempt reached the reader.
  ReadImgs().clear();
  dialogs.Choose({good, bad});
  boxes.Answer(IDCANCEL);
  EXPECT_EQ(SendMessageW(control_, QLM_INSERTPICTURE, 0, 0), 0);
  dialogs.Cancel();
  EXPECT_EQ(SendMessageW(control_, QLM_INSERTPICTURE, 0, 0), 0);
  EXPECT_TRUE(ReadImgs().empty());
  EXPECT_TRUE(Pictures().empty());
  // Both scripted dialog answers were used up, so each command did open the dialog.
  EXPECT_EQ(dialogs.PendingAnswers(), 0u);

  // A path of no picture format: the file-type message, and nothing inserted.
  boxes.Answer(IDOK);
  EXPECT_EQ(c_->InsertPicture(bad.c_str(), 0, 0), 0);
  // One message for the skipped file, one for the stopped command and this one. The cancelled file
  // dialog added none.
  ASSERT_EQ(boxes.Asked().size(), 3u);
  // Here the message gives the full path, where the one about a skipped file names only the file.
  EXPECT_EQ(text::Utf16ToUtf8(boxes.Asked()[2].text), "File Type Error\n" + bad);
  EXPECT_TRUE(Pictures().empty());
}

// The user's picture editor ([Settings] PictureEditor): a script stands in for it. It
// gets the picture's file as its one argument, in a private folder that is gone
// afterwards; what it saves becomes the picture, as one undo step, at the same size.
class PictureEditorTest : public PictureCommandsTest {
 protected:
  void SetUp() override {
    // A failed ASSERT in the base SetUp leaves only that function. This wrapper also stops here,
    // so the next line does not run with a folder that was never made.
    ASSERT_NO_FATAL_FAILURE(PictureCommandsTest::SetUp());
    ResetFrameUi(folder_);
  }
  void TearDown() override {
    // The tests of this class that switch the language leave it to be reset here, which also
    // covers a test that an ASSERT ended early.
    SetJapaneseUiOverride(std::nullopt);
    PictureCommandsTest::TearDown();
  }
  // An editor script of the given body; it logs its arguments first.
  void UseEditor(const std::string& body, int timeLimit = 0) {
    const std::string script = (folder_ / "editor.sh").string();
    // The number of arguments and the first argument go on separate lines, in the order
    // EditorArguments returns them. The stream is closed at the end of the statement, before
    // anything tries to run the script. The body comes last, so its exit status is the script's.
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" << (folder_ / "args.txt").string() << "'\n"
                          << body << "\n";
    // Adds the execute permission, without which the script could not be started as a program.
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    FrameUi().profile.WriteProfileString(u"Settings", u"PictureEditor", text::Utf8ToUtf16(script).c_str());
    // A limit of zero writes nothing; it does not reset a limit that is already in the profile.
    if (timeLimit > 0) FrameUi().profile.WriteProfileInt(u"Settings", u"PictureEditorTimeLimit", timeLimit);
  }
  // Empty when the script never ran, since the log is then missing; callers check for two lines
  // before using them.
  std::vector<std::string> EditorArguments() {
    std::ifstream in(folder_ / "args.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // The selected picture with its file's bytes (a source outside the document's folder
  // is not read), at the size it shows.
  CCharNode* SelectPictureWithBytes() {
    CCharNode* picture = LoadAndSelectPicture();
    if (picture == nullptr) return nullptr;
    CPictureData& data = PictureOf(picture);
    // The file that LoadAndSelectPicture has just written.
    EXPECT_TRUE(data.LoadFromFile((folder_ / "pic.png").string()));
    // Set again after the load so that the picture is 80 x 40 whatever size the file would give
    // it.
    data.m_nWidth = 80;
    data.m_nHeight = 40;
    return picture;
  }
  // The picture must already be selected, as SelectPictureWithBytes leaves it.
  void DoubleClick(CCharNode* picture) {
    const RECT r = ClientRectOf(picture);
    SendMessageW(control_, WM_LBUTTONDBLCLK, MK_LBUTTON, At((r.left + r.right) / 2, (r.top + r.bottom) / 2));
  }
};

TEST_F(PictureEditorTest, TheEditorsSavedFileBecomesThePictureAsOneUndoStep) {
  CancellingDialogPresenter presenter;
  ui::ScopedDialogPresenter scope(presenter);
  const std::string replacement = WritePng("edited.png", 30, 15);
  UseEditor("cp '" + replacement + "' \"$1\"");
  CCharNode* picture = SelectPictureWithBytes();
  ASSERT_NE(picture, nullptr);
  const std::vector<std::uint8_t> before = PictureOf(picture).m_data;
  DoubleClick(picture);
  EXPECT_EQ(presenter.runs, 0);  // the editor took the double click, not the settings

  const std::vector<std::string> arguments = EditorArguments();
  ASSERT_EQ(arguments.size(), 2u);
  EXPECT_EQ(arguments[0], "1");
  // The editor sees a neutral name, while the picture itself keeps pic.png, as checked below.
  EXPECT_EQ(std::filesystem::path(arguments[1]).filename(), "picture.png");
  // The folder made for the editor is gone once the double click returns.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(arguments[1]).parent_path()));

  CPictureData& edited = PictureOf(Pictures().at(0));
  EXPECT_EQ(edited.m_data, FileBytes(replacement));
  // The pixel width now comes from the new file, while the shown width below stays at the old 80.
  EXPECT_EQ(edited.m_nOrgWidth, 30);
  EXPECT_EQ(edited.m_nWidth, 80);  // shown at the size it had
  EXPECT_EQ(edited.m_pszFileName, "pic.png");
  ASSERT_TRUE(c_->undoManager.CanUndo());
  ASSERT_EQ(SendMessageW(control_, EM_UNDO, 0, 0), TRUE);
  EXPECT_EQ(PictureOf(Pictures().at(0)).m_data, before);
}

TEST_F(PictureEditorTest, AnEditorThatFailsRunsTooLongOrSavesNoPictureIsToldAndChangesNothing) {
  struct Case {
    std::string body;
    int timeLimit;
    bool japanese;
    std::string told;
  };
  const Case cases[] = {
      {"exit 3", 0, false, "The picture editor editor.sh ended with an error. The picture was not changed."},
      {"exit 3", 0, true, "画像エディタ editor.sh がエラーで終了しました。画像は変更していません。"},
      {"sleep 30", 1, false,
       "The picture editor editor.sh did not finish within 1 seconds and was stopped. The picture was not changed."},
      {"echo not a picture > \"$1\"", 0, false,
       "The file the picture editor left is not a picture that can be read. The picture was not changed."},
  };
  for (const Case& c : cases) {
    // Names the failing case by its script body in the test output.
    SCOPED_TRACE(c.body);
    SetJapaneseUiOverride(c.japanese);
    // A new presenter for each case, so the single message checked below belongs to that case.
    ui::ScriptedMessageBoxPresenter boxes;
    ui::ScopedMessageBoxPresenter scopeBoxes(boxes);
    boxes.Answer(IDOK);
    UseEditor(c.body, c.timeLimit);
    CCharNode* picture = SelectPictureWithBytes();
    ASSERT_NE(picture, nullptr);
    const std::vector<std::uint8_t> before = PictureOf(picture).m_data;
    DoubleClick(picture);
    ASSERT_EQ(boxes.Asked().size(), 1u);
    EXPECT_EQ(text::Utf16ToUtf8(boxes.Asked()[0].text), c.told);
    EXPECT_EQ(PictureOf(Pictures().at(0)).m_data, before);
    // The markup is loaded anew for each case and the failed edit records nothing, so there is no
    // step to undo.
    EXPECT_FALSE(c_->undoManager.CanUndo());
  }
  // A program that is not there.
  ui::ScriptedMessageBoxPresenter boxes;
  ui::ScopedMessageBoxPresenter scopeBoxes(boxes);
  SetJapaneseUiOverride(false);
  boxes.Answer(IDOK);
  // Written straight to the profile, because UseEditor would create a script that exists.
  FrameUi().profile.WriteProfileString(u"Settings", u"PictureEditor", u"/no/such/editor");
  CCharNode* picture = SelectPictureWithBytes();
  ASSERT_NE(picture, nullptr);
  DoubleClick(picture);
  ASSERT_EQ(boxes.Asked().size(), 1u);
  // The message names the program by the last part of its path, here "editor".
  EXPECT_EQ(text::Utf16ToUtf8(boxes.Asked()[0].text),
            "The picture editor editor could not be started. The picture was not changed.");
}

}  // namespace
