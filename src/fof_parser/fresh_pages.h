#pragma once
// Large fresh outputs (sample columns, the record's points, its text) have their memory backed
// before they are written: large pages asked for, and every page backed by several threads at
// once. Left to the writes, one thread would take the page faults one page at a time, and on a
// virtual machine each fault is many times dearer than the write it precedes.
#include <cstddef>
#include <initializer_list>
#include <span>

namespace pacewise::fof {

// Backs every page of [start, start + size) on as many threads as the cores serve, a large page
// each at least: populated in one call each where the system can, else a zero byte written into
// every page. The bytes there are meant to be overwritten: nothing may hold values in them yet.
void back_fresh_pages(void* start, std::size_t size);

// Several outputs at once, their pages shared among the same threads.
struct FreshBytes {
  void* start;
  std::size_t size;
};
void back_fresh_pages(std::span<const FreshBytes> parts);
inline void back_fresh_pages(std::initializer_list<FreshBytes> parts) {
  back_fresh_pages(std::span<const FreshBytes>(parts.begin(), parts.size()));
}

}  // namespace pacewise::fof
