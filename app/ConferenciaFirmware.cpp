#include "app/ConferenciaFirmware.h"

#include "support/Format.h"

namespace zeda {

namespace {

bool contem(std::string_view texto, std::string_view parte)
{
    return texto.find(parte) != std::string_view::npos;
}

bool terminaCom(std::string_view texto, std::string_view fim)
{
    return texto.size() >= fim.size() && texto.substr(texto.size() - fim.size()) == fim;
}

std::string recusa(const std::string& serie, std::string_view modelo, std::string_view arquivo, std::string_view alvo)
{
    return Format("O equipamento %s é um %s,\r\nmas o arquivo de firmware\r\n  %s\r\né para %s - não vai funcionar.",
                  {serie, modelo, arquivo, alvo});
}

}  // namespace

std::optional<std::string> ConferirModeloFirmware(std::span<const EquipamentoFirmware> equipamentos,
                                                  std::string_view arquivo)
{
    for (const EquipamentoFirmware& e : equipamentos) {
        const std::string& m = e.Modelo;
        if ((m == "ORIM40" || m == "TIRSO") && contem(arquivo, "XEL")) return recusa(e.NumSerie, m, arquivo, "PAXEL");
        if ((m == "PAXEL" || m == "TIRSO") && contem(arquivo, "ORI")) return recusa(e.NumSerie, m, arquivo, "ORIM40");
        if ((m == "ORIM40" || m == "PAXEL") && contem(arquivo, "TIRSO"))
            return recusa(e.NumSerie, m, arquivo, "TIRSO");
        // The newer PAXEL boards report "<2>" at the end of their version and
        // take only the files built for them.
        if (m == "PAXEL" && terminaCom(e.Versao, "<2>") && !contem(arquivo, "PAXEL40"))
            return recusa(e.NumSerie, "PAXEL40", arquivo, "PAXEL novo(v.3)");
    }
    return std::nullopt;
}

}  // namespace zeda
