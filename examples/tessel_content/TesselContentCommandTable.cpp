/*
 * Declares tessel_content's options and commands as two static tables of rows; each row holds a
 * name, its value or argument names, a help line and a handler. usage() builds the help text from
 * these same rows, so a row added here appears in the usage text with no further change. Option
 * handlers check one value, store it into Options, and return false to refuse it.
 */
#include "TesselContentCommands.h"

#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <cstdio>
#include <sstream>

#include "TesselContentAnalyticsCommands.h"
#include "TesselSDK/remote/service/QZRemoteConfiguration.h"

namespace tessel {

namespace tessel_content {

namespace {

// Accepts only 1 to 12 decimal digits, so signs, fractions, spaces and exponents are refused
// before strtod sees the text. Twelve digits keep the value below 10^12, which a double holds
// exactly.
bool parseUnixTime(const std::string& text, double* seconds)
{
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 12) return false;
    errno = 0;
    *seconds = std::strtod(text.c_str(), nullptr);
    return errno == 0;
}

}  // namespace

const std::vector<OptionRow>& optionTable()
{
    // A function-local static is built once, on first use, and the same rows are returned after
    // that.
    static const std::vector<OptionRow> rows = {
        {"--root", "DIR",
         "the sandbox root: everything the system stores lives under it (default ./tessel-content; "
         "made when missing)",
         [](Options& options, const std::string& value) {
             // An empty root is refused; any other text is kept as given.
             if (value.empty()) return false;
             options.root = value;
             return true;
         }},
        {"--server", "URL", "the content service's root (http or https, scheme, host and port)",
         [](Options& options, const std::string& value) {
             if (!(value.rfind("http://", 0) == 0 || value.rfind("https://", 0) == 0)) return false;
             options.server = value;
             return true;
         }},
        {"--analytics", "URL", "the analytics service's root (http or https, scheme, host and port)",
         [](Options& options, const std::string& value) {
             if (!(value.rfind("http://", 0) == 0 || value.rfind("https://", 0) == 0)) return false;
             options.analytics = value;
             return true;
         }},
        {"--now", "UNIXTIME", "the date the run reads (seconds since 1970): update spacing and message dates",
         [](Options& options, const std::string& value) {
             double seconds = 0;
             // For example, "1800000000" gives 1800000000.0, while "-5", "1.5" and any 13-digit
             // value are refused.
             if (!parseUnixTime(value, &seconds)) return false;
             options.now = seconds;
             return true;
         }},
    };
    return rows;
}

const std::vector<CommandRow>& commandTable()
{
    // Two rows are named messages; they differ in their argument names, which are either none or
    // --card FILE.
    static const std::vector<CommandRow> rows = {
        {"update", {}, "run one content update and print the installed packs, as list does", runUpdate},
        {"list", {}, "print the installed packs from the store, without any network request", runList},
        {"download",
         {"ID"},
         "download pack ID's high-resolution archive (progress on stderr), then print its line",
         runDownload},
        {"messages", {}, "run one message update and print the identifier of the message to display", runMessages},
        {"events", {}, "print the number of stored analytics events and the last upload's outcome",
         [](const Options&, const std::vector<std::string>&) { return runEvents(std::cout); }},
        {"upload", {}, "upload the stored analytics events and print the outcome",
         [](const Options&, const std::vector<std::string>&) { return runUpload(std::cout); }},
        {"messages",
         {"--card", "FILE"},
         "the same, and write the message's card as the editor shows it (320 x 480 points at scale 2), a PNG "
         "or JPEG as FILE's name says",
         [](const Options& options, const std::vector<std::string>& arguments) {
             // The handler checks the words itself: the first must be --card and the second must
             // not be empty. Otherwise it prints the message followed by the usage text and exits
             // with kExitUsage.
             if (arguments[0] != "--card" || arguments[1].empty()) {
                 std::fprintf(stderr, "tessel_content: messages takes --card FILE, not \"%s %s\"\n%s",
                              arguments[0].c_str(), arguments[1].c_str(), usage().c_str());
                 return kExitUsage;
             }
             return runMessages(options, arguments);
         }},
    };
    return rows;
}

std::string usage()
{
    std::ostringstream text;
    text << "usage: tessel_content";
    // The first loop builds the synopsis line from every option, and the second writes one help
    // line per option.
    for (const OptionRow& option : optionTable()) text << " [" << option.name << " " << option.valueName << "]";
    text << " COMMAND\n";
    for (const OptionRow& option : optionTable())
        text << "  " << option.name << " " << option.valueName << ": " << option.help << "\n";
    text << "commands:\n";
    for (const CommandRow& command : commandTable()) {
        text << "  " << command.name;
        for (const char* argument : command.argumentNames) text << " " << argument;
        text << ": " << command.help << "\n";
    }
    // The description of pack lines uses kPackListHeader, so the help text stays in step with the
    // header that update and list print.
    text << "update and list print the header \"" << kPackListHeader
         << "\", then a line a pack (download its pack's line):\n"
            "its identifier, its version, and \"installed\" when its full-size images are here (shipped with the\n"
            "editor, or downloaded), else \"not downloaded\" (download ID or the editor's store fetches them) or\n"
            "\"downloading\". download's progress goes to stderr: one updating line on a terminal, else a line a\n"
            "quarter.\n";
    return text.str();
}

}  // namespace tessel_content

}  // namespace tessel
