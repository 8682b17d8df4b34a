// The standard Edit and ComboBox classes driven by messages, as a window that embeds them
// sees them: their answers, the notifications their parent receives, the list that
// drops down, owner drawing and subclassing.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>

#include <string>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiQt.h"
#include "platform/win/Focus.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Paint.h"
#include "platform/win/StandardControls.h"
#include "platform/win/SystemMetrics.h"
#include "platform/win/VirtualKeys.h"
#include "tests/platform/win/TestWindow.h"

namespace {

using wintest::Logged;

// The combo box's child id, by which the parent knows it in WM_DRAWITEM.
constexpr int kComboId = 2000;

class StandardControlsTest : public wintest::WindowTestBase {
 protected:
  void SetUp() override {
    // The base is set up first, then the parent that the tests' controls are created in and that
    // receives their notifications.
    WindowTestBase::SetUp();
    parent_ = wintest::CreateTestWindow(nullptr, 0, WS_VISIBLE, 400, 300);
    ASSERT_NE(parent_, nullptr);
  }

  HWND Combo(DWORD extra = 0) {
    // CBS_HASSTRINGS keeps the entries as text even when a test adds an owner-draw style. The
    // height of 200 is that of the box with its list dropped; closed, it is lower. For a child
    // window the menu argument carries its id.
    HWND combo = CreateWindowExW(0, u"ComboBox", u"", WS_CHILD | WS_VISIBLE | CBS_DROPDOWN | CBS_SORT | CBS_HASSTRINGS | extra,
                                 10, 10, 200, 200, parent_, reinterpret_cast<HMENU>(static_cast<LONG_PTR>(kComboId)),
                                 nullptr, nullptr);
    EXPECT_NE(combo, nullptr);
    return combo;
  }
  static LRESULT Add(HWND combo, const char16_t* text) {
    // Returns the index where the entry landed, which in a sorted list need not be the end.
    return SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  }
  static std::u16string Text(HWND hwnd) {
    char16_t buffer[256] = {};
    GetWindowTextW(hwnd, buffer, 256);
    return buffer;
  }
  static std::u16string Entry(HWND combo, int index) {
    char16_t buffer[256] = {};
    // The message carries no buffer size, so entries must stay shorter than the buffer. The zeroed
    // buffer gives an empty string if nothing is written.
    SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer));
    return buffer;
  }
  static HWND EditOf(HWND combo) { return GetDlgItem(combo, kComboEditId); }
  static void Type(HWND edit, std::u16string_view text) {
    // Sends characters only, without the key messages that would come with them from a keyboard;
    // Key below does the opposite.
    for (char16_t c : text) SendMessageW(edit, WM_CHAR, c, 1);
  }
  static void Key(HWND hwnd, BYTE vk) { SendMessageW(hwnd, WM_KEYDOWN, vk, 1); }

  // The notification codes the parent received by WM_COMMAND from `from`, then forgotten.
  std::vector<int> Codes(HWND from) {
    // WM_COMMAND carries the notification code in the high word of wParam and the sender in
    // lParam. The whole log is cleared afterwards, not just these messages, so each call reports
    // what happened since the last one.
    std::vector<int> codes;
    for (const Logged& l : rec().Of(WM_COMMAND))
      if (reinterpret_cast<HWND>(l.lParam) == from && l.hwnd == parent_) codes.push_back(HIWORD(l.wParam));
    rec().log.clear();
    return codes;
  }

  HWND parent_ = nullptr;
};

TEST_F(StandardControlsTest, EditTextSelectionAndTyping) {
  HWND edit = CreateWindowExW(0, u"edit", u"start", WS_CHILD | WS_VISIBLE, 0, 0, 120, 24, parent_,
                              reinterpret_cast<HMENU>(static_cast<LONG_PTR>(5)), nullptr, nullptr);
  ASSERT_NE(edit, nullptr) << "the class exists without registration, in any letter case";
  EXPECT_EQ(Text(edit), u"start");
  EXPECT_EQ(GetWindowTextLengthW(edit), 5);
  // Anything logged while the control was created would otherwise show up in the first Codes call.
  rec().log.clear();

  SetWindowTextW(edit, u"abc");
  EXPECT_EQ(Codes(edit), (std::vector<int>{EN_UPDATE, EN_CHANGE}));
  SendMessageW(edit, EM_SETSEL, 1, 2);
  DWORD start = 0, end = 0;
  // The selection comes back twice, through the two pointers and packed into the result with the
  // start in the low word.
  EXPECT_EQ(SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end)),
            static_cast<LRESULT>(MAKELONG(1, 2)));
  EXPECT_EQ(start, 1u);
  EXPECT_EQ(end, 2u);
  // The selection covers "b": X replaces it and gives "aXc", then Y goes in after X. Each
  // character notifies on its own, hence two pairs of codes after these two.
  Type(edit, u"XY");  // over the selection
  EXPECT_EQ(Text(edit), u"aXYc");
  EXPECT_EQ(Codes(edit), (std::vector<int>{EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE}));

  // The caret moves from behind Y to between X and Y, so backspace removes X and the Delete that
  // follows removes Y.
  Key(edit, VK_LEFT);
  Type(edit, u"\b");
  EXPECT_EQ(Text(edit), u"aYc");
  Key(edit, VK_DELETE);
  EXPECT_EQ(Text(edit), u"ac");
  Key(edit, VK_HOME);
  Type(edit, u"<");
  Key(edit, VK_END);
  Type(edit, u">\t\r");  // control characters are not typed
  EXPECT_EQ(Text(edit), u"<ac>");
  Key(edit, VK_END);
  rec().log.clear();
  Key(edit, VK_DELETE);  // nothing after the caret: no change, no notification
  EXPECT_TRUE(Codes(edit).empty());

  SendMessageW(edit, EM_SETSEL, 0, -1);
  SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(end, 4u) << "-1 is the end of the text";
  SendMessageW(edit, EM_SETSEL, static_cast<WPARAM>(-1), 0);
  SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, end) << "a start of -1 removes the selection";
}

TEST_F(StandardControlsTest, EditPaintsWithTheParentsColours) {
  HWND edit = CreateWindowExW(0, u"Edit", u"text", WS_CHILD | WS_VISIBLE | WS_BORDER, 0, 0, 120, 24, parent_,
                              reinterpret_cast<HMENU>(static_cast<LONG_PTR>(5)), nullptr, nullptr);
  HBRUSH yellow = CreateSolidBrush(RGB(255, 255, 0));
  // The parent is asked before the edit paints: colours set in the DC of wParam apply to the text,
  // and the brush returned fills the background.
  rec().on[WM_CTLCOLOREDIT] = [&](HWND, UINT, WPARAM wParam, LPARAM lParam) -> LRESULT {
    EXPECT_EQ(reinterpret_cast<HWND>(lParam), edit);
    SetTextColor(reinterpret_cast<HDC>(wParam), RGB(0, 0, 255));
    return reinterpret_cast<LRESULT>(yellow);
  };
  InvalidateRect(edit, nullptr, TRUE);
  UpdateWindow(edit);
  ASSERT_EQ(rec().Of(WM_CTLCOLOREDIT).size(), 1u);
  const QImage* image = WindowBackingImage(edit);
  ASSERT_NE(image, nullptr);
  // Near the right edge, beyond the short text, so only the background can be here.
  EXPECT_EQ(image->pixel(image->width() - 4, 4), qRgb(255, 255, 0)) << "the parent's brush";
  EXPECT_EQ(image->pixel(0, 10), qRgb(0, 0, 0)) << "the border";
  // Smoothed glyph edges mix text and background colour, so the search accepts any clearly blue
  // pixel instead of the exact colour.
  bool blue = false;
  for (int y = 0; y < image->height(); ++y)
    for (int x = 0; x < 40; ++x) blue = blue || (qBlue(image->pixel(x, y)) > 200 && qRed(image->pixel(x, y)) < 80);
  EXPECT_TRUE(blue) << "the text in the parent's colour";
  // The brush stays the parent's, so it is deleted here, once the painting is done.
  DeleteObject(yellow);
}

// What a paint of the window drew, through a recording device context.
std::vector<GdiRecord> recorded;
std::vector<GdiRecord> RecordPaint(HWND hwnd) {
  win::WindowDcProvider recording;
  // Replaces the DC over the window's image with one of the same size that records the calls; the
  // image gets no drawing from such a paint.
  recording.acquire = [](HWND, QImage* image, const QRegion&) { return CreateRecordingDC(image->width(), image->height()); };
  recording.release = [](HWND, HDC dc) {
    // The records are copied out while the DC still exists, since it is deleted right after. They
    // go to a variable at namespace scope because this lambda captures nothing.
    recorded = *GdiRecordsOf(dc);
    DeleteDC(dc);
  };
  recorded.clear();
  win::SetWindowDcProvider(&recording);
  // The whole window is invalidated and painted at once, while the provider is in place.
  InvalidateRect(hwnd, nullptr, TRUE);
  UpdateWindow(hwnd);
  // The provider is a local object, so it must be unset before this function returns, or later
  // paints would use a dangling pointer.
  win::SetWindowDcProvider(nullptr);
  return recorded;
}

int WidthOf(std::u16string_view text) {
  HDC dc = CreateCompatibleDC(nullptr);
  // Must be the font the edit draws with, or the positions computed from these widths would not
  // match. The old font is selected back before the DC is deleted.
  HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SIZE size{};
  GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  DeleteDC(dc);
  return size.cx;
}

// A selection after the command's backslash (as the candidate box selects the rest of an
// entry): the backslash stays visible in the window's colours, the highlight covers only
// the selected characters and leaves the frame whole.
TEST_F(StandardControlsTest, EditHighlightsOnlyTheSelectedText) {
  constexpr int kWidth = 160, kHeight = 24, kLeft = 3;  // one-pixel frame, two-pixel margin
  HWND edit = CreateWindowExW(0, u"Edit", u"\\frac12", WS_CHILD | WS_VISIBLE | WS_BORDER, 0, 0, kWidth, kHeight,
                              parent_, reinterpret_cast<HMENU>(static_cast<LONG_PTR>(5)), nullptr, nullptr);
  ASSERT_NE(edit, nullptr);
  // A standard edit shows its selection only while it has the focus, unless its style says
  // otherwise.
  SetFocus(edit);
  // From position 1 to the end: six of the seven characters, all but the backslash.
  SendMessageW(edit, EM_SETSEL, 1, -1);
  // The highlight is expected from the width of the backslash to the width of the whole text, both
  // measured from the left margin.
  const int start = kLeft + WidthOf(u"\\");
  const int end = kLeft + WidthOf(u"\\frac12");
  // If the backslash measured as zero wide, the checks for what lies before the highlight would
  // look at no pixels.
  ASSERT_GT(start, kLeft);

  // The whole text drawn once as it stands, then the selected part over its own box.
  std::vector<GdiRecord> texts;
  for (const GdiRecord& r : RecordPaint(edit))
    if (r.call == "ExtTextOutW") texts.push_back(r);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].text, u"\\frac12");
  EXPECT_EQ(texts[1].text, u"frac12");
  ASSERT_EQ(texts[1].points.size(), 3u);  // the origin, then the box's corners
  EXPECT_EQ(texts[1].points[1].x, start) << "the highlight begins after the backslash";
  EXPECT_EQ(texts[1].points[2].x, end);
  EXPECT_GE(texts[1].points[1].y, 1) << "inside the frame";
  EXPECT_LE(texts[1].points[2].y, kHeight - 1);

  // On the screen: the backslash in the text colour on white, the frame unbroken.
  InvalidateRect(edit, nullptr, TRUE);
  UpdateWindow(edit);
  const QImage* image = WindowBackingImage(edit);
  ASSERT_NE(image, nullptr);
  const COLORREF h = GetSysColor(COLOR_HIGHLIGHT);
  // COLORREF and QRgb order their colour bytes differently, so the colour is taken apart and put
  // together again.
  const QRgb highlight = qRgb(GetRValue(h), GetGValue(h), GetBValue(h));
  int ink = 0, highlighted = 0, outside = 0;
  // The one-pixel frame is left out here and checked by itself below.
  for (int y = 1; y < kHeight - 1; ++y)
    for (int x = 1; x < kWidth - 1; ++x) {
      const QRgb p = image->pixel(x, y);
      if (x < start && p == highlight) ++outside;
      // The two columns right after the selection are not counted, so only highlight further to
      // the right is an error.
      if (x >= end + 2 && p == highlight) ++outside;
      // Ink is any dark pixel left of the selection that is not highlight; the grey limit allows
      // for smoothed edges.
      if (x >= kLeft && x < start && p != highlight && qGray(p) < 100) ++ink;
      if (x >= start && x < end && p == highlight) ++highlighted;
    }
  EXPECT_GT(ink, 4) << "the backslash is seen";
  EXPECT_GT(highlighted, 50);
  EXPECT_EQ(outside, 0) << "no highlight before or after the selection";
  // Every column is checked, because a highlight box one pixel too tall would break the frame only
  // above or below the selected text.
  for (int x = 0; x < kWidth; ++x) {
    EXPECT_EQ(image->pixel(x, 0), qRgb(0, 0, 0)) << "top frame at " << x;
    EXPECT_EQ(image->pixel(x, kHeight - 1), qRgb(0, 0, 0)) << "bottom frame at " << x;
  }
}

TEST_F(StandardControlsTest, ComboListSortsFindsAndKeepsData) {
  HWND combo = Combo();
  // Sorted without regard to case this gives \Alpha, \alpha, \beta, \dfrac, \frac at 0 to 4, which
  // the indexes below rely on.
  for (const char16_t* t : {u"\\beta", u"\\Alpha", u"\\frac", u"\\alpha", u"\\dfrac"}) Add(combo, t);
  ASSERT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 5);
  EXPECT_EQ(Entry(combo, 0), u"\\Alpha");
  EXPECT_EQ(Entry(combo, 1), u"\\alpha") << "equal without case: in the order added";
  EXPECT_EQ(Entry(combo, 4), u"\\frac");
  EXPECT_EQ(SendMessageW(combo, CB_GETLBTEXTLEN, 4, 0), 5);
  EXPECT_EQ(SendMessageW(combo, CB_GETLBTEXTLEN, 5, 0), CB_ERR);
  // The top bit is set on purpose: the data must come back as the same number and not be changed
  // by a sign extension.
  EXPECT_EQ(SendMessageW(combo, CB_SETITEMDATA, 2, 0x80000000u | 2001), CB_OKAY);
  EXPECT_EQ(static_cast<ULONG_PTR>(SendMessageW(combo, CB_GETITEMDATA, 2, 0)), 0x80000000u | 2001u);
  EXPECT_EQ(SendMessageW(combo, CB_GETITEMDATA, 9, 0), CB_ERR);

  struct Find {
    int after;
    const char16_t* text;
    LRESULT expected;
  };
  // The search starts behind the given entry and wraps around: after 3 it looks at 4 and then
  // finds \Alpha at 0, while after 0 it finds \alpha at 1. With -1 it starts at the top. Case is
  // ignored, and the empty text matches the first entry.
  for (const Find& f : {Find{-1, u"\\FR", 4}, Find{-1, u"\\d", 3}, Find{3, u"\\a", 0}, Find{0, u"\\a", 1},
                        Find{-1, u"\\x", CB_ERR}, Find{-1, u"", 0}}) {
    EXPECT_EQ(SendMessageW(combo, CB_FINDSTRING, static_cast<WPARAM>(f.after), reinterpret_cast<LPARAM>(f.text)),
              f.expected)
        << "after " << f.after;
  }

  rec().log.clear();
  EXPECT_EQ(SendMessageW(combo, CB_SETCURSEL, 4, 0), 4);
  EXPECT_EQ(Text(EditOf(combo)), u"\\frac");
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 4);
  // Removing the selection answers CB_ERR although it succeeds; the emptied field shows that it
  // took effect.
  EXPECT_EQ(SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0), CB_ERR);
  EXPECT_EQ(Text(EditOf(combo)), u"");
  EXPECT_TRUE(Codes(combo).empty()) << "the box's own changes of its field notify nothing";
}

TEST_F(StandardControlsTest, DroppedListKeysAndTyping) {
  HWND combo = Combo();
  // In sorted order: \alpha 0, \beta 1, \dfrac 2, \frac 3, \gamma 4.
  for (const char16_t* t : {u"\\alpha", u"\\beta", u"\\frac", u"\\dfrac", u"\\gamma"}) Add(combo, t);
  // An index of -1 means the selection field, not the list's rows. The closed box is that height
  // plus 6, here 24.
  SendMessageW(combo, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), 18);
  RECT closed;
  GetWindowRect(combo, &closed);
  EXPECT_EQ(closed.bottom - closed.top, 18 + 6) << "closed: the selection field only";
  rec().log.clear();

  SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
  EXPECT_EQ(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0), TRUE);
  EXPECT_EQ(Codes(combo), (std::vector<int>{CBN_DROPDOWN}));
  RECT dropped;
  GetWindowRect(combo, &dropped);
  EXPECT_EQ(dropped.bottom - dropped.top, 200) << "dropped: the creation height";
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(combo, kComboListId)));

  HWND edit = EditOf(combo);
  SetFocus(edit);
  EXPECT_EQ(Codes(combo), (std::vector<int>{CBN_SETFOCUS}));
  // Two characters, each with an update and a change. The typed "\f" then matches \frac at 3.
  Type(edit, u"\\f");
  EXPECT_EQ(Codes(combo), (std::vector<int>{CBN_EDITUPDATE, CBN_EDITCHANGE, CBN_EDITUPDATE, CBN_EDITCHANGE}));
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 3) << "the first entry starting with the typed text";
  EXPECT_EQ(SendMessageW(combo, CB_GETTOPINDEX, 0, 0), 0) << "a short list does not scroll past its end";

  Key(edit, VK_DOWN);
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 4);
  EXPECT_EQ(Text(edit), u"\\gamma");
  DWORD start = 0, end = 0;
  SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  // The text \gamma is six characters long, so all of it is selected and the next typed character
  // would replace it.
  EXPECT_EQ(end - start, 6u) << "the entry selected in the field";
  EXPECT_EQ(Codes(combo), (std::vector<int>{CBN_SELCHANGE}));
  Key(edit, VK_DOWN);  // already the last entry
  EXPECT_TRUE(Codes(combo).empty());
  // The whole list fits on one page, so a page up from the last entry reaches the first.
  Key(edit, VK_PRIOR);
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 0);
  Key(edit, VK_NEXT);
  EXPECT_GT(SendMessageW(combo, CB_GETCURSEL, 0, 0), 0);

  rec().log.clear();
  Key(edit, VK_RETURN);
  // The accepting or cancelling code comes before the close-up, so the parent knows the outcome
  // when the list closes.
  EXPECT_EQ(Codes(combo), (std::vector<int>{CBN_SELENDOK, CBN_CLOSEUP}));
  EXPECT_EQ(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0), FALSE);
  GetWindowRect(combo, &closed);
  EXPECT_EQ(closed.bottom - closed.top, 24);

  // VK_F1 + 3 is the code of F4, as the function keys are numbered in a row.
  Key(edit, VK_F1 + 3);  // F4 drops the list down
  Type(edit, u"\x1b");   // a typed escape cancels
  EXPECT_EQ(Codes(combo), (std::vector<int>{CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP}));
  SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
  Type(edit, u"\r");  // a typed carriage return accepts
  EXPECT_EQ(Codes(combo), (std::vector<int>{CBN_DROPDOWN, CBN_SELENDOK, CBN_CLOSEUP}));

  SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
  rec().log.clear();
  // Losing the focus with the list down counts as cancelling: the list closes first, and only then
  // is the loss of focus reported.
  SetFocus(parent_);
  EXPECT_EQ(Codes(combo), (std::vector<int>{CBN_SELENDCANCEL, CBN_CLOSEUP, CBN_KILLFOCUS}));
}

TEST_F(StandardControlsTest, EqualEntriesCanBeSteppedThrough) {
  HWND combo = Combo();
  for (const char16_t* t : {u"\\frac", u"\\frac", u"\\gamma"}) Add(combo, t);
  SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
  HWND edit = EditOf(combo);
  // A lone backslash begins all three entries. Down then puts \frac into the field; if the list
  // were searched for that text again, it would fall back to the first \frac at 0 and the second
  // could not be reached.
  SetWindowTextW(edit, u"\\");
  Key(edit, VK_DOWN);
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 1) << "the second of two equal entries stays selected";
  Key(edit, VK_DOWN);
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 2);
}

// The list's selection change reaches the combo box's own procedure first: a subclass
// that answers it keeps the field and the parent untouched.
LRESULT subclassResult = 0;
// The procedure the box had before, kept at namespace scope because a window procedure is a plain
// function and can capture nothing. It must be set before SubclassProc passes a message on.
WNDPROC comboClassProc = nullptr;
std::vector<WPARAM> listChanges;
LRESULT SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Only notifications from the list are kept here; those from the edit field and all other
  // messages go on to the old procedure.
  if (message == WM_COMMAND && LOWORD(wParam) == kComboListId) {
    listChanges.push_back(wParam);
    return subclassResult;
  }
  return CallWindowProcW(comboClassProc, hwnd, message, wParam, lParam);
}

TEST_F(StandardControlsTest, SubclassTakesTheListsSelectionChange) {
  HWND combo = Combo();
  for (const char16_t* t : {u"\\a", u"\\b"}) Add(combo, t);
  listChanges.clear();
  // Returns the procedure that was in place. Messages arriving from here on go through
  // SubclassProc.
  comboClassProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(combo, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SubclassProc)));
  ASSERT_NE(comboClassProc, nullptr);
  WNDCLASSEXW wc;
  ASSERT_TRUE(GetClassInfoExW(nullptr, u"ComboBox", &wc));
  // The subclass changes this one window only: the class still names the procedure the box started
  // with.
  EXPECT_EQ(wc.lpfnWndProc, comboClassProc);
  rec().log.clear();
  // The key goes to the field, not to the box; the list stays closed and its selection changes all
  // the same.
  Key(EditOf(combo), VK_DOWN);
  ASSERT_EQ(listChanges.size(), 1u);
  EXPECT_EQ(listChanges[0], MAKEWPARAM(kComboListId, LBN_SELCHANGE));
  // Copying the entry into the field and telling the parent are work of the old procedure, which
  // never saw the change.
  EXPECT_EQ(Text(EditOf(combo)), u"");
  EXPECT_TRUE(Codes(combo).empty());
}

TEST_F(StandardControlsTest, OwnerDrawnListAndClicks) {
  HWND combo = Combo(CBS_OWNERDRAWFIXED);
  for (int i = 0; i < 30; ++i) {
    // A letter and a digit keep the 30 entries distinct: i = 0 gives \ea0 and i = 26 gives \ea1,
    // which sorts directly after it.
    const std::u16string t = u"\\e" + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) +
                             std::u16string(1, static_cast<char16_t>(u'0' + i / 26));
    const LRESULT at = Add(combo, t.c_str());
    // Later entries are inserted between earlier ones, so the data must move along with its entry.
    SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), 100 + i);
  }
  // Index 0 here stands for the rows of the list, unlike the -1 for the selection field.
  SendMessageW(combo, CB_SETITEMHEIGHT, 0, 20);
  std::vector<DRAWITEMSTRUCT> drawn;
  rec().on[WM_DRAWITEM] = [&](HWND, UINT, WPARAM wParam, LPARAM lParam) -> LRESULT {
    EXPECT_EQ(wParam, static_cast<WPARAM>(kComboId));
    // Copied, because the structure is only valid while the message is handled.
    drawn.push_back(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
    return TRUE;
  };
  SendMessageW(combo, CB_SETCURSEL, 25, 0);
  SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
  HWND list = GetDlgItem(combo, kComboListId);
  UpdateWindow(list);
  ASSERT_FALSE(drawn.empty());
  // The 200 pixels less 22 for the closed box and 2 for the list's border leave 176, which is 8
  // whole rows of 20.
  const int visible = (200 - 22 - 2) / 20;
  ASSERT_EQ(static_cast<int>(drawn.size()), visible);
  // Entry 25 is the last of the 8 rows drawn, so the list shows 18 to 25 and scrolled no further
  // than needed.
  EXPECT_EQ(drawn.back().itemID, 25u) << "the selection scrolled into view";
  for (const DRAWITEMSTRUCT& d : drawn) {
    EXPECT_EQ(d.CtlType, ODT_COMBOBOX);
    EXPECT_EQ(d.CtlID, static_cast<UINT>(kComboId));
    EXPECT_EQ(d.hwndItem, combo);
    EXPECT_EQ(d.rcItem.bottom - d.rcItem.top, 20);
    EXPECT_EQ(static_cast<LRESULT>(d.itemData), SendMessageW(combo, CB_GETITEMDATA, d.itemID, 0));
    EXPECT_EQ((d.itemState & ODS_SELECTED) != 0, d.itemID == 25u);
  }

  // A press on the second row selects it, the release accepts it and closes the list.
  const int y = drawn[1].rcItem.top + 5;
  const auto second = static_cast<int>(drawn[1].itemID);
  rec().log.clear();
  SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, static_cast<WORD>(y)));
  SendMessageW(list, WM_LBUTTONUP, 0, MAKELPARAM(10, static_cast<WORD>(y)));
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), second);
  EXPECT_EQ(Text(EditOf(combo)), Entry(combo, second));
  // The press gives the box the focus before it selects, and the release accepts and closes.
  EXPECT_EQ(Codes(combo), (std::vector<int>{CBN_SETFOCUS, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}));
}

TEST_F(StandardControlsTest, ClassesComeBackAfterAReset) {
  // The reset has to leave the built-in classes available without any registration by the test,
  // again in any letter case.
  win::ResetWindowSystem();
  WNDCLASSEXW wc;
  EXPECT_TRUE(GetClassInfoExW(nullptr, u"Edit", &wc));
  EXPECT_TRUE(GetClassInfoExW(nullptr, u"COMBOBOX", &wc));
  EXPECT_FALSE(GetClassInfoExW(nullptr, u"ListBox", &wc)) << "only the classes served";
}

}  // namespace

int main(int argc, char** argv) {
  // No widgets are created here, but the fonts behind text drawing need a QGuiApplication, so it
  // is made before the tests run.
  QGuiApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
