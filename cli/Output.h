#pragma once

// Renders records as an aligned table, JSON or CSV. Main thread only.

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/CliOptions.h"

namespace zeda::cli {

struct Field {
    std::string key;     // JSON key and CSV header
    std::string header;  // table header, in Portuguese: written through Translated
    std::string text;
    bool number = false;  // written without quotes in JSON
    bool boolean = false;
    std::string json;  // when set, JSON gets this (an array or object) instead of text
};

using Record = std::vector<Field>;

Field TextField(std::string key, std::string header, std::string text);
Field NumberField(std::string key, std::string header, long long value);
Field BoolField(std::string key, std::string header, bool value);
// Four upper-case hexadecimal digits (more when the value needs them).
Field HexField(std::string key, std::string header, unsigned long value, int digits = 4);
// A nested JSON value, shown as `text` in a table and in CSV.
Field NestedField(std::string key, std::string header, std::string text, std::string json);
// Characters of UTF-8 text, as a terminal lines them up.
std::size_t DisplayWidth(const std::string& text);
// One record as "header: value" lines, the values lined up.
void WriteNameValueLines(std::ostream& out, const Record& record);
// A JSON array of the records, each an object.
std::string JsonArray(const std::vector<Record>& records);

std::string JsonEscape(const std::string& text);
// One JSON object on one line.
std::string JsonObject(const Record& record);

// Writes all records in the chosen format: a table with a header line, a JSON
// array, or CSV with a header line.
void WriteRecords(std::ostream& out, OutputFormat format, const std::vector<Record>& records);
// The same output with each record built on demand and dropped once written,
// so a long listing never holds all of its records at once.
void WriteRecords(std::ostream& out, OutputFormat format, std::size_t count,
                  const std::function<Record(std::size_t)>& record);

}  // namespace zeda::cli
