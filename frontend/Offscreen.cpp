/*
 * Draws the engine's picture without a window, into a memory surface through SDL's software
 * renderer, and can encode the result as a PNG. A draw first makes sure the surface has the
 * engine's screen size, then builds the command list and hands it to the backend. The raster may
 * cut its work into strips, which a pool of helper threads shares with the calling thread.
 * Failures come back as false with the reason in `error`.
 */
#include "frontend/Offscreen.h"

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include <stb_image_write.h>

namespace fe {

// Threads that wait for a frame's strips and take them one by one, with the caller, until
// none is left.
class Workers {
 public:
  explicit Workers(int threads) {
    // Counts from 1 because the caller of `Run` works too: 4 threads means 3 helpers, and 1 or
    // less means none.
    for (int i = 1; i < threads; ++i)
      threads_.emplace_back([this] { Serve(); });
  }
  ~Workers() {
    {
      // Set under the lock, so a helper between testing its condition and falling asleep cannot
      // miss the wake-up and leave the join waiting forever.
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_)
      t.join();
  }
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;

  int threads() const { return static_cast<int>(threads_.size()) + 1; }

  // Returns only once each helper has finished the round. That keeps `task`, held by pointer,
  // alive while they use it, and means `next_` is not reset under a helper still counting. One
  // call at a time: the round's state is shared.
  void Run(int count, const std::function<void(int)>& task) {
    {
      std::lock_guard lock(mutex_);
      task_ = &task;
      count_ = count;
      next_ = 0;
      busy_ = static_cast<int>(threads_.size());
      ++round_;
    }
    wake_.notify_all();
    Take(task, count);
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return busy_ == 0; });
    task_ = nullptr;
  }

 private:
  void Take(const std::function<void(int)>& task, int count) {
    // The atomic counter gives each index to one thread. Each thread stops on its first index past
    // the end, so with a count of 8 and 4 threads `next_` finishes at 12.
    for (int i = next_++; i < count; i = next_++)
      task(i);
  }
  void Serve() {
    uint64_t seen = 0;
    for (;;) {
      const std::function<void(int)>* task = nullptr;
      int count = 0;
      {
        std::unique_lock lock(mutex_);
        // Comparing rounds lets a helper that was still busy starting join a round announced
        // before it slept, and keeps it from joining the same one twice.
        wake_.wait(lock, [&] { return stop_ || round_ != seen; });
        if (stop_) return;
        seen = round_;
        task = task_;
        count = count_;
      }
      Take(*task, count);
      {
        std::lock_guard lock(mutex_);
        --busy_;
      }
      done_.notify_one();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_, done_;
  const std::function<void(int)>* task_ = nullptr;
  int count_ = 0;
  std::atomic<int> next_{0};
  int busy_ = 0;
  uint64_t round_ = 0;
  bool stop_ = false;
  std::vector<std::thread> threads_;
};

void Offscreen::SpreadOver(int threads) {
  // The raster may still hold a callback to the old pool, so `Spread` must replace it before the
  // next draw. With no backend yet, `Prepare` does so later.
  workers_.reset();
  if (threads > 1) workers_ = std::make_unique<Workers>(threads);
  if (backend_) Spread();
}

void Offscreen::Spread() {
  Workers* workers = workers_.get();
  if (!workers) {
    backend_->raster().SpreadOver(1, {});
    return;
  }
  // Twice as many strips as threads: one that holds more of the crowd is made up for by the
  // others taking more strips.
  backend_->raster().SpreadOver(
      2 * workers->threads(),
      [workers](int count, const std::function<void(int)>& task) { workers->Run(count, task); });
}

Offscreen::Offscreen() = default;

Offscreen::~Offscreen() {
  // Goes in reverse order of making: the backend uses the renderer, which draws into the surface.
  backend_.reset();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (surface_) SDL_FreeSurface(surface_);
}

bool Offscreen::Prepare(int width, int height, std::string& error) {
  if (surface_ && surface_->w == width && surface_->h == height) return true;
  backend_.reset();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (surface_) SDL_FreeSurface(surface_);
  renderer_ = nullptr;
  surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  if (!surface_) {
    error = std::string("cannot make a picture to draw into: ") + SDL_GetError();
    return false;
  }
  renderer_ = SDL_CreateSoftwareRenderer(surface_);
  if (!renderer_) {
    error = std::string("cannot start the software renderer: ") + SDL_GetError();
    return false;
  }
  backend_ = std::make_unique<SdlRenderer>(renderer_);
  Spread();
  if (surface_->format->format == SDL_PIXELFORMAT_RGBA32 && !SDL_MUSTLOCK(surface_))
    backend_->DrawShapesInto(surface_);
  return true;
}

bool Offscreen::Draw(rt::Engine& engine, std::string& error) {
  if (!Prepare(engine.screenWidth(), engine.screenHeight(), error)) return false;
  drawer_.Build(engine, list_);
  backend_->Draw(list_);
  return true;
}

std::shared_ptr<const rt::Picture> Offscreen::Pixels() const {
  return backend_ ? backend_->ReadPixels() : nullptr;
}

bool Offscreen::WritePng(rt::Engine& engine, const std::filesystem::path& file,
                         std::string& error) {
  if (!Draw(engine, error)) return false;
  const auto pixels = Pixels();
  if (!pixels) {
    error = std::string("cannot read the drawn picture: ") + SDL_GetError();
    return false;
  }
  // Qualified because the member of the same name hides the free function.
  return fe::WritePng(*pixels, file, error);
}

bool WritePng(const rt::Picture& picture, const std::filesystem::path& file, std::string& error) {
  // Encoded in memory first: the encoder's own file writing does not report a failed write,
  // and a full disk must not pass for a picture.
  std::string bytes;
  const auto append = [](void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                               static_cast<size_t>(size));
  };
  if (stbi_write_png_to_func(append, &bytes, picture.width, picture.height, 4, picture.rgba.data(),
                             picture.width * 4) == 0) {
    error = "cannot write " + file.string() + ": the picture does not encode";
    return false;
  }
  std::FILE* out = std::fopen(file.c_str(), "wb");
  if (!out) {
    error = "cannot write " + file.string() + ": " + std::generic_category().message(errno);
    return false;
  }
  // Flushing here brings out a failure to write bytes still in the buffer.
  const bool written =
      std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size() && std::fflush(out) == 0;
  // Kept now, since `fclose` may overwrite `errno`. It is called first in the test below, so the
  // file is closed even after a failed write.
  const int code = errno;
  if (std::fclose(out) != 0 || !written) {
    error = "cannot write " + file.string() + ": " +
            std::generic_category().message(written ? errno : code);
    return false;
  }
  return true;
}

}  // namespace fe
