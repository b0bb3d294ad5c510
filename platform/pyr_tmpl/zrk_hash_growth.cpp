/*
 * Adds half to a count in 64 bits, caps it at the largest 32-bit prime and walks up to the next
 * prime: 10 grows to 15, then 17.
 */
#include "pyr_tmpl/zrk_hash_growth.h"

namespace {

const uint32_t LARGEST_PRIME = 4294967291u;

bool is_prime(uint32_t n) {
  if (n < 2) return false;
  if (n % 2 == 0) return n == 2;
  // Comparing d with n / d avoids the overflow that d * d could have.
  for (uint32_t d = 3; d <= n / d; d += 2) {
    if (n % d == 0) return false;
  }
  return true;
}

uint32_t half_again(uint32_t n) {
  uint64_t grown = uint64_t(n) + n / 2;
  return grown >= LARGEST_PRIME ? LARGEST_PRIME : uint32_t(grown);
}

}  // namespace

uint32_t zrk_hash_next_prime(uint32_t n) {
  // With this cap the walk meets a prime before n can wrap.
  if (n >= LARGEST_PRIME) return LARGEST_PRIME;
  while (!is_prime(n)) ++n;
  return n;
}

uint32_t zrk_hash_50_percent_increase_size(uint32_t wanted) {
  return zrk_hash_next_prime(half_again(wanted));
}

uint32_t zrk_hash_lite_get_next_prime(uint32_t n) { return zrk_hash_next_prime(n); }

uint32_t zrk_hash_lite_50_percent_increase_size(uint32_t buckets) {
  return zrk_hash_next_prime(half_again(buckets));
}
