#pragma once

// The catalogue's breakdown of a configuration or status value, as zeda-cli
// shows it with --explain. Main thread only.

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "app/CatalogoConfiguracao.h"
#include "cli/Output.h"

namespace zeda::cli {

struct Explanation {
    std::vector<std::string> lines;  // one per entry, for the table
    std::string text;                // the entries in one line, for CSV
    std::string json;                // a JSON array of entries
};

Explanation Explain(const TVetorDinParametroMascara& opcoes, std::uint32_t valor);

// Writes the records (without their breakdown field in a table) and, in a
// table, each record's breakdown under its caption; `captions` and
// `explanations` run parallel to the records.
void WriteExplainedRecords(std::ostream& out, OutputFormat format, std::vector<Record> records,
                           const std::vector<std::string>& captions, const std::vector<Explanation>& explanations);

}  // namespace zeda::cli
