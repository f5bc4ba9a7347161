#pragma once
// A string grown to a length whose bytes are all about to be written: resizing would first
// fill them, one thread writing over every page of a text hundreds of megabytes long.
#include <cstddef>
#include <string>

namespace pacewise {

// Grows `text` to `size` bytes, lets write(data) write them from data() on and answer how many
// of them it kept (at most `size`), and cuts the text there.
template <typename Write>
void resize_unfilled(std::string& text, std::size_t size, Write&& write) {
#if defined(__cpp_lib_string_resize_and_overwrite)
  text.resize_and_overwrite(size, [&write](char* data, std::size_t) { return write(data); });
#else
  text.resize(size);
  text.resize(write(text.data()));
#endif
}

}  // namespace pacewise
