#pragma once
// Bytes of key material: kept in the cryptographic library's secure heap (locked in
// memory where the heap is set up) and zeroed when freed.

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include <openssl/crypto.h>

namespace net {

template <typename T>
struct SecureAllocator {
  using value_type = T;

  SecureAllocator() = default;
  template <typename U>
  SecureAllocator(const SecureAllocator<U>&) noexcept {}

  T* allocate(size_t n) {
    void* p = OPENSSL_secure_malloc(n * sizeof(T));
    if (p == nullptr) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, size_t n) noexcept { OPENSSL_secure_clear_free(p, n * sizeof(T)); }

  template <typename U>
  bool operator==(const SecureAllocator<U>&) const noexcept { return true; }
};

using SecureBytes = std::vector<uint8_t, SecureAllocator<uint8_t>>;

}  // namespace net
