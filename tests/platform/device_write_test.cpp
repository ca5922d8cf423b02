// Writes to a device that takes nothing give up after the device write timeout.
#include "platform/device_write.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "platform/dos_error.h"
#include "platform/dos_file.h"
#include "tests/support/dos_error_print.h"

namespace {

// Holds the timeout variable for one scope; null means unset, which is distinct from an empty
// value. The destructor unsets it rather than restoring an earlier value, so a setting from
// outside does not survive the first use.
class ScopedTimeout {
 public:
  explicit ScopedTimeout(const char* value) {
    if (value) {
      setenv("TORVIK_WRITE_TIMEOUT", value, 1);
    } else {
      unsetenv("TORVIK_WRITE_TIMEOUT");
    }
  }
  ~ScopedTimeout() { unsetenv("TORVIK_WRITE_TIMEOUT"); }
};

// Fractions count, so "0.5" gives 500 ms; zero, negative, empty or partly numeric text such as
// "1x" falls back to 10000 ms.
TEST(DeviceWrite, TimeoutComesFromTheVariableInSeconds) {
  const struct {
    const char* value;
    int ms;
  } cases[] = {{nullptr, 10000}, {"", 10000},   {"2", 2000},    {"0.5", 500},
               {"0", 10000},     {"-3", 10000}, {"abc", 10000}, {"1x", 10000}};
  for (const auto& c : cases) {
    ScopedTimeout timeout(c.value);
    EXPECT_EQ(DeviceWriteTimeoutMs(), c.ms) << (c.value ? c.value : "unset");
  }
}

TEST(DeviceWrite, APortThatTakesNothingFailsWithAWriteFaultAndStaysBlocking) {
  int master = -1;
  int slave = -1;
  char slaveName[128] = {};
  ASSERT_EQ(openpty(&master, &slave, slaveName, nullptr, nullptr), 0);
  termios modes{};
  tcgetattr(slave, &modes);
  cfmakeraw(&modes);
  tcsetattr(slave, TCSANOW, &modes);
  // Leads the name COM3 to the pseudo-terminal, so it has to be set before DosOpen.
  setenv("TORVIK_COM3", slaveName, 1);
  ScopedTimeout timeout("0.1");
  DosFile port;
  ASSERT_EQ(DosOpen(port, "COM3", DosAccess::Write), DosError::Ok);

  // Nobody reads the master: the line fills, and a write then runs out of time.
  const std::string block(4096, 'x');
  DosError code = DosError::Ok;
  size_t put = 0;
  // The bound ends the loop after 1000 blocks, about 4 MB, if writes keep succeeding; the check on
  // the code then fails instead of the test hanging.
  for (int i = 0; i < 1000 && code == DosError::Ok; ++i) {
    code = DosWrite(port, block.data(), block.size(), &put);
  }
  EXPECT_EQ(code, DosError::WriteFault);
  // `put` is from the last call alone, the one that failed, so it must fall short of 4096.
  EXPECT_LT(put, block.size());
  EXPECT_EQ(fcntl(port.fd, F_GETFL) & O_NONBLOCK, 0);
  EXPECT_EQ(DosClose(port), DosError::Ok);
  close(slave);
  close(master);
  unsetenv("TORVIK_COM3");
}

}  // namespace
