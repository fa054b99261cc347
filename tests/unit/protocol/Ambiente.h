#pragma once

// Test bed for the session layer: an in-memory network on a virtual clock, a
// communicator created on it, and fake devices that answer the console.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "protocol/RedeMemoria.h"
#include "protocol/RelogioVirtual.h"
#include "protocol/TComunicadorVTR1.h"
#include "protocol/wire/Cipher.h"
#include "support/TLog.h"

namespace zeda::teste {

// The serial number the fake devices of these tests answer with, as bytes
// and as the console writes it.
inline constexpr NumSerie SERIE{0, 1, 0x09, 0x29, 0x1A, 0x85, 0, 7};
inline constexpr const char* SERIE_TEXTO = "1:2345:6789:7";

// A dotted address of the tests (a typo fails the test).
Ipv4 IP(const char* texto);

// A log that keeps its lines.
class LogMemoria final : public TLog {
public:
    LogMemoria() { setAtivo(true); }
    void Escrever(const std::string& linha) override;
    std::vector<std::string> Linhas() const;

private:
    mutable std::mutex m_lock;
    std::vector<std::string> m_linhas;
};

// What a fake device received, decoded.
struct ComandoRecebido {
    std::int64_t Quando = 0;
    std::uint16_t Tipo = 0;     // datagram kind
    std::uint16_t Subtipo = 0;  // secured datagrams
    int Formato = 0;            // command format 1..10
    std::uint64_t Pacote = 0;
    std::uint64_t Sequencia = 0;
    std::uint64_t Referencia = 0;
    std::uint16_t Codigo = 0;
    Bytes Parametros;
    Ipv4 De = 0;
    std::uint16_t PortaDe = 0;
};

// The answer a fake device gives to one command.
struct RespostaFalsa {
    Bytes Carga;
    std::uint16_t Status = 0;
    std::optional<std::uint16_t> Codigo;         // clear and boot answers: another code
    std::optional<std::uint64_t> Identificador;  // secured answers: another identifier
    std::optional<Ipv4> De;                      // sent from another address (a device that moved)
};

// A device on the in-memory network. By default it answers every command:
// synchronisation with its own counters, the discovery requests with its
// identity, everything else with an empty payload. A policy replaces that.
class DispositivoFalso {
public:
    using Politica = std::function<std::optional<RespostaFalsa>(const ComandoRecebido&)>;

    DispositivoFalso(std::shared_ptr<TRedeMemoria> rede, const char* ip, std::uint16_t porta = PORTA_COMANDOS);
    ~DispositivoFalso();

    void DefinirPolitica(Politica politica);
    // The default answer to a command (what no policy changes).
    std::optional<RespostaFalsa> RespostaPadrao(const ComandoRecebido& c);
    void DefinirChave(const Chave& chave);

    std::vector<ComandoRecebido> Recebidos() const;
    std::vector<ComandoRecebido> Recebidos(int formato, int codigo) const;
    // Waits in real time until `pronto` holds for what was received.
    bool Aguardar(const std::function<bool(const std::vector<ComandoRecebido>&)>& pronto, int ms = 5000);

    // Sends a notification (subtype 6) to the console's command port.
    void EnviarNotificacao(std::uint64_t id, std::uint64_t sequencia, std::uint16_t tipo, const Bytes& carga);

    // Counters the device reports when synchronised.
    std::uint64_t SeqPacote = 1000;
    std::uint64_t SeqComando = 500;
    // Identity used by the discovery answers.
    std::string Versao = "1.00.40";
    std::array<std::uint8_t, 8> Serie{0, 1, 0x09, 0x29, 0x1A, 0x85, 0, 7};
    bool ResponderSonda = true;

    Ipv4 Endereco() const { return m_ip; }
    std::uint16_t Porta() const { return m_porta; }

private:
    void receber(const TDatagramaUdp& d);
    Bytes montarResposta(const ComandoRecebido& c, const RespostaFalsa& r);

    std::shared_ptr<TRedeMemoria> m_rede;
    Ipv4 m_ip;
    std::uint16_t m_porta;
    mutable std::mutex m_lock;
    std::condition_variable m_cv;
    std::vector<ComandoRecebido> m_recebidos;
    Politica m_politica;
    std::unique_ptr<TDateFormatBuilder> m_chave;
};

// Payloads of the discovery answers.
Bytes CargaIdentificacao(const std::array<std::uint8_t, 8>& serie, std::uint16_t modelo = 1,
                         bool comComplemento = true);
Bytes CargaRede(Ipv4 ip);

// Network 10.1.0.0/24 with the console at 10.1.0.1, a virtual clock, and a
// communicator configured on them (created by the first Obter). The
// destructor frees the communicator and restores the default options.
class AmbienteRede {
public:
    explicit AmbienteRede(std::uint32_t semente = 0);
    ~AmbienteRede();

    std::uint32_t Semente() const { return rede->Semente(); }
    // Runs the network in real time on a thread of its own, for tests whose
    // communicator uses the system clock (UsarRelogioReal before Obter).
    void UsarRelogioReal();

    std::shared_ptr<TRelogioVirtual> relogio;
    std::shared_ptr<TRedeMemoria> rede;
    std::shared_ptr<LogMemoria> log;

private:
    std::atomic<bool> m_parar{false};
    std::thread m_bomba;
};

}  // namespace zeda::teste
