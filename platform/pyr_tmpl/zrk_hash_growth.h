// Growth functions of the hash tables: bucket counts for a wanted size.
#pragma once

#include <cstdint>

// Smallest prime at or above n (2 for n <= 2); the largest 32-bit prime when none fits.
uint32_t zrk_hash_next_prime(uint32_t n);

// Bucket count for a chained table that needs at least `wanted` buckets: a prime at or
// above wanted plus half of it.
uint32_t zrk_hash_50_percent_increase_size(uint32_t wanted);

// The light tables: their first bucket count, and the next one after `buckets`.
uint32_t zrk_hash_lite_get_next_prime(uint32_t n);
uint32_t zrk_hash_lite_50_percent_increase_size(uint32_t buckets);
