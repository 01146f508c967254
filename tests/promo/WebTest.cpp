// Web transfers against the local dev server: what comes back, and how every failure is named.
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/Web.h"
#include "promo/PromoFixture.h"
#include "promo/RawCapture.h"
#include "tools/PromoDevServer.h"

namespace {

// Checks web transfers from request to answer, and the two helpers that judge and encode
// addresses. A transfer changes state only when its rt::Web is polled, so Finish polls until it is
// done; after ten seconds it gives up and returns the transfer unfinished, so a caller may still
// have to check. Ordinary transfers go to the dev server, whose faults are set per path; where the
// raw bytes of a request or answer matter, a RawCapture takes its place. The address tests need no
// network.
rt::WebTransferRef Finish(rt::Web& web, rt::WebTransferRef transfer) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!transfer->isDone() && std::chrono::steady_clock::now() < limit) {
    web.Poll();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return transfer;
}

// No engine here, so nothing polls unless a test does. The server is declared before the web
// service and thus destroyed after it: transfers end while their server still exists.
class WebTest : public ::testing::Test {
 protected:
  WebTest() : web(vdtest::TestLimits()) { server.Listen(); }
  // The text is a fault, then @ and the path it applies to, such as status:503@/get_ads.php. The
  // ASSERT fails the test on text that does not parse, but leaves only this helper.
  void Fault(const std::string& text) {
    std::string error;
    const auto fault = vd::dev::ParseFault(text, error);
    ASSERT_TRUE(fault) << error;
    server.AddFault(*fault);
  }
  vd::dev::PromoDevServer server;
  rt::Web web;
};

TEST_F(WebTest, FailuresAreErrorsThatNameTheAddressAndTheCause) {
  server.SetPicture("photo.jpg", vdtest::JpegBytes(64, 32));
  server.SetPicture("edge.png", vdtest::PngBytes(4096, 1));
  server.SetPicture("wide.png", vdtest::PngBytes(4097, 1));
  server.SetPicture("tall.png", vdtest::PngBytes(1, 4097));
  server.SetPicture("image.bmp", vdtest::BmpBytes(4, 4));
  // A valid 8x8 PNG padded with zeros to 8 MiB plus one byte (8388609), so its size is what gets
  // it refused, not its content.
  std::string huge = vdtest::PngBytes(8, 8);
  huge.resize((size_t{8} << 20) + 1, '\0');
  server.SetPicture("huge.png", huge);
  // Listening and then stopping yields a port where nobody answers any more.
  vd::dev::PromoDevServer closed;
  const std::string nowhere = "http://127.0.0.1:" + std::to_string(closed.Listen());
  closed.Stop();
  const std::string base = server.base();

  // Limits are tried on both sides: 2097152 bytes are 2 MiB and pass, 2097153 do not; 4096 pixels
  // pass, 4097 do not. An expected error is a fragment of the message, and "onnect" lacks its
  // first letter so that its case does not matter. Failures that another try might not meet, such
  // as status 503, a timeout or a cut-off body, are not permanent; status 404, oversize or
  // undecodable bodies and refused addresses are.
  const struct Case {
    std::string name, url, fault;  // the fault applies to the url's path
    bool picture;
    std::string error;       // empty: succeeds
    bool permanent = false;  // the failure would only repeat
  } cases[] = {
      {"text", base + "/get_ads.php", "", false, ""},
      {"PNG picture", base + "/pictures/farm-button.png", "", true, ""},
      {"JPEG picture", base + "/pictures/photo.jpg", "", true, ""},
      {"4096 wide is still a picture", base + "/pictures/edge.png", "", true, ""},
      {"text of exactly 2 MiB", base + "/big", "oversize:2097152", false, ""},
      {"redirect to http", base + "/moved", "redirect:" + base + "/get_ads.php", false, ""},
      {"error status", base + "/get_ads.php", "status:503", false, "HTTP status 503"},
      {"not found", base + "/nothing", "", false, "HTTP status 404", true},
      {"unreachable", nowhere + "/get_ads.php", "", false, "onnect"},
      // The handshake fails (the server speaks plain HTTP); it runs beside the frames.
      {"failed TLS handshake", "https" + base.substr(4) + "/get_ads.php", "", false, "SSL"},
      {"slower than the timeout", base + "/get_ads.php", "delay:1500", false, "timed out"},
      {"cut off mid-body", base + "/get_ads.php", "truncate", false, "transfer closed"},
      {"text over 2 MiB without a length", base + "/big", "oversize:2097153", false,
       "the body is larger than 2 MiB", true},
      {"picture over 8 MiB with a length", base + "/pictures/huge.png", "", true,
       "the body is larger than 8 MiB", true},
      {"broken picture", base + "/pictures/farm-button.png", "broken-picture", true,
       "the picture does not decode", true},
      {"too wide", base + "/pictures/wide.png", "", true, "4097x1, larger than 4096x4096", true},
      {"too tall", base + "/pictures/tall.png", "", true, "1x4097, larger than 4096x4096", true},
      {"another format", base + "/pictures/image.bmp", "", true, "neither PNG nor JPEG", true},
      {"a text body as a picture", base + "/get_ads.php", "", true, "neither PNG nor JPEG", true},
      {"redirect to a file", base + "/moved", "redirect:file:///etc/passwd", false, "file", true},
      {"redirect to ftp", base + "/moved", "redirect:ftp://127.0.0.1/x", false, "ftp", true},
      {"not a web address", "file:///etc/passwd", "", false,
       "not a well-formed http or https address", true},
      {"a space in the address", base + "/pictures/a b.png", "", true,
       "not a well-formed http or https address", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one server, so the 503 set for /get_ads.php could otherwise still answer
    // later cases on that path.
    server.ClearFaults();
    // Cutting off the server's base leaves the path, such as /moved. Cases whose url has another
    // base set no fault.
    if (!c.fault.empty()) Fault(c.fault + "@" + c.url.substr(base.size()));
    const auto t = Finish(web, c.picture ? web.GetPicture(c.url) : web.Get(c.url));
    ASSERT_TRUE(t->isDone());
    EXPECT_EQ(t->url(), c.url);
    if (c.error.empty()) {
      EXPECT_FALSE(t->failed()) << t->error();
      if (c.picture) {
        ASSERT_TRUE(t->picture());
        // Four bytes per pixel whatever the source: the JPEG has no alpha, yet 64x32 gives 8192
        // bytes. The cast comes first so the product is not computed in int.
        EXPECT_EQ(t->picture()->rgba.size(),
                  static_cast<size_t>(t->picture()->width) * t->picture()->height * 4);
      } else {
        EXPECT_FALSE(t->text().empty());
      }
    } else {
      EXPECT_TRUE(t->failed());
      EXPECT_EQ(t->permanent(), c.permanent);
      EXPECT_TRUE(t->error().starts_with("GET " + c.url + ": ")) << t->error();
      EXPECT_NE(t->error().find(c.error), std::string::npos) << t->error();
      EXPECT_FALSE(t->picture());
    }
  }
}

TEST_F(WebTest, PicturesDecodeToTheirSizeAndPixels) {
  server.SetPicture("photo.jpg", vdtest::JpegBytes(64, 32));
  const auto png = Finish(web, web.GetPicture(server.base() + "/pictures/farm-button.png"));
  ASSERT_TRUE(png->picture()) << png->error();
  EXPECT_EQ(png->picture()->width, 192);
  EXPECT_EQ(png->picture()->height, 192);
  // The sample's frame colour, opaque, at the top left.
  const std::vector<std::uint8_t> corner(png->picture()->rgba.begin(),
                                         png->picture()->rgba.begin() + 4);
  EXPECT_EQ(corner, (std::vector<std::uint8_t>{255, 213, 79, 255}));
  // JPEG is lossy, so only the size is compared, not the pixels.
  const auto jpeg = Finish(web, web.GetPicture(server.base() + "/pictures/photo.jpg"));
  ASSERT_TRUE(jpeg->picture()) << jpeg->error();
  EXPECT_EQ(jpeg->picture()->width, 64);
  EXPECT_EQ(jpeg->picture()->height, 32);
}

TEST_F(WebTest, FollowsFiveRedirectsButNotSix) {
  const std::string base = server.base();
  // Builds the chain /five1 to /five5, the last leading to /get_ads.php: five redirects before an
  // answer. The second loop makes the same kind of chain with six, one more than is followed.
  for (int i = 1; i <= 5; ++i)
    Fault("redirect:" + base + (i < 5 ? "/five" + std::to_string(i + 1) : "/get_ads.php") +
          "@/five" + std::to_string(i));
  for (int i = 1; i <= 6; ++i)
    Fault("redirect:" + base + (i < 6 ? "/six" + std::to_string(i + 1) : "/get_ads.php") + "@/six" +
          std::to_string(i));
  const auto five = Finish(web, web.Get(base + "/five1"));
  EXPECT_FALSE(five->failed()) << five->error();
  const auto six = Finish(web, web.Get(base + "/six1"));
  EXPECT_TRUE(six->failed());
  EXPECT_TRUE(six->permanent()) << "a redirect loop only loops again";
  EXPECT_NE(six->error().find("edirects"), std::string::npos) << six->error();
}

TEST_F(WebTest, HeadersGoOutInOrderAndNoValueMayAddHeadersOfItsOwn) {
  vdtest::RawCapture capture("{}");
  const auto sent =
      Finish(web, web.Get(capture.base() + "/h", {{"b", "2"}, {"a", "1 one"}, {"empty", ""}}));
  EXPECT_FALSE(sent->failed()) << sent->error();
  ASSERT_EQ(capture.heads().size(), 1u);
  std::vector<std::string> ours;
  // The request also carries headers such as Host, so only ours are picked out, in the order they
  // were sent.
  for (const std::string& line : vdtest::HeaderLines(capture.heads()[0]))
    if (line.starts_with("b:") || line.starts_with("a:") || line.starts_with("empty:"))
      ours.push_back(line);
  EXPECT_EQ(ours, (std::vector<std::string>{"b: 2", "a: 1 one", "empty:"}));

  // Values with a line break or a NUL, and names with a space, a colon or nothing at all. The NUL
  // literal is split because \0 followed by 2 would be read as one octal escape, and the length 3
  // keeps the NUL from ending the string.
  const rt::WebHeaders bad[] = {
      {{"x", "1\r\nInjected: 2"}},
      {{"x", "1\nInjected: 2"}},
      {{"x", std::string("1\0"
                         "2",
                         3)}},
      {{"x y", "1"}},
      {{"x:y", "1"}},
      {{"", "1"}},
  };
  for (const auto& headers : bad) {
    const auto refused = Finish(web, web.Get(capture.base() + "/h", headers));
    EXPECT_TRUE(refused->failed());
    EXPECT_TRUE(refused->error().ends_with("; not sent")) << refused->error();
  }
  // Still the one request from before: the refused ones never reached the listener.
  EXPECT_EQ(capture.heads().size(), 1u);
}

// Our identifying headers go to the host and port they were meant for, and not on to wherever
// a server redirects us.
TEST_F(WebTest, HeadersFollowRedirectsOnlyWithinTheirHostAndPort) {
  // Both listen on the same loopback address and differ only in port, so this shows that the port
  // counts.
  vdtest::RawCapture meant("{}"), elsewhere("{}");
  const rt::WebHeaders ids = {{"deviceId", "d-123"}, {"publisherID", "p-9"}};
  const auto ours = [](const std::string& head) {
    std::vector<std::string> found;
    for (const std::string& line : vdtest::HeaderLines(head))
      if (line.starts_with("deviceId:") || line.starts_with("publisherID:")) found.push_back(line);
    return found;
  };
  const std::vector<std::string> both = {"deviceId: d-123", "publisherID: p-9"};

  meant.RedirectMovedTo(meant.base() + "/here");
  const auto within = Finish(web, web.Get(meant.base() + "/moved", ids));
  EXPECT_FALSE(within->failed()) << within->error();
  ASSERT_EQ(meant.heads().size(), 2u);
  EXPECT_EQ(ours(meant.heads()[0]), both);
  EXPECT_EQ(ours(meant.heads()[1]), both) << "the same host and port";

  meant.RedirectMovedTo(elsewhere.base() + "/there");
  const auto away = Finish(web, web.Get(meant.base() + "/moved", ids));
  EXPECT_FALSE(away->failed()) << away->error();
  EXPECT_EQ(away->url(), meant.base() + "/moved");
  ASSERT_EQ(elsewhere.heads().size(), 1u);
  EXPECT_TRUE(elsewhere.heads()[0].starts_with("GET /there ")) << elsewhere.heads()[0];
  EXPECT_TRUE(ours(elsewhere.heads()[0]).empty()) << "another port is another host";
}

TEST_F(WebTest, TheEnginePollsItAndTransfersEndWhenItCloses) {
  rt::PrefStore prefs;
  rt::Engine engine(prefs);
  auto owned = std::make_unique<rt::Web>(vdtest::TestLimits());
  owned->Attach(engine);
  EXPECT_EQ(engine.web(), owned.get());
  const auto polled = owned->Get(server.base() + "/get_ads.php");
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Nothing calls Poll here: the steps alone have to bring the answer in.
  while (!polled->isDone() && std::chrono::steady_clock::now() < limit)
    engine.Step(1.0 / 60);
  EXPECT_FALSE(polled->failed()) << polled->error();

  Fault("delay:5000@/get_ads.php");
  const auto cut = owned->Get(server.base() + "/get_ads.php");
  engine.Step(1.0 / 60);
  // The delay is 5 seconds and the transfer limit 400 ms; coming one step after the request, the
  // destruction is what ends the transfer. The transfer object outlives the service and can still
  // be read.
  owned.reset();
  EXPECT_EQ(engine.web(), nullptr);
  EXPECT_TRUE(cut->failed());
  EXPECT_NE(cut->error().find("cancelled"), std::string::npos);
  engine.Step(1.0 / 60);  // its poller outlives it harmlessly
}

// The transfers run beside the frames, but what the game sees of them changes only in a poll
// (step 5 of the frame), whenever the network answered: a frame reads one state throughout.
TEST_F(WebTest, AnswersReachTheGameOnlyInAPoll) {
  const auto text = web.Get(server.base() + "/get_ads.php");
  const auto picture = web.GetPicture(server.base() + "/pictures/farm-button.png");
  const auto missing = web.Get(server.base() + "/nothing");
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The server's own count tells that the requests arrived, without a poll that would let the
  // answers through.
  while (server.CountRequests("/") < 3 && std::chrono::steady_clock::now() < limit)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // answered and then some
  EXPECT_FALSE(text->isDone());
  EXPECT_FALSE(picture->isDone());
  EXPECT_FALSE(missing->isDone());
  // A transfer counts as in flight until a poll takes its answer, even if the network is done with
  // it.
  EXPECT_EQ(web.inFlight(), 3u);
  Finish(web, text);
  Finish(web, picture);
  Finish(web, missing);
  EXPECT_FALSE(text->failed()) << text->error();
  EXPECT_FALSE(picture->failed()) << picture->error();
  EXPECT_EQ(text->status(), 200);
  EXPECT_EQ(picture->status(), 200);
  EXPECT_EQ(missing->status(), 404);
  EXPECT_EQ(web.inFlight(), 0u);
}

// The whole text has to be an address, so a leading space or a trailing newline rules it out. The
// scheme may be in upper case. A percent sign needs two hex digits after it, which %zz and %2
// lack; a host label may contain a hyphen but not start with one; bytes outside ASCII must already
// be escaped.
TEST(WebAddressTest, OnlyWellFormedWebAddressesPass) {
  const struct {
    std::string address;
    bool ok;
  } cases[] = {
      {"http://a", true},
      {"HTTPS://a.example:8443/p?q=1&r=%20#f", true},
      {"https://[::1]:8471/api", true},
      {"https://a/x;y=$(z)'", true},  // legal characters; nothing here reads them as commands
      {"http://", false},
      {"http:///path", false},
      {"https:/a", false},
      {"ftp://a", false},
      {"http://-a", false},  // a program handed it could take it for an option
      {"https://a.-b/x", false},
      {"http://a-b.c-d/", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"mailto:a@b.c", false},
      {" http://a", false},
      {"http://a/b c", false},
      {"http://a/\"q\"", false},
      {"http://a/`x`", false},
      {"http://a/\n", false},
      {"http://a/%zz", false},
      {"http://a/%2", false},
      {"http://a/\xc3\xa9", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(rt::IsWebAddress(c.address), c.ok) << c.address;
}

// Works on bytes, not characters: the two UTF-8 bytes of an accented letter become %C3%A9. The
// slash, ampersand and equals sign are escaped as well, so the result fits into a query as a
// single value.
TEST(WebAddressTest, PercentEncodingLeavesOnlyUnreservedCharacters) {
  const struct {
    std::string text, encoded;
  } cases[] = {
      {"com.tandril_farm-1~", "com.tandril_farm-1~"},
      {"a b&c=d#e?f/g", "a%20b%26c%3Dd%23e%3Ff%2Fg"},
      {"\"quoted\"", "%22quoted%22"},
      {"\r\n\x7f", "%0D%0A%7F"},
      {"\xc3\xa9", "%C3%A9"},
      {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(rt::PercentEncode(c.text), c.encoded) << c.text;
}

}  // namespace

namespace {

// An answer that is not well-formed HTTP fails the same way every time it is asked for. Its
// headers may take 64 KiB, status line and blank line included.
TEST(MalformedAnswerTest, AnswersThatAreNotHttpArePermanentFailures) {
  const auto withHeaderBytes = [](size_t total) {
    const std::string status = "HTTP/1.1 200 OK\r\n", length = "Content-Length: 2\r\n";
    const size_t filler = total - status.size() - length.size() - 2 - 7;  // "X-F: " and CRLF
    return status + "X-F: " + std::string(filler, 'a') + "\r\n" + length + "\r\n{}";
  };
  // A single line far over the limit is reported as not being HTTP, unlike many short lines that
  // are over it only together.
  const std::string megabyteHeader =
      "HTTP/1.1 200 OK\r\nX-Filler: " + std::string(size_t{1} << 20, 'a') +
      "\r\nContent-Length: 2\r\n\r\n{}";
  // 20000 lines of 47 to 51 bytes, about a million in all: no line is long, only their sum.
  std::string manyLines = "HTTP/1.1 200 OK\r\n";
  for (int i = 0; i < 20000; ++i)
    manyLines += "X-" + std::to_string(i) + ": " + std::string(40, 'b') + "\r\n";
  manyLines += "Content-Length: 2\r\n\r\n{}";
  const struct Case {
    std::string name, response;
    std::string error;  // empty: the answer is taken
  } cases[] = {
      {"headers of exactly 64 KiB", withHeaderBytes(64 << 10), ""},
      {"headers one byte over 64 KiB", withHeaderBytes((64 << 10) + 1), "larger than 64 KiB"},
      {"a megabyte header line", megabyteHeader, "not an HTTP answer"},
      {"a megabyte of short header lines", manyLines, "larger than 64 KiB"},
      {"a status line without a status", "HTTP/1.1 OK\r\nContent-Length: 2\r\n\r\n{}",
       "not an HTTP answer"},
      {"no status line at all", "{\"apps\": []}", "not an HTTP answer"},
      {"a status line of another protocol", "SMTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\n{}",
       "not an HTTP answer"},
      {"a length that is not a number", "HTTP/1.1 200 OK\r\nContent-Length: x2\r\n\r\n{}",
       "not an HTTP answer"},
      {"a header line without a colon",
       "HTTP/1.1 200 OK\r\nnonsense\r\nContent-Length: 2\r\n\r\n{}", "not an HTTP answer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vdtest::RawCapture raw(c.response, /*verbatim=*/true);
    rt::Web web(vdtest::TestLimits());
    const auto t = Finish(web, web.Get(raw.base() + "/get_ads.php"));
    ASSERT_TRUE(t->isDone());
    if (c.error.empty()) {
      EXPECT_FALSE(t->failed()) << t->error();
      EXPECT_EQ(t->text(), "{}");
      continue;
    }
    EXPECT_TRUE(t->failed());
    EXPECT_TRUE(t->permanent()) << t->error();
    EXPECT_NE(t->error().find(c.error), std::string::npos) << t->error();
    // The message stays short even when the answer held a megabyte of headers.
    EXPECT_LE(t->error().size(), 400u);
  }
}

}  // namespace
