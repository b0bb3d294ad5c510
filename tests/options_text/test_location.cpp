/*
 * Registers one empty test that passes whenever the program runs.
 */
#include <gtest/gtest.h>
TEST(Location, Placeholder) {}
