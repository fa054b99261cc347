/*
 * Turns records, which are lists of fields whose values are already text, into JSON, CSV or
 * aligned plain text. The field builders fix each value's text and the flags that decide how JSON
 * writes it. JSON objects and arrays are assembled from those fields, while tables and name/value
 * lines pad by displayed characters and translate their headers. Both forms of WriteRecords end in
 * the one that asks a callback for each record by index, so that callback must give the same
 * record whenever it is asked for the same index.
 */
#include "cli/Output.h"

#include "cli/Language.h"
#include "support/Texto.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace zeda::cli {

Field TextField(std::string key, std::string header, std::string text)
{
    return Field{std::move(key), std::move(header), std::move(text), false, false, {}};
}

Field NumberField(std::string key, std::string header, long long value)
{
    return Field{std::move(key), std::move(header), std::to_string(value), true, false, {}};
}

Field BoolField(std::string key, std::string header, bool value)
{
    return Field{std::move(key), std::move(header), value ? "true" : "false", false, true, {}};
}

// The width is a minimum: with 4 digits, 0x2A becomes "002A" and 0x12345 becomes "12345". The
// buffer holds 23 characters, so a larger width would be cut.
Field HexField(std::string key, std::string header, unsigned long value, int digits)
{
    char buf[24];
    std::snprintf(buf, sizeof buf, "%0*lX", digits, value);
    return Field{std::move(key), std::move(header), buf, false, false, {}};
}

Field NestedField(std::string key, std::string header, std::string text, std::string json)
{
    return Field{std::move(key), std::move(header), std::move(text), false, false, std::move(json)};
}

std::string JsonEscape(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + 2);
    // Reading the bytes as unsigned keeps UTF-8 bytes from 0x80 up out of the control range below,
    // so accented letters pass through unchanged.
    for (unsigned char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out;
}

std::string JsonObject(const Record& record)
{
    std::string out = "{";
    for (std::size_t i = 0; i < record.size(); ++i) {
        const Field& f = record[i];
        if (i) out += ", ";
        out += "\"" + JsonEscape(f.key) + "\": ";
        // Nested JSON wins over the flags and goes out unescaped, so its builder must supply a
        // valid value. Numbers and booleans follow without quotes, and everything else is escaped
        // and quoted.
        if (!f.json.empty()) {
            out += f.json;
        } else if (f.number || f.boolean) {
            out += f.text;
        } else {
            out += "\"" + JsonEscape(f.text) + "\"";
        }
    }
    return out + "}";
}

// Count the bytes that start a character.
std::size_t DisplayWidth(const std::string& text)
{
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped: "não" has four bytes but
    // counts 3.
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Headers are translated before they are measured, since the translation may be longer or shorter.
// The longest one gets two spaces after its colon; with a width of 5, a header of 3 characters
// gets 4.
void WriteNameValueLines(std::ostream& out, const Record& record)
{
    std::vector<std::string> headers;
    std::size_t width = 0;
    for (const auto& f : record) {
        headers.push_back(Translated(f.header));
        width = std::max(width, DisplayWidth(headers.back()));
    }
    for (std::size_t i = 0; i < record.size(); ++i)
        out << headers[i] << ":" << std::string(width + 2 - DisplayWidth(headers[i]), ' ') << record[i].text << "\n";
}

namespace {

// One object per line; the records are built one at a time as they are written.
void writeJsonArray(std::ostream& out, std::size_t count, const std::function<Record(std::size_t)>& record)
{
    // No records give "[]" on one line; otherwise the closing bracket stands on its own line.
    out << "[";
    for (std::size_t i = 0; i < count; ++i)
        out << (i ? ",\n " : "\n ") << JsonObject(record(i));
    out << (count == 0 ? "]" : "\n]");
}

}  // namespace

std::string JsonArray(const std::vector<Record>& records)
{
    std::ostringstream out;
    writeJsonArray(out, records.size(), [&](std::size_t i) { return records[i]; });
    return out.str();
}

void WriteRecords(std::ostream& out, OutputFormat format, const std::vector<Record>& records)
{
    // The lambda only borrows the vector, which is enough because all writing ends before this
    // call returns.
    WriteRecords(out, format, records.size(), [&](std::size_t i) { return records[i]; });
}

void WriteRecords(std::ostream& out, OutputFormat format, std::size_t count,
                  const std::function<Record(std::size_t)>& record)
{
    if (format == OutputFormat::Json) {
        writeJsonArray(out, count, record);
        out << "\n";
        return;
    }
    // CSV and table headers come from the first record, so an empty listing writes nothing at all,
    // whereas JSON has already written its empty array.
    if (count == 0) return;
    // Kept so that record 0 is built only once; its fields also set the columns for the whole
    // output.
    const Record first = record(0);
    if (format == OutputFormat::Csv) {
        for (std::size_t i = 0; i < first.size(); ++i)
            out << (i ? "," : "") << CelulaCsv(first[i].key);
        out << "\n";
        // Each row writes its own fields without matching them to the header, so the records need
        // the same fields in the same order as the first.
        for (std::size_t n = 0; n < count; ++n) {
            const Record r = n == 0 ? first : record(n);
            for (std::size_t i = 0; i < r.size(); ++i)
                out << (i ? "," : "") << CelulaCsv(r[i].text);
            out << "\n";
        }
        return;
    }
    // The table's widths need every record: a first pass measures them, a
    // second builds each record again and writes it.
    std::vector<std::string> headers;
    for (const auto& f : first)
        headers.push_back(Translated(f.header));
    std::vector<std::size_t> widths(first.size(), 0);
    for (std::size_t i = 0; i < first.size(); ++i)
        widths[i] = DisplayWidth(headers[i]);
    for (std::size_t n = 0; n < count; ++n) {
        const Record r = n == 0 ? first : record(n);
        // Fields beyond the first record's columns are neither measured nor written.
        for (std::size_t i = 0; i < r.size() && i < widths.size(); ++i) {
            widths[i] = std::max(widths[i], DisplayWidth(r[i].text));
        }
    }
    auto line = [&](auto cell) {
        std::string text;
        for (std::size_t i = 0; i < widths.size(); ++i) {
            std::string c = cell(i);
            text += c;
            // The last column gets no padding, so lines have no trailing blanks from it. The
            // subtraction is unsigned and relies on the first pass having measured this same text;
            // a wider cell on the second pass would wrap it around.
            if (i + 1 < widths.size()) text += std::string(widths[i] - DisplayWidth(c) + 2, ' ');
        }
        out << text << "\n";
    };
    line([&](std::size_t i) { return headers[i]; });
    for (std::size_t n = 0; n < count; ++n) {
        const Record r = n == 0 ? first : record(n);
        line([&](std::size_t i) { return i < r.size() ? r[i].text : std::string(); });
    }
}

}  // namespace zeda::cli
