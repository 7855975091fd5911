// Block pool: recycled memory for things made and unmade all through play,
// such as the frames of timed routines. Freed blocks wait on a free list per
// size class and are handed out again, so steady play asks the heap for
// nothing once the busiest moment so far has passed. Memory the pool took is
// kept until the process ends. Game thread only.
#pragma once

#include <cstddef>

namespace tt::block_pool {

void* Allocate(std::size_t size);                      // aligned for any type; throws bad_alloc
void Release(void* block, std::size_t size) noexcept;  // `size` as given to Allocate

std::size_t BlockSize(std::size_t size);  // what a request of `size` really takes
std::size_t freeBlocks();                 // blocks waiting to be reused, all classes

}  // namespace tt::block_pool
