#include "cli/Language.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "support/TraducaoPadrao.h"

namespace zeda::cli {
namespace {

struct Pair {
    const char* portuguese;
    const char* english;
};

// The windows' texts, generated from their zeda_en.ts.
const Pair kWindowTexts[] = {
#include "TextosJanelas.inc"
};

// Texts only the CLI shows where a table or message gets them from a shared
// place (table headers, the system's messages that reach a command); texts
// of one command are written at the call with Tr.
const Pair kCliTexts[] = {
    {"Modelo", "Model"},
    {"Porta", "Port"},
    {"Boot loader", "Boot loader"},
    {"Seguro", "Secured"},
    {"Chave padrão", "Default key"},
    {"Processador", "Processor"},
    {"MAC servidor", "Server MAC"},
    {"Display", "Display"},
    {"Modo", "Mode"},
    {"Nome do modo", "Mode name"},
    {"Status", "Status"},
    {"Valor", "Value"},
    {"Hexa", "Hex"},
    {"Entradas", "Inputs"},
    {"Sensores ativos", "Active sensors"},
    {"Saídas", "Outputs"},
    {"Dispositivos ligados", "Devices on"},
    {"Palavra", "Word"},
    {"Passagens 1", "Passages 1"},
    {"Passagens 2", "Passages 2"},
    {"Não autorizadas 1", "Unauthorised 1"},
    {"Não autorizadas 2", "Unauthorised 2"},
    {"Sensores", "Sensors"},
    {"Nº", "No."},
    {"Nome", "Name"},
    {"Padrão hexa", "Default hex"},
    {"Detalhes", "Details"},
    {"Relógio", "Clock"},
    {"Canal", "Channel"},
    {"Ataque", "Attack"},
    {"Sustentação", "Sustain"},
    {"Tempo ataque (ms)", "Attack time (ms)"},
    {"Tempo decaimento (ms)", "Decay time (ms)"},
    {"Opção", "Option"},
    {"Arquivo", "File"},
    {"Firmware", "Firmware"},
    {"Portas", "Ports"},
    {"Consulta direta", "Direct query"},
    {"Pasta local", "Local folder"},
    {"Tamanho", "Size"},
    {"Data/hora", "Date/time"},
    {"Texto", "Text"},
    {"Leitor", "Reader"},
    {"TipoLeitor", "Reader kind"},
    {"StatusLeitura", "Read status"},
    {"Cartão", "Card"},
    {"sim", "yes"},
    {"não", "no"},
    {"ZERADO", "NOT SET"},
    {"Timeout", "Time-out"},
    {"comando inválido", "invalid command"},
    {"Erro ao tentar alterar chave: NÃO foi trocada: ", "Could not change the key: it was NOT changed: "},
    // A message of several lines, which the windows' table cannot carry.
    {"O equipamento %s é um %s,\r\nmas o arquivo de firmware\r\n  %s\r\né para %s - não vai funcionar.",
     "The device %s is a %s,\r\nbut the firmware file\r\n  %s\r\nis for %s - it will not work."},
};

std::string_view variable(const char* value)
{
    return value ? std::string_view(value) : std::string_view();
}

const std::unordered_map<std::string_view, std::string_view>& englishTexts()
{
    static const auto table = [] {
        std::unordered_map<std::string_view, std::string_view> t;
        // The windows' text wins where both have one, so both show the same.
        for (const Pair& p : kWindowTexts)
            t.emplace(p.portuguese, p.english);
        for (const Pair& p : kCliTexts)
            t.emplace(p.portuguese, p.english);
        return t;
    }();
    return table;
}

// The texts with Format specifiers, and those that end in ": " (a message
// the code completes with a value, known here as that text and "%s"): both
// are recognised with their values, the longest first.
struct Patterns {
    std::vector<std::string> portuguese;
    std::unordered_map<std::string, std::string> completed;
};

const Patterns& patterns()
{
    static const auto all = [] {
        Patterns p;
        for (const auto& [pt, en] : englishTexts()) {
            if (TemEspecificador(pt)) {
                p.portuguese.emplace_back(pt);
            } else if (pt.size() > 2 && pt.ends_with(": ") && en.ends_with(": ")) {
                p.portuguese.push_back(std::string(pt) + "%s");
                p.completed.emplace(p.portuguese.back(), std::string(en) + "%s");
            }
        }
        std::stable_sort(p.portuguese.begin(), p.portuguese.end(),
                         [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
        return p;
    }();
    return all;
}

std::optional<std::string> known(const std::string& text)
{
    const auto& table = englishTexts();
    if (auto it = table.find(text); it != table.end()) return std::string(it->second);
    const auto& completed = patterns().completed;
    if (auto it = completed.find(text); it != completed.end()) return it->second;
    return std::nullopt;
}

}  // namespace

Language LanguageOfLocale(const char* lcAll, const char* lcMessages, const char* lang)
{
    // The first variable set decides, as for any program's messages.
    for (const char* v : {lcAll, lcMessages, lang}) {
        const std::string_view text = variable(v);
        if (text.empty()) continue;
        return text.substr(0, 2) == "pt" ? Language::Portuguese : Language::English;
    }
    return Language::English;
}

Language CliLanguage()
{
    static const Language language =
        LanguageOfLocale(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
    return language;
}

bool InPortuguese()
{
    return CliLanguage() == Language::Portuguese;
}

std::string Tr(const std::string& portuguese, const std::string& english)
{
    return InPortuguese() ? portuguese : english;
}

std::string Translated(const std::string& portuguese)
{
    if (InPortuguese()) return portuguese;
    return TraduzirMensagem(portuguese, known, patterns().portuguese);
}

}  // namespace zeda::cli
