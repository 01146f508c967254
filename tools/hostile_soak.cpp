// The house ads against a hostile local server for a long while: per class of hostile answer,
// how long the worst frame took, how much the run logged and how many bytes it moved a minute.
// The cheap cases of the same kind run in CI (tests/promo/HostileTest.cpp); this is the long
// one. See tools/README.md.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include <stb_image_write.h>
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "platform/Background.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/PrefStore.h"
#include "platform/System.h"
#include "platform/Web.h"
#include "promo/Builders.h"
#include "promo/IconAd.h"
#include "promo/NativeAd.h"
#include "promo/OvrinAds.h"
#include "promo/PromoSupport.h"
#include "promo/TandrilInterstitialAd.h"
#include "tools/PromoDevServer.h"

// Declared by hand because the stb header offers this function only in its implementation part. C
// linkage means the linker cannot check the signature, so it has to match the library's. The
// result is a malloc'ed buffer which the caller frees.
extern "C" unsigned char* stbi_zlib_compress(unsigned char* data, int length, int* outLength,
                                             int quality);

namespace {

using Clock = std::chrono::steady_clock;

// Appends the most significant byte first, the order PNG uses for its numbers: 4000 (0x0FA0)
// becomes 00 00 0F A0.
void Put32(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<char>(v >> shift));
}

std::uint32_t Crc(const std::string& data) {
  std::uint32_t c = 0xffffffffu;
  for (char ch : data) {
    c ^= static_cast<unsigned char>(ch);
    for (int k = 0; k < 8; ++k)
      c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
  }
  return ~c;
}

enum class Damage { None, HeaderCrc, DataAdler };

// A PNG of the given header whose image data inflates from `raw`, its checksums sound unless
// `damage` says otherwise.
std::string Png(std::uint32_t width, std::uint32_t height, int depth, int colour,
                std::string palette, std::string raw, Damage damage = Damage::None) {
  std::string png("\x89PNG\r\n\x1a\n", 8);
  const auto chunk = [&png, damage](const std::string& type, const std::string& body) {
    Put32(png, static_cast<std::uint32_t>(body.size()));
    png += type + body;
    Put32(png, Crc(type + body) + (type == "IHDR" && damage == Damage::HeaderCrc ? 1 : 0));
  };
  std::string header;
  Put32(header, width);
  Put32(header, height);
  header += {static_cast<char>(depth), static_cast<char>(colour), 0, 0, 0};
  chunk("IHDR", header);
  if (!palette.empty()) chunk("PLTE", palette);
  int length = 0;
  unsigned char* z = stbi_zlib_compress(reinterpret_cast<unsigned char*>(raw.data()),
                                        static_cast<int>(raw.size()), &length, 5);
  std::string data(reinterpret_cast<char*>(z), static_cast<size_t>(length));
  if (damage == Damage::DataAdler) data.back() = static_cast<char>(data.back() ^ 1);
  chunk("IDAT", data);
  std::free(z);
  chunk("IEND", "");
  return png;
}

std::string Jpeg(int side) {
  std::vector<unsigned char> pixels(static_cast<size_t>(side) * side * 3);
  for (size_t i = 0; i < pixels.size(); ++i)
    // Noise over a ramp: heavy to decode, yet under the 8 MiB a picture may take.
    pixels[i] = static_cast<unsigned char>((i / 3 % side) / 32 + ((i * 2654435761u) >> 27));
  std::string out;
  stbi_write_jpg_to_func(
      [](void* c, void* d, int n) {
        static_cast<std::string*>(c)->append(static_cast<char*>(d), static_cast<size_t>(n));
      },
      &out, side, side, 3, pixels.data(), 60);
  return out;
}

// One kind of hostile answer. Classes() fills the fields by position, so their order here must
// match its rows; an empty field leaves the sound default in place.
struct Class {
  std::string name;
  std::string picture;  // served as /pictures/soak.png when not empty
  std::string fault;    // on /pictures/ (or the path given after '@')
  std::string media;    // the creatives' address (default the soak picture)
  std::string feed;     // replaces the feed when not empty
  std::string native;   // replaces the native answer when not empty
};

// Builds a well-formed feed of three apps with a button, a landscape and a portrait ad each, so
// all nine creatives point at the one address under test. dump() escapes control characters, so
// even an address containing them leaves the JSON valid.
std::string FeedWithMedia(const std::string& media) {
  nlohmann::json apps = nlohmann::json::array();
  for (const char* id : {"com.a", "com.b", "com.c"})
    apps.push_back({{"identifier", id},
                    {"ads",
                     {{{"id", "1"}, {"type", "button"}, {"media", media}},
                      {{"id", "2"}, {"type", "landscape"}, {"media", media}},
                      {{"id", "3"}, {"type", "portrait"}, {"media", media}}}}});
  return nlohmann::json{{"status", "1"}, {"apps", apps}}.dump();
}

std::vector<Class> Classes() {
  std::string huge(std::string(size_t{1} << 20, 'a'));
  std::string million = "{\"apps\": [";
  for (int i = 0; i < 1000000; ++i)
    million += "1,";
  million += "{}]}";
  const std::string twoColours("\xff\0\0\0\0\xff", 6);
  std::string outside(1 + 64, '\0');
  outside[5] = '\xff';
  const std::string rgb(1 + 64 * 3, '\x40');
  return {
      {"sound sample feed and pictures", "", "", "", "", ""},
      {"16-bit 4000x4000 PNG", Png(4000, 4000, 16, 2, "", std::string(4000 * (1 + 4000 * 6), '\0')),
       "", "", "", ""},
      {"4096x4096 JPEG", Jpeg(4096), "", "", "", ""},
      {"PNG with a bad header CRC", Png(64, 1, 8, 2, "", rgb, Damage::HeaderCrc), "", "", "", ""},
      {"PNG with a bad data checksum", Png(64, 1, 8, 2, "", rgb, Damage::DataAdler), "", "", "",
       ""},
      {"palette index past the palette", Png(64, 1, 8, 3, twoColours, outside), "", "", "", ""},
      {"zlib bomb (1x1 inflating to 64 MiB)",
       Png(1, 1, 8, 3, twoColours, std::string(size_t{64} << 20, '\0')), "", "", "", ""},
      {"endless picture body", "", "oversize:100000000", "", "", ""},
      {"broken picture", "", "broken-picture", "", "", ""},
      {"picture 404", "", "status:404", "", "", ""},
      {"picture 503", "", "status:503", "", "", ""},
      {"picture redirect loop", "", "redirect:/pictures/soak.png", "", "", ""},
      {"picture cut off", "", "truncate", "", "", ""},
      {"megabyte address with escapes", "", "", "http://127.0.0.1/\x1b[2J" + huge, "", ""},
      // The dev server speaks plain HTTP, so every handshake fails (after the TLS library has
      // loaded its certificates, the dear part).
      {"failed TLS handshake", "", "", "@https", "", ""},
      {"feed of a million wrong elements", "", "", "", million, ""},
      {"deeply nested feed", "", "", "", "{\"apps\": " + std::string(1000000, '['), ""},
      {"feed 500", "", "status:500@/get_ads.php", "", "", ""},
      {"feed followed by a NUL and garbage", "", "", "", "@nul", ""},
      {"native answer followed by a NUL", "", "", "", "", "@nul"},
      {"megabyte native answer", "", "", "", "", "{\"msg\": \"\x1b]0;x\x07" + huge + "\"}"},
  };
}

struct Result {
  double worstFrameMs = 0;
  size_t logBytes = 0, logLines = 0, bytes = 0, hangs = 0;
  bool shown[3] = {};  // whether the icon, the full-screen ad and the native slot ever showed
};

Result Soak(vd::dev::PromoDevServer& server, const Class& c, double minutes) {
  server.ClearFaults();
  if (!c.fault.empty()) {
    std::string error;
    const std::string text =
        c.fault.find('@') == std::string::npos ? c.fault + "@/pictures/" : c.fault;
    if (auto fault = vd::dev::ParseFault(text, error)) server.AddFault(*fault);
  }
  const std::string media =
      c.media.empty()
          ? server.base() + (c.picture.empty() ? "/pictures/farm-button.png" : "/pictures/soak.png")
      : c.media == "@https" ? "https" + server.base().substr(4) + "/pictures/farm-button.png"
                            : c.media;
  if (!c.picture.empty()) server.SetPicture("soak.png", c.picture);
  // "@nul": the sound answer with a NUL and garbage after it.
  const std::string nul("\0garbage\xff", 10);
  const std::string feed = FeedWithMedia(media);
  const std::string native = nlohmann::json{
      {"msg", "Success"},
      {"creative_img", media},
      {"click_url", "https://ok.example/"},
      {"pro_code", "P"}}.dump();
  server.SetFeed(c.feed.empty() ? feed : c.feed == "@nul" ? feed + nul : c.feed);
  server.SetNative(c.native.empty() ? native : c.native == "@nul" ? native + nul : c.native);
  Result r;
  const rt::Log::Sink previous = rt::Log::SetSink([&r](rt::LogLevel, std::string_view line) {
    r.logBytes += line.size() + 1;
    ++r.logLines;
  });
  rt::Web::Limits limits;  // the game's own
  rt::Web web(limits);
  rt::PrefStore store;
  rt::Engine engine(store);
  web.Attach(engine);
  rt::RecordingSystem system;
  engine.SetSystem(&system);
  vd::Tandril::RegisterPromoTemplates(engine.resources());
  auto& canvas = engine.CreateObject("Canvas");
  canvas.AddComponent<rt::Canvas>();
  canvas.AddComponent<rt::RectTransform>();
  vd::Settings settings;
  settings.promoServer = server.base();
  settings.nativeAdServer = server.base();
  vd::Tandril::UsePromoSettings(settings);
  vd::Tandril::OvrinAds::Init(settings.applicationIdentifier);
  auto& icon = vd::Tandril::BuildIconAd(canvas, {.autoRefresh = true});
  auto* interstitial = vd::Tandril::TandrilInterstitialAd::Create();
  auto& slot = vd::Tandril::BuildNativeAd(canvas);
  const size_t before = server.bytesSent();
  const int frames = static_cast<int>(minutes * 60 * 60);
  for (int i = 0; i < frames; ++i) {
    const auto start = Clock::now();
    engine.Step(1.0 / 60);
    r.worstFrameMs = std::max(
        r.worstFrameMs, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    // The tool waits for the network between frames, so simulated time may run ahead of the
    // wall clock; a wait of a minute is a hang.
    const auto limit = Clock::now() + std::chrono::seconds(60);
    while (web.inFlight() > 0 && Clock::now() < limit) {
      rt::BackgroundJobs::Shared().WaitIdle();
      // Each of these polls is what a frame's own poll would do in a real run: it counts as
      // a frame's work (the step around it costs a tenth of a millisecond).
      const auto pollStart = Clock::now();
      web.Poll();
      r.worstFrameMs = std::max(
          r.worstFrameMs,
          std::chrono::duration<double, std::milli>(Clock::now() - pollStart).count());
      if (web.inFlight() > 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    if (web.inFlight() > 0) ++r.hangs;
    rt::BackgroundJobs::Shared().WaitIdle();
    r.shown[0] = r.shown[0] || icon.visible();
    r.shown[1] = r.shown[1] || (interstitial && interstitial->IsLoaded());
    r.shown[2] = r.shown[2] || (slot.icon && slot.icon->enabled());
  }
  r.bytes = server.bytesSent() - before;
  engine.SetSystem(nullptr);
  rt::Log::SetSink(previous);
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app("Plays the house ads against a hostile local server and measures the damage");
  double minutes = 10;
  int runs = 1;
  app.add_option("--minutes", minutes, "Simulated minutes of each class (default 10)");
  app.add_option("--runs", runs, "Runs of each class (default 1)");
  CLI11_PARSE(app, argc, argv);
  vd::dev::PromoDevServer server;
  if (server.Listen() < 0) {
    std::cerr << "cannot listen on loopback\n";
    return 1;
  }
  std::printf("%-38s %5s %6s %7s %9s %9s %9s %12s\n", "class", "runs", "hangs", "shown", "worst ms",
              "log lines", "log KiB", "KiB/minute");
  double worst = 0;
  for (const Class& c : Classes()) {
    Result total;
    for (int run = 0; run < runs; ++run) {
      const Result r = Soak(server, c, minutes);
      total.worstFrameMs = std::max(total.worstFrameMs, r.worstFrameMs);
      total.logBytes += r.logBytes;
      total.logLines += r.logLines;
      total.bytes += r.bytes;
      total.hangs += r.hangs;
      for (int d = 0; d < 3; ++d)
        total.shown[d] = total.shown[d] || r.shown[d];
    }
    worst = std::max(worst, total.worstFrameMs);
    const std::string shown = std::string(total.shown[0] ? "I" : "-") +
                              (total.shown[1] ? "F" : "-") + (total.shown[2] ? "N" : "-");
    std::printf("%-38s %5d %6zu %7s %9.2f %9zu %9.1f %12.1f\n", c.name.c_str(), runs, total.hangs,
                shown.c_str(), total.worstFrameMs, total.logLines / runs,
                total.logBytes / 1024.0 / runs, total.bytes / 1024.0 / (minutes * runs));
    std::fflush(stdout);
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("worst frame %.2f ms; peak memory %.1f MiB (the whole process, server included)\n",
              worst, usage.ru_maxrss / 1024.0);
  return 0;
}
