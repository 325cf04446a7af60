// Process-wide heap settings for a run over a large input.
#pragma once

#include <cstddef>
#include <memory>
#include <utility>

namespace brix::host {

// Sets up this process's heap for the records of a header or a database of tens of megabytes: large
// blocks stay in the heap, freed memory stays for reuse by the next parse instead of going back to the
// kernel, and the heap grows in large steps that the kernel may back with huge pages (far fewer page
// faults). Jobs call it just before they read such an input; only the first call in a process does
// anything, and it changes no result. Does nothing under an allocator of its own (the sanitizers')
// beyond the malloc settings.
void PrepareHeapForLargeInputs();

// Asks that the whole large pages inside [data, data + size) be backed by large pages where the system
// offers them on request (a buffer of tens of megabytes then costs a few page faults, not thousands).
// A hint only: nothing changes where it is not offered.
void AdviseLargePages(void* data, size_t size);

// Keeps `object` until the process ends instead of destroying it now: the records of a large header
// are hundreds of thousands of small blocks, and freeing them one by one just before the process
// ends only costs time. Use it for an object whose destructor only frees memory. The object stays
// reachable from a static (so a leak checker does not count it); keeping another object of the same
// type destroys the one kept before, so a process that runs a job many times (a test) keeps one.
template <class T>
void KeepUntilExit(std::unique_ptr<T> object) {
  static auto* const kept = new std::unique_ptr<T>();  // never destroyed
  *kept = std::move(object);
}

}  // namespace brix::host
