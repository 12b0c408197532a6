// Runs the leak check when the last test is done rather than at exit.
//
// At exit, the thread pool behind OpenCV's networks lets its workers go without waiting for them, and the leak
// checker, which stops every thread to scan its stack, can crash on one that is halfway through ending. Checking
// while the workers still sit idle sees the same memory: whatever the program keeps for good is reachable from its
// globals then as well. The check at exit is skipped once this one has run.
//
// Mesa's software renderer behind the GPU tests keeps a rasterizer thread for every core and one that writes its
// shader cache, and the checker has crashed scanning them even while they sat idle. Under the checker the renderer
// draws on the calling thread and keeps no cache, so that no thread of its own is left to scan; either can still be
// set from outside.
#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#define ZENTROVA_CHECKS_LEAKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZENTROVA_CHECKS_LEAKS 1
#endif
#endif

#ifdef ZENTROVA_CHECKS_LEAKS
#include <sanitizer/lsan_interface.h>

#include <cstdlib>

namespace {

[[maybe_unused]] const bool kRendererOnTheCallingThread = [] {
    setenv("LP_NUM_THREADS", "0", 0);
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    return true;
}();

class LeakCheckAfterTheTests final : public testing::Environment {
public:
    void TearDown() override { __lsan_do_leak_check(); }
};

[[maybe_unused]] testing::Environment* const kLeakCheck = testing::AddGlobalTestEnvironment(new LeakCheckAfterTheTests);

}  // namespace
#endif
