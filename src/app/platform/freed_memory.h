#pragma once

namespace quarry::FreedMemory {

// Hands the pages that the allocator holds free back to the system. glibc keeps what the
// threads of a scan freed in its arenas, and a window that scans again and again would grow by
// that much every run; called when a run ends. Takes a few milliseconds at most: it walks the
// free lists, not the memory in use.
void giveBack();

} // namespace quarry::FreedMemory
