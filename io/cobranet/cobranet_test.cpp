#include "io/cobranet/cobranet.h"
#include <gtest/gtest.h>
TEST(Cobranet, Placeholder) {}
