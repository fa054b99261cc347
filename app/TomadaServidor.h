#pragma once

// The server takeover around an operation on one device: a device sends its
// notifications, and takes its orders from, the server it has configured, so
// while the configurations window (or zeda-cli) works on a device whose server
// is another computer, the device's server is cleared and this workstation
// takes over; the former server is given back afterwards, also when the
// operation failed.
//
// Threads: one at a time, the thread that owns the device's connector.

#include "protocol/InfoColetor.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zeda {

class TConectorVTR1;

// The two device operations the takeover needs: the connector's, or a test
// double.
class IEquipamentoServidor {
public:
    virtual ~IEquipamentoServidor() = default;
    virtual ConfigIP LerConfigIP() = 0;
    // Server entry 0; no info: IP 0 and MAC all zero, so the device looks for
    // the console that talks to it.
    virtual void AlterarConfiguracaoServidor(const std::string& numSerie, const std::optional<TInfoIP>& info) = 0;
};

// The takeover's operations on a connector.
class EquipamentoConector final : public IEquipamentoServidor {
public:
    explicit EquipamentoConector(TConectorVTR1& conector) : m_conector(conector) {}
    ConfigIP LerConfigIP() override;
    void AlterarConfiguracaoServidor(const std::string& numSerie, const std::optional<TInfoIP>& info) override;

private:
    TConectorVTR1& m_conector;
};

// This workstation's IPv4 addresses, every interface's (getifaddrs).
std::vector<Ipv4> EnderecosIPLocais();
using FonteEnderecosLocais = std::function<std::vector<Ipv4>()>;

class TTomadaServidor {
public:
    TTomadaServidor(IEquipamentoServidor& equipamento, std::string numSerie,
                    FonteEnderecosLocais enderecosLocais = EnderecosIPLocais);

    // 1. reads the device's network data; 2. when its server is not one of
    // this workstation's addresses, clears it; 3. runs `operacao`; 4. gives
    // the former server back when step 2 cleared it, whatever step 3 did.
    // A failure of steps 1 and 2 ends the call before the operation. When the
    // operation succeeded a failure to give the server back is thrown; when
    // both failed the operation's error is thrown and FalhaRestauracao tells
    // the other.
    void Executar(const std::function<void()>& operacao);

    // What the last Executar found and did.
    bool ServidorTomado() const { return m_tomado; }
    const ConfigIP& DadosSalvos() const { return m_dados; }
    // The message of a failed restore hidden behind the operation's own
    // failure; empty when there was none.
    const std::string& FalhaRestauracao() const { return m_falhaRestauracao; }

private:
    void restaurar();

    IEquipamentoServidor& m_equipamento;
    std::string m_numSerie;
    FonteEnderecosLocais m_enderecosLocais;
    ConfigIP m_dados;
    bool m_tomado = false;
    std::string m_falhaRestauracao;
};

}  // namespace zeda
