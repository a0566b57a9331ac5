#pragma once

namespace quarry::FreedMemory {

// Hands the pages that the allocator holds free back to the system. glibc keeps what the
// threads of a scan freed in its arenas, and a window that scans again and again would grow by
// that much every run; called when a run ends. Takes a few milliseconds at most: it walks the
// free lists, not the memory in use.
void giveBack();

// Every block of a mebibyte or more is mapped on its own and given back the moment it is freed.
// glibc otherwise raises that bound to the size of each large block freed, up to 32 MiB, and
// keeps the freed blocks below it: the sort keys, index buckets and positions of a million hosts
// (8 to 16 MiB each) then stayed resident once freed, some hundreds of MiB at an open's peak. The
// blocks the window's thread takes are new pages each time, a few milliseconds an open. Once per
// process, before the lists grow; again changes nothing.
void giveLargeBlocksBackAtOnce();

} // namespace quarry::FreedMemory
