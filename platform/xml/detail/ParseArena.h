// A memory region of its own for the trees libxml2 builds while it parses.
//
// A document's tree is made in one go by the parser and freed node by node while the
// editor reads its paragraphs into lines, and the lines are allocated in the same
// moments. Taken from the general heap, the tree's freed nodes leave holes smaller than
// a page between the lines' blocks: the system cannot take them back, and a large
// document kept its tree's size resident long after the tree was gone.
//
// While a ParseArenaScope lives on a thread, libxml2's allocations of that thread up to
// kLargestBlock bytes are cut in sequence from chunks of one reserved address range
// (the arena). Each page of the arena counts the blocks that lie on it; a page whose
// blocks are all freed, and on which no block will be cut again, goes back to the
// system (in batches of kReleaseBatchPages). A chunk whose pages have all gone back is
// used again. Everything outside a scope, and every larger block, is the heap's as
// before; the allocator tells the two apart by address, so a block may be freed or
// resized on any thread, in or out of a scope.
//
// InstallParseArena() makes these functions libxml2's allocator. Under AddressSanitizer
// a block's bytes are poisoned while it is free, and the arena is a root region of the
// leak checker.
#pragma once

#include <cstddef>

namespace xml::detail {

inline constexpr std::size_t kArenaPageBytes = 4096;
inline constexpr std::size_t kArenaChunkBytes = 1024 * 1024;
inline constexpr std::size_t kLargestBlock = 32 * 1024;
inline constexpr std::size_t kReleaseBatchPages = 64;
// The parse of this much markup or more (its tree takes about ten times as much) has
// chunks made ready ahead of it on a helper thread.
inline constexpr std::size_t kMakeAheadFrom = 256 * 1024;

// Hands libxml2's memory functions to the arena (once; later calls do nothing). Without
// an address range to reserve, the heap serves everything, as without it.
void InstallParseArena();

// While one lives on a thread, that thread's small libxml2 allocations come from the
// arena. Scopes nest. markupBytes: the size of what is parsed in the scope; from
// kMakeAheadFrom the outermost scope has chunks made ready ahead while it lives.
class ParseArenaScope {
public:
    explicit ParseArenaScope(std::size_t markupBytes = 0);
    ~ParseArenaScope();
    ParseArenaScope(const ParseArenaScope&) = delete;
    ParseArenaScope& operator=(const ParseArenaScope&) = delete;
};

// The allocator itself (libxml2's malloc, realloc, free and strdup once installed).
void* ArenaMalloc(std::size_t size);
void* ArenaRealloc(void* block, std::size_t size);
void ArenaFree(void* block);
char* ArenaStrdup(const char* text);

// True when the block was cut from the arena.
bool IsArenaBlock(const void* block);

// Pages of the arena the process holds now (touched, not given back), in bytes; the
// blocks the arena hands out are not heap blocks, so whoever counts memory adds this.
std::size_t ArenaHeldBytes();

// Told of every change of ArenaHeldBytes(), from any thread; null stops it.
using ArenaObserver = void (*)(std::ptrdiff_t change);
void SetArenaObserver(ArenaObserver observer);

// Gives back at once the pages waiting for a batch.
void ReleaseWaitingArenaPages();

}  // namespace xml::detail
