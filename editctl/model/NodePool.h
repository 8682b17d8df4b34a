// NodePool: equal-sized blocks carved from large aligned chunks, for the nodes of the
// model (a document holds one node per character, so a general allocation per node
// costs its header and its spread over the heap).
//
// A chunk is kChunkBytes long and aligned to its size, so the chunk of a block is found
// by masking the block's address. Each chunk keeps its own free blocks and the count of
// blocks handed out; a chunk with free blocks is listed, and an allocation takes from
// the first listed chunk. A chunk that becomes empty goes back to its slab, unless it is
// the only listed chunk (kept so that one node made and freed over and over does not
// make and free a chunk each time).
//
// Chunks come from slabs: mappings of kSlabBytes of the pool's own (the size of a huge
// page, aligned to it, advised to be backed by huge pages), never from the heap. A large
// document touches fresh memory a huge page at a time instead of a small page at a time,
// and the pool does not need fresh heap while the heap's freed small blocks sit unused.
// A slab whose chunks are all back is unmapped at once: freeing a document gives its
// memory back to the system.
//
// Slabs are not heap blocks, so a count of the heap's bytes misses them: MappedBytes()
// and the mapping observer are there for whoever counts memory (the memory benchmarks).
//
// One thread: the pool has no lock; it belongs to the thread of the controls. The
// process-wide count and observer are safe from any thread.
#pragma once

#include <cstddef>
#include <cstdint>

class NodePool {
 public:
  static constexpr std::size_t kChunkBytes = 64 * 1024;
  static constexpr std::size_t kSlabBytes = 2 * 1024 * 1024;
  static constexpr std::size_t kChunksPerSlab = kSlabBytes / kChunkBytes;
  static constexpr std::size_t kBlockAlign = alignof(void*);
  static_assert(kChunksPerSlab <= 32, "a slab's spare chunks are the bits of a 32-bit mask");

  // Blocks of blockSize bytes (rounded up to kBlockAlign), at most a chunk's worth.
  explicit NodePool(std::size_t blockSize);
  // Unmaps every slab; blocks still handed out are gone with them.
  ~NodePool();
  NodePool(const NodePool&) = delete;
  NodePool& operator=(const NodePool&) = delete;

  std::size_t BlockSize() const { return blockSize_; }
  std::size_t BlocksPerChunk() const { return blocksPerChunk_; }
  // An uninitialised block aligned to kBlockAlign; throws std::bad_alloc.
  void* Allocate();
  // Takes back a block of this pool; null does nothing.
  void Free(void* block) noexcept;

  // Blocks handed out and not freed, chunks held (empty ones included) and slabs mapped.
  std::size_t LiveBlocks() const { return liveBlocks_; }
  std::size_t ChunkCount() const { return chunkCount_; }
  std::size_t SlabCount() const { return slabCount_; }

  // While one of these lives, a helper thread maps slabs ahead of need and touches their
  // pages, so that a large document read in the meantime does not wait, page by page,
  // for the system to clear fresh memory. The few slabs left unused are unmapped when
  // the last one ends. Scopes may nest; the thread of the controls makes and ends them.
  class SlabSupply {
   public:
    SlabSupply();
    ~SlabSupply();
    SlabSupply(const SlabSupply&) = delete;
    SlabSupply& operator=(const SlabSupply&) = delete;
  };

  // Gives the pages of every pool's spare chunks back to the system (they stay mapped,
  // and come back cleared when a chunk is used): for the end of a large read, which
  // leaves its last slab partly used. The thread of the controls calls it.
  static void GiveBackSparePages();

  // Bytes of slabs mapped by every pool of the process now.
  static std::size_t MappedBytes();
  // Told of every slab mapped (+kSlabBytes) and unmapped (-kSlabBytes), by any pool;
  // null stops it. Slabs mapped before it is set are reported when they go.
  using MappingObserver = void (*)(std::ptrdiff_t change);
  static void SetMappingObserver(MappingObserver observer);

 private:
  struct FreeBlock {
    FreeBlock* next;
  };
  struct Slab {
    char* base = nullptr;
    Slab* prev = nullptr;  // in the list of slabs with spare chunks, or of full ones
    Slab* next = nullptr;
    std::uint32_t spare = 0;  // bit i: chunk i of the slab is not held
  };
  struct Chunk {
    Chunk* prev = nullptr;  // in the list of chunks with free blocks
    Chunk* next = nullptr;
    Slab* slab = nullptr;
    FreeBlock* free = nullptr;  // blocks given back
    std::uint32_t live = 0;     // blocks handed out
    std::uint32_t fresh = 0;    // blocks from this index on were never handed out
    bool listed = false;
  };

  Chunk* ChunkOf(void* block) const;
  char* FirstBlock(Chunk* chunk) const;
  bool HasFreeBlock(const Chunk* chunk) const { return chunk->free != nullptr || chunk->fresh < blocksPerChunk_; }
  void List(Chunk* chunk);
  void Unlist(Chunk* chunk);
  Chunk* NewChunk();
  void ReleaseChunk(Chunk* chunk);
  Slab* NewSlab();
  void ReleaseSlab(Slab* slab);
  void GiveBackSpareChunks();

  std::size_t blockSize_;
  std::size_t headerBytes_;
  std::uint32_t blocksPerChunk_;
  Chunk* listed_ = nullptr;     // chunks with free blocks, the most recently listed first
  Slab* roomySlabs_ = nullptr;  // slabs with a spare chunk
  Slab* fullSlabs_ = nullptr;   // slabs whose chunks are all held
  std::size_t liveBlocks_ = 0;
  std::size_t chunkCount_ = 0;
  std::size_t listedCount_ = 0;
  std::size_t slabCount_ = 0;
};
