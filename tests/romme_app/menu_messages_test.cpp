#include "MessageMenusKiv.h"

#include <gtest/gtest.h>

TEST(MenuMessages, Placeholder) { SUCCEED(); }
