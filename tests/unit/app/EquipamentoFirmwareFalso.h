#pragma once

// A device for the firmware tests on the in-memory network: an application
// that answers identification, network data, configurations, status words
// and the server command, and that restarts into a boot loader on request; a
// boot loader that answers the information request, takes 128-byte blocks in
// order and starts the application again on the end command, with the new
// version and the status word 4 of after the update. Tests change its state
// or add refusals.
//
// Threads: the device answers on the thread that moves the virtual clock; its
// state may be read from any thread.

#include "tests/unit/protocol/Ambiente.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace zeda::teste {

// A server command as the device saw it.
struct ServidorRecebido {
    Bytes IP;  // 4 bytes, first octet first
    Mac MAC{};
    std::uint16_t Indice = 0;
};

class EquipamentoFirmwareFalso {
public:
    EquipamentoFirmwareFalso(std::shared_ptr<TRedeMemoria> rede, const char* ip, std::uint16_t modelo = 1);

    // State (read and changed under the device's lock through these).
    void DefinirBootLoader(bool emBootLoader);
    bool EmBootLoader() const;
    void DefinirConfiguracao(std::uint16_t numero, std::uint16_t valor, std::uint16_t padrao);
    // Server entry 0 (4 bytes of IP, first octet first).
    void DefinirServidor(Bytes ip, Mac mac);
    std::map<std::uint16_t, std::pair<std::uint16_t, std::uint16_t>> Configuracoes() const;
    std::vector<ServidorRecebido> Servidores() const;
    std::vector<Bytes> Blocos() const;

    // Status word 4 before and after the firmware changed.
    std::uint16_t Status4Antes = 0x2005;
    std::uint16_t Status4Depois = 0x2005;
    std::string Versao = "1.00.40";
    std::string VersaoNova = "1.00.41";
    // The boot loader does not leave when asked (a device stuck in it).
    bool IgnorarEncerrar = false;
    // The boot loader refuses every block (verdict 12), as for a file made
    // for another model; the image is not taken and the version stays.
    bool RecusarBlocos = false;
    // A refusal for a command: the status to answer with (sequenced commands
    // only), or nothing.
    std::function<std::optional<std::uint16_t>(const ComandoRecebido&)> Recusar;
    // Commands that get no answer at all.
    std::function<bool(const ComandoRecebido&)> Ignorar;

    DispositivoFalso& Dispositivo() { return *m_dispositivo; }

private:
    std::optional<RespostaFalsa> responder(const ComandoRecebido& c);
    std::optional<RespostaFalsa> aplicacao(const ComandoRecebido& c);
    std::optional<RespostaFalsa> bootLoader(const ComandoRecebido& c);

    std::uint16_t m_modelo;
    mutable std::mutex m_lock;
    bool m_bootLoader = false;
    bool m_atualizado = false;
    bool m_recusou = false;
    std::uint16_t m_proximoBloco = 0;
    std::map<std::uint16_t, std::pair<std::uint16_t, std::uint16_t>> m_configuracoes;
    Bytes m_servidorIP;
    Mac m_servidorMAC{};
    std::vector<ServidorRecebido> m_servidores;
    std::vector<Bytes> m_blocos;
    std::unique_ptr<DispositivoFalso> m_dispositivo;  // last: answers from its first datagram on
};

// The server and configuration writes the device received, in order, as
// "servidor A.B.C.D #index" and "config n = value[ permanente]".
std::vector<std::string> Escritas(EquipamentoFirmwareFalso& equipamento);

}  // namespace zeda::teste
