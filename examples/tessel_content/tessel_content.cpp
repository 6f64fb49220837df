// tessel_content [--root DIR] [--server URL] [--analytics URL] [--now UNIXTIME] COMMAND [ARGUMENTS]
// Runs the content side of the system on a sandbox root: content updates, the pack list, archive
// downloads and messages, against the content service at URL (default: the configuration's). The
// options and commands are the tables of TesselContentCommandTable.cpp; `tessel_content` alone
// prints them (`--help`: on stdout). Exit 0 on success, 1 when the work fails, 2 for a malformed command line.

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "Dispatch/DispatchClock.h"
#include "Foundation/PlatformSettings.h"
#include "ExampleContentService.h"
#include "TesselContentAnalyticsCommands.h"
#include "TesselContentCommands.h"
#include "TesselSDK/remote/service/QZRemoteConfiguration.h"
#include "TesselSDK/remote/service/QZRemoteRegisterClasses.h"
#include "TesselSDKFoundation/QZShutdown.h"

using namespace tessel;

using namespace tessel_content;

namespace {

struct CommandLine {
    Options options;
    const CommandRow* command = nullptr;
    std::vector<std::string> arguments;
};

// False, with the fault in `fault`, for a malformed command line; `help` set when it asks for the usage.
bool parse(int argc, char** argv, CommandLine* line, std::string* fault, bool* help)
{
    int i = 1;
    for (; i < argc && argv[i][0] == '-'; ++i) {
        const std::string name = argv[i];
        if (name == "--help") {
            *help = true;
            return false;
        }
        auto option = std::find_if(optionTable().begin(), optionTable().end(),
                                   [&](const OptionRow& row) { return name == row.name; });
        if (option == optionTable().end()) {
            *fault = "unknown option " + name;
            return false;
        }
        if (i + 1 >= argc) {
            *fault = name + " needs a value (" + option->valueName + ")";
            return false;
        }
        if (!option->set(line->options, argv[++i])) {
            *fault = name + " " + argv[i] + ": not a valid " + option->valueName;
            return false;
        }
    }
    if (i >= argc) {
        *fault = "no COMMAND";
        return false;
    }
    const std::string name = argv[i++];
    // A command may have rows of different arguments ("messages", "messages --card FILE.png").
    line->arguments.assign(argv + i, argv + argc);
    bool known = false;
    for (const CommandRow& row : commandTable()) {
        known = known || name == row.name;
        if (name == row.name && line->arguments.size() == row.argumentNames.size()) line->command = &row;
    }
    if (!line->command) *fault = known ? "wrong arguments for " + name : "unknown command " + name;
    return line->command != nullptr;
}

}  // namespace

int main(int argc, char** argv)
{
    // The SDK's background work stops as main ends, before anything it uses is torn down.
    tessel::QZShutdown sdk;
    CommandLine line;
    std::string fault;
    bool help = false;
    if (!parse(argc, argv, &line, &fault, &help)) {
        if (help) {
            std::fputs(usage().c_str(), stdout);
            return kExitSuccess;
        }
        std::fprintf(stderr, "tessel_content: %s\n%s", fault.c_str(), usage().c_str());
        return kExitUsage;
    }

    // Past a file size limit a write then fails with its reason (a download, the store), as on a
    // full disk, rather than the signal ending the program without a word.
    std::signal(SIGXFSZ, SIG_IGN);

    // The sandbox root comes before anything else reads a standard directory.
    std::error_code error;
    std::filesystem::create_directories(line.options.root, error);
    if (error || !std::filesystem::is_directory(line.options.root)) {
        std::fprintf(stderr, "tessel_content: cannot make the root %s: %s\n", line.options.root.c_str(),
                     error.message().c_str());
        return kExitFailure;
    }
    PlatformSettings::setSandboxRoot(std::filesystem::absolute(line.options.root).string());

    if (line.options.now) DispatchClock::pinSecondsSince1970(*line.options.now);
    QZRemoteConfiguration::setAPIKey(kExampleAPIKey);
    if (line.options.server) useExampleContentService(*line.options.server);
    TesselSDKRemoteRegisterClasses();
    // Every command reports through the analytics session into the sandbox's store; only
    // `upload` sends.
    startAnalytics(line.options.analytics);
    const int status = line.command->run(line.options, line.arguments);
    finishAnalytics();
    return status;
}
