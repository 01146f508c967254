// The frame that first draws a picture from a server: its texture made and filled, and its
// copy over a full 1920x1080 screen. Each iteration draws a picture the renderer has not seen.
//
// BM_FirstPicture/R/W/H   a decoded W x H picture as it reaches the renderer (from the house
//                         ads' worker, so already fitted: see rt::kMaxShownPictureSide).
//                         R 0: SDL's software renderer over a memory surface (the snapshots'),
//                         R 1: a window's renderer, the one the game opens (needs a display:
//                         `xvfb-run -a build/release/bench_picture`; skipped without one).
// BM_DecodeAndFit/W/H     on the worker: a W x H JPEG decoded and fitted for the screen.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <stb_image_write.h>

#include "frontend/DrawList.h"
#include "frontend/SdlRenderer.h"
#include "platform/Picture.h"

namespace {

constexpr int kScreenW = 1920, kScreenH = 1080;

std::shared_ptr<rt::Picture> Noise(int width, int height) {
  auto p = std::make_shared<rt::Picture>();
  p->width = width;
  p->height = height;
  p->rgba.resize(static_cast<size_t>(width) * height * 4);
  std::uint32_t x = 2463534242u;
  for (auto& byte : p->rgba) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    byte = static_cast<std::uint8_t>(x);
  }
  return p;
}

struct Target {
  SDL_Window* window = nullptr;
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  ~Target() {
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    if (surface) SDL_FreeSurface(surface);
  }
};

void BM_FirstPicture(benchmark::State& state) {
  const bool window = state.range(0) == 1;
  const int width = static_cast<int>(state.range(1)), height = static_cast<int>(state.range(2));
  Target target;
  if (window) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      state.SkipWithError("no display (run under xvfb-run)");
      return;
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    target.window = SDL_CreateWindow("bench", 0, 0, kScreenW, kScreenH, SDL_WINDOW_HIDDEN);
    if (target.window)
      target.renderer = SDL_CreateRenderer(target.window, -1, SDL_RENDERER_ACCELERATED);
    if (target.window && !target.renderer)
      target.renderer = SDL_CreateRenderer(target.window, -1, SDL_RENDERER_SOFTWARE);
  } else {
    target.surface =
        SDL_CreateRGBSurfaceWithFormat(0, kScreenW, kScreenH, 32, SDL_PIXELFORMAT_RGBA32);
    if (target.surface) target.renderer = SDL_CreateSoftwareRenderer(target.surface);
  }
  if (!target.renderer) {
    state.SkipWithError((std::string("no renderer: ") + SDL_GetError()).c_str());
    return;
  }
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(target.renderer, &info);
  state.SetLabel(info.name);
  {
    fe::SdlRenderer renderer(target.renderer);
    fe::DrawList list;
    for (auto _ : state) {
      state.PauseTiming();
      list.Clear(kScreenW, kScreenH);
      list.Picture({0, 0, kScreenW, kScreenH}, Noise(width, height), {1, 1, 1, 1});
      state.ResumeTiming();
      renderer.Draw(list);
      SDL_RenderPresent(target.renderer);
    }
  }
}
BENCHMARK(BM_FirstPicture)
    ->ArgsProduct({{0, 1}, {4096}, {4096}})
    ->Args({0, 2048, 2048})
    ->Args({1, 2048, 2048})
    ->Args({0, 2048, 1152})
    ->Args({1, 2048, 1152})
    ->Args({1, 1024, 1024})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(8);

std::string Jpeg(int width, int height) {
  const auto p = Noise(width, height);
  std::vector<unsigned char> rgb(static_cast<size_t>(width) * height * 3);
  for (size_t i = 0, j = 0; i < rgb.size(); i += 3, j += 4) {
    rgb[i] = p->rgba[j];
    rgb[i + 1] = p->rgba[j + 1];
    rgb[i + 2] = p->rgba[j + 2];
  }
  std::string out;
  stbi_write_jpg_to_func(
      [](void* c, void* d, int n) {
        static_cast<std::string*>(c)->append(static_cast<char*>(d), static_cast<size_t>(n));
      },
      &out, width, height, 3, rgb.data(), 60);
  return out;
}

void BM_DecodeAndFit(benchmark::State& state) {
  const std::string jpeg = Jpeg(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(jpeg.data()), jpeg.size());
  for (auto _ : state) {
    const rt::DecodedPicture decoded = rt::DecodePicture(bytes);
    if (!decoded.picture) {
      state.SkipWithError(decoded.error.c_str());
      return;
    }
    benchmark::DoNotOptimize(decoded.picture->rgba.data());
  }
}
BENCHMARK(BM_DecodeAndFit)
    ->Args({2048, 2048})
    ->Args({4096, 4096})
    ->Args({4000, 3000})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
