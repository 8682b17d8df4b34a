#include "platform/xml/detail/ParseArena.h"

#include <libxml/xmlmemory.h>
#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define SAYVANE_ARENA_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SAYVANE_ARENA_ASAN 1
#endif
#endif

#if defined(SAYVANE_ARENA_ASAN)
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>
#define ARENA_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define ARENA_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define ARENA_POISON(p, n) ((void)(p), (void)(n))
#define ARENA_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace xml::detail {

namespace {

// Address space only: a chunk is made usable when it is first taken.
constexpr std::size_t kRegionBytes = std::size_t{8} << 30;
constexpr std::size_t kPagesPerChunk = kArenaChunkBytes / kArenaPageBytes;
constexpr std::size_t kChunkCount = kRegionBytes / kArenaChunkBytes;
constexpr std::size_t kPageCount = kRegionBytes / kArenaPageBytes;
constexpr std::uint32_t kNoChunk = UINT32_MAX;
// A page's count once the page has gone back (or was never touched before its chunk was
// left): no block lies on it and none will until its chunk is used again.
constexpr std::uint32_t kPageGone = 0x80000000u;
// Every block starts with a header holding its sizes, and keeps malloc's alignment: a
// header lies 8 bytes before an aligned address, so a block takes what it would in the
// heap (a tree node of 120 bytes, 128).
constexpr std::size_t kAlign = 16;
constexpr std::size_t kHeader = 8;

struct BlockHeader {
    std::uint32_t size;   // usable bytes after the header: a multiple of kAlign, less kHeader
    std::uint32_t asked;  // bytes asked for: those a move copies
};
static_assert(kLargestBlock < UINT32_MAX);
static_assert(sizeof(BlockHeader) == kHeader);

struct Chunk {
    // The page of the chunk on which the next block is cut: pages before it take no new
    // block. kPagesPerChunk once the chunk is left.
    std::atomic<std::uint32_t> openPage{0};
    // Under g_lock:
    std::uint32_t pagesHeld = 0;  // pages not yet gone
    bool left = false;            // no cutter holds it, it is not the open chunk
    // Bytes from the chunk's start made ready (populated) so far; only its holder reads or
    // changes it.
    std::size_t populated = 0;
};

char* g_base = nullptr;  // set once, before libxml2 is handed the functions
std::atomic<std::uint32_t> g_pageBlocks[kPageCount];
Chunk g_chunks[kChunkCount];
std::atomic<std::size_t> g_heldBytes{0};
std::atomic<ArenaObserver> g_observer{nullptr};

void AddHeld(std::ptrdiff_t change) {
    g_heldBytes.fetch_add(static_cast<std::size_t>(change), std::memory_order_relaxed);
    if (ArenaObserver observer = g_observer.load(std::memory_order_relaxed)) observer(change);
}

std::mutex g_lock;
std::uint32_t g_freshChunk = 0;           // first chunk never taken
std::vector<std::uint32_t> g_spareChunks;  // chunks whose pages have all gone back
std::vector<std::uint32_t> g_waitingPages;
std::uint32_t g_openChunk = kNoChunk;     // left by the last scope, to be cut on
char* g_openNext = nullptr;

// What the thread cuts from, while a scope lives on it.
struct Cutter {
    int depth = 0;
    std::uint32_t chunk = kNoChunk;
    char* next = nullptr;
    char* end = nullptr;
    bool makesAhead = false;  // the outermost scope started the chunk maker
};
// Initial-exec: the library is linked, never opened late, and every allocation asks.
__attribute__((tls_model("initial-exec"))) thread_local Cutter t_cutter;

char* ChunkBase(std::uint32_t chunk) { return g_base + std::size_t{chunk} * kArenaChunkBytes; }
std::size_t PageOf(const char* p) { return static_cast<std::size_t>(p - g_base) / kArenaPageBytes; }
std::uint32_t ChunkOfPage(std::size_t page) { return static_cast<std::uint32_t>(page / kPagesPerChunk); }
std::uint32_t PageInChunk(std::size_t page) { return static_cast<std::uint32_t>(page % kPagesPerChunk); }
// Pages of the chunk touched by blocks cut below next (the first block's header starts
// kHeader bytes into the chunk).
std::uint32_t TouchedPages(std::uint32_t chunk, const char* next) {
    if (next <= ChunkBase(chunk) + kHeader) return 0;
    return static_cast<std::uint32_t>((static_cast<std::size_t>(next - ChunkBase(chunk)) + kArenaPageBytes - 1) /
                                      kArenaPageBytes);
}
// The page of the chunk on which a block cut at next starts.
std::uint32_t OpenPageOf(std::uint32_t chunk, const char* next) {
    return static_cast<std::uint32_t>(static_cast<std::size_t>(next - ChunkBase(chunk)) / kArenaPageBytes);
}
std::size_t RoundUp(std::size_t n) { return (n + kAlign - 1) & ~(kAlign - 1); }
// The usable bytes of a block asked to hold size bytes.
std::size_t UsableFor(std::size_t size) { return RoundUp((size == 0 ? 1 : size) + kHeader) - kHeader; }

// Fresh pages are made ready kPopulateBytes at a time with one call: a parse that takes
// its pages fault by fault spends a good part of its time in the system (much more so in
// a virtual machine).
constexpr std::size_t kPopulateBytes = 64 * 1024;
std::atomic<bool> g_populates{true};
void Populate(char* from, char* to) {
    if (to <= from || !g_populates.load(std::memory_order_relaxed)) return;
#ifdef MADV_POPULATE_WRITE
    if (::madvise(from, static_cast<std::size_t>(to - from), MADV_POPULATE_WRITE) != 0 && errno == EINVAL)
        g_populates.store(false, std::memory_order_relaxed);  // an older system: pages come fault by fault
#else
    g_populates.store(false, std::memory_order_relaxed);
#endif
}
// The end of the kPopulateBytes step of the chunk at or past upTo.
std::size_t PopulateStepEnd(std::uint32_t chunk, const char* upTo) {
    const std::size_t cut = static_cast<std::size_t>(upTo - ChunkBase(chunk));
    return std::min(std::max((cut + kPopulateBytes - 1) / kPopulateBytes * kPopulateBytes, kPopulateBytes),
                    kArenaChunkBytes);
}
// Makes the chunk's pages ready up to the step at or past upTo.
void PopulateThrough(std::uint32_t chunk, const char* upTo) {
    const std::size_t end = PopulateStepEnd(chunk, upTo);
    std::size_t& populated = g_chunks[chunk].populated;
    if (end <= populated) return;
    Populate(ChunkBase(chunk) + populated, ChunkBase(chunk) + end);
    populated = end;
}

// Gives back the pages made ready past the step at or past next: a chunk a helper made
// ready whole keeps, between parses, no more of them than one its cutter made ready.
void TrimPopulated(std::uint32_t chunk, const char* next) {
    const std::size_t keep = PopulateStepEnd(chunk, next);
    std::size_t& populated = g_chunks[chunk].populated;
    if (populated <= keep) return;
    ::madvise(ChunkBase(chunk) + keep, populated - keep, MADV_DONTNEED);
    populated = keep;
}

void RecycleIfDoneLocked(std::uint32_t chunk) {
    Chunk& c = g_chunks[chunk];
    if (!c.left || c.pagesHeld != 0) return;
    const std::size_t first = std::size_t{chunk} * kPagesPerChunk;
    for (std::size_t p = first; p < first + kPagesPerChunk; ++p) g_pageBlocks[p].store(0, std::memory_order_relaxed);
    c.left = false;
    g_spareChunks.push_back(chunk);
}

void ReleaseWaitingLocked() {
    if (g_waitingPages.empty()) return;
    std::sort(g_waitingPages.begin(), g_waitingPages.end());
    std::size_t runStart = 0;
    for (std::size_t i = 1; i <= g_waitingPages.size(); ++i) {
        if (i < g_waitingPages.size() && g_waitingPages[i] == g_waitingPages[i - 1] + 1 &&
            ChunkOfPage(g_waitingPages[i]) == ChunkOfPage(g_waitingPages[runStart]))
            continue;
        const std::size_t pages = i - runStart;
        ::madvise(g_base + std::size_t{g_waitingPages[runStart]} * kArenaPageBytes, pages * kArenaPageBytes,
                  MADV_DONTNEED);
        const std::uint32_t chunk = ChunkOfPage(g_waitingPages[runStart]);
        g_chunks[chunk].pagesHeld -= static_cast<std::uint32_t>(pages);
        AddHeld(-static_cast<std::ptrdiff_t>(pages * kArenaPageBytes));
        RecycleIfDoneLocked(chunk);
        runStart = i;
    }
    g_waitingPages.clear();
}

// The page has no block and takes no new one: it goes back with the next batch. Whoever
// turns its count from 0 to kPageGone sends it, so it is sent once.
void OfferPage(std::size_t page) {
    std::uint32_t empty = 0;
    if (!g_pageBlocks[page].compare_exchange_strong(empty, kPageGone)) return;
    std::lock_guard<std::mutex> hold(g_lock);
    g_waitingPages.push_back(static_cast<std::uint32_t>(page));
    if (g_waitingPages.size() >= kReleaseBatchPages) ReleaseWaitingLocked();
}

// The cutter has moved its open page from `from` to `to`: the pages it passed take no new
// block, and one left empty in the meantime is offered here (its last free saw it still open).
void MoveOpenPage(std::uint32_t chunk, std::uint32_t from, std::uint32_t to) {
    if (to <= from) return;
    g_chunks[chunk].openPage.store(to);
    const std::size_t first = std::size_t{chunk} * kPagesPerChunk;
    for (std::uint32_t p = from; p < to && p < kPagesPerChunk; ++p) {
        if (g_pageBlocks[first + p].load() == 0) OfferPage(first + p);
    }
}

// A chunk no cutter will cut from again: the pages never touched are gone at once, the
// page of the last cut is offered when empty, and the chunk is used again once the rest
// have gone back.
void LeaveChunk(std::uint32_t chunk, char* next) {
    const std::uint32_t touched = TouchedPages(chunk, next);
    const std::uint32_t open = OpenPageOf(chunk, next);
    const std::size_t first = std::size_t{chunk} * kPagesPerChunk;
    // Pages made ready past the last cut go back with the rest of the untouched ones.
    char* const touchedEnd = ChunkBase(chunk) + std::size_t{touched} * kArenaPageBytes;
    char* const populatedEnd = ChunkBase(chunk) + g_chunks[chunk].populated;
    if (populatedEnd > touchedEnd)
        ::madvise(touchedEnd, static_cast<std::size_t>(populatedEnd - touchedEnd), MADV_DONTNEED);
    g_chunks[chunk].populated = 0;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        for (std::uint32_t p = touched; p < kPagesPerChunk; ++p)
            g_pageBlocks[first + p].store(kPageGone, std::memory_order_relaxed);
        g_chunks[chunk].pagesHeld -= static_cast<std::uint32_t>(kPagesPerChunk - touched);
    }
    MoveOpenPage(chunk, open, static_cast<std::uint32_t>(kPagesPerChunk));
    std::lock_guard<std::mutex> hold(g_lock);
    g_chunks[chunk].left = true;
    RecycleIfDoneLocked(chunk);
}

// A chunk to cut from: a spare one, else a fresh one made usable; kNoChunk when the
// address range is used up.
std::uint32_t TakeChunk() {
    std::uint32_t chunk = kNoChunk;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        if (!g_spareChunks.empty()) {
            chunk = g_spareChunks.back();
            g_spareChunks.pop_back();
        } else if (g_freshChunk < kChunkCount) {
            if (::mprotect(ChunkBase(g_freshChunk), kArenaChunkBytes, PROT_READ | PROT_WRITE) != 0) return kNoChunk;
            chunk = g_freshChunk++;
        } else {
            return kNoChunk;
        }
        g_chunks[chunk].pagesHeld = static_cast<std::uint32_t>(kPagesPerChunk);
        g_chunks[chunk].left = false;
        g_chunks[chunk].populated = 0;
    }
    g_chunks[chunk].openPage.store(0);
    ARENA_POISON(ChunkBase(chunk), kArenaChunkBytes);
    return chunk;
}

// Chunks taken and made ready ahead of the cutters by helper threads while a large parse
// runs. A fresh page costs its first toucher a trip through the system (in a virtual
// machine, often one through its host as well), and a large document's tree would wait
// for that page by page on the thread that parses it. The helpers keep kChunksAhead
// ready, counted as held while they wait; what is left when the last user stops goes
// back at once.
class ChunkMaker {
public:
    static constexpr std::size_t kChunksAhead = 4;
    // One helper makes a chunk ready in about the time a parse takes to fill one; two keep
    // ahead of it. Helpers that would share the parser's only processor gain nothing.
    static constexpr unsigned kMostHelpers = 2;

    void Start() {
        std::lock_guard<std::mutex> hold(mutex_);
        if (++users_ > 1) return;
        stop_ = false;
        const unsigned processors = std::thread::hardware_concurrency();
        const unsigned helpers = processors > 1 ? std::min(kMostHelpers, processors - 1) : 0;
        try {
            for (unsigned i = 0; i < helpers; ++i) workers_.emplace_back([this] { Run(); });
        } catch (const std::system_error&) {
            // With fewer helpers (or none) the cutters make the rest of their pages ready.
        }
    }

    void Stop() {
        std::vector<std::thread> workers;
        std::vector<std::uint32_t> left;
        {
            std::lock_guard<std::mutex> hold(mutex_);
            if (users_ == 0 || --users_ > 0) return;
            stop_ = true;
            workers.swap(workers_);
        }
        wake_.notify_all();
        for (std::thread& worker : workers) worker.join();
        {
            std::lock_guard<std::mutex> hold(mutex_);
            left.swap(ready_);
        }
        for (const std::uint32_t chunk : left) GiveBack(chunk);
    }

    // A chunk made ready, or kNoChunk when none waits.
    std::uint32_t Take() {
        std::uint32_t chunk = kNoChunk;
        {
            std::lock_guard<std::mutex> hold(mutex_);
            if (ready_.empty()) return kNoChunk;
            chunk = ready_.front();
            ready_.erase(ready_.begin());
        }
        wake_.notify_all();
        // From here its pages count as their blocks are cut, as in any chunk.
        AddHeld(-static_cast<std::ptrdiff_t>(kArenaChunkBytes));
        return chunk;
    }

private:
    void Run() {
        std::unique_lock<std::mutex> lock(mutex_);
        while (true) {
            wake_.wait(lock, [this] { return stop_ || ready_.size() < kChunksAhead; });
            if (stop_) return;
            lock.unlock();
            const std::uint32_t chunk = TakeChunk();
            if (chunk == kNoChunk) {
                lock.lock();
                return;  // the range is used up: the cutters meet that themselves
            }
            AddHeld(static_cast<std::ptrdiff_t>(kArenaChunkBytes));
            Populate(ChunkBase(chunk), ChunkBase(chunk) + kArenaChunkBytes);
            TouchPages(ChunkBase(chunk));
            g_chunks[chunk].populated = kArenaChunkBytes;
            lock.lock();
            ready_.push_back(chunk);
        }
    }

    // Pages made ready by the system can still cost their first toucher a trip through a
    // virtual machine's host: the helper takes that trip for the parser (and, on a system
    // that cannot populate, the fault itself). Their bytes stay zero and poisoned.
    static void TouchPages(char* chunk) {
        ARENA_UNPOISON(chunk, kArenaChunkBytes);
        for (std::size_t at = 0; at < kArenaChunkBytes; at += kArenaPageBytes) static_cast<volatile char*>(chunk)[at] = 0;
        ARENA_POISON(chunk, kArenaChunkBytes);
    }

    // A chunk made ready and never cut: its pages go back and it is a spare again.
    static void GiveBack(std::uint32_t chunk) {
        ::madvise(ChunkBase(chunk), kArenaChunkBytes, MADV_DONTNEED);
        AddHeld(-static_cast<std::ptrdiff_t>(kArenaChunkBytes));
        std::lock_guard<std::mutex> hold(g_lock);
        g_chunks[chunk].pagesHeld = 0;
        g_chunks[chunk].populated = 0;
        g_spareChunks.push_back(chunk);
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<std::uint32_t> ready_;
    std::vector<std::thread> workers_;
    int users_ = 0;
    bool stop_ = false;
};

// Never destroyed: no helper runs once the program ends its scopes.
ChunkMaker& Maker() {
    static ChunkMaker* maker = new ChunkMaker;
    return *maker;
}

// Counts a block on the pages it covers, and the newly touched pages as held.
void CountBlock(Cutter& cutter, char* start, char* end) {
    const std::uint32_t touchedBefore = TouchedPages(cutter.chunk, start);
    for (std::size_t p = PageOf(start), last = PageOf(end - 1); p <= last; ++p)
        g_pageBlocks[p].fetch_add(1);
    const std::uint32_t touchedAfter = TouchedPages(cutter.chunk, end);
    if (touchedAfter > touchedBefore) AddHeld(static_cast<std::ptrdiff_t>((touchedAfter - touchedBefore) * kArenaPageBytes));
}

void* Cut(Cutter& cutter, std::size_t size) {
    const std::size_t usable = UsableFor(size);
    const std::size_t total = kHeader + usable;
    if (cutter.chunk == kNoChunk || static_cast<std::size_t>(cutter.end - cutter.next) < total) {
        if (cutter.chunk != kNoChunk) LeaveChunk(cutter.chunk, cutter.next);
        cutter.chunk = Maker().Take();
        if (cutter.chunk == kNoChunk) cutter.chunk = TakeChunk();
        if (cutter.chunk == kNoChunk) {
            cutter.next = cutter.end = nullptr;
            return std::malloc(size);
        }
        cutter.next = ChunkBase(cutter.chunk) + kHeader;
        cutter.end = ChunkBase(cutter.chunk) + kArenaChunkBytes;
    }
    char* start = cutter.next;
    PopulateThrough(cutter.chunk, start + total);
    const std::uint32_t openBefore = PageInChunk(PageOf(start));
    cutter.next += total;
    CountBlock(cutter, start, cutter.next);
    MoveOpenPage(cutter.chunk, openBefore, OpenPageOf(cutter.chunk, cutter.next));
    ARENA_UNPOISON(start, kHeader + size);
    auto* header = reinterpret_cast<BlockHeader*>(start);
    header->size = static_cast<std::uint32_t>(usable);
    header->asked = static_cast<std::uint32_t>(size);
    return start + kHeader;
}

BlockHeader* HeaderOf(void* block) { return reinterpret_cast<BlockHeader*>(static_cast<char*>(block) - kHeader); }

void FreeArenaBlock(void* block) {
    BlockHeader* header = HeaderOf(block);
    char* start = reinterpret_cast<char*>(header);
    char* end = start + kHeader + header->size;
    ARENA_POISON(block, header->size);
    for (std::size_t p = PageOf(start), last = PageOf(end - 1); p <= last; ++p) {
        if (g_pageBlocks[p].fetch_sub(1) != 1) continue;
        if (PageInChunk(p) < g_chunks[ChunkOfPage(p)].openPage.load()) OfferPage(p);
    }
}

// Grows the thread's last block where it lies, when it is the last cut and room is left.
bool GrowInPlace(void* block, std::size_t size) {
    Cutter& cutter = t_cutter;
    BlockHeader* header = HeaderOf(block);
    char* end = static_cast<char*>(block) + header->size;
    if (cutter.depth == 0 || cutter.chunk == kNoChunk || end != cutter.next) return false;
    const std::size_t usable = UsableFor(size);
    if (static_cast<std::size_t>(cutter.end - static_cast<char*>(block)) < usable) return false;
    char* newEnd = static_cast<char*>(block) + usable;
    // The pages the block newly covers.
    if (PageOf(newEnd - 1) > PageOf(end - 1)) {
        const std::uint32_t openBefore = PageInChunk(PageOf(end));
        PopulateThrough(cutter.chunk, newEnd);
        char* nextPage = g_base + (PageOf(end - 1) + 1) * kArenaPageBytes;
        CountBlock(cutter, nextPage, newEnd);
        MoveOpenPage(cutter.chunk, openBefore, OpenPageOf(cutter.chunk, newEnd));
    }
    cutter.next = newEnd;
    header->size = static_cast<std::uint32_t>(usable);
    header->asked = static_cast<std::uint32_t>(size);
    ARENA_UNPOISON(block, size);
    return true;
}

}  // namespace
bool IsArenaBlock(const void* block) {
    return g_base != nullptr &&
           reinterpret_cast<std::uintptr_t>(block) - reinterpret_cast<std::uintptr_t>(g_base) < kRegionBytes;
}

void* ArenaMalloc(std::size_t size) {
    Cutter& cutter = t_cutter;
    if (cutter.depth == 0 || g_base == nullptr || size > kLargestBlock) return std::malloc(size);
    return Cut(cutter, size);
}

void ArenaFree(void* block) {
    if (block == nullptr) return;
    if (IsArenaBlock(block)) {
        FreeArenaBlock(block);
    } else {
        std::free(block);
    }
}

void* ArenaRealloc(void* block, std::size_t size) {
    if (block == nullptr) return ArenaMalloc(size);
    if (!IsArenaBlock(block)) return std::realloc(block, size);
    BlockHeader* header = HeaderOf(block);
    if (size <= header->size) {
        ARENA_UNPOISON(block, size);
        if (size < header->asked) ARENA_POISON(static_cast<char*>(block) + size, header->asked - size);
        header->asked = static_cast<std::uint32_t>(size);
        return block;
    }
    if (size <= kLargestBlock && GrowInPlace(block, size)) return block;
    void* moved = ArenaMalloc(size);
    if (moved == nullptr) return nullptr;
    std::memcpy(moved, block, header->asked);
    FreeArenaBlock(block);
    return moved;
}

char* ArenaStrdup(const char* text) {
    if (text == nullptr) return nullptr;
    const std::size_t length = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(ArenaMalloc(length));
    if (copy != nullptr) std::memcpy(copy, text, length);
    return copy;
}

std::size_t ArenaHeldBytes() { return g_heldBytes.load(std::memory_order_relaxed); }

void SetArenaObserver(ArenaObserver observer) { g_observer.store(observer, std::memory_order_relaxed); }

void ReleaseWaitingArenaPages() {
    std::lock_guard<std::mutex> hold(g_lock);
    ReleaseWaitingLocked();
}

void InstallParseArena() {
    static std::once_flag once;
    std::call_once(once, [] {
        void* region = ::mmap(nullptr, kRegionBytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (region == MAP_FAILED) return;
        g_base = static_cast<char*>(region);
#if defined(SAYVANE_ARENA_ASAN)
        // Tree nodes in the arena hold the only pointers to some heap blocks.
        __lsan_register_root_region(region, kRegionBytes);
#endif
        xmlMemSetup(ArenaFree, ArenaMalloc, ArenaRealloc, ArenaStrdup);
    });
}

ParseArenaScope::ParseArenaScope(std::size_t markupBytes) {
    Cutter& cutter = t_cutter;
    if (cutter.depth++ > 0 || g_base == nullptr) return;
    if (markupBytes >= kMakeAheadFrom) {
        Maker().Start();
        cutter.makesAhead = true;
    }
    // Go on cutting from where the last scope stopped: small documents share pages.
    std::lock_guard<std::mutex> hold(g_lock);
    if (g_openChunk != kNoChunk) {
        cutter.chunk = g_openChunk;
        cutter.next = g_openNext;
        cutter.end = ChunkBase(g_openChunk) + kArenaChunkBytes;
        g_openChunk = kNoChunk;
        g_openNext = nullptr;
    }
}

ParseArenaScope::~ParseArenaScope() {
    Cutter& cutter = t_cutter;
    if (--cutter.depth > 0) return;
    if (cutter.makesAhead) {
        Maker().Stop();
        cutter.makesAhead = false;
    }
    if (cutter.chunk == kNoChunk) return;
    const std::uint32_t chunk = cutter.chunk;
    char* next = cutter.next;
    cutter = Cutter{};
    {
        std::lock_guard<std::mutex> hold(g_lock);
        if (g_openChunk == kNoChunk) {
            TrimPopulated(chunk, next);
            g_openChunk = chunk;
            g_openNext = next;
            return;
        }
    }
    LeaveChunk(chunk, next);
}

}  // namespace xml::detail
