/*
 * Reads numbers, fills lists and paints the colour sample for the table dialogs, keeping no state
 * between calls. ExchangeInt insists on a whole number and tells the user when there is none,
 * while LeadingNumber takes what it can from free text.
 */
#include "editctl/dialogs/TableDialogParts.h"

#include <QFontDatabase>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <algorithm>
#include <climits>

#include "editctl/base/CssColor.h"
#include "editctl/base/UiLanguage.h"
#include "platform/ui/MessageBox.h"
#include "platform/win/UiText.h"

namespace table_dialogs {

namespace {

enum class Text { NotInteger, NotPositive };
constexpr UiText kTexts[] = {
    {u"整数を入力してください。", u"Please enter an integer."},
    {u"正の整数を入力してください。", u"Please enter a positive integer."},
};

std::u16string Words(Text which) { return std::u16string(UiTextOf(kTexts, which).In(IsJapaneseThreadLocale())); }

}  // namespace

// *value is written only on success, so the caller's number survives a bad entry. nonNegative
// switches off signed reading and also picks the message. The bad text is selected last, so the
// next key typed replaces it.
bool ExchangeInt(ui::Dialog& dialog, int id, int* value, bool nonNegative) {
  const ui::DialogItem edit = dialog.Item(id);
  bool ok = false;
  const int number = edit.Int(&ok, !nonNegative);
  if (ok) {
    *value = number;
    return true;
  }
  ui::MessageBoxRequest box;
  box.ownerWidget = &dialog;
  box.text = Words(nonNegative ? Text::NotPositive : Text::NotInteger);
  box.caption = dialog.Caption();
  box.type = MB_OK | MB_ICONEXCLAMATION;
  ui::ShowMessageBox(std::move(box));
  edit.SetFocus();
  if (auto* line = qobject_cast<QLineEdit*>(edit.Widget())) line->selectAll();
  return false;
}

std::vector<std::u16string> JapaneseFontFamilies() {
  std::vector<std::u16string> families;
  for (const QString& family : QFontDatabase::families(QFontDatabase::Japanese)) {
    if (!family.startsWith(QLatin1Char('@'))) families.push_back(family.toStdU16String());
  }
  return families;
}

// Preset 12 selects its entry. Preset 13 matches none, so chosen stays -1 and the text becomes
// "13pt". Preset 0 selects nothing and writes no text.
void FillSizeBox(const ui::DialogItem& box, int preset) {
  box.ResetContent();
  int chosen = -1;
  for (const int points : kPointSizes) {
    const int index = box.AddString(QStringLiteral("%1pt").arg(points).toStdU16String());
    box.SetItemData(index, points);
    if (points == preset) chosen = index;
  }
  if (chosen >= 0) {
    box.SetCurSel(chosen);
  } else if (preset != 0) {
    box.SetText(QStringLiteral("%1pt").arg(preset).toStdU16String());
  }
}

int LeadingNumber(std::u16string_view text) {
  long long value = 0;
  std::size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    // Capping at each digit keeps the product well inside long long. A very long number ends at
    // INT_MAX, or at -INT_MAX after a minus sign.
    value = std::min<long long>(value * 10 + (text[i] - u'0'), INT_MAX);
  }
  return static_cast<int>(negative ? -value : value);
}

QColor ToQColor(COLORREF color) {
  return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                static_cast<int>((color >> 16) & 0xFF));
}

void PaintColorSample(QPainter& painter, const QRect& rect, const QPalette& palette, bool enabled, COLORREF color,
                      bool halftone) {
  painter.fillRect(rect, enabled ? QBrush(ToQColor(color)) : palette.button());
  if (!enabled || !halftone) return;
  QPainterPath triangle;
  // QRect's right and bottom are the last pixels inside it, so the points move out by one to reach
  // the outer edge: a 48 by 32 rect at (0, 0) gives (48, 0), (0, 32) and (48, 32).
  triangle.moveTo(rect.topRight() + QPointF(1, 0));
  triangle.lineTo(rect.bottomLeft() + QPointF(0, 1));
  triangle.lineTo(rect.bottomRight() + QPointF(1, 1));
  triangle.closeSubpath();
  painter.fillPath(triangle, ToQColor(BlendColors(color, 0xFFFFFF, 1, 1)));
}

}  // namespace table_dialogs
