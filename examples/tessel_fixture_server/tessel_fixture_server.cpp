// tessel_fixture_server --port N DIR
// Serves DIR's files on 127.0.0.1:N as the content service would, so that a person can point the
// system at it: the first line on stdout is the base URL, then one line per request ("GET /path");
// "@BASE@" in .json files reads as that URL. SIGINT or SIGTERM ends it (exit 0). --help: the usage
// on stdout, exit 0. Bad arguments: the fault, then the usage, exit 2. A DIR that is no
// directory or a port that cannot be bound: a message, exit 1.

#include "testing/TesselFixtureServer.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

#include <pthread.h>

using namespace tessel;

namespace {

constexpr const char* kUsage = "usage: tessel_fixture_server --port N DIR\n"
                               "  serves DIR's files on http://127.0.0.1:N (N = 0 picks a free port)\n";

int usage(const std::string& fault)
{
    std::fprintf(stderr, "tessel_fixture_server: %s\n%s", fault.c_str(), kUsage);
    return 2;
}

bool parsePort(const std::string& text, int* port)
{
    if (text.empty() || text.size() > 5) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    *port = std::atoi(text.c_str());
    return *port <= 65535;
}

}  // namespace

int main(int argc, char** argv)
{
    int port = -1;
    std::string directory;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if (argument == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (argument == "--port" && i + 1 < argc && port < 0) {
            if (!parsePort(argv[++i], &port))
                return usage(std::string("--port ") + argv[i] + ": N is a port, 0 to 65535");
        } else if (argument == "--port") {
            return usage(port < 0 ? "--port needs a value (N)" : "--port is given twice");
        } else if (argument.empty() || argument[0] == '-') {
            return usage(argument.empty() ? "an empty argument" : "unknown option " + argument);
        } else if (!directory.empty()) {
            return usage("one DIR, not two (" + directory + ", " + argument + ")");
        } else {
            directory = argument;
        }
    }
    if (port < 0) return usage("no --port N");
    if (directory.empty()) return usage("no DIR");

    // The signals are taken by sigwait below; the server's threads inherit the mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    std::unique_ptr<TesselFixtureServer> server;
    try {
        server = std::make_unique<TesselFixtureServer>(port);
        server->serveDirectory(directory);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "tessel_fixture_server: %s\n", error.what());
        return 1;
    }
    // The observer is in place before the URL is out: a request sent the moment the URL is read is logged.
    server->setRequestObserver([](const TesselFixtureServer::LoggedRequest& request) {
        std::printf("%s %s\n", request.method.c_str(), request.path.c_str());
        std::fflush(stdout);
    });
    std::printf("%s\n", server->baseURL().c_str());
    std::fflush(stdout);

    int signal = 0;
    sigwait(&stopSignals, &signal);
    server.reset();
    return 0;
}
