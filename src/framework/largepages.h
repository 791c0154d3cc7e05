#pragma once

#include <cstddef>

namespace fw {

// A buffer of many megabytes about to be written from end to end (a tall
// picture, a text view's pages) asks for large pages, so filling it takes a few hundred page
// faults instead of tens of thousands, each costly, more so on a virtual
// machine. A hint only: nothing changes where it is not taken.
void AdviseLargePages(void* buffer, std::size_t bytes);

} // namespace fw
