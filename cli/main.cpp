// zeda-cli: every device operation of the console from a shell.

#include <algorithm>
#include <cstdio>
#include <exception>
#include <iostream>

#include "cli/CliOptions.h"
#include "cli/Commands.h"
#include "cli/Retry.h"
#include "cli/Session.h"
#include "protocol/wire/EComunicadorVTR1.h"
#include "support/Version.h"

using namespace zeda::cli;

namespace {

void printHelp()
{
    std::cout << "zeda-cli " ZEDA_VERSION_TEXT " - Brevanor Hardware Manager from the command line\n\n"
                 "Usage: zeda-cli [GLOBAL OPTIONS] COMMAND [ARGS...]\n\n"
                 "Global options:\n"
                 "  --password TEXT       device password (its derived key is tried when the default key fails)\n"
                 "  --timeout MS          time budget of one command's retransmission schedule\n"
                 "  --retries N           runs of a read or idempotent write again after a time-out (default 1)\n"
                 "  --port P              extra UDP port on which devices are searched (repeatable)\n"
                 "  --network ADDR/MASK   extra network searched by directed broadcast (repeatable)\n"
                 "  --format table|json|csv  output format (default table)\n"
                 "  --settings FILE       settings file of the settings commands (default: the console's ZEDA.ini)\n"
                 "  --version             print the version and exit\n"
                 "  --help                print this help and exit\n\n";
    const auto& commands = AllCommands();
    if (!commands.empty()) {
        std::cout << "Commands:\n";
        for (const auto& c : commands) {
            std::cout << "  " << c.synopsis << "\n      " << c.summary << "\n";
        }
        std::cout << "\n";
    }
    std::cout << "ADDR is an IPv4 address, optionally followed by \":\" and a port (default 5546). ADDR... takes\n"
                 "several devices: each is handled in turn and a failure of one does not stop the others.\n"
                 "Numbers accept decimal, or hexadecimal after \"0x\" or \"$\".\n"
                 "Exit codes: 0 success, 1 device or protocol error, 2 usage error.\n";
}

std::vector<std::string> words(const std::string& name)
{
    std::vector<std::string> out;
    std::size_t pos = 0;
    while (pos < name.size()) {
        std::size_t space = name.find(' ', pos);
        if (space == std::string::npos) space = name.size();
        out.push_back(name.substr(pos, space - pos));
        pos = space + 1;
    }
    return out;
}

// The command whose name's words begin the arguments (the longest such
// name); its words are taken off the arguments.
const CommandInfo& findCommand(std::vector<std::string>& rest)
{
    const CommandInfo* best = nullptr;
    std::size_t bestWords = 0;
    std::vector<std::string> group;
    for (const auto& c : AllCommands()) {
        auto w = words(c.name);
        if (w.size() > 1 && w.front() == rest.front() && std::find(group.begin(), group.end(), w[1]) == group.end()) {
            group.push_back(w[1]);
        }
        if (w.size() > rest.size() || w.size() <= bestWords) continue;
        if (std::equal(w.begin(), w.end(), rest.begin())) {
            best = &c;
            bestWords = w.size();
        }
    }
    if (!best) {
        if (group.empty()) throw UsageError("unknown command \"" + rest.front() + "\" (see zeda-cli --help)");
        std::string expected;
        for (const auto& g : group)
            expected += (expected.empty() ? "" : ", ") + g;
        throw UsageError("\"" + rest.front() + "\" needs one of: " + expected + " (see zeda-cli --help)");
    }
    rest.erase(rest.begin(), rest.begin() + static_cast<long>(bestWords));
    return *best;
}

}  // namespace

int main(int argc, char** argv)
{
    try {
        std::vector<std::string> rest;
        GlobalOptions opts = ParseGlobalOptions(argc, argv, rest);
        if (opts.version) {
            std::cout << "zeda-cli " ZEDA_VERSION_TEXT "\n";
            return 0;
        }
        if (opts.help || (!rest.empty() && rest.front() == "help")) {
            printHelp();
            return 0;
        }
        if (rest.empty()) throw UsageError("no command given (see zeda-cli --help)");
        CheckPassword(opts);
        const CommandInfo& command = findCommand(rest);
        if (!IsIdempotent(command.name)) return command.run(opts, rest);
        return WithRetries(opts, [&] {
            std::vector<std::string> args = rest;
            return command.run(opts, args);
        });
    } catch (const UsageError& e) {
        std::cerr << "zeda-cli: " << e.what() << "\n";
        return 2;
    } catch (const zeda::EComunicadorVTR1& e) {
        std::cerr << e.what() << "\n";
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "zeda-cli: " << e.what() << "\n";
        return 1;
    }
}
