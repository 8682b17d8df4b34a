#include "platform/gdi/GdiObjects.h"

#include "platform/gdi/FontResolver.h"
#include "platform/gdi/ResolvedFont.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace gdi {
namespace {

struct Registry {
  std::mutex mutex;
  std::unordered_map<const void*, std::unique_ptr<Object>> objects;
  std::array<Object*, DEFAULT_GUI_FONT + 1> stock{};
  // Counts removals: a handle found before the last removal is looked up again.
  std::atomic<std::uint64_t> removals{0};
};

// The handles resolved last by the thread that resolved one first, the GUI thread
// (layout selects the same few fonts into the same DC for every character); other
// threads take the lock every time. An entry is trusted only while no object was
// removed since it was made, so a deleted handle is never answered from here.
struct RecentHandle {
  const void* handle = nullptr;
  Object* object = nullptr;
  std::uint64_t removals = 0;
};
constexpr std::size_t kRecentHandles = 16;
struct RecentHandles {
  std::atomic<std::thread::id> owner{};
  std::array<RecentHandle, kRecentHandles> entries;
};
RecentHandles recentHandles;

// The slot for the handle when this thread keeps the table; null otherwise. (A
// thread_local table would cost a TLS lookup per call in this shared library.)
RecentHandle* RecentSlot(const void* handle) {
  const std::thread::id self = std::this_thread::get_id();
  if (recentHandles.owner.load(std::memory_order_acquire) != self) {
    std::thread::id none{};
    if (!recentHandles.owner.compare_exchange_strong(none, self, std::memory_order_acq_rel)) return nullptr;
  }
  return &recentHandles.entries[(reinterpret_cast<std::uintptr_t>(handle) >> 4) % kRecentHandles];
}

Registry& TheRegistry() {
  static Registry* registry = new Registry;  // lives as long as the process: stock objects
  return *registry;
}

LOGFONTW StockFont(int height, std::u16string_view face, BYTE pitch) {
  LOGFONTW lf;
  lf.lfHeight = height;
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = SHIFTJIS_CHARSET;
  lf.lfPitchAndFamily = pitch;
  SetFaceName(lf, face);
  return lf;
}

std::unique_ptr<Object> MakeStock(int index) {
  auto brush = [](UINT style, COLORREF c) {
    auto b = std::make_unique<Brush>();
    b->style = style;
    b->color = c;
    return b;
  };
  auto pen = [](UINT style, COLORREF c) {
    auto p = std::make_unique<Pen>();
    p->style = style;
    p->color = c;
    return p;
  };
  auto font = [](LOGFONTW lf) {
    auto f = std::make_unique<Font>();
    f->log = lf;
    return f;
  };
  switch (index) {
    case WHITE_BRUSH: return brush(BS_SOLID, RGB(255, 255, 255));
    case LTGRAY_BRUSH: return brush(BS_SOLID, RGB(192, 192, 192));
    case GRAY_BRUSH: return brush(BS_SOLID, RGB(128, 128, 128));
    case DKGRAY_BRUSH: return brush(BS_SOLID, RGB(64, 64, 64));
    case BLACK_BRUSH: return brush(BS_SOLID, RGB(0, 0, 0));
    case NULL_BRUSH: return brush(BS_NULL, 0);
    case WHITE_PEN: return pen(PS_SOLID, RGB(255, 255, 255));
    case BLACK_PEN: return pen(PS_SOLID, RGB(0, 0, 0));
    case NULL_PEN: return pen(PS_NULL, 0);
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case SYSTEM_FIXED_FONT: return font(StockFont(16, u"Fixedsys", FIXED_PITCH | FF_MODERN));
    case ANSI_VAR_FONT:
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT: return font(StockFont(16, u"System", VARIABLE_PITCH | FF_SWISS));
    case DEFAULT_GUI_FONT: return font(StockFont(-12, u"MS UI Gothic", VARIABLE_PITCH | FF_SWISS));
    default: return nullptr;
  }
}

}  // namespace

LOGPEN Pen::log() const {
  LOGPEN lp;
  lp.lopnStyle = style & ~PS_TYPE_MASK;
  lp.lopnWidth.x = width;
  lp.lopnColor = color;
  return lp;
}

LOGBRUSH Brush::log() const {
  LOGBRUSH lb;
  lb.lbStyle = style;
  lb.lbColor = color;
  lb.lbHatch = style == BS_HATCHED ? static_cast<std::uintptr_t>(hatch) : 0;
  return lb;
}

ResolvedFont& Font::at(int deviceHeight) {
  if (!resolved_ || resolvedHeight_ != deviceHeight) {
    resolved_ = FindResolvedFont(log, deviceHeight);
    resolvedHeight_ = deviceHeight;
  }
  return *resolved_;
}

void* Register(std::unique_ptr<Object> object) {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  void* handle = object.get();
  r.objects.emplace(handle, std::move(object));
  return handle;
}

void Unregister(Object* object) {
  Registry& r = TheRegistry();
  std::unique_ptr<Object> doomed;
  {
    std::lock_guard lock(r.mutex);
    auto it = r.objects.find(object);
    if (it == r.objects.end()) return;
    doomed = std::move(it->second);
    r.objects.erase(it);
    r.removals.fetch_add(1, std::memory_order_release);
  }
  // Freed outside the lock: a device context's destructor releases its own objects.
}

Object* Lookup(const void* handle) {
  if (!handle) return nullptr;
  Registry& r = TheRegistry();
  RecentHandle* recent = RecentSlot(handle);
  if (recent != nullptr && recent->handle == handle && recent->removals == r.removals.load(std::memory_order_acquire)) {
    return recent->object;
  }
  std::lock_guard lock(r.mutex);
  auto it = r.objects.find(handle);
  if (it == r.objects.end()) return nullptr;
  if (recent != nullptr) *recent = RecentHandle{handle, it->second.get(), r.removals.load(std::memory_order_relaxed)};
  return it->second.get();
}

Object* Stock(int index) {
  if (index < 0 || index > DEFAULT_GUI_FONT) return nullptr;
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  if (!r.stock[index]) {
    std::unique_ptr<Object> made = MakeStock(index);
    if (!made) return nullptr;
    made->stock = true;
    r.stock[index] = made.get();
    r.objects.emplace(made.get(), std::move(made));
  }
  return r.stock[index];
}

QImage NewImage(int width, int height) {
  QImage image(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
  image.fill(0xFF000000u);
  image.setDotsPerMeterX(kDotsPerMeter);
  image.setDotsPerMeterY(kDotsPerMeter);
  return image;
}

}  // namespace gdi
