// The window's blit: the whole 640 x 480 picture drawn into a surface of 4 bytes a pixel
// (the X server's 24-bit visual), at the factors 1 and 2 a window takes on a desktop.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "emulation/screen_state.h"
#include "frontend/window/window_blit.h"

namespace kelvanto {
namespace {

void BM_BlitWholePicture(benchmark::State& state) {
  const int factor = static_cast<int>(state.range(0));
  std::vector<std::uint8_t> picture(SCREEN_WIDTH * SCREEN_HEIGHT);
  std::mt19937 random(7);
  for (auto& index : picture) index = static_cast<std::uint8_t>(random() % 16);
  const std::uint32_t colours[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                     0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                     0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  const int width = SCREEN_WIDTH * factor, height = SCREEN_HEIGHT * factor;
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
  const PixelRows target{pixels.data(), width * 4, width, height, 4};
  const ChangedArea area{0, 0, SCREEN_WIDTH, SCREEN_HEIGHT};
  const PicturePlace place{factor, 0, 0, width, height};
  for (auto _ : state) {
    blit_picture(picture.data(), area, place, colours, target);
    benchmark::DoNotOptimize(pixels.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * width * height * 4);
}
BENCHMARK(BM_BlitWholePicture)->Arg(1)->Arg(2);

}  // namespace
}  // namespace kelvanto
