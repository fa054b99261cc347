/*
 * Cuts tokens off texts, strips quotes and blanks, and converts bytes between UTF-8, Latin-1,
 * plain ASCII and CSV cells. ProximoToken decides where a token ends and leaves quotes and
 * trimming to TirarAspas. RemoverAcentos looks each byte up in a table built at compile time, so
 * UTF-8 text must go through Utf8ParaLatin1 before it.
 */
#include "support/Texto.h"

#include <algorithm>
#include <array>

namespace zeda {
namespace {

bool isBlankOrControl(char c)
{
    // Without the cast, a signed char would make accented bytes negative and they would be trimmed
    // as blanks.
    return static_cast<unsigned char>(c) <= ' ';
}

// Latin-1 byte -> plain letter, built from the folding groups.
constexpr std::array<char, 256> foldTable()
{
    // Zero marks a byte without a folding; RemoverAcentos tests for it.
    std::array<char, 256> table{};
    struct Group {
        char letter;
        const char* latin1;
    };
    const Group groups[] = {
        {'a', "\xE1\xE0\xE2\xE4\xE3\xE5\xAA"},
        {'e', "\xE9\xE8\xEA\xEB"},
        {'i', "\xED\xEC\xEE\xEF"},
        {'o', "\xF3\xF2\xF4\xF6\xF5\xF8\xBA"},
        {'u', "\xFA\xF9\xFB\xFC"},
        {'c', "\xE7"},
        {'n', "\xF1"},
        {'y', "\xFD\xFF"},
        {'A', "\xC1\xC0\xC2\xC4\xC3\xC5"},
        {'E', "\xC9\xC8\xCA\xCB"},
        {'I', "\xCD\xCC\xCE\xCF"},
        {'O', "\xD3\xD2\xD4\xD6\xD5\xD8"},
        {'U', "\xDA\xD9\xDB\xDC"},
        {'C', "\xC7"},
        {'N', "\xD1"},
        {'Y', "\xDD"},
    };
    for (const Group& g : groups) {
        for (const char* p = g.latin1; *p != '\0'; ++p)
            table[static_cast<unsigned char>(*p)] = g.letter;
    }
    return table;
}

constexpr std::array<char, 256> kFold = foldTable();

}  // namespace

std::string TirarAspas(std::string_view texto)
{
    // The quote branch below needs a first and a last character; a lone quote stays as it is.
    if (texto.size() <= 1) return std::string(texto);
    // Blanks inside the quotes survive, since this path skips the trimming.
    if (texto.front() == '"') return std::string(texto.substr(1, texto.size() - 2));
    std::size_t begin = 0;
    std::size_t end = texto.size();
    while (begin < end && isBlankOrControl(texto[begin]))
        ++begin;
    while (end > begin && isBlankOrControl(texto[end - 1]))
        --end;
    return std::string(texto.substr(begin, end - begin));
}

std::string ProximoToken(std::string& texto, std::string_view separador)
{
    // Searching for an empty separator would match at 0 and never consume anything, so it counts
    // as not found.
    std::size_t cut = separador.empty() ? std::string::npos : texto.find(separador);
    if (!texto.empty() && texto.front() == '"') {
        const std::size_t closing = texto.find('"', 1);
        if (closing != std::string::npos) {
            // A separator inside the quotes does not end the token; when
            // nothing follows the closing quote but text, the token still
            // ends right after the quote.
            const std::size_t next = separador.empty() ? std::string::npos : texto.find(separador, closing + 1);
            // With ";" the text "a;b";c has its closing quote at 4 and the next separator at 5:
            // the token is a;b and c remains.
            cut = next == std::string::npos ? closing + 1 : next;
        }
    }
    std::string token;
    if (cut != std::string::npos) {
        // The token is copied before the erase, because the view points into texto.
        token = TirarAspas(std::string_view(texto).substr(0, cut));
        texto.erase(0, std::min(texto.size(), cut + separador.size()));
    } else {
        token = TirarAspas(texto);
        texto.clear();
    }
    return token;
}

std::string FormatarDataHora(const DataHora& valor)
{
    if (valor.zero()) return {};
    return FormatarPadraoDataHora("yyyy-mm-dd hh:nn:ss", valor);
}

std::string RemoverAcentos(std::string_view latin1)
{
    std::string out(latin1);
    for (char& c : out) {
        const auto byte = static_cast<unsigned char>(c);
        // 0xE7 becomes "c"; 0xD7 is in no group and becomes "?". ASCII bytes pass unchanged, so
        // the length stays the same.
        if (kFold[byte] != '\0') {
            c = kFold[byte];
        } else if (byte >= 128) {
            c = '?';
        }
    }
    return out;
}

std::string Utf8ParaLatin1(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        if (lead < 0x80) {
            out += static_cast<char>(lead);
            ++i;
            continue;
        }
        std::size_t length = 0;
        char32_t code = 0;
        // The high bits of the lead byte give the length. A stray continuation byte, or a lead
        // from 0xF8 up, leaves it at 0 and is rejected below.
        if ((lead & 0xE0) == 0xC0) {
            length = 2;
            code = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            code = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            code = lead & 0x07;
        }
        // The length is checked first, so a sequence cut off by the end of the text is not read
        // past it.
        bool valid = length != 0 && i + length <= utf8.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            const auto cont = static_cast<unsigned char>(utf8[i + k]);
            if ((cont & 0xC0) != 0x80) {
                valid = false;
            } else {
                // Each continuation byte adds six bits: C3 A9 gives 3, then 3 * 64 + 41 = 233,
                // which is 0xE9.
                code = (code << 6) | (cont & 0x3F);
            }
        }
        // Overlong forms would let ASCII hide behind a multi-byte sequence.
        if (valid && ((length == 2 && code < 0x80) || (length == 3 && code < 0x800) || (length == 4 && code < 0x10000)))
            valid = false;
        if (!valid) {
            out += '?';
            // One byte is skipped, not the whole sequence, so a valid character right after the
            // bad byte is kept: C3 41 gives "?A".
            ++i;
            continue;
        }
        // A valid character beyond Latin-1 gives a single "?" whatever its length.
        out += code <= 0xFF ? static_cast<char>(code) : '?';
        i += length;
    }
    return out;
}

std::string Latin1ParaUtf8(std::string_view latin1)
{
    std::string out;
    out.reserve(latin1.size() * 2);
    for (char c : latin1) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out += c;
        } else {
            // The top two bits go into the lead byte and the low six into the second: 0xE9 becomes
            // C3 A9.
            out += static_cast<char>(0xC0 | (byte >> 6));
            out += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return out;
}

std::string CelulaCsv(std::string_view texto)
{
    if (texto.find_first_of(",\"\n\r") == std::string_view::npos) return std::string(texto);
    std::string out = "\"";
    for (char c : texto) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

}  // namespace zeda
