// Memory that is read at random a few bytes at a time (the registry's nodes and its table of
// names): taken in pieces aligned to a large page and marked for large pages where the system
// has them, so that a walk over a large site misses far less in the TLB. A piece smaller than a
// large page, and any piece where the system has none, is ordinary memory.
#ifndef WEBTRAWL_COMMON_LARGE_PAGES_H_
#define WEBTRAWL_COMMON_LARGE_PAGES_H_

#include <cstddef>
#include <memory>
#include <utility>

namespace webtrawl {

// The size of a large page.
inline constexpr std::size_t kLargePage = std::size_t{2} << 20;
// The alignment of what AllocateLarge gives below a large page.
inline constexpr std::size_t kLineAlignment = 64;

// `bytes` bytes (more than 0), their content undefined, aligned to kLineAlignment; a piece of
// nearly a large page or more is aligned to kLargePage and takes whole large pages. Throws
// std::bad_alloc when there is no memory.
void* AllocateLarge(std::size_t bytes);
// Gives back what AllocateLarge(bytes) gave.
void FreeLarge(void* at, std::size_t bytes);

// A fixed number of T, each made as T() is, in memory from AllocateLarge; moved, never copied.
template <typename T>
class LargeArray {
  static_assert(alignof(T) <= kLineAlignment);

 public:
  LargeArray() = default;
  explicit LargeArray(std::size_t size) {
    if (size == 0) return;
    T* const at = static_cast<T*>(AllocateLarge(size * sizeof(T)));
    std::uninitialized_value_construct_n(at, size);
    data_ = at;
    size_ = size;
  }
  LargeArray(LargeArray&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}
  LargeArray& operator=(LargeArray&& other) noexcept {
    if (this != &other) {
      Release();
      data_ = std::exchange(other.data_, nullptr);
      size_ = std::exchange(other.size_, 0);
    }
    return *this;
  }
  ~LargeArray() { Release(); }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T& operator[](std::size_t i) { return data_[i]; }
  const T& operator[](std::size_t i) const { return data_[i]; }
  T* begin() { return data_; }
  T* end() { return data_ + size_; }

 private:
  void Release() {
    if (data_ == nullptr) return;
    std::destroy_n(data_, size_);
    FreeLarge(data_, size_ * sizeof(T));
    data_ = nullptr;
    size_ = 0;
  }
  T* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace webtrawl

#endif  // WEBTRAWL_COMMON_LARGE_PAGES_H_
