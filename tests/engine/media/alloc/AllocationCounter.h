#pragma once
#include <cstddef>

namespace testing_support {
// Number of global operator new calls made by this program so far.
std::size_t allocationCount();
}
