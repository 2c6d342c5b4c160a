// GDI+ runs once for the whole test program, as it does once for the whole product.
#include "UiTestSupport.h"

namespace {
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new uitest::ToolkitEnvironment);
}  // namespace
