// The programs as they are built, read back with binutils: position-independent, relocated
// once and then read-only (full RELRO), with stack canaries and, in an optimised build, the
// checked string and memory calls; and, linked static, with no program interpreter and no
// library to load.
#include <gtest/gtest.h>

#include <string>

#include "tests/package/package_fixture.h"

namespace {

class Hardening : public ::testing::TestWithParam<std::string> {};

TEST_P(Hardening, IsPositionIndependentWithFullRelroAndCanaries) {
  if (!Have("readelf") || !Have("nm")) GTEST_SKIP() << "binutils is missing";
  const std::string program = Quoted(std::string(TORVIK_BIN_DIR) + "/" + GetParam());
  std::string header, dynamic, segments, symbols;
  ASSERT_EQ(Shell("readelf -h " + program, &header), 0) << header;
  ASSERT_EQ(Shell("readelf -d " + program, &dynamic), 0) << dynamic;
  ASSERT_EQ(Shell("readelf -lW " + program, &segments), 0) << segments;
  ASSERT_EQ(Shell("nm " + program, &symbols), 0);

  EXPECT_NE(header.find("DYN (Position-Independent Executable file)"), std::string::npos) << header;
  EXPECT_NE(dynamic.find("BIND_NOW"), std::string::npos) << dynamic;
  EXPECT_NE(dynamic.find("PIE"), std::string::npos) << dynamic;
  EXPECT_NE(segments.find("GNU_RELRO"), std::string::npos) << segments;
  // Every unit of ours was compiled with canaries, as the compiler recorded in the debug
  // information (glibc's own canary routine is in every static program, so its symbol proves
  // nothing). A build without debug information has nothing to read here.
  std::string producers;
  ASSERT_EQ(Shell("readelf --debug-dump=info " + program +
                      " | sed -n 's/.*DW_AT_producer.*: GNU/GNU/p' | sort -u",
                  &producers),
            0);
  int ours = 0;
  for (size_t at = 0, end; (end = producers.find('\n', at)) != std::string::npos; at = end + 1) {
    const std::string producer = producers.substr(at, end - at);
    // Ours are C++20; the sanitizers' runtime pieces linked in are built otherwise.
    if (producer.find(" -std=c++20") == std::string::npos) continue;
    ++ours;
    EXPECT_NE(producer.find(" -fstack-protector-strong"), std::string::npos) << producer;
  }
  if (!producers.empty()) {
    EXPECT_GT(ours, 0) << producers;
  }
#if defined(_FORTIFY_SOURCE)
  EXPECT_NE(symbols.find("_chk\n"), std::string::npos) << "no checked call was built in";
#endif
#if TORVIK_STATIC_PROGRAMS
  EXPECT_EQ(segments.find("INTERP"), std::string::npos) << segments;
  EXPECT_EQ(dynamic.find("(NEEDED)"), std::string::npos) << dynamic;
#endif
}

INSTANTIATE_TEST_SUITE_P(ShippedPrograms, Hardening,
                         ::testing::Values("flagmgr", "flagdoor", "doscmd", "pkzip"),
                         [](const auto& program) { return program.param; });

}  // namespace
