#pragma once

// Builds format-5 commands from a short list of typed fields, so a table of
// cases reads like the wire layout it sends.

#include <initializer_list>
#include <string>

#include "protocol/wire/TComandoVTR1.h"

namespace zeda::sim::testing {

struct Field {
    TipoParametro kind;
    std::uint64_t number = 0;
    Bytes bytes;
};

inline Field b8(std::uint8_t v)
{
    return {TipoParametro::Byte, v, {}};
}
inline Field w16(std::uint16_t v)
{
    return {TipoParametro::Word, v, {}};
}
inline Field d32(std::uint32_t v)
{
    return {TipoParametro::DWord, v, {}};
}
inline Field raw(Bytes b)
{
    return {TipoParametro::Bytes, 0, std::move(b)};
}
// zstr: the characters and a 0 byte.
inline Field z(const std::string& s)
{
    Bytes b(s.begin(), s.end());
    b.push_back(0);
    return raw(std::move(b));
}
// sstr: a length byte, then the characters.
inline Field s8(const std::string& s)
{
    Bytes b{static_cast<std::uint8_t>(s.size())};
    b.insert(b.end(), s.begin(), s.end());
    return raw(std::move(b));
}

inline TComandoVTR1 cmd(int code, std::initializer_list<Field> fields)
{
    TComandoVTR1 c(code, 5);
    for (const Field& f : fields) {
        switch (f.kind) {
        case TipoParametro::Byte:
            c.AdicionarByte(static_cast<std::uint8_t>(f.number));
            break;
        case TipoParametro::Word:
            c.AdicionarWord(static_cast<std::uint16_t>(f.number));
            break;
        case TipoParametro::DWord:
            c.AdicionarDWord(static_cast<std::uint32_t>(f.number));
            break;
        default:
            c.AdicionarBytes(f.bytes);
            break;
        }
    }
    return c;
}

}  // namespace zeda::sim::testing
