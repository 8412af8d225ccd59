#include "io/loopback/loopback.h"
#include <gtest/gtest.h>
TEST(Loopback, Placeholder) {}
