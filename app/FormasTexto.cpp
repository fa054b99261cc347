/*
 * Converts port numbers, IP-and-port pairs and MAC addresses between text and binary form. The two
 * readers fail differently: LerEnderecoPorta returns what it could parse with Valido cleared,
 * built on LerPorta's strict digit check, while LerMAC has no failure result and puts zero where a
 * pair can't be read. FormatarEnderecoPorta leaves out the default port, which LerEnderecoPorta
 * fills back in.
 */
#include "app/FormasTexto.h"

#include "support/Format.h"

namespace zeda {

namespace {

int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

bool LerPorta(std::string_view text, std::uint16_t& port)
{
    if (text.empty()) return false;
    std::uint32_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
        // Testing after each digit keeps the arithmetic in range: value is at most 65535 before a
        // step, so it reaches at most 655359. On failure port is left untouched.
        if (value > 0xFFFF) return false;
    }
    port = static_cast<std::uint16_t>(value);
    return true;
}

EnderecoPorta LerEnderecoPorta(std::string_view texto)
{
    EnderecoPorta resultado;
    bool portaBoa = true;
    const std::size_t doisPontos = texto.find(':');
    if (doisPontos == std::string_view::npos) {
        resultado.IP = std::string(texto);
    } else {
        resultado.IP = std::string(texto.substr(0, doisPontos));
        // A trailing ":" with nothing after it fails here, since LerPorta refuses empty text; so
        // does a second ":".
        if (!LerPorta(texto.substr(doisPontos + 1), resultado.Porta)) {
            resultado.Porta = PORTA_COMANDOS;
            portaBoa = false;
        }
    }
    Ipv4 ignorado = 0;
    resultado.Valido = portaBoa && TextoParaIP(resultado.IP, ignorado);
    return resultado;
}

std::string FormatarEnderecoPorta(std::string_view ip, std::uint16_t porta)
{
    if (porta == PORTA_COMANDOS) return std::string(ip);
    return Format("%s:%d", {ip, static_cast<unsigned>(porta)});
}

std::string FormatarMAC(const Mac& mac)
{
    return MACParaTexto(mac);
}

Mac LerMAC(std::string_view texto)
{
    Mac mac{};
    for (std::size_t i = 0; i < mac.size(); ++i) {
        const std::size_t inicio = i * 3;
        if (inicio >= texto.size()) break;
        const std::string_view par = texto.substr(inicio, 2);
        int valor = 0;
        for (const char c : par) {
            const int digito = hexDigit(c);
            // One bad digit discards the whole pair, so "1g" gives 0, not 1.
            if (digito < 0) {
                valor = 0;
                break;
            }
            valor = valor * 16 + digito;
        }
        mac[i] = static_cast<std::uint8_t>(valor);
    }
    return mac;
}

}  // namespace zeda
