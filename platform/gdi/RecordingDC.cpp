/*
 * Turns each primitive into a GdiRecord and appends it to records, with nothing drawn. The
 * caller's points and values come first, the extras of each operation follow them, and a snapshot
 * of the DC state completes the record.
 */
#include "platform/gdi/RecordingDC.h"

namespace gdi {

bool RecordingDC::Draw(const Primitive& p) {
  GdiRecord r;
  r.call = p.name;
  r.points = p.points;
  r.values = p.values;
  r.text = p.text;
  switch (p.op) {
    case Op::SetPixel: r.values.push_back(p.color); break;
    case Op::Blt:
      r.values.insert(r.values.end(), {p.sourceRect.left, p.sourceRect.top, p.sourceRect.right,
                                       p.sourceRect.bottom, static_cast<long long>(p.rop)});
      break;
    case Op::PatBlt: r.values.push_back(p.rop); break;
    case Op::Text:
      // The rectangle is logged only when one of these options makes it count.
      if (p.options & (ETO_OPAQUE | ETO_CLIPPED))
        r.points.insert(r.points.end(), {POINT{p.rect.left, p.rect.top}, POINT{p.rect.right, p.rect.bottom}});
      r.values.insert(r.values.end(), p.dx.begin(), p.dx.end());
      break;
    case Op::FillRgn:
    case Op::FrameRgn:
    case Op::InvertRgn:
    case Op::PaintRgn:
      // QRect's right and bottom are the last pixels inside, so 1 is added to log exclusive
      // corners: columns 0 to 9 give 0 and 10.
      for (const QRect& rect : p.region)
        r.points.insert(r.points.end(), {POINT{rect.left(), rect.top()},
                                         POINT{rect.right() + 1, rect.bottom() + 1}});
      if (p.op == Op::FrameRgn) r.values.insert(r.values.end(), {p.frame.cx, p.frame.cy});
      break;
    default: break;
  }
  const DCState& s = state();
  if (s.pen) r.pen = s.pen->log();
  // A brush passed with the call takes precedence over the selected one.
  const Brush* brush = p.brush ? p.brush : s.brush;
  if (brush) r.brush = brush->log();
  if (s.font) r.font = s.font->log;
  r.textColor = s.textColor;
  r.bkColor = s.bkColor;
  r.bkMode = s.bkMode;
  r.rop2 = s.rop2;
  r.mapMode = s.mapMode;
  records.push_back(std::move(r));
  return true;
}

}  // namespace gdi
