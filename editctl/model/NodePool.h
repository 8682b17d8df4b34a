// NodePool: equal-sized blocks carved from large aligned chunks, for the nodes of the
// model (a document holds one node per character, so a general allocation per node
// costs its header and its spread over the heap).
//
// A chunk is kChunkBytes long and aligned to its size, so the chunk of a block is found
// by masking the block's address. Each chunk keeps its own free blocks and the count of
// blocks handed out; a chunk with free blocks is listed, and an allocation takes from
// the first listed chunk. A chunk that becomes empty goes back to the heap, unless it is
// the only listed chunk (kept so that one node made and freed over and over does not
// make and free a chunk each time): freeing a document gives its memory back.
//
// One thread: the pool has no lock; it belongs to the thread of the controls.
#pragma once

#include <cstddef>
#include <cstdint>

class NodePool {
 public:
  static constexpr std::size_t kChunkBytes = 64 * 1024;
  static constexpr std::size_t kBlockAlign = alignof(void*);

  // Blocks of blockSize bytes (rounded up to kBlockAlign), at most a chunk's worth.
  explicit NodePool(std::size_t blockSize);
  // Gives every chunk back; blocks still handed out are gone with them.
  ~NodePool();
  NodePool(const NodePool&) = delete;
  NodePool& operator=(const NodePool&) = delete;

  std::size_t BlockSize() const { return blockSize_; }
  // An uninitialised block aligned to kBlockAlign; throws std::bad_alloc.
  void* Allocate();
  // Takes back a block of this pool; null does nothing.
  void Free(void* block) noexcept;

  // Blocks handed out and not freed, and chunks held (empty ones included).
  std::size_t LiveBlocks() const { return liveBlocks_; }
  std::size_t ChunkCount() const { return chunkCount_; }

 private:
  struct FreeBlock {
    FreeBlock* next;
  };
  struct Chunk {
    Chunk* prev = nullptr;  // in the list of chunks with free blocks
    Chunk* next = nullptr;
    Chunk* prevHeld = nullptr;  // in the list of every chunk held
    Chunk* nextHeld = nullptr;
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

  std::size_t blockSize_;
  std::size_t headerBytes_;
  std::uint32_t blocksPerChunk_;
  Chunk* listed_ = nullptr;  // chunks with free blocks, the most recently listed first
  Chunk* held_ = nullptr;    // every chunk
  std::size_t liveBlocks_ = 0;
  std::size_t chunkCount_ = 0;
  std::size_t listedCount_ = 0;
};
