// The parser's arena: blocks cut while a scope lives, everything else from the heap; the
// pages of freed blocks go back to the system, a page with one live block stays; chunks
// are used again; a block may be freed on another thread; and a parsed document's tree
// lives there and leaves nothing held once it is gone.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/xml/Document.h"
#include "platform/xml/detail/ParseArena.h"

using namespace xml::detail;

namespace {

struct Installed {
    Installed() { xml::Document().loadXML(u"<r/>"); }  // the DOM layer installs the arena
};

// Resident pages among those of [start, start + bytes).
std::size_t ResidentPages(const void* start, std::size_t bytes) {
    const auto first = reinterpret_cast<std::uintptr_t>(start) & ~(kArenaPageBytes - 1);
    const auto last = reinterpret_cast<std::uintptr_t>(start) + bytes;
    const std::size_t pages = (last - first + kArenaPageBytes - 1) / kArenaPageBytes;
    std::vector<unsigned char> flags(pages);
    if (::mincore(reinterpret_cast<void*>(first), pages * kArenaPageBytes, flags.data()) != 0) return pages;
    std::size_t resident = 0;
    for (unsigned char f : flags) resident += f & 1;
    return resident;
}

// Blocks of the sizes a parsed tree has (nodes, attributes, short texts).
std::vector<void*> CutTree(std::size_t bytes) {
    static const std::size_t sizes[] = {120, 96, 24, 7, 40, 120, 200};
    std::vector<void*> blocks;
    for (std::size_t cut = 0, i = 0; cut < bytes; cut += sizes[i % 7], ++i) {
        void* block = ArenaMalloc(sizes[i % 7]);
        std::memset(block, 0x5a, sizes[i % 7]);
        blocks.push_back(block);
    }
    return blocks;
}

class ParseArena : public ::testing::Test {
protected:
    void SetUp() override {
        static Installed installed;
        ReleaseWaitingArenaPages();
        heldBefore_ = ArenaHeldBytes();
    }
    std::size_t heldBefore_ = 0;
};

}  // namespace

TEST_F(ParseArena, SmallBlocksInAScopeComeFromTheArenaTheRestFromTheHeap) {
    void* outside = ArenaMalloc(64);
    EXPECT_FALSE(IsArenaBlock(outside));
    {
        ParseArenaScope scope;
        void* small = ArenaMalloc(64);
        void* large = ArenaMalloc(kLargestBlock + 1);
        EXPECT_TRUE(IsArenaBlock(small));
        EXPECT_FALSE(IsArenaBlock(large));
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(small) % 16, 0u);
        {
            ParseArenaScope nested;
            void* inner = ArenaMalloc(8);
            EXPECT_TRUE(IsArenaBlock(inner));
            ArenaFree(inner);
        }
        char* copy = ArenaStrdup("数式 x²");
        EXPECT_TRUE(IsArenaBlock(copy));
        EXPECT_STREQ(copy, "数式 x²");
        // A heap block resized in a scope stays the heap's.
        void* grown = ArenaRealloc(outside, 4000);
        EXPECT_FALSE(IsArenaBlock(grown));
        outside = grown;
        ArenaFree(copy);
        ArenaFree(large);
        ArenaFree(small);
    }
    ArenaFree(outside);
    ArenaFree(nullptr);
}

TEST_F(ParseArena, ResizingKeepsTheBytesInPlaceOrMoved) {
    ParseArenaScope scope;
    // The last block cut grows where it lies, across pages.
    char* last = static_cast<char*>(ArenaMalloc(10));
    std::memcpy(last, "0123456789", 10);
    char* grown = static_cast<char*>(ArenaRealloc(last, 9000));
    EXPECT_EQ(grown, last);
    std::memset(grown + 10, 'x', 8990);
    EXPECT_EQ(std::memcmp(grown, "0123456789xxx", 13), 0);
    // One with a block after it moves, with its bytes; shrinking keeps it.
    char* first = static_cast<char*>(ArenaMalloc(32));
    std::memcpy(first, "abcdefghijklmnopqrstuvwxyz01234", 32);
    void* after = ArenaMalloc(16);
    char* moved = static_cast<char*>(ArenaRealloc(first, 100));
    EXPECT_NE(moved, first);
    EXPECT_STREQ(moved, "abcdefghijklmnopqrstuvwxyz01234");
    EXPECT_EQ(ArenaRealloc(moved, 8), moved);
    // Past the largest arena block it goes to the heap.
    char* big = static_cast<char*>(ArenaRealloc(moved, kLargestBlock * 2));
    EXPECT_FALSE(IsArenaBlock(big));
    EXPECT_EQ(std::memcmp(big, "abcdefgh", 8), 0);
    ArenaFree(big);
    ArenaFree(after);
    ArenaFree(grown);
}

TEST_F(ParseArena, FreedPagesGoBackAndAPageWithALiveBlockStays) {
    std::vector<void*> blocks;
    {
        ParseArenaScope scope;
        blocks = CutTree(6 * kArenaChunkBytes);  // several chunks, like a large document's tree
    }
    ReleaseWaitingArenaPages();
    EXPECT_GE(ArenaHeldBytes() - heldBefore_, 6 * kArenaChunkBytes);
    // Keep one block in the middle; free the rest.
    void* kept = blocks[blocks.size() / 2];
    for (void* block : blocks)
        if (block != kept) ArenaFree(block);
    ReleaseWaitingArenaPages();
    // What stays: the kept block's pages and the page the next parse cuts on.
    EXPECT_LE(ArenaHeldBytes() - heldBefore_, 4 * kArenaPageBytes);
    EXPECT_EQ(ResidentPages(blocks.front(), 64 * kArenaPageBytes), 0u);
    EXPECT_GE(ResidentPages(kept, 1), 1u);
    EXPECT_EQ(static_cast<unsigned char*>(kept)[0], 0x5a);
    ArenaFree(kept);
    ReleaseWaitingArenaPages();
    EXPECT_LE(ArenaHeldBytes() - heldBefore_, kArenaPageBytes);
}

TEST_F(ParseArena, ChunksAreUsedAgainAndBlocksFreedOnAnotherThreadGoBack) {
    std::set<std::uintptr_t> chunks;
    for (int round = 0; round < 20; ++round) {
        std::vector<void*> blocks;
        {
            ParseArenaScope scope;
            blocks = CutTree(3 * kArenaChunkBytes);
        }
        for (void* block : blocks) chunks.insert(reinterpret_cast<std::uintptr_t>(block) / kArenaChunkBytes);
        // Every other round the tree is freed on a thread of its own.
        if (round % 2 == 0) {
            std::thread([&blocks] {
                for (void* block : blocks) ArenaFree(block);
            }).join();
        } else {
            for (void* block : blocks) ArenaFree(block);
        }
        ReleaseWaitingArenaPages();
        EXPECT_LE(ArenaHeldBytes() - heldBefore_, kArenaPageBytes) << "round " << round;
    }
    // Twenty trees of three chunks and a bit each, on the same few chunks.
    EXPECT_LE(chunks.size(), 8u);
}

TEST_F(ParseArena, AParsedTreeLivesThereAndLeavesNothingHeldOnceGone) {
    std::u16string source = u"<doc><head><title>t</title></head><body>";
    for (int i = 0; i < 20000; ++i)
        source += u"<p style='x'>段落 " + std::u16string(1, u'a' + i % 26) + u" <munit entity='1'>alpha</munit></p>";
    source += u"</body></doc>";
    {
        xml::Document doc;
        ASSERT_TRUE(doc.loadXML(source));
        EXPECT_GT(ArenaHeldBytes() - heldBefore_, 2 * kArenaChunkBytes);
        // The tree is whole: it reads back.
        EXPECT_EQ(doc.selectNodes(u"/doc/body/p").length(), 20000u);
        EXPECT_EQ(doc.selectSingleNode(u"/doc/body").lastChild().lastChild().text(), u"alpha");
    }
    ReleaseWaitingArenaPages();
    EXPECT_LE(ArenaHeldBytes() - heldBefore_, kArenaPageBytes);
}

// A large parse has chunks made ready ahead on other threads: its blocks come from them
// whole, and what was made and not used is neither held nor resident once it ends.
TEST_F(ParseArena, ChunksMadeAheadServeALargeParseAndTheRestGoBack) {
    std::vector<void*> blocks;
    {
        ParseArenaScope scope(kMakeAheadFrom);
        blocks = CutTree(6 * kArenaChunkBytes);
    }
    for (void* block : {blocks.front(), blocks[blocks.size() / 2], blocks.back()})
        EXPECT_EQ(0x5a, static_cast<unsigned char*>(block)[0]);
    // About 6.6 MB cut (headers and rounding); four or more chunks waiting would show.
    const std::size_t held = ArenaHeldBytes() - heldBefore_;
    EXPECT_GT(held, 6 * kArenaChunkBytes);
    EXPECT_LT(held, 7 * kArenaChunkBytes);
    // The chunk left open for the next parse keeps only the pages by its last block.
    char* const last = static_cast<char*>(blocks.back());
    char* const chunkEnd = reinterpret_cast<char*>((reinterpret_cast<std::uintptr_t>(last) / kArenaChunkBytes + 1) *
                                                   kArenaChunkBytes);
    char* const pastStep = reinterpret_cast<char*>(
        (reinterpret_cast<std::uintptr_t>(last) / (64 * 1024) + 2) * (64 * 1024));
    if (pastStep < chunkEnd) {
        EXPECT_EQ(0u, ResidentPages(pastStep, static_cast<std::size_t>(chunkEnd - pastStep)));
    }
    for (void* block : blocks) ArenaFree(block);
    ReleaseWaitingArenaPages();
    EXPECT_LE(ArenaHeldBytes() - heldBefore_, kArenaPageBytes);
}

#if defined(__SANITIZE_ADDRESS__)
TEST_F(ParseArena, AFreedBlockIsPoisoned) {
    void* block = nullptr;
    {
        ParseArenaScope scope;
        block = ArenaMalloc(48);
        void* next = ArenaMalloc(48);
        ArenaFree(block);
        ArenaFree(next);
    }
    EXPECT_DEATH(static_cast<volatile char*>(block)[3] = 1, "use-after-poison");
}
#endif
