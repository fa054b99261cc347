/*
 * Breaks a configuration or status value into its catalogue entries and prints them with the
 * records they belong to. Explain prepares the table, CSV and JSON forms in one pass, and
 * WriteExplainedRecords picks the ones the output format needs.
 */
#include "cli/Explain.h"

#include <algorithm>

#include "cli/Language.h"

namespace zeda::cli {

Explanation Explain(const TVetorDinParametroMascara& opcoes, std::uint32_t valor)
{
    Explanation ex;
    std::vector<Record> entries;
    for (const TEntradaEditor& e : LerEntradas(opcoes, valor)) {
        const std::string option = Translated(TextoOpcao(e));
        const std::string name = Translated(e.parametro.name);
        std::string line;
        // A one-bit entry becomes a checkbox, a wider one "name: 3 (option)". The option's text is
        // left out of the checkbox line but kept in the one-line text and the JSON.
        if (BitUnico(e.parametro.mask)) {
            line = std::string(e.valor ? "[x] " : "[ ] ") + name;
        } else {
            line = name + ": " + std::to_string(e.valor);
            if (!option.empty()) line += " (" + option + ")";
        }
        ex.lines.push_back(line);
        std::string item = name + "=" + std::to_string(e.valor);
        if (!option.empty()) item += " (" + option + ")";
        // The separator goes before each item but the first, giving "A=1; B=3 (option)".
        ex.text += (ex.text.empty() ? "" : "; ") + item;
        entries.push_back({TextField("name", "", name), HexField("mask", "", e.parametro.mask),
                           NumberField("value", "", e.valor), TextField("option", "", option)});
    }
    // Without entries this ends as "[]", which is still a valid array.
    ex.json = "[";
    for (std::size_t i = 0; i < entries.size(); ++i)
        ex.json += (i ? ", " : "") + JsonObject(entries[i]);
    ex.json += "]";
    return ex;
}

// Takes the records by value because the breakdown field is appended to them before writing.
void WriteExplainedRecords(std::ostream& out, OutputFormat format, std::vector<Record> records,
                           const std::vector<std::string>& captions, const std::vector<Explanation>& explanations)
{
    if (format != OutputFormat::Table) {
        for (std::size_t i = 0; i < records.size() && i < explanations.size(); ++i) {
            records[i].push_back(NestedField("breakdown", "Detalhes", explanations[i].text, explanations[i].json));
        }
        WriteRecords(out, format, records);
        return;
    }
    WriteRecords(out, format, records);
    for (std::size_t i = 0; i < captions.size() && i < explanations.size(); ++i) {
        // An explanation without entries prints no caption either.
        if (explanations[i].lines.empty()) continue;
        out << "\n" << captions[i] << ":\n";
        for (const auto& line : explanations[i].lines)
            out << "  " << line << "\n";
    }
}

}  // namespace zeda::cli
