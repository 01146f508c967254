/*
 * Pins down how a typed signal treats its listeners, above all when a listener changes the signal
 * from inside a running emit. The tests connect lambdas that record their calls in a local, emit,
 * and compare the record with the expected order. A connection lives as long as the handle Connect
 * returns, so the tests keep the handles in variables. The last two tests destroy the signal while
 * handles to it still exist.
 */
#include "platform/Signal.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

TEST(SignalTest, ListenersHearInConnectionOrderWithTheValues) {
  rt::Signal<int, std::string> signal;
  std::vector<std::string> heard;
  rt::Connection a =
      signal.Connect([&](int n, std::string s) { heard.push_back("a" + s + std::to_string(n)); });
  rt::Connection b =
      signal.Connect([&](int n, std::string s) { heard.push_back("b" + s + std::to_string(n)); });
  rt::Connection c =
      signal.Connect([&](int n, std::string s) { heard.push_back("c" + s + std::to_string(n)); });
  signal.Emit(7, ":");
  EXPECT_EQ(heard, (std::vector<std::string>{"a:7", "b:7", "c:7"}));
}

// Who disconnects whom during an emit, and who is still called in it and in the next one.
TEST(SignalTest, DisconnectDuringEmit) {
  struct Case {
    const char* name;
    int caller;  // the listener that disconnects
    int victim;  // the listener it disconnects
    // Listener numbers heard in the first and the second emit. A victim after the caller is
    // missing from both; one before it has already been called, so caller 2 with victim 0 gives
    // {0, 1, 2} and then {1, 2}.
    std::vector<int> first, second;
  };
  const Case cases[] = {
      {"itself", 1, 1, {0, 1, 2}, {0, 2}},
      {"a later one", 0, 2, {0, 1}, {0, 1}},
      {"an earlier one", 2, 0, {0, 1, 2}, {1, 2}},
      {"the next one", 1, 2, {0, 1}, {0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rt::Signal<> signal;
    std::vector<int> heard;
    std::vector<rt::Connection> links(3);
    // Limits the disconnect to the first emit, so the second one shows just its lasting effect.
    bool done = false;
    for (int i = 0; i < 3; ++i)
      links[static_cast<size_t>(i)] = signal.Connect([&, i] {
        heard.push_back(i);
        if (i == c.caller && !done) {
          done = true;
          links[static_cast<size_t>(c.victim)].Disconnect();
        }
      });
    signal.Emit();
    EXPECT_EQ(heard, c.first);
    heard.clear();
    signal.Emit();
    EXPECT_EQ(heard, c.second);
    EXPECT_EQ(signal.listenerCount(), 2u);
  }
}

TEST(SignalTest, AListenerConnectedDuringEmitWaitsForTheNextOne) {
  rt::Signal<> signal;
  std::vector<int> heard;
  // The handle has to outlive the lambda that makes it; as a local in there it would disconnect on
  // return.
  std::optional<rt::Connection> late;
  rt::Connection first = signal.Connect([&] {
    heard.push_back(0);
    if (!late) late = signal.Connect([&] { heard.push_back(1); });
  });
  signal.Emit();
  EXPECT_EQ(heard, (std::vector<int>{0}));
  signal.Emit();
  EXPECT_EQ(heard, (std::vector<int>{0, 0, 1}));
}

TEST(SignalTest, TheHandleDisconnectsWhenItGoesAndMayOutliveTheSignal) {
  int heard = 0;
  auto signal = std::make_unique<rt::Signal<>>();
  {
    rt::Connection gone = signal->Connect([&] { ++heard; });
    signal->Emit();
  }
  signal->Emit();
  EXPECT_EQ(heard, 1);
  EXPECT_EQ(signal->listenerCount(), 0u);

  // Moved, the handle carries the connection; the moved-from one holds nothing.
  rt::Connection kept;
  {
    rt::Connection first = signal->Connect([&] { ++heard; });
    kept = std::move(first);
    EXPECT_FALSE(first.connected());  // NOLINT: what a move leaves is the point
  }
  signal->Emit();
  EXPECT_EQ(heard, 2);
  EXPECT_TRUE(kept.connected());

  signal.reset();
  EXPECT_FALSE(kept.connected());
  kept.Disconnect();  // nothing to do, and no harm
}

TEST(SignalTest, AListenerMayEndTheSignalItHears) {
  auto signal = std::make_unique<rt::Signal<>>();
  std::vector<int> heard;
  rt::Connection a = signal->Connect([&] {
    heard.push_back(0);
    // This destroys the signal while its own Emit is still running, yet b must be called
    // afterwards.
    signal.reset();
  });
  rt::Connection b = signal->Connect([&] { heard.push_back(1); });
  signal->Emit();
  // The emit in progress finishes with those it began with.
  EXPECT_EQ(heard, (std::vector<int>{0, 1}));
  EXPECT_FALSE(a.connected());
}

}  // namespace
