// zeda-cli: every device operation of the console from a shell.

#include <algorithm>
#include <cstdio>
#include <exception>
#include <iostream>

#include "app/ArquivoIni.h"
#include "cli/CliOptions.h"
#include "cli/Commands.h"
#include "cli/DeviceFailure.h"
#include "cli/Language.h"
#include "cli/Retry.h"
#include "cli/Session.h"
#include "cli/Terminal.h"
#include "protocol/wire/EComunicadorVTR1.h"
#include "support/Version.h"

using namespace zeda::cli;

namespace {

// Exit codes: the README's CLI section states them too.
constexpr int EXIT_DONE = 0;
// Also the code for any exception that main has no narrower handler for, so 1 does not prove that
// a device was reached.
constexpr int EXIT_DEVICE = 1;
// Shared by UsageError and ErroArquivoIni, so a settings file that cannot be read ends with the
// same code as a mistyped command.
constexpr int EXIT_USAGE = 2;
// Replaces 0 and 1 once a stop was requested, but a 2 is kept: a line that was wrong from the
// start is still reported as such.
constexpr int EXIT_INTERRUPTED = 130;  // 128 + SIGINT, as shells report it

// Tr takes the Portuguese text first and the English second, and both have to change together.
// Adjacent literals join into one argument, so only the comma separates the two languages. The
// list is written by hand: an option added to ParseGlobalOptions needs its own line here.
void printGlobalOptions()
{
    std::cout << Tr("Opções globais (em qualquer posição da linha):\n", "Global options (anywhere on the line):\n")
              << Tr("  --password TEXTO      senha do equipamento (a chave derivada dela é tentada quando a padrão "
                    "falha)\n",
                    "  --password TEXT       device password (its derived key is tried when the default key fails)\n")
              << Tr("  --timeout MS          tempo do ciclo de retransmissões de um comando\n",
                    "  --timeout MS          time budget of one command's retransmission schedule\n")
              << Tr("  --retries N           repete uma leitura ou escrita idempotente após um esgotamento de tempo "
                    "(padrão 1)\n",
                    "  --retries N           runs of a read or idempotent write again after a time-out (default 1)\n")
              << Tr("  --port P              porta UDP adicional em que os equipamentos são buscados (repetível)\n",
                    "  --port P              extra UDP port on which devices are searched (repeatable)\n")
              << Tr("  --network END/MÁSC.   rede adicional buscada por broadcast dirigido (repetível)\n",
                    "  --network ADDR/MASK   extra network searched by directed broadcast (repeatable)\n")
              << Tr("  --no-settings         discover e monitor ignoram as portas e redes do arquivo de "
                    "configurações\n",
                    "  --no-settings         discover and monitor ignore the ports and networks of the settings "
                    "file\n")
              << Tr("  --format table|json|csv  formato da saída (padrão table)\n",
                    "  --format table|json|csv  output format (default table)\n")
              << Tr("  --settings ARQUIVO    arquivo de configurações (padrão: o ZEDA.ini do console)\n",
                    "  --settings FILE       settings file (default: the console's ZEDA.ini)\n")
              << Tr("  --progress            mostra o progresso em stderr mesmo fora de um terminal\n",
                    "  --progress            show progress on stderr even when it is not a terminal\n")
              << Tr("  --version             mostra a versão e termina\n",
                    "  --version             print the version and exit\n")
              << Tr("  --help                mostra esta ajuda (COMANDO --help: a do comando) e termina\n\n",
                    "  --help                print this help (COMMAND --help: the command's) and exit\n\n");
}

// The exit codes are typed out in both texts rather than taken from the EXIT_ constants, so a
// change to one of those has to be made here twice as well.
void printRules()
{
    std::cout << Tr(
        "ADDR é um endereço IPv4, opcionalmente seguido de \":\" e uma porta (padrão 5546). ADDR... aceita\n"
        "vários equipamentos: cada um é tratado por vez e a falha de um não interrompe os outros.\n"
        "Números aceitam decimal, ou hexadecimal após \"0x\" ou \"$\".\n"
        "Códigos de saída: 0 concluído, 1 falha do equipamento ou do protocolo, 2 erro de uso ou de\n"
        "arquivo local, 130 interrompido (Ctrl-C). Resultados vão para stdout, erros e progresso para "
        "stderr.\n"
        "Idioma: português quando LC_ALL, LC_MESSAGES ou LANG começa com \"pt\", inglês nos demais "
        "casos.\n",
        "ADDR is an IPv4 address, optionally followed by \":\" and a port (default 5546). ADDR... takes\n"
        "several devices: each is handled in turn and a failure of one does not stop the others.\n"
        "Numbers accept decimal, or hexadecimal after \"0x\" or \"$\".\n"
        "Exit codes: 0 done, 1 device or protocol failure, 2 usage error or local file error,\n"
        "130 interrupted (Ctrl-C). Results go to stdout, errors and progress to stderr.\n"
        "Language: Portuguese when LC_ALL, LC_MESSAGES or LANG starts with \"pt\", English otherwise.\n");
}

void printHelp()
{
    // The version is joined to its neighbours by the compiler, which works only while
    // ZEDA_VERSION_TEXT is a string literal.
    std::cout << "zeda-cli " ZEDA_VERSION_TEXT " - Brevanor Hardware Manager "
              << Tr("na linha de comando", "from the command line") << "\n\n"
              << Tr("Uso: zeda-cli [OPÇÕES GLOBAIS] COMANDO [ARGS...]\n\n",
                    "Usage: zeda-cli [GLOBAL OPTIONS] COMMAND [ARGS...]\n\n");
    printGlobalOptions();
    // This is the same table that findCommand searches, so a command added to it shows up in the
    // help without any change here.
    const auto& commands = AllCommands();
    if (!commands.empty()) {
        std::cout << Tr("Comandos:\n", "Commands:\n");
        for (const auto& c : commands) {
            std::cout << "  " << c.synopsis << "\n      " << c.summary << "\n";
        }
        std::cout << "\n";
    }
    printRules();
}

// Splits a command name at single spaces: "config" gives one word, a two-word name gives two. A
// doubled space would yield an empty word, which no longer lines up with the shell's arguments.
std::vector<std::string> words(const std::string& name)
{
    std::vector<std::string> out;
    std::size_t pos = 0;
    while (pos < name.size()) {
        std::size_t space = name.find(' ', pos);
        // The last word has no space after it. Taking the end of the name instead puts pos past
        // the end, which stops the loop.
        if (space == std::string::npos) space = name.size();
        out.push_back(name.substr(pos, space - pos));
        pos = space + 1;
    }
    return out;
}

// The commands whose names begin with these words.
std::vector<const CommandInfo*> commandsStartingWith(const std::vector<std::string>& rest)
{
    std::vector<const CommandInfo*> out;
    for (const auto& c : AllCommands()) {
        const auto w = words(c.name);
        std::size_t n = 0;
        // n counts the leading words that the name and the arguments have in common.
        while (n < w.size() && n < rest.size() && w[n] == rest[n])
            ++n;
        // The shorter side must match in full. For a two-word name, its first word alone matches
        // (n = 1, min = 1), and so do both words followed by an address (n = 2, min = 2), but a
        // different second word does not (n = 1, min = 2). Without n > 0, empty arguments would
        // match every command.
        if (n > 0 && n == std::min(w.size(), rest.size())) out.push_back(&c);
    }
    return out;
}

// The command whose name's words begin the arguments (the longest such
// name); its words are taken off the arguments.
const CommandInfo& findCommand(std::vector<std::string>& rest)
{
    // The caller must pass at least one argument, because front() is read at once. A lone "-" is
    // not taken for an option and ends up as an unknown command.
    if (rest.front().size() > 1 && rest.front()[0] == '-') {
        throw UsageError(Tr("opção desconhecida ", "unknown option ") + rest.front());
    }
    const CommandInfo* best = nullptr;
    std::size_t bestWords = 0;
    std::vector<std::string> group;
    for (const auto& c : AllCommands()) {
        auto w = words(c.name);
        // Collects, without repeats, the second words that can follow the first argument. They
        // serve only the error message below.
        if (w.size() > 1 && w.front() == rest.front() && std::find(group.begin(), group.end(), w[1]) == group.end()) {
            group.push_back(w[1]);
        }
        // The first test keeps std::equal from reading past the end of the arguments. The second
        // lets only a longer name replace the best one, so of two equally long matches the first
        // in the table stays.
        if (w.size() > rest.size() || w.size() <= bestWords) continue;
        if (std::equal(w.begin(), w.end(), rest.begin())) {
            best = &c;
            bestWords = w.size();
        }
    }
    if (!best) {
        // An empty group means that no multi-word name starts with this word. Otherwise the word
        // is a group whose second word is absent or wrong, and the message lists the choices.
        if (group.empty()) {
            throw UsageError(Tr("comando desconhecido \"", "unknown command \"") + rest.front() +
                             Tr("\" (veja zeda-cli --help)", "\" (see zeda-cli --help)"));
        }
        std::string expected;
        for (const auto& g : group)
            expected += (expected.empty() ? "" : ", ") + g;
        throw UsageError("\"" + rest.front() + Tr("\" precisa de um destes: ", "\" needs one of: ") + expected +
                         Tr(" (veja zeda-cli --help)", " (see zeda-cli --help)"));
    }
    // Only the name's words go, so a two-word command followed by one address leaves just the
    // address. best points into the command table, not into rest, and is unaffected by the erase.
    rest.erase(rest.begin(), rest.begin() + static_cast<long>(bestWords));
    return *best;
}

// `zeda-cli COMMAND --help` (or `zeda-cli help COMMAND`): the command's own
// help, or that of every command of a group ("config").
void printCommandHelp(const std::vector<std::string>& rest)
{
    // rest is not empty here, since run prints the general help in that case; the error below
    // relies on it for front().
    const auto matching = commandsStartingWith(rest);
    if (matching.empty()) {
        throw UsageError(Tr("comando desconhecido \"", "unknown command \"") + rest.front() +
                         Tr("\" (veja zeda-cli --help)", "\" (see zeda-cli --help)"));
    }
    std::cout << Tr("Uso:", "Usage:") << "\n";
    for (const CommandInfo* c : matching)
        std::cout << "  zeda-cli " << c->synopsis << "\n      " << c->summary << "\n";
    std::cout << "\n"
              << Tr("Opções globais e códigos de saída: zeda-cli --help\n",
                    "Global options and exit codes: zeda-cli --help\n");
}

// Returns the process exit code and reports failures by throwing; main turns those into messages
// and codes. opts belongs to main because its handlers still need it after a throw.
int run(GlobalOptions& opts, int argc, char** argv)
{
    std::vector<std::string> rest;
    opts = ParseGlobalOptions(argc, argv, rest);
    SetProgressLinesWanted(opts.progress);
    if (opts.version) {
        std::cout << "zeda-cli " ZEDA_VERSION_TEXT "\n";
        return EXIT_DONE;
    }
    // Turns "help COMMAND" into the same state as "COMMAND --help". A bare "help" leaves rest
    // empty and so gets the general help.
    if (!rest.empty() && rest.front() == "help") {
        rest.erase(rest.begin());
        opts.help = true;
    }
    if (opts.help) {
        if (rest.empty()) {
            printHelp();
        } else {
            printCommandHelp(rest);
        }
        return EXIT_DONE;
    }
    if (rest.empty())
        throw UsageError(Tr("nenhum comando (veja zeda-cli --help)", "no command given (see zeda-cli --help)"));
    // Comes after the version and help branches, so both work whatever password was given.
    CheckPassword(opts);
    const CommandInfo& command = findCommand(rest);
    // A command that is not idempotent runs exactly once: after a time-out the device may already
    // have acted, and a second run could apply the change twice.
    if (!IsIdempotent(command.name)) return command.run(opts, rest);
    return WithRetries(opts, [&] {
        // Each attempt gets a fresh copy, so nothing one run does to its arguments reaches the
        // next.
        std::vector<std::string> args = rest;
        return command.run(opts, args);
    });
}

}  // namespace

// Handlers are tried in order, so the std::exception one has to stay last or it would take the
// errors derived from it.
int main(int argc, char** argv)
{
    GlobalOptions opts;
    int code = EXIT_DONE;
    try {
        code = run(opts, argc, argv);
    } catch (const UsageError& e) {
        // Every command words its synopsis "usage: ..."; the synopsis itself
        // reads the same in both languages.
        std::string text = e.what();
        // rfind with position 0 tests only the start of the text. The prefix is 7 characters long,
        // hence substr(7): "usage: X" becomes "uso: X" in Portuguese.
        if (text.rfind("usage: ", 0) == 0) {
            text = Tr("uso: ", "usage: ") + text.substr(7);
        } else {
            // A local input's problem may come worded by the shared layers.
            text = Translated(text);
        }
        std::cerr << "zeda-cli: " << text << "\n";
        code = EXIT_USAGE;
    } catch (const zeda::ErroArquivoIni& e) {
        // A file named on the line that cannot be read or written is the
        // user's input, not the device's fault.
        std::cerr << "zeda-cli: " << Translated(e.what()) << "\n";
        code = EXIT_USAGE;
    } catch (const zeda::EComunicadorVTR1& e) {
        // May hold nothing, for instance when the error came before any device was addressed; then
        // only the translated message is printed.
        const auto device = LastDevice();
        std::cerr << (device ? DescribeFailure(opts, *device, e) : Translated(e.what())) << "\n";
        code = EXIT_DEVICE;
    } catch (const std::exception& e) {
        std::cerr << "zeda-cli: " << Translated(e.what()) << "\n";
        code = EXIT_DEVICE;
    }
    // A run cut short by Ctrl-C says so whatever the command made of it.
    if (StopRequested() && code != EXIT_USAGE) code = EXIT_INTERRUPTED;
    return code;
}
