// zeda-cli: every device operation of the console from a shell.

#include <cstdio>
#include <exception>
#include <iostream>

#include "cli/CliOptions.h"
#include "cli/Commands.h"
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
                 "  --port P              extra UDP port on which devices are searched (repeatable)\n"
                 "  --network ADDR/MASK   extra network searched by directed broadcast (repeatable)\n"
                 "  --format table|json|csv  output format (default table)\n"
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
    std::cout << "ADDR is an IPv4 address, optionally followed by \":\" and a port (default 5546).\n"
                 "Exit codes: 0 success, 1 device or protocol error, 2 usage error.\n";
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
        std::string name = rest.front();
        rest.erase(rest.begin());
        for (const auto& c : AllCommands()) {
            if (c.name == name) return c.run(opts, rest);
        }
        throw UsageError("unknown command \"" + name + "\" (see zeda-cli --help)");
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
