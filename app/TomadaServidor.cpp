/*
 * Runs an operation on a device while its configured server is cleared, then writes the former
 * server back. Executar compares the server read from the device with the local addresses and
 * records in m_tomado whether it cleared it; restaurar acts on that flag and on the saved data.
 */
#include "app/TomadaServidor.h"

#include "protocol/TConectorVTR1.h"

#include <ifaddrs.h>
#include <netinet/in.h>

#include <algorithm>
#include <exception>
#include <memory>

namespace zeda {

ConfigIP EquipamentoConector::LerConfigIP()
{
    return m_conector.LerConfigIP();
}

void EquipamentoConector::AlterarConfiguracaoServidor(const std::string& numSerie, const std::optional<TInfoIP>& info)
{
    m_conector.AlterarConfiguracaoServidor(numSerie, info, 0);
}

std::vector<Ipv4> EnderecosIPLocais()
{
    std::vector<Ipv4> enderecos;
    ifaddrs* lista = nullptr;
    // On failure the list is empty, so Executar matches nothing and clears the server even if it
    // is this workstation.
    if (getifaddrs(&lista) != 0) return enderecos;
    std::unique_ptr<ifaddrs, decltype(&freeifaddrs)> dono(lista, freeifaddrs);
    for (const ifaddrs* i = lista; i; i = i->ifa_next) {
        // An interface without an address has a null ifa_addr, so that test must come first.
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
        enderecos.push_back(reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr);
    }
    return enderecos;
}

TTomadaServidor::TTomadaServidor(IEquipamentoServidor& equipamento, std::string numSerie,
                                 FonteEnderecosLocais enderecosLocais)
    : m_equipamento(equipamento), m_numSerie(std::move(numSerie)), m_enderecosLocais(std::move(enderecosLocais))
{
}

void TTomadaServidor::Executar(const std::function<void()>& operacao)
{
    // Results of the previous run are reset here, except m_dados, which keeps its old value if the
    // read below throws.
    m_tomado = false;
    m_falhaRestauracao.clear();
    m_dados = m_equipamento.LerConfigIP();
    const std::vector<Ipv4> locais = m_enderecosLocais();
    if (std::find(locais.begin(), locais.end(), m_dados.IPServidor) == locais.end()) {
        m_equipamento.AlterarConfiguracaoServidor(m_numSerie, std::nullopt);
        // Set only once the clear has returned; if it throws, neither the operation nor a restore
        // follows.
        m_tomado = true;
    }
    try {
        operacao();
    } catch (...) {
        // Held here so that a std::exception from the restore is only noted and the caller still
        // gets the operation's error.
        const std::exception_ptr erro = std::current_exception();
        try {
            restaurar();
        } catch (const std::exception& e) {
            m_falhaRestauracao = e.what();
        }
        std::rethrow_exception(erro);
    }
    // Outside the try block, so a failure here reaches the caller without a second restore.
    restaurar();
}

void TTomadaServidor::restaurar()
{
    if (!m_tomado) return;
    TInfoIP anterior;
    anterior.IP = m_dados.IPServidor;
    anterior.MAC = m_dados.MACServidor;
    m_equipamento.AlterarConfiguracaoServidor(m_numSerie, anterior);
}

}  // namespace zeda
