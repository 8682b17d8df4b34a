// Drawing of span nodes: the colours of a span's style, its content, and the
// decoration of the rows it covers.
#include "editctl/model/CharNode.h"
#include "editctl/model/CharNodes.h"
#include "editctl/model/CharRects.h"
#include "editctl/model/CssColorNames.h"
#include "editctl/model/SpanData.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiHandles.h"
#include "platform/text/CharClass.h"

namespace {

// Decoration colours and sizes.
constexpr COLORREF kYomiLineColor = RGB(0, 255, 255);
// Must stay equal to the hatch word in CreateSilentHatchBrush, which a static_assert there checks
// against these same three channel values.
constexpr COLORREF kSilentHatchColor = RGB(255, 128, 128);
constexpr COLORREF kVoiceFillColor = RGB(224, 255, 192);
constexpr COLORREF kHtmlFillColor = RGB(240, 255, 255);
constexpr COLORREF kAnchorLineColor = RGB(0, 0, 255);
constexpr COLORREF kPhraseFrameColor = RGB(248, 83, 2);
constexpr COLORREF kPlainSpanLineColor = RGB(255, 0, 0);
constexpr int kFillMargin = 2;          // fills reach this far past a row on every side
constexpr int kAnchorInset = 2;         // an anchor's rows shrink by this at top and bottom
constexpr int kAnchorLineIndent = 18;   // the first row's link line starts after the icon
constexpr int kHatchSize = 8;

// --- style colours ---

constexpr std::u16string_view kTrimmed = u" \n\t\r";

// Gives a view into s without copying, so the result lives no longer than the style text it was
// cut from. Text of nothing but blanks gives an empty view.
std::u16string_view Trim(std::u16string_view s) {
  const std::size_t first = s.find_first_not_of(kTrimmed);
  if (first == std::u16string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(kTrimmed) - first + 1);
}

// COLORREF keeps red in its low byte while the hex text has red on top, so the channels are taken
// apart and packed again: 0x0000FF (blue) becomes 0x00FF0000.
COLORREF FromRrggbb(std::uint32_t value) {
  return RGB(static_cast<int>((value >> 16) & 0xFF), static_cast<int>((value >> 8) & 0xFF),
             static_cast<int>(value & 0xFF));
}

// The maximum count of hex digits after "#": "#" and six digits fill the value buffer.
constexpr std::size_t kMaxHexDigits = 6;

// "#abc" or "#" with up to six hex digits; false (colour unchanged) otherwise.
bool ReadHexColor(std::u16string_view digits, COLORREF& out) {
  // Six digits are 24 bits, so the shifts below cannot overflow. A lone "#" passes with no digits
  // and gives value 0, black.
  if (digits.size() > kMaxHexDigits) return false;
  std::uint32_t value = 0;
  for (char16_t ch : digits) {
    const int digit = text::HexDigitValue(ch);
    if (digit < 0) return false;
    value = value * 16 + static_cast<std::uint32_t>(digit);
  }
  // Three digits are a short form in which each digit is doubled: "#f80" gives value 0xF80, so
  // r=15, g=8, b=0 and the colour 0xFF8800. Other lengths are read as one number, so "#ff" is
  // 0x0000FF, blue.
  if (digits.size() == 3) {
    const std::uint32_t r = (value >> 8) & 0xF, g = (value >> 4) & 0xF, b = value & 0xF;
    value = (r * 0x11) << 16 | (g * 0x11) << 8 | (b * 0x11);
  }
  out = FromRrggbb(value);
  return true;
}

// One "%d" of the C scanners: white space, a sign, at least one digit. Only the low
// byte of the number counts, so it is kept modulo 2^32.
bool ScanInt(std::u16string_view& s, std::uint32_t& out) {
  std::size_t i = 0;
  while (i < s.size() && (s[i] == u' ' || (s[i] >= u'\t' && s[i] <= u'\r'))) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) negative = s[i++] == u'-';
  const std::size_t digitsStart = i;
  std::uint32_t value = 0;
  while (i < s.size() && s[i] >= u'0' && s[i] <= u'9') value = value * 10u + static_cast<std::uint32_t>(s[i++] - u'0');
  // s is shortened after this test, so a failed scan leaves the caller's view where it was.
  if (i == digitsStart) return false;
  // Unsigned negation wraps: "-1" becomes 0xFFFFFFFF, whose low byte is 255.
  out = negative ? 0u - value : value;
  s.remove_prefix(i);
  return true;
}

// "rgb(" already removed: "%d,%d,%d".
bool ReadRgbColor(std::u16string_view s, COLORREF& out) {
  // The channels are gathered here first, so a value that fails halfway leaves out untouched.
  std::uint32_t channel[3] = {};
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      // The comma must follow the number directly, while blanks after it are skipped by ScanInt:
      // "1, 2, 3" is read, "1 ,2,3" is refused.
      if (s.empty() || s.front() != u',') return false;
      s.remove_prefix(1);
    }
    if (!ScanInt(s, channel[i])) return false;
  }
  // Channels wrap instead of being clamped, so 300 becomes 44. Whatever follows the third number,
  // the closing bracket included, is not looked at.
  out = RGB(static_cast<int>(channel[0] & 0xFF), static_cast<int>(channel[1] & 0xFF),
            static_cast<int>(channel[2] & 0xFF));
  return true;
}

// Chooses the reader by how the value begins. A malformed "#" or "rgb(" value keeps the colour out
// already had, such as an inherited one, whereas the last branch stores whatever the name lookup
// returns, also for an empty value.
void ReadColorValue(std::u16string_view value, COLORREF& out) {
  if (!value.empty() && value.front() == u'#') {
    ReadHexColor(value.substr(1), out);
  } else if (text::StartsWithIgnoreAsciiCase(value, u"rgb(")) {
    ReadRgbColor(value.substr(4), out);
  } else {
    out = LookupColorName(value);
  }
}

// --- decoration ---

enum class Decoration { Yomi, Silent, Voice, Html, Anchor, Phrase, PlainSpan, None };

// The order of the tests is the precedence: a span with both "yomi" and "voice" is drawn as Yomi.
// A style suppresses just the last two kinds, so a styled voice span keeps its fill while a styled
// phrase gets no frame.
Decoration ChooseDecoration(const CSpanData& data) {
  const bool styled = data.HasKey("style");
  if (data.HasKey("yomi")) return Decoration::Yomi;
  if (data.HasKey("silent")) return Decoration::Silent;
  if (data.HasKey("voice")) return Decoration::Voice;
  if (data.HasValue("type", u"html")) return Decoration::Html;
  if (data.HasValue("type", u"anchor")) return Decoration::Anchor;
  if (styled) return Decoration::None;
  return data.HasValue("class", u"phrase") ? Decoration::Phrase : Decoration::PlainSpan;
}

// The diagonal hatch of silent spans.
HBRUSH CreateSilentHatchBrush() {
  // A pixel is coloured where x + y is 7, which is the diagonal from the top right corner (7,0) to
  // the bottom left (0,7). Repeated every 8 pixels the tiles join into unbroken lines. The white
  // pixels leave the background as it is under the mask mix of FillRows.
  std::uint32_t pixels[kHatchSize * kHatchSize];
  const std::uint32_t hatch = 0xFF8080;  // bytes B, G, R, unused: 0x00RRGGBB as a word
  for (int y = 0; y < kHatchSize; ++y) {
    for (int x = 0; x < kHatchSize; ++x) pixels[y * kHatchSize + x] = (x + y) % kHatchSize == kHatchSize - 1 ? hatch : 0xFFFFFF;
  }
  static_assert(kSilentHatchColor == RGB(255, 128, 128));
  HBITMAP bitmap = CreateBitmap(kHatchSize, kHatchSize, 1, 32, pixels);
  if (!bitmap) return nullptr;
  HBRUSH brush = CreatePatternBrush(bitmap);
  // A pattern brush keeps its own copy of the bits, so the bitmap can go at once. The caller owns
  // the returned brush.
  DeleteObject(bitmap);
  return brush;
}

// The rectangle's bottom is exclusive, so the line lies on the row's last pixel line. LineTo
// leaves out its end point, so the last pixel drawn is r.right - 1.
void UnderlineRow(HDC dc, const RECT& r, LONG fromX) {
  MoveToEx(dc, fromX, r.bottom - 1, nullptr);
  LineTo(dc, r.right, r.bottom - 1);
}

// Fills [left, right) x [top, bottom) with the selected brush and the mix: without a pen
// a rectangle covers one pixel less on the right and at the bottom.
void FillWithMix(HDC dc, const RECT& r) { Rectangle(dc, r.left, r.top, r.right + 1, r.bottom + 1); }

// The fill comes after the text is drawn, so it is combined by R2_MASKPEN, a bitwise AND: white
// paper takes the brush colour and black characters stay black. A plain copy would cover the text.
// The caller restores the DC, as mix, pen and brush are left changed here.
void FillRows(HDC dc, const CCharRects& rows, const CCharNode& owner, HBRUSH brush, bool fillNodeWithoutRows) {
  SetROP2(dc, R2_MASKPEN);
  SelectObject(dc, GetStockObject(NULL_PEN));
  SelectObject(dc, brush);
  for (const RECT& row : rows.Rects()) {
    FillWithMix(dc, {row.left - kFillMargin, row.top - kFillMargin, row.right + kFillMargin, row.bottom + kFillMargin});
  }
  // With no rows, the full rectangle of the node stands in, widened at the left and right but not
  // at top and bottom.
  if (rows.GetCount() == 0 && fillNodeWithoutRows) {
    const RECT r = CCharRects::NodeFullRect(owner);
    FillWithMix(dc, {r.left - kFillMargin, r.top, r.right + kFillMargin, r.bottom});
  }
}

// Outlines the row just outside its edges, with a null brush to keep the inside. The four pixels
// fill the inner corners so that the frame looks rounded. For a row of x 10 to 50 and y 20 to 40
// the outline runs over x 8 to 51 and y 19 to 40, and the extra pixels are (9,20), (9,39), (50,20)
// and (50,39).
void DrawPhraseFrame(HDC dc, const RECT& r) {
  SetROP2(dc, R2_MASKPEN);
  SelectObject(dc, GetStockObject(NULL_BRUSH));
  Rectangle(dc, r.left - 2, r.top - 1, r.right + 2, r.bottom + 1);
  SetPixel(dc, r.left - 1, r.top, kPhraseFrameColor);
  SetPixel(dc, r.left - 1, r.bottom - 1, kPhraseFrameColor);
  SetPixel(dc, r.right, r.top, kPhraseFrameColor);
  SetPixel(dc, r.right, r.bottom - 1, kPhraseFrameColor);
}

// Draws one decoration over content that is already on the DC. Pens and brushes are made for this
// call, and the pen, brush and mix selected here end with the saved state.
void DrawDecoration(ISpanDrawPass& pass, const CSpanData& data, const CCharNode& owner, const CCharRects& rows) {
  const Decoration decoration = ChooseDecoration(data);
  if (decoration == Decoration::None) return;
  HDC dc = pass.Dc();
  // Declared before the saved state: the DC lets go of them before they are deleted.
  gdi::OwnedObject pen;
  gdi::OwnedObject brush;
  gdi::SavedDc saved(dc);
  switch (decoration) {
    case Decoration::Yomi:
    case Decoration::PlainSpan: {
      const bool yomi = decoration == Decoration::Yomi;
      pen.reset(CreatePen(yomi ? PS_SOLID : PS_DOT, 1, yomi ? kYomiLineColor : kPlainSpanLineColor));
      SelectObject(dc, pen.get());
      for (const RECT& row : rows.Rects()) UnderlineRow(dc, row, row.left);
      break;
    }
    case Decoration::Silent:
      brush.reset(CreateSilentHatchBrush());
      FillRows(dc, rows, owner, static_cast<HBRUSH>(brush.get()), true);
      break;
    case Decoration::Voice:
    case Decoration::Html:
      brush.reset(CreateSolidBrush(decoration == Decoration::Voice ? kVoiceFillColor : kHtmlFillColor));
      FillRows(dc, rows, owner, static_cast<HBRUSH>(brush.get()), false);
      break;
    case Decoration::Anchor: {
      pen.reset(CreatePen(PS_SOLID, 1, kAnchorLineColor));
      SelectObject(dc, pen.get());
      SetROP2(dc, R2_MASKPEN);
      for (int i = 0; i < rows.GetCount(); ++i) {
        // The inset lifts the link line: a row with bottom 40 shrinks to 38, and the line is drawn
        // at y 37.
        const RECT r{rows[i].left, rows[i].top + kAnchorInset, rows[i].right, rows[i].bottom - kAnchorInset};
        UnderlineRow(dc, r, i == 0 ? r.left + kAnchorLineIndent : r.left);
      }
      ISpanControl* control = pass.Control();
      HIMAGELIST icons = control ? control->LinkIcons() : nullptr;
      // The icon sits at the node's own top left corner, not the first row's. The indent of the
      // first line above leaves that place free.
      if (icons) ImageList_Draw(icons, SpanLinkIconIndex(data), dc, owner.rect.left, owner.rect.top, ILD_TRANSPARENT);
      break;
    }
    case Decoration::Phrase:
      pen.reset(CreatePen(PS_SOLID, 1, kPhraseFrameColor));
      SelectObject(dc, pen.get());
      for (const RECT& row : rows.Rects()) DrawPhraseFrame(dc, row);
      break;
    case Decoration::None:
      break;
  }
}

}  // namespace

// Starts from the colours the caller passes in and overwrites those the style names, so the rest
// stay inherited. Declarations are taken from left to right and the later one wins:
// "color:red;color:#00f" ends as blue. Properties other than the two colours are skipped.
void ApplySpanStyleColors(std::u16string_view style, SpanColors& colors) {
  while (!style.empty()) {
    const std::size_t semicolon = style.find(u';');
    const std::u16string_view declaration = style.substr(0, semicolon);
    // Without a further semicolon the declaration was the whole rest, and emptying the view ends
    // the loop. The view must shrink before the continue below, or a piece without a colon would
    // loop for good.
    style.remove_prefix(semicolon == std::u16string_view::npos ? style.size() : semicolon + 1);
    const std::size_t colon = declaration.find(u':');
    if (colon == std::u16string_view::npos) continue;
    const std::u16string_view property = Trim(declaration.substr(0, colon));
    const std::u16string_view value = Trim(declaration.substr(colon + 1));
    if (text::EqualsIgnoreAsciiCase(property, u"color")) {
      ReadColorValue(value, colors.text);
    } else if (text::EqualsIgnoreAsciiCase(property, u"background-color")) {
      ReadColorValue(value, colors.background);
    }
  }
}

// Gives the index 0 to 7 into the control's icon list. An "anchor_setting" key outranks id and
// link. Empty id and href values count as missing.
int SpanLinkIconIndex(const CSpanData& data) {
  if (data.HasKey("anchor_setting")) return 7;
  const std::u16string* id = data.GetValue("id");
  const std::u16string* href = data.GetValue("href");
  const bool hasId = id != nullptr && !id->empty();
  const bool hasHref = href != nullptr && !href->empty();
  int kind = 0;  // 0 no link, 1 other link, 2 URL, 3 Mail
  if (hasHref) {
    kind = data.HasValue("link_type", u"URL") ? 2 : data.HasValue("link_type", u"Mail") ? 3 : 1;
  }
  // Indexed by kind. A URL link gives 5 with an id and 2 without one. An id alone gives 0, the
  // same as no link at all.
  static constexpr int kWithId[] = {0, 4, 5, 6};
  static constexpr int kWithoutId[] = {0, 1, 2, 3};
  return hasId ? kWithId[kind] : kWithoutId[kind];
}

// Resolves the colours, draws the content with them and then lays the decoration on top, an order
// the masking mixes depend on. The decoration does not use the style colours.
void CSpanData::Draw(ISpanDrawPass& pass, const SpanColors* inherited) const {
  if (owner_ == nullptr) return;
  const CCharRects rows(pass.Control(), owner_);
  SpanColors own;
  const SpanColors* colors = inherited;
  if (const std::u16string* style = GetValue("style")) {
    // Copying first lets a style that sets just the text colour keep the inherited background. The
    // copy is a local that outlives the DrawContent call, so passing its address is sound and the
    // caller's pair stays unchanged.
    if (inherited) own = *inherited;
    ApplySpanStyleColors(*style, own);
    colors = &own;
  }
  DrawContent(pass, colors);
  DrawDecoration(pass, *this, *owner_, rows);
}

// Draws the node's sequences in link order and hands the same colours to each. A null pair is
// passed on as null, meaning no colours.
void CSpanData::DrawContent(ISpanDrawPass& pass, const SpanColors* colors) const {
  if (owner_ == nullptr) return;
  for (int k = 0; k < owner_->links.GetCount(); ++k) pass.DrawSequence(*owner_->links.GetItem(k), colors);
}
