// The pool of node blocks: blocks are distinct, aligned and reused; a chunk that becomes
// empty goes back unless it is the last one with room; the pool gives everything back.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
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
