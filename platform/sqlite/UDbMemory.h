#pragma once
// SQLite's memory allocator for this program.
//
// SQLite reads every large value that lies on overflow pages into a newly
// allocated buffer, once per row. With the C library's allocator each such
// buffer of more than a few MiB is a fresh memory mapping, so every page of
// it faults in again: reading a 50 MiB object cost several times the reading
// itself. This allocator keeps the last large buffer that SQLite freed and
// hands it out again for the next large request that fits, so a job that
// reads row after row reuses one buffer. At most one such buffer is kept.

struct sqlite3;

// Installs the allocator; runs once, before SQLite is first used (later it
// cannot be installed and SQLite keeps its own; nothing else changes).
// True when this allocator serves SQLite.
bool InstallDbMemoryAllocator();
// Frees the kept buffer (a job calls it when it ends).
void ReleaseDbMemoryCache();
// Gives back to the system what a large value left behind once it is no
// longer shown: the connection's unused page-cache memory (when db is given),
// the kept buffer, what SQLite can free on its own, and the C library's free
// heap memory (where it can trim it).
void GiveBackFreedMemory(sqlite3* db = nullptr);
// Bytes held in the kept buffer, and the number of large buffers allocated
// anew since the start (for tests).
long long DbMemoryCacheSize();
long long DbMemoryLargeAllocations();
