/*
 * Merges the search options of the command line with the ports and networks kept in the settings
 * file, and describes the resulting search as text. SearchedPlaces reports just the options it is
 * given, so stored entries appear in it only when those options have been through
 * WithStoredSearch.
 */
#include "cli/SearchScope.h"

#include <arpa/inet.h>

#include <algorithm>

#include "app/ConfiguracaoZEDA.h"
#include "cli/Language.h"
#include "protocol/Adaptadores.h"
#include "protocol/wire/Codec.h"

namespace zeda::cli {

std::string SettingsPath(const GlobalOptions& opts)
{
    return opts.settingsFile.empty() ? CaminhoConfigZEDA() : opts.settingsFile;
}

GlobalOptions WithStoredSearch(const GlobalOptions& opts)
{
    GlobalOptions out = opts;
    if (opts.noSettings) return out;
    const TConfiguracaoGeralZEDA geral = CarregarConfiguracaoGeral(SettingsPath(opts));
    for (std::uint16_t p : geral.Portas) {
        // The check runs against the growing list, so a port repeated within the settings file is
        // also added once.
        if (std::find(out.ports.begin(), out.ports.end(), p) == out.ports.end()) out.ports.push_back(p);
    }
    for (const TConfiguracaoRede& r : geral.Redes) {
        // The windows store only networks they checked; one edited by hand
        // into something unreadable is skipped as they skip it.
        in_addr a{}, m{};
        if (inet_pton(AF_INET, r.Endereco.c_str(), &a) != 1 || inet_pton(AF_INET, r.Mascara.c_str(), &m) != 1) continue;
        // Both sides are compared in network byte order, as inet_pton leaves them. The same
        // address with another mask counts as a different network.
        const bool known = std::any_of(out.networks.begin(), out.networks.end(), [&](const ExtraNetwork& n) {
            return n.address == a.s_addr && n.mask == m.s_addr;
        });
        if (!known) out.networks.push_back({a.s_addr, m.s_addr});
    }
    return out;
}

std::vector<std::string> SearchedPlaces(const GlobalOptions& opts)
{
    std::string adapters;
    for (const TAdaptador& a : ListarAdaptadores()) {
        adapters += (adapters.empty() ? "" : ", ") + a.Nome + " " + IPParaTexto(a.Endereco) + "/" +
                    IPParaTexto(a.Mascara) + " (broadcast " + IPParaTexto(a.Broadcast) + ")";
    }
    std::string networks;
    for (const ExtraNetwork& n : opts.networks)
        networks += (networks.empty() ? "" : ", ") + IPParaTexto(n.address) + "/" + IPParaTexto(n.mask);
    // The command port heads the list whether or not the options name it; the loop then skips it
    // so that it is not shown twice.
    std::string ports = std::to_string(PORTA_COMANDOS);
    for (std::uint16_t p : opts.ports) {
        if (p != PORTA_COMANDOS) ports += ", " + std::to_string(p);
    }
    const std::string none = Tr("nenhuma", "none");
    return {
        Tr("Adaptadores: ", "Adapters: ") + (adapters.empty() ? none : adapters),
        Tr("Redes adicionais: ", "Further networks: ") + (networks.empty() ? none : networks),
        Tr("Portas UDP: ", "UDP ports: ") + ports,
    };
}

}  // namespace zeda::cli
