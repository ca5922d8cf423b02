// Ctrl-Break from outside: SIGINT, SIGTERM and SIGHUP act as Ctrl-Break at the next console
// write, also when the console reaches no terminal, so that a signal never cuts a file
// operation short.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

#include "console_fixture.h"
#include "shared/console/console.h"

namespace {

TEST(BreakSignal, WithoutATerminalASignalIsCtrlBreakAtTheNextWrite) {
  InstallThrowingExitHook();
  setenv("TORVIK_CONSOLE", "none", 1);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    ConsoleStartUp();
    ASSERT_FALSE(ConsoleIoHasTerminal());
    WriteText("before");
    std::raise(signal);  // without a handler the test program itself would end here
    try {
      WriteText("after");
      ADD_FAILURE() << "the write went on after signal " << signal;
    } catch (const ProgramEnded& end) {
      EXPECT_EQ(end.status, 255) << signal;
      EXPECT_FALSE(end.runError) << signal;
    }
    EXPECT_EQ(RowText(1, 1, 9), "before^C ") << signal;
  }
}

}  // namespace
