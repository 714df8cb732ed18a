/*
 * Routes SQLite's allocations through malloc with a 16-byte header in front of each block that
 * records its size. It keeps at most one freed block of 1 MiB or more in a slot guarded by a
 * mutex. MemMalloc takes the slot's block for a large request that it fits closely, MemFree swaps
 * a large block into the slot and frees whatever the slot held, and ReleaseDbMemoryCache empties
 * it. LargeAllocations counts the large requests the slot did not serve. InstallDbMemoryAllocator
 * must run before SQLite starts.
 */
#include "platform/sqlite/UDbMemory.h"

#include <sqlite3.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <utility>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {
// Every block starts with a header holding its usable size; the header keeps
// the 16-byte alignment of malloc for the caller's part.
constexpr size_t HeaderSize = 16;
// Requests of this size and more take part in the reuse.
constexpr int LargeBlockSize = 1 << 20;

// Guards CachedBlock only; LargeAllocations is atomic and is read without it.
std::mutex CacheMutex;
void* CachedBlock = nullptr;  // the header address of the kept block
std::atomic<long long> LargeAllocations{0};

// The size is an int at the very start of the header; the rest of the 16 bytes is padding.
int& StoredSize(void* header)
{
    return *static_cast<int*>(header);
}

void* UserPart(void* header)
{
    return static_cast<char*>(header) + HeaderSize;
}

void* HeaderOf(void* user)
{
    return static_cast<char*>(user) - HeaderSize;
}

void* NewBlock(int size)
{
    void* header = std::malloc(HeaderSize + static_cast<size_t>(size));
    if (!header)
        return nullptr;
    StoredSize(header) = size;
    return UserPart(header);
}

void* MemMalloc(int size)
{
    // Requests under 1 MiB never touch the slot or the counter.
    if (size >= LargeBlockSize) {
        void* kept = nullptr;
        {
            // The slot is emptied under the lock, so the block is reused or freed outside it and
            // no two threads get the same block.
            std::lock_guard<std::mutex> lock(CacheMutex);
            kept = CachedBlock;
            CachedBlock = nullptr;
        }
        if (kept) {
            // Reuse when it fits without wasting more than half of it.
            const int keptSize = StoredSize(kept);
            // Example: a kept 4 MiB block serves a 3 MiB request (1 MiB spare, at most 2 MiB
            // allowed), but not a 1 MiB request (3 MiB spare), which frees it.
            if (keptSize >= size && keptSize - size <= keptSize / 2)
                return UserPart(kept);
            std::free(kept);
        }
        ++LargeAllocations;
    }
    return NewBlock(size);
}

void MemFree(void* user)
{
    if (!user)
        return;
    void* header = HeaderOf(user);
    if (StoredSize(header) >= LargeBlockSize) {
        std::lock_guard<std::mutex> lock(CacheMutex);
        // After the swap, header holds the block the slot held before (or null), and the free
        // below releases that one.
        std::swap(CachedBlock, header);
    }
    std::free(header);
}

void* MemRealloc(void* user, int size)
{
    // Realloc bypasses the slot; the header is rewritten with the new requested size.
    void* header = std::realloc(HeaderOf(user), HeaderSize + static_cast<size_t>(size));
    if (!header)
        return nullptr;
    StoredSize(header) = size;
    return UserPart(header);
}

int MemSize(void* user)
{
    // A reused block reports its kept size, which can be up to twice the request.
    return user ? StoredSize(HeaderOf(user)) : 0;
}

int MemRoundup(int size)
{
    // Rounds up to a multiple of 8: 13 gives 16, 16 stays 16.
    return (size + 7) & ~7;
}

int MemInit(void*)
{
    return SQLITE_OK;
}

void MemShutdown(void*)
{
    ReleaseDbMemoryCache();
}
}

bool InstallDbMemoryAllocator()
{
    // The static initializer runs once, even with concurrent callers; every later call returns the
    // first result.
    static const bool installed = [] {
        // Field order follows sqlite3_mem_methods; no application data is passed, so MemInit and
        // MemShutdown ignore their argument.
        static const sqlite3_mem_methods methods = {MemMalloc,  MemFree, MemRealloc,  MemSize,
                                                    MemRoundup, MemInit, MemShutdown, nullptr};
        // sqlite3_config fails once SQLite is initialized, and this returns false.
        return sqlite3_config(SQLITE_CONFIG_MALLOC, &methods) == SQLITE_OK;
    }();
    return installed;
}

void ReleaseDbMemoryCache()
{
    void* kept = nullptr;
    {
        std::lock_guard<std::mutex> lock(CacheMutex);
        // The block is taken out under the lock and freed outside it.
        std::swap(CachedBlock, kept);
    }
    std::free(kept);
}

long long DbMemoryCacheSize()
{
    std::lock_guard<std::mutex> lock(CacheMutex);
    return CachedBlock ? StoredSize(CachedBlock) : 0;
}

long long DbMemoryLargeAllocations()
{
    return LargeAllocations;
}

// Frees in order: the connection's cache, the kept block, SQLite's own spare memory, then the C
// library's heap.
void GiveBackFreedMemory(sqlite3* db)
{
    if (db)
        sqlite3_db_release_memory(db);
    ReleaseDbMemoryCache();
    // Asks SQLite to free up to 1 GiB of memory it can let go.
    sqlite3_release_memory(1 << 30);
#if defined(__GLIBC__)
    // Returns free heap memory to the system on glibc.
    malloc_trim(0);
#endif
}
