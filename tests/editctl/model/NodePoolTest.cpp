// The pool of node blocks: blocks are distinct, aligned and reused; a chunk that becomes
// empty goes back unless it is the last one with room; a slab whose chunks are all back
// is unmapped; the pool gives everything back; slabs made ahead are used and the rest
// unmapped; the pages of spare chunks go back after a read.
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "editctl/model/CharNode.h"
#include "editctl/model/NodePool.h"

namespace {

TEST(NodePool, BlocksAreDistinctAlignedAndWritableAcrossChunks) {
  NodePool pool(sizeof(CCharNode));
  EXPECT_EQ(pool.BlockSize() % NodePool::kBlockAlign, 0u);
  const std::size_t perChunk = NodePool::kChunkBytes / pool.BlockSize();
  std::vector<void*> blocks;
  std::set<void*> seen;
  for (std::size_t i = 0; i < 3 * perChunk; ++i) {
    void* block = pool.Allocate();
    ASSERT_EQ(reinterpret_cast<std::uintptr_t>(block) % NodePool::kBlockAlign, 0u);
    ASSERT_TRUE(seen.insert(block).second) << "block handed out twice";
    std::memset(block, static_cast<int>(i & 0xFF), pool.BlockSize());
    blocks.push_back(block);
  }
  // Each block still holds what was written into it: no two blocks overlap.
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const auto* bytes = static_cast<const unsigned char*>(blocks[i]);
    ASSERT_EQ(bytes[0], i & 0xFF);
    ASSERT_EQ(bytes[pool.BlockSize() - 1], i & 0xFF);
  }
  EXPECT_EQ(pool.LiveBlocks(), blocks.size());
  EXPECT_GE(pool.ChunkCount(), 3u);
  for (void* block : blocks) pool.Free(block);
  EXPECT_EQ(pool.LiveBlocks(), 0u);
}

// A block of whole cache lines starts on a line, so a node is one line to fetch; a block
// of another size keeps the plain alignment.
TEST(NodePool, BlocksOfWholeCacheLinesStartOnALine) {
  for (const std::size_t size : {std::size_t{64}, std::size_t{128}, std::size_t{40}}) {
    NodePool pool(size);
    constexpr std::size_t kCacheLine = 64;
    const std::size_t align = size % kCacheLine == 0 ? kCacheLine : NodePool::kBlockAlign;
    EXPECT_EQ(pool.BlocksPerChunk(), NodePool::kChunkBytes / pool.BlockSize() - 1) << size;  // the header takes one
    std::vector<void*> blocks;
    for (std::size_t i = 0; i < pool.BlocksPerChunk() + 2; ++i) blocks.push_back(pool.Allocate());
    for (void* block : blocks) EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % align, 0u) << size;
    for (void* block : blocks) pool.Free(block);
  }
}

TEST(NodePool, FreedBlocksAreReusedAndEmptyChunksGoBack) {
  NodePool pool(sizeof(CCharNode));
  void* first = pool.Allocate();
  pool.Free(first);
  EXPECT_EQ(pool.Allocate(), first);  // the one chunk is kept and its block reused
  pool.Free(first);
  EXPECT_EQ(pool.ChunkCount(), 1u);

  std::vector<void*> blocks;
  for (int i = 0; i < 10000; ++i) blocks.push_back(pool.Allocate());
  const std::size_t held = pool.ChunkCount();
  EXPECT_GT(held, 5u);
  // Every other block freed: no chunk is empty, and the freed blocks are taken first.
  for (std::size_t i = 0; i < blocks.size(); i += 2) pool.Free(blocks[i]);
  EXPECT_EQ(pool.ChunkCount(), held);
  std::set<void*> freed;
  for (std::size_t i = 0; i < blocks.size(); i += 2) freed.insert(blocks[i]);
  for (std::size_t i = 0; i < blocks.size(); i += 2) {
    void* again = pool.Allocate();
    EXPECT_EQ(freed.count(again), 1u);
    blocks[i] = again;
  }
  EXPECT_EQ(pool.ChunkCount(), held);
  // All freed: every chunk goes back but the last one with room.
  for (void* block : blocks) pool.Free(block);
  EXPECT_EQ(pool.LiveBlocks(), 0u);
  EXPECT_EQ(pool.ChunkCount(), 1u);
}

TEST(NodePool, DestroyingThePoolGivesBackChunksStillInUse) {
  // Checked by the leak checker of the sanitizer build: nothing is left behind.
  auto pool = std::make_unique<NodePool>(40);
  for (int i = 0; i < 5000; ++i) pool->Allocate();
  EXPECT_GT(pool->ChunkCount(), 1u);
  pool.reset();
}

// Blocks enough to fill `slabs` slabs and start one more.
std::size_t BlocksPastSlabs(const NodePool& pool, std::size_t slabs) {
  return slabs * NodePool::kChunksPerSlab * pool.BlocksPerChunk() + 1;
}

// Told from the supply's helper thread as well.
std::atomic<std::ptrdiff_t> g_observedMapping{0};
void ObserveMapping(std::ptrdiff_t change) { g_observedMapping += change; }

TEST(NodePool, SlabsAreMappedAsNeededAndUnmappedWhenTheirChunksAreBack) {
  const std::size_t mappedBefore = NodePool::MappedBytes();
  g_observedMapping = 0;
  NodePool::SetMappingObserver(&ObserveMapping);
  {
    NodePool pool(sizeof(CCharNode));
    std::vector<void*> blocks;
    for (std::size_t i = 0, n = BlocksPastSlabs(pool, 2); i < n; ++i) blocks.push_back(pool.Allocate());
    EXPECT_EQ(pool.SlabCount(), 3u);
    EXPECT_EQ(pool.ChunkCount(), 2 * NodePool::kChunksPerSlab + 1);
    EXPECT_EQ(NodePool::MappedBytes() - mappedBefore, 3 * NodePool::kSlabBytes);
    EXPECT_EQ(g_observedMapping.load(), static_cast<std::ptrdiff_t>(3 * NodePool::kSlabBytes));

    // The last block given back: its chunk, the only one with room, is kept, and so is
    // its slab.
    pool.Free(blocks.back());
    blocks.pop_back();
    EXPECT_EQ(pool.SlabCount(), 3u);
    // Everything given back: the slab of the one chunk kept stays, the others go.
    for (void* block : blocks) pool.Free(block);
    EXPECT_EQ(pool.ChunkCount(), 1u);
    EXPECT_EQ(pool.SlabCount(), 1u);
    EXPECT_EQ(NodePool::MappedBytes() - mappedBefore, NodePool::kSlabBytes);
  }
  EXPECT_EQ(NodePool::MappedBytes(), mappedBefore);
  EXPECT_EQ(g_observedMapping.load(), 0);
  NodePool::SetMappingObserver(nullptr);
}

// A supply maps slabs ahead of need on its helper thread; the pool builds on them, and
// what was made ahead and not used is unmapped when the last (nested) supply ends.
TEST(NodePool, SlabsMadeAheadAreUsedAndTheRestGiveBack) {
  const std::size_t mappedBefore = NodePool::MappedBytes();
  g_observedMapping = 0;
  NodePool::SetMappingObserver(&ObserveMapping);
  {
    NodePool pool(sizeof(CCharNode));
    std::vector<void*> blocks;
    {
      NodePool::SlabSupply supply;
      NodePool::SlabSupply nested;
      // The helper maps without being asked.
      for (int i = 0; i < 500 && NodePool::MappedBytes() == mappedBefore; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      EXPECT_GT(NodePool::MappedBytes(), mappedBefore);
      for (std::size_t i = 0, n = BlocksPastSlabs(pool, 5); i < n; ++i) {
        blocks.push_back(pool.Allocate());
        std::memset(blocks.back(), 0xA5, pool.BlockSize());
      }
      EXPECT_EQ(pool.SlabCount(), 6u);
    }
    // Only the pool's own slabs stay mapped.
    EXPECT_EQ(NodePool::MappedBytes() - mappedBefore, 6 * NodePool::kSlabBytes);
    EXPECT_EQ(std::set<void*>(blocks.begin(), blocks.end()).size(), blocks.size());
    for (void* block : blocks) pool.Free(block);
  }
  EXPECT_EQ(NodePool::MappedBytes(), mappedBefore);
  EXPECT_EQ(g_observedMapping.load(), 0);
  NodePool::SetMappingObserver(nullptr);
}

// After a read, the spare chunks of a slab still in use go back to the system, and the
// pool builds on them again as on fresh memory.
TEST(NodePool, SpareChunksOfASlabInUseGiveTheirPagesBack) {
  NodePool pool(sizeof(CCharNode));
  std::vector<void*> blocks;
  for (std::size_t i = 0, n = BlocksPastSlabs(pool, 0); i < n; ++i) {
    blocks.push_back(pool.Allocate());
    std::memset(blocks.back(), 0xA5, pool.BlockSize());
  }
  ASSERT_EQ(pool.ChunkCount(), 1u);
  // Touch the rest of the slab, as the supply does.
  char* slab = reinterpret_cast<char*>(reinterpret_cast<std::uintptr_t>(blocks[0]) & ~(NodePool::kSlabBytes - 1));
  std::memset(slab + NodePool::kChunkBytes, 1, NodePool::kSlabBytes - NodePool::kChunkBytes);
  const std::size_t pageBytes = 4096;
  std::vector<unsigned char> resident(NodePool::kSlabBytes / pageBytes);
  auto residentPages = [&](std::size_t from, std::size_t to) {
    EXPECT_EQ(::mincore(slab, NodePool::kSlabBytes, resident.data()), 0);
    std::size_t count = 0;
    for (std::size_t p = from / pageBytes; p < to / pageBytes; ++p) count += resident[p] & 1;
    return count;
  };
  ASSERT_EQ(residentPages(NodePool::kChunkBytes, NodePool::kSlabBytes), (NodePool::kSlabBytes - NodePool::kChunkBytes) / pageBytes);

  NodePool::GiveBackSparePages();
  EXPECT_EQ(residentPages(NodePool::kChunkBytes, NodePool::kSlabBytes), 0u);
  EXPECT_GT(residentPages(0, NodePool::kChunkBytes), 0u);
  for (void* block : blocks) EXPECT_EQ(static_cast<unsigned char*>(block)[0], 0xA5);
  EXPECT_EQ(pool.SlabCount(), 1u);

  // The next chunk is cut from given-back pages.
  for (std::size_t i = 0; i < pool.BlocksPerChunk(); ++i) {
    blocks.push_back(pool.Allocate());
    std::memset(blocks.back(), 0x5A, pool.BlockSize());
  }
  EXPECT_EQ(pool.ChunkCount(), 2u);
  for (void* block : blocks) pool.Free(block);
}

TEST(NodePool, ABlocksChunkAndSlabAreFoundByMaskingItsAddress) {
  NodePool pool(40);
  std::vector<void*> blocks;
  for (std::size_t i = 0, n = BlocksPastSlabs(pool, 1); i < n; ++i) blocks.push_back(pool.Allocate());
  std::set<std::uintptr_t> chunks;
  std::set<std::uintptr_t> slabs;
  for (void* block : blocks) {
    const auto address = reinterpret_cast<std::uintptr_t>(block);
    chunks.insert(address & ~(std::uintptr_t{NodePool::kChunkBytes} - 1));
    slabs.insert(address & ~(std::uintptr_t{NodePool::kSlabBytes} - 1));
  }
  EXPECT_EQ(chunks.size(), pool.ChunkCount());
  EXPECT_EQ(slabs.size(), pool.SlabCount());
  // A block freed in a middle chunk of the first slab goes back to that chunk, which is
  // listed first and hands the block out again; its neighbours stay as they are.
  void* middle = blocks[blocks.size() / 3];
  pool.Free(middle);
  EXPECT_EQ(pool.LiveBlocks(), blocks.size() - 1);
  EXPECT_EQ(pool.Allocate(), middle);
  for (void* block : blocks) pool.Free(block);
  EXPECT_EQ(pool.LiveBlocks(), 0u);
  EXPECT_EQ(pool.SlabCount(), 1u);
}

TEST(NodePool, DocumentsMadeAndFreedOverAndOverDoNotGrowTheMapping) {
  NodePool pool(sizeof(CCharNode));
  const std::size_t mappedBefore = NodePool::MappedBytes();
  const std::size_t blocksPerDocument = BlocksPastSlabs(pool, 2);
  std::size_t firstPeak = 0;
  for (int round = 0; round < 20; ++round) {
    std::vector<void*> blocks;
    for (std::size_t i = 0; i < blocksPerDocument; ++i) blocks.push_back(pool.Allocate());
    const std::size_t peak = NodePool::MappedBytes() - mappedBefore;
    if (round == 0) firstPeak = peak;
    ASSERT_EQ(peak, firstPeak) << "round " << round;
    // Freed in an order unlike the one made: every other block first, then the rest.
    for (std::size_t i = 0; i < blocks.size(); i += 2) pool.Free(blocks[i]);
    for (std::size_t i = 1; i < blocks.size(); i += 2) pool.Free(blocks[i]);
    ASSERT_EQ(pool.SlabCount(), 1u) << "round " << round;
  }
  EXPECT_EQ(firstPeak, 3 * NodePool::kSlabBytes);
}

TEST(NodePool, NodesComeAndGoThroughUniquePointers) {
  // The node's own allocation functions, whichever way this build allocates nodes.
  std::vector<std::unique_ptr<CCharNode>> nodes;
  for (int i = 0; i < 3000; ++i) nodes.push_back(std::make_unique<CCharNode>());
  nodes[1500]->index = 7;
  nodes.erase(nodes.begin(), nodes.begin() + 1000);
  EXPECT_EQ(nodes[500]->index, 7);
  nodes.clear();
}

}  // namespace
