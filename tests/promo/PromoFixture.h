#pragma once
// An engine wired to a promo dev server on a free loopback port, a real web service and a
// recording system, for the house-ads tests. Every frame waits (in wall time) until the
// transfers it started have finished, so what a test sees depends on frames, not on speed.
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <stb_image_write.h>
#include <nlohmann/json.hpp>

#include "platform/Background.h"
#include "platform/Log.h"
#include "platform/System.h"
#include "platform/Web.h"
#include "promo/Builders.h"
#include "promo/OvrinAds.h"
#include "promo/PromoSupport.h"
#include "support/EngineFixture.h"
#include "tools/PromoDevServer.h"

namespace vdtest {

// Short limits, so a slow server costs a test a fraction of a second.
inline rt::Web::Limits TestLimits() {
  rt::Web::Limits limits;
  limits.connectTimeoutMs = 2'000;
  limits.totalTimeoutMs = 400;
  return limits;
}

class PromoTest : public EngineTest {
 protected:
  explicit PromoTest(rt::Web::Limits limits = TestLimits()) : web(limits) {
    port = server.Listen();
    settings.promoServer = server.base() + "/";
    settings.nativeAdServer = server.base();
    settings.storeBase = "https://store.example/";
    vd::Tandril::UsePromoSettings(settings);
    web.Attach(engine);
    engine.SetSystem(&system);
    vd::Tandril::RegisterPromoTemplates(engine.resources());
  }
  ~PromoTest() override {
    engine.SetSystem(nullptr);
    vd::Tandril::UsePromoSettings(vd::Settings{});
  }

  // One frame, then the network's answers, so the next frame sees them.
  void Frame() {
    engine.Step(1.0 / 60);
    Settle();
  }
  // Lets every transfer finish and every answer and picture be read off the main loop, so the
  // next frame sees them.
  void Settle() {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    do {
      rt::BackgroundJobs::Shared().WaitIdle();
      web.Poll();
      if (web.inFlight() > 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
    } while (web.inFlight() > 0 && std::chrono::steady_clock::now() < limit);
    rt::BackgroundJobs::Shared().WaitIdle();
  }
  void Run(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i)
      Frame();
  }
  // Frames until `done` holds, for at most `seconds` of engine time.
  bool RunUntil(const std::function<bool()>& done, double seconds = 2) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
      if (done()) return true;
      Frame();
    }
    return done();
  }

  // Starts the provider and waits for its feed.
  bool LoadFeed() {
    vd::Tandril::OvrinAds::Init(settings.applicationIdentifier);
    return RunUntil(
        [] { return vd::Tandril::OvrinAds::ads && vd::Tandril::OvrinAds::ads->response; });
  }

  size_t Count(std::string_view pathPrefix) const { return server.CountRequests(pathPrefix); }
  size_t LogCount(std::string_view text) const {
    size_t n = 0;
    for (const auto& line : log.lines())
      n += line.text.find(text) != std::string::npos;
    return n;
  }
  void Fault(const std::string& text) {
    std::string error;
    const auto fault = vd::dev::ParseFault(text, error);
    ASSERT_TRUE(fault) << error;
    server.AddFault(*fault);
  }

  rt::SceneObject& Panel() {
    auto& canvas = engine.CreateObject("Canvas");
    canvas.AddComponent<rt::Canvas>();
    canvas.AddComponent<rt::RectTransform>();
    return canvas;
  }

  rt::LogRecorder log;
  vd::dev::PromoDevServer server;
  int port = 0;
  vd::Settings settings;
  rt::Web web;
  rt::RecordingSystem system;
};

// A display that only counts how often it was told.
class CountingDisplay : public vd::Tandril::AdDispaly {
 public:
  int told = 0;
  void AdReadyToLoad() override { ++told; }
};

// A feed in the wire format. Each app's creatives have ids "<identifier>/<type>" and a sample
// picture as media.
struct FeedApp {
  std::string identifier;
  std::vector<std::string> types = {"button", "landscape", "portrait"};
};

inline void AppendTo(void* context, void* data, int size) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                             static_cast<size_t>(size));
}

// Pictures of one grey, encoded as the server would send them.
inline std::string PngBytes(int width, int height) {
  std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 3, 200);
  std::string out;
  stbi_write_png_to_func(&AppendTo, &out, width, height, 3, pixels.data(), width * 3);
  return out;
}
inline std::string JpegBytes(int width, int height) {
  std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 3, 200);
  std::string out;
  stbi_write_jpg_to_func(&AppendTo, &out, width, height, 3, pixels.data(), 90);
  return out;
}
inline std::string BmpBytes(int width, int height) {
  std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 3, 200);
  std::string out;
  stbi_write_bmp_to_func(&AppendTo, &out, width, height, 3, pixels.data());
  return out;
}

inline std::string FeedJson(const std::string& base, const std::vector<FeedApp>& apps) {
  nlohmann::json out = {{"status", "1"}, {"message", "ok"}, {"apps", nlohmann::json::array()}};
  for (const FeedApp& app : apps) {
    nlohmann::json ads = nlohmann::json::array();
    for (const std::string& type : app.types) {
      const std::string picture = type == "landscape" || type == "portrait" ? type : "button";
      ads.push_back({{"id", app.identifier + "/" + type},
                     {"type", type},
                     {"media", base + "/pictures/farm-" + picture + ".png"}});
    }
    out["apps"].push_back({{"id", app.identifier},
                           {"app_name", app.identifier},
                           {"platform", "Android"},
                           {"identifier", app.identifier},
                           {"ads", ads}});
  }
  return out.dump();
}

}  // namespace vdtest
