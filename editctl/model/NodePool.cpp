#include "editctl/model/NodePool.h"

#include <malloc.h>
#include <sys/mman.h>

#include <atomic>
#include <bit>
#include <condition_variable>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace {

constexpr std::size_t RoundUp(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }

// The line size of the processors the pool serves: a block of whole lines starts on one.
constexpr std::size_t kCacheLine = 64;

constexpr std::uint32_t kAllChunksSpare =
    NodePool::kChunksPerSlab == 32 ? ~std::uint32_t{0} : (std::uint32_t{1} << NodePool::kChunksPerSlab) - 1;

std::atomic<std::size_t> g_mappedBytes{0};
std::atomic<NodePool::MappingObserver> g_mappingObserver{nullptr};

void ReportMapping(std::ptrdiff_t change) {
  g_mappedBytes.fetch_add(static_cast<std::size_t>(change), std::memory_order_relaxed);
  if (NodePool::MappingObserver observer = g_mappingObserver.load(std::memory_order_relaxed)) observer(change);
}

// kSlabBytes aligned to their size: twice as much is mapped and the ends cut off.
char* MapAlignedSlab() {
  const std::size_t span = 2 * NodePool::kSlabBytes;
  void* mapped = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t aligned = RoundUp(start, NodePool::kSlabBytes);
  if (aligned > start) ::munmap(mapped, aligned - start);
  const std::size_t tail = start + span - (aligned + NodePool::kSlabBytes);
  if (tail > 0) ::munmap(reinterpret_cast<void*>(aligned + NodePool::kSlabBytes), tail);
  auto* slab = reinterpret_cast<char*>(aligned);
#ifdef MADV_HUGEPAGE
  // Only advice: where huge pages are off or short the slab is backed by small pages.
  ::madvise(slab, NodePool::kSlabBytes, MADV_HUGEPAGE);
#endif
  ReportMapping(static_cast<std::ptrdiff_t>(NodePool::kSlabBytes));
  return slab;
}

void UnmapSlab(char* slab) {
  ::munmap(slab, NodePool::kSlabBytes);
  ReportMapping(-static_cast<std::ptrdiff_t>(NodePool::kSlabBytes));
}

// Slabs mapped and touched ahead of need by a helper thread while a SlabSupply lives:
// the system clears a fresh page when it is first touched, and a large document's
// nodes would otherwise wait for that, page by page, on the thread that builds them.
// The helper keeps at most kSlabsAhead ready; the pool takes them before mapping its own.
// Two keep the builder from waiting (a slab is touched in far less time than its nodes
// take to build) while the slabs made and not yet used stay few: they count in the
// memory's high-water mark of an open.
class SlabMaker {
 public:
  static constexpr std::size_t kSlabsAhead = 2;
  static constexpr std::size_t kPageBytes = 4096;

  void Start() {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (++users_ > 1) return;
    stop_ = false;
    try {
      worker_ = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
      // Without a helper every slab is mapped where it is needed, as always.
    }
  }

  void Stop() {
    std::vector<char*> left;
    std::thread worker;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      if (users_ == 0 || --users_ > 0) return;
      stop_ = true;
      worker = std::move(worker_);
    }
    wake_.notify_all();
    if (worker.joinable()) worker.join();
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      left.swap(ready_);
    }
    for (char* slab : left) UnmapSlab(slab);
  }

  // A slab made ahead, or null when none is ready.
  char* Take() {
    char* slab = nullptr;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      if (ready_.empty()) return nullptr;
      slab = ready_.back();
      ready_.pop_back();
    }
    wake_.notify_all();
    return slab;
  }

 private:
  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (true) {
      wake_.wait(lock, [this] { return stop_ || ready_.size() < kSlabsAhead; });
      if (stop_) return;
      lock.unlock();
      char* slab = nullptr;
      try {
        slab = MapAlignedSlab();
      } catch (const std::bad_alloc&) {
        lock.lock();
        return;  // the pool maps what it needs itself, or fails there as it would
      }
      for (std::size_t at = 0; at < NodePool::kSlabBytes; at += kPageBytes) static_cast<volatile char*>(slab)[at] = 0;
      lock.lock();
      ready_.push_back(slab);
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<char*> ready_;
  std::thread worker_;
  int users_ = 0;
  bool stop_ = false;
};

// Never destroyed: no helper runs once the program ends its scopes.
SlabMaker& Maker() {
  static SlabMaker* maker = new SlabMaker;
  return *maker;
}

// Every pool of the process, for GiveBackSparePages.
std::mutex g_poolsLock;
std::vector<NodePool*>& Pools() {
  static auto* pools = new std::vector<NodePool*>;
  return *pools;
}

char* TakeSlab() {
  if (char* slab = Maker().Take()) return slab;
  return MapAlignedSlab();
}

// The intrusive lists of chunks and slabs: items with prev and next, the head first.
template <class T>
void PushFront(T*& head, T* item) {
  item->prev = nullptr;
  item->next = head;
  if (head != nullptr) head->prev = item;
  head = item;
}

template <class T>
void Remove(T*& head, T* item) {
  if (item->prev != nullptr) item->prev->next = item->next;
  if (item->next != nullptr) item->next->prev = item->prev;
  if (head == item) head = item->next;
  item->prev = item->next = nullptr;
}

}  // namespace

std::size_t NodePool::MappedBytes() { return g_mappedBytes.load(std::memory_order_relaxed); }

void NodePool::SetMappingObserver(MappingObserver observer) { g_mappingObserver.store(observer); }

NodePool::NodePool(std::size_t blockSize)
    : blockSize_(RoundUp(blockSize < sizeof(FreeBlock) ? sizeof(FreeBlock) : blockSize, kBlockAlign)),
      // Blocks of whole cache lines start on one, so that a node is one line to fetch,
      // not two (a 64-byte node after a 48-byte header spans two); the chunk still holds
      // as many of them.
      headerBytes_(RoundUp(sizeof(Chunk), blockSize_ % kCacheLine == 0 ? kCacheLine : kBlockAlign)),
      blocksPerChunk_(static_cast<std::uint32_t>((kChunkBytes - headerBytes_) / blockSize_)) {
  const std::lock_guard<std::mutex> lock(g_poolsLock);
  Pools().push_back(this);
}

NodePool::~NodePool() {
  {
    const std::lock_guard<std::mutex> lock(g_poolsLock);
    std::erase(Pools(), this);
  }
  for (Slab** list : {&roomySlabs_, &fullSlabs_}) {
    while (*list != nullptr) {
      Slab* slab = *list;
      Remove(*list, slab);
      UnmapSlab(slab->base);
      delete slab;
    }
  }
}

NodePool::Chunk* NodePool::ChunkOf(void* block) const {
  return reinterpret_cast<Chunk*>(reinterpret_cast<std::uintptr_t>(block) & ~(std::uintptr_t{kChunkBytes} - 1));
}

char* NodePool::FirstBlock(Chunk* chunk) const { return reinterpret_cast<char*>(chunk) + headerBytes_; }

void NodePool::List(Chunk* chunk) {
  PushFront(listed_, chunk);
  chunk->listed = true;
  ++listedCount_;
}

void NodePool::Unlist(Chunk* chunk) {
  Remove(listed_, chunk);
  chunk->listed = false;
  --listedCount_;
}

NodePool::Slab* NodePool::NewSlab() {
  auto* slab = new Slab;
  try {
    slab->base = TakeSlab();
  } catch (...) {
    delete slab;
    throw;
  }
  slab->spare = kAllChunksSpare;
  PushFront(roomySlabs_, slab);
  ++slabCount_;
  return slab;
}

void NodePool::ReleaseSlab(Slab* slab) {
  Remove(roomySlabs_, slab);
  UnmapSlab(slab->base);
  delete slab;
  --slabCount_;
}

NodePool::Chunk* NodePool::NewChunk() {
  Slab* slab = roomySlabs_ != nullptr ? roomySlabs_ : NewSlab();
  const int index = std::countr_zero(slab->spare);
  slab->spare &= ~(std::uint32_t{1} << index);
  if (slab->spare == 0) {
    Remove(roomySlabs_, slab);
    PushFront(fullSlabs_, slab);
  }
  auto* chunk = new (slab->base + static_cast<std::size_t>(index) * kChunkBytes) Chunk;
  chunk->slab = slab;
  ++chunkCount_;
  List(chunk);
  return chunk;
}

void NodePool::ReleaseChunk(Chunk* chunk) {
  if (chunk->listed) Unlist(chunk);
  liveBlocks_ -= chunk->live;
  --chunkCount_;
  Slab* slab = chunk->slab;
  const auto index = static_cast<std::size_t>(reinterpret_cast<char*>(chunk) - slab->base) / kChunkBytes;
  chunk->~Chunk();
  if (slab->spare == 0) {
    Remove(fullSlabs_, slab);
    PushFront(roomySlabs_, slab);
  }
  slab->spare |= std::uint32_t{1} << index;
  if (slab->spare == kAllChunksSpare) ReleaseSlab(slab);
}

void* NodePool::Allocate() {
  Chunk* chunk = listed_ != nullptr ? listed_ : NewChunk();
  void* block;
  if (chunk->free != nullptr) {
    block = chunk->free;
    chunk->free = chunk->free->next;
  } else {
    block = FirstBlock(chunk) + std::size_t{chunk->fresh} * blockSize_;
    ++chunk->fresh;
  }
  ++chunk->live;
  ++liveBlocks_;
  if (!HasFreeBlock(chunk)) Unlist(chunk);
  return block;
}

void NodePool::Free(void* block) noexcept {
  if (block == nullptr) return;
  Chunk* chunk = ChunkOf(block);
  chunk->free = new (block) FreeBlock{chunk->free};
  --chunk->live;
  --liveBlocks_;
  if (!chunk->listed) List(chunk);
  if (chunk->live == 0 && listedCount_ > 1) ReleaseChunk(chunk);
}

void NodePool::GiveBackSpareChunks() {
  for (Slab* slab = roomySlabs_; slab != nullptr; slab = slab->next) {
    for (std::uint32_t spare = slab->spare; spare != 0; spare &= spare - 1) {
      const auto index = static_cast<std::size_t>(std::countr_zero(spare));
      ::madvise(slab->base + index * kChunkBytes, kChunkBytes, MADV_DONTNEED);
    }
  }
}

void NodePool::GiveBackSparePages() {
  const std::lock_guard<std::mutex> lock(g_poolsLock);
  for (NodePool* pool : Pools()) pool->GiveBackSpareChunks();
}

NodePool::SlabSupply::SlabSupply() { Maker().Start(); }
NodePool::SlabSupply::~SlabSupply() {
  Maker().Stop();
  // A supply spans the read of a large document, which frees the markup it has read as
  // it goes: that memory goes back to the system now rather than staying resident.
  ::malloc_trim(0);
}
