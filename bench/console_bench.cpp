// The console's cost: filling the model with a screen of text, and bringing a terminal up to
// date from it (a whole first frame, and a frame where one line changed), with the bytes that
// go to the terminal per frame.
#include <benchmark/benchmark.h>

#include <cstddef>

#include "shared/console/console.h"
#include "shared/console/screen_render.h"
#include "tests/seams/console_seam.h"

namespace {

struct Counted {
  size_t bytes = 0;
};

void CountBytes(const char*, size_t size, void* context) {
  static_cast<Counted*>(context)->bytes += size;
}

// 80 characters of a listing line, two versions so that a change can alternate.
constexpr char kLineA[] =
    "JOHN SMITH                     C:\\FILES\\NEWS.ZIP                     YES        ";
constexpr char kLineB[] =
    "MARY JONES                     C:\\FILES\\GAMES.ZIP                    NO         ";
static_assert(sizeof kLineA - 1 == 80 && sizeof kLineB - 1 == 80);

// A full screen: 24 rows of 80 and 79 on the last row (its last cell would scroll).
void WriteScreen() {
  ClearWindow();
  for (int row = 1; row <= kMinScreenRows; ++row) {
    MoveCursor(1, row);
    SetForeground(static_cast<uint8_t>(row % 2 ? 11 : 15));
    WriteText(std::string_view(kLineA, row < kMinScreenRows ? 80 : 79));
  }
}

void BM_WriteFullScreenIntoModel(benchmark::State& state) {
  ConsoleStartUpForTest();
  for (auto _ : state) {
    WriteScreen();
    benchmark::DoNotOptimize(Console.cells[24][0]);
  }
  state.SetItemsProcessed(state.iterations() * (80 * 25 - 1));
}
BENCHMARK(BM_WriteFullScreenIntoModel);

void BM_RenderFirstFrame(benchmark::State& state) {
  ConsoleStartUpForTest();
  WriteScreen();
  SetRenderSize(80, 25);
  Counted counted;
  for (auto _ : state) {
    InvalidateScreen();
    RenderScreen(Console, &CountBytes, &counted);
  }
  state.counters["bytes_per_frame"] =
      benchmark::Counter(static_cast<double>(counted.bytes), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RenderFirstFrame);

void BM_RenderOneLineChange(benchmark::State& state) {
  ConsoleStartUpForTest();
  WriteScreen();
  SetRenderSize(80, 25);
  InvalidateScreen();
  Counted first;
  RenderScreen(Console, &CountBytes, &first);
  Counted counted;
  bool flip = false;
  for (auto _ : state) {
    flip = !flip;
    MoveCursor(1, 12);
    WriteText(std::string_view(flip ? kLineB : kLineA, 80));
    RenderScreen(Console, &CountBytes, &counted);
  }
  state.counters["bytes_per_frame"] =
      benchmark::Counter(static_cast<double>(counted.bytes), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RenderOneLineChange);

}  // namespace

BENCHMARK_MAIN();
