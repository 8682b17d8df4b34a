#include "editctl/model/NodePool.h"

#include <new>

namespace {

constexpr std::size_t RoundUp(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }

}  // namespace

NodePool::NodePool(std::size_t blockSize)
    : blockSize_(RoundUp(blockSize < sizeof(FreeBlock) ? sizeof(FreeBlock) : blockSize, kBlockAlign)),
      headerBytes_(RoundUp(sizeof(Chunk), kBlockAlign)),
      blocksPerChunk_(static_cast<std::uint32_t>((kChunkBytes - headerBytes_) / blockSize_)) {}

NodePool::~NodePool() {
  while (held_ != nullptr) ReleaseChunk(held_);
}

NodePool::Chunk* NodePool::ChunkOf(void* block) const {
  return reinterpret_cast<Chunk*>(reinterpret_cast<std::uintptr_t>(block) & ~(std::uintptr_t{kChunkBytes} - 1));
}

char* NodePool::FirstBlock(Chunk* chunk) const { return reinterpret_cast<char*>(chunk) + headerBytes_; }

void NodePool::List(Chunk* chunk) {
  chunk->prev = nullptr;
  chunk->next = listed_;
  if (listed_ != nullptr) listed_->prev = chunk;
  listed_ = chunk;
  chunk->listed = true;
  ++listedCount_;
}

void NodePool::Unlist(Chunk* chunk) {
  if (chunk->prev != nullptr) chunk->prev->next = chunk->next;
  if (chunk->next != nullptr) chunk->next->prev = chunk->prev;
  if (listed_ == chunk) listed_ = chunk->next;
  chunk->prev = chunk->next = nullptr;
  chunk->listed = false;
  --listedCount_;
}

NodePool::Chunk* NodePool::NewChunk() {
  void* memory = ::operator new(kChunkBytes, std::align_val_t{kChunkBytes});
  auto* chunk = new (memory) Chunk;
  chunk->nextHeld = held_;
  if (held_ != nullptr) held_->prevHeld = chunk;
  held_ = chunk;
  ++chunkCount_;
  List(chunk);
  return chunk;
}

void NodePool::ReleaseChunk(Chunk* chunk) {
  if (chunk->listed) Unlist(chunk);
  if (chunk->prevHeld != nullptr) chunk->prevHeld->nextHeld = chunk->nextHeld;
  if (chunk->nextHeld != nullptr) chunk->nextHeld->prevHeld = chunk->prevHeld;
  if (held_ == chunk) held_ = chunk->nextHeld;
  liveBlocks_ -= chunk->live;
  --chunkCount_;
  chunk->~Chunk();
  ::operator delete(static_cast<void*>(chunk), std::align_val_t{kChunkBytes});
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
