#pragma once

// The stress test: loads one or more devices with a random stream of ordinary
// commands, each device on worker threads of its own, and counts successes,
// failures and retransmissions per device and in total.
//
// A device whose address is the one of the main connector (the tests
// window's own) is driven through that connector, since two connectors to
// one device would fight over its sequence numbers; every other device gets a
// connector of its own, created at the start and released at the stop.
// Workers of one device share its connector, which serialises their
// commands.
//
// Threads: Iniciar, Parar, PorDispositivo, TrabalhadoresVivos and the
// destructor on the owner's thread (the window's or the command line's);
// Totais, Rodando and Inicio from any thread. Workers only write counters.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

namespace zeda {

class TConectorVTR1;
class TThreadGenerica;

// One random command of the stress mix on `conector`; raises the command's
// failure. `stress` adds the empty step to the choices. `contadorMensagens`
// numbers the messages shown ("Stress0001", ...).
void PassoStress(TConectorVTR1& conector, bool stress, std::atomic<std::uint32_t>& contadorMensagens,
                 std::mt19937& gerador);

// Clears the messages and switches every output off (0 to 16). An output the
// device refuses is skipped; a device that stops answering (or an
// interrupted connector) ends the sequence: false then. Never raises.
bool DesligarTudo(TConectorVTR1& conector);

// The outputs DesligarTudo switches off, in order.
const std::vector<std::uint8_t>& SaidasDesligamento();

// How many outputs the random commands may drive on a device of this model
// code (high bit ignored).
int FaixaSaidasStress(int modelo);

// The message of step k: column 1, line (k mod 7) + 1, "Stress" and k with
// at least 4 digits.
struct MensagemStress {
    std::uint8_t coluna;
    std::uint8_t linha;
    std::string texto;
};
MensagemStress MensagemDoPasso(std::uint32_t k);

struct ContagemStress {
    std::uint32_t Total = 0;
    std::uint32_t OK = 0;
    std::uint32_t Erros = 0;
    std::uint32_t Retransmitidos = 0;
};

struct ContagemDispositivo {
    std::string Endereco;  // address text: the IP alone for port 5546, else IP:port
    std::uint32_t OK = 0;
    std::uint32_t Erros = 0;
    std::uint32_t Retransmitidos = 0;
    bool Desligado = false;  // its switch-off ran to its end at the stop
};

class TTesteStress {
public:
    // Makes and starts the connector of a device other than the main one;
    // may raise (the start then fails).
    using FabricaConector = std::function<std::unique_ptr<TConectorVTR1>(const std::string& ip, std::uint16_t porta)>;

    // How long a stop lets the workers finish their command and switch their
    // device off before it interrupts those still waiting on a device.
    static constexpr std::chrono::milliseconds PRAZO_PARADA{500};

    // `principal`: the connector whose device is driven through it (null:
    // none). `fabrica`: empty makes a plain started connector with the main
    // connector's time budget.
    explicit TTesteStress(TConectorVTR1* principal = nullptr, FabricaConector fabrica = {});
    ~TTesteStress();
    TTesteStress(const TTesteStress&) = delete;
    TTesteStress& operator=(const TTesteStress&) = delete;

    // Starts `porDispositivo` workers for each address text ("ip" or
    // "ip:port"), zeroing the counters. Raises EComunicadorVTR1 for an
    // invalid address or a connector that cannot start; nothing runs then.
    void Iniciar(const std::vector<std::string>& enderecos, int porDispositivo = 1);
    // Ends every worker: each finishes its command and switches its device
    // off; after PRAZO_PARADA the ones still waiting are interrupted. The
    // counters keep their values.
    void Parar();

    bool Rodando() const { return m_rodando.load(); }
    // Workers whose thread has not ended.
    int TrabalhadoresVivos() const;
    std::chrono::system_clock::time_point Inicio() const;
    ContagemStress Totais() const;
    // One entry per address, in the order given.
    std::vector<ContagemDispositivo> PorDispositivo() const;

private:
    struct Alvo;
    void trabalhar(Alvo& alvo, TThreadGenerica& thread, std::uint64_t semente);

    TConectorVTR1* m_principal;
    FabricaConector m_fabrica;
    std::vector<std::unique_ptr<Alvo>> m_alvos;
    std::vector<std::unique_ptr<TThreadGenerica>> m_trabalhadores;
    std::atomic<bool> m_rodando{false};
    std::atomic<std::int64_t> m_inicio{0};  // system clock, ms since the epoch

    std::atomic<std::uint32_t> m_total{0};
    std::atomic<std::uint32_t> m_ok{0};
    std::atomic<std::uint32_t> m_erros{0};
    std::atomic<std::uint32_t> m_retransmitidos{0};
};

}  // namespace zeda
