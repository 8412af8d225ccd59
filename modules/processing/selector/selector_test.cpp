#include <gtest/gtest.h>
TEST(R,P){}
