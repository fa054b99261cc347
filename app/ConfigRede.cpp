/*
 * Supports changing a device's network address: builds the target text, reads and prints MAC
 * addresses, and looks for a current holder of the new address. ConflitoIP does that search
 * through the two lookups in FontesConflito, so a caller can supply its own in place of the system
 * ones. The remaining helpers stand alone and share no state.
 */
#include "app/ConfigRede.h"

#include "app/ArquivoIni.h"
#include "protocol/Vizinhos.h"
#include "support/Format.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace zeda {

bool ModeloConfiguraGateway(int modelo)
{
    // Dropping the high bit makes 0x84 count as model 4.
    const int m = modelo & 0x7F;
    return m == 4 || m == 5 || m == 7 || m == 8;
}

std::string MontarDestinoIP(const DestinoIP& destino, bool configuraGateway)
{
    std::string texto = destino.IP;
    const bool comMascara = destino.Mascara.has_value();
    if (comMascara) texto += "/" + *destino.Mascara;
    if (destino.AlterarGateway && configuraGateway) {
        if (!comMascara) texto += "/";
        texto += destino.SemGateway ? "/#" : "/" + destino.Gateway;
    }
    return texto;
}

std::optional<Mac> LerMacDigitado(std::string_view texto)
{
    // Six pairs and five separators make exactly 17 characters. Pair i starts at 3 * i, so the
    // last one occupies 15 and 16 and every index below is in range.
    if (texto.size() != 17) return std::nullopt;
    Mac mac{};
    for (std::size_t i = 0; i < 6; ++i) {
        const char a = texto[3 * i];
        const char b = texto[3 * i + 1];
        if (!std::isxdigit(static_cast<unsigned char>(a)) || !std::isxdigit(static_cast<unsigned char>(b))) {
            return std::nullopt;
        }
        if (i < 5 && texto[3 * i + 2] != ':') return std::nullopt;
        // Both characters are known to be hexadecimal digits here, so stoi cannot throw and the
        // result fits in a byte.
        mac[i] = static_cast<std::uint8_t>(std::stoi(std::string{a, b}, nullptr, 16));
    }
    return mac;
}

std::string FormatarMacMaiusculo(const Mac& mac)
{
    return Format("%.2x:%.2x:%.2x:%.2x:%.2x:%.2x", {unsigned{mac[0]}, unsigned{mac[1]}, unsigned{mac[2]},
                                                   unsigned{mac[3]}, unsigned{mac[4]}, unsigned{mac[5]}});
}

std::string PrefixoMacFabricante(const std::string& caminho)
{
    return ArquivoIni::Carregar(caminho)
        .LerValor(SECAO_CONFIG, "PrefixoMacFabricante")
        .value_or(std::string(PREFIXO_MAC_PADRAO));
}

std::string NomeDoEndereco(Ipv4 ip)
{
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    // The bytes are copied without conversion, so Ipv4 must already hold them in network order.
    std::memcpy(&sa.sin_addr, &ip, sizeof ip);
    char nome[NI_MAXHOST] = {};
    // NI_NAMEREQD makes the call fail when there is no name; otherwise it would return the numeric
    // address as if it were one.
    if (getnameinfo(reinterpret_cast<const sockaddr*>(&sa), sizeof sa, nome, sizeof nome, nullptr, 0,
                    NI_NAMEREQD) != 0) {
        return {};
    }
    return nome;
}

FontesConflito FontesConflitoSistema()
{
    return {ResolverMacVizinho, NomeDoEndereco};
}

std::optional<std::string> ConflitoIP(Ipv4 novo, const std::vector<TConfiguracaoVTR1>& conhecidos,
                                      std::string_view prefixoMac, const FontesConflito& fontes)
{
    // The MAC lookup comes first because it alone decides whether there is a conflict; the rest
    // only finds words for the holder.
    const Mac mac = fontes.MacDe(novo);
    if (std::all_of(mac.begin(), mac.end(), [](std::uint8_t b) { return b == 0; })) return std::nullopt;
    const std::string ip = IPParaTexto(novo);
    const std::string macTexto = FormatarMacMaiusculo(mac);
    std::string prefixo(prefixoMac);
    std::transform(prefixo.begin(), prefixo.end(), prefixo.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });

    std::string quem;
    const auto conhecido = std::find_if(conhecidos.begin(), conhecidos.end(),
                                        [&](const TConfiguracaoVTR1& c) { return c.EnderecoIP == ip; });
    if (conhecido != conhecidos.end()) {
        quem = Format("(Equipamento: %s)", {conhecido->NumSerie});
    } else if (!prefixo.empty() && macTexto.starts_with(prefixo)) {
        quem = Format("(Equipamento com MAC %s)", {macTexto});
    } else if (const std::string nome = fontes.NomeDe(novo); !nome.empty()) {
        quem = Format("(Host: %s)", {nome});
    }
    return Format("Conflito de IP: %s\r\nJá existe um computador ou equipamento com esse IP na rede.\r\n%s",
                  {ip, quem});
}

std::size_t EscolherEnderecoLocal(const std::vector<Ipv4>& locais, Ipv4 terminal, Ipv4 mascara)
{
    for (std::size_t i = 0; i < locais.size(); ++i) {
        if ((locais[i] & mascara) == (terminal & mascara)) return i;
    }
    return 0;
}

}  // namespace zeda
