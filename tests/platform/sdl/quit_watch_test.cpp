#include "platform/sdl/quit_watch.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include "support/address_space.h"

namespace {

// With its thread, a SIGTERM ends the process after the grace, with status 0.
TEST(QuitWatch, ASignalEndsTheProcessWithStatus0) {
  EXPECT_EXIT(
      {
        quitWatchStart();
        std::raise(SIGTERM);
        if (!quitWatchSignalled()) std::_Exit(1);
        for (;;) pause();
      },
      testing::ExitedWithCode(0), "");
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// Sanitizers reserve far more address space up front, so this test runs in the plain builds.
// No room for the watch's thread: a line says so, and a signal ends the process at once, even
// where some other handler (SDL's) had been set.
TEST(QuitWatch, WithoutItsThreadSaysSoAndSignalsEndTheProcess) {
  EXPECT_EXIT(
      {
        std::signal(SIGTERM, [](int) {});
        limitAddressSpace(1 << 20);
        quitWatchStart();
        std::raise(SIGTERM);
        std::_Exit(quitWatchSignalled() ? 1 : 2);
      },
      testing::KilledBySignal(SIGTERM), "^maruk: no quit watch: .+\n$");
}
#endif

}  // namespace
