// The promo dev server as a program: the promotion feed and the native-ad service on loopback,
// for running the game against them. See tools/README.md.
#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "tools/PromoDevServer.h"

// Exits with 2 for a bad fault or unreadable data, 1 when a port cannot be had, and 0 after a
// signal.
int main(int argc, char** argv) {
  CLI::App app("Serves the house ads' promotion feed and native-ad service from sample data");
  std::string host = "127.0.0.1";
  std::vector<int> ports = {8470, 8471};
  std::string data = vd::dev::PromoDevServer::SampleFolder().string();
  std::vector<std::string> faults;
  app.add_option("--host", host, "Address to listen on (keep it a loopback address)");
  app.add_option("--port", ports, "Ports to listen on; each serves both services")
      ->default_str("8470 8471");
  app.add_option("--data", data, "Folder with feed.json, native.json and pictures/");
  app.add_option("--fault", faults, "Misbehave: KIND[:ARG][@PATH], see tools/README.md");
  CLI11_PARSE(app, argc, argv);

  // Stop on Ctrl-C or a kill: wait for the signal on this thread.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  // Must come before the server starts its threads: they inherit this mask, so the signal stays
  // pending for sigwait below instead of ending the process.
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  try {
    vd::dev::PromoDevServer server(data);
    // Faults are in place before the first port opens, so even the first request meets them.
    for (const std::string& given : faults) {
      std::string error;
      const auto fault = vd::dev::ParseFault(given, error);
      if (!fault) {
        std::cerr << "--fault " << given << ": " << error << "\n";
        return 2;
      }
      server.AddFault(*fault);
    }
    // Flushed per line so that requests show up as they happen when the output is piped.
    server.SetLogger([](const std::string& line) {
      std::printf("%s\n", line.c_str());
      std::fflush(stdout);
    });
    for (int port : ports) {
      // One server object takes all the ports, so they share its data, faults and records.
      if (server.Listen(host, port) < 0) {
        std::cerr << "cannot listen on " << host << ":" << port << "\n";
        return 1;
      }
      std::printf("serving http://%s:%d\n", host.c_str(), port);
    }
    std::fflush(stdout);
    int received = 0;
    // Blocks the main thread while the listeners work in the background.
    sigwait(&signals, &received);
    server.Stop();
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 2;
  }
  return 0;
}
