#pragma once

// A TFTP client (RFC 1350 with the options of RFC 2347: blksize of RFC 2348,
// 512-byte blocks or fewer, and tsize of RFC 2349 on writes) for the boot
// loaders that take their firmware by TFTP: writes a local file to the
// device, reads a remote file into memory, reports the bytes transferred
// after each block and gives up on request or when the device stops
// answering. A lost packet is sent again after half a second; a repeated
// answer is ignored, never taken for the next one.
//
// One thread at a time per object: the progress and cancel callbacks run on
// the thread that called Enviar or Receber, during the call. Objects are
// independent; any number may work at once on different threads.

#include "protocol/wire/Codec.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

namespace zeda {

// A failed transfer. For an error sent by the device, what() is the device's
// error text exactly as sent (the boot loaders answer with texts such as
// "Arquivo corrompido", which callers tell apart); otherwise a Portuguese
// message of our own.
class ETftp : public std::runtime_error {
public:
    enum class Tipo {
        Equipamento,    // the device answered with a TFTP error packet
        TempoEsgotado,  // no answer in time, or the transfer took too long
        Cancelado,      // the cancel callback asked to stop
        Arquivo,        // the local file could not be read
        Comunicacao,    // anything else (socket, address, protocol)
    };

    ETftp(Tipo tipo, const std::string& mensagem);

    Tipo tipo() const { return m_tipo; }

private:
    Tipo m_tipo;
};

class ClienteTftp {
public:
    static constexpr std::uint16_t PORTA_PADRAO = 69;

    // Bytes transferred so far; called when the count changes, at most once
    // per block.
    using Progresso = std::function<void(std::uint64_t bytes)>;
    // Polled while a transfer runs (every block, and at least every 50 ms
    // while waiting); true ends it with ETftp::Tipo::Cancelado.
    using Cancelar = std::function<bool()>;

    ClienteTftp();

    const std::string& Host() const { return m_host; }
    void setHost(std::string host) { m_host = std::move(host); }
    std::uint16_t Porta() const { return m_porta; }
    void setPorta(std::uint16_t porta) { m_porta = porta; }

    // How long the device may take to answer the request. Default 5 s.
    std::chrono::milliseconds TempoResposta() const { return m_tempoResposta; }
    void setTempoResposta(std::chrono::milliseconds tempo) { m_tempoResposta = tempo; }
    // How long a running transfer may go without a new block; a lost packet
    // is sent again every half second meanwhile. Default 60 s.
    std::chrono::milliseconds TempoSemProgresso() const { return m_tempoSemProgresso; }
    void setTempoSemProgresso(std::chrono::milliseconds tempo) { m_tempoSemProgresso = tempo; }
    // The longest a whole write may take. Default 10 minutes.
    std::chrono::milliseconds TempoLimite() const { return m_tempoLimite; }
    void setTempoLimite(std::chrono::milliseconds tempo) { m_tempoLimite = tempo; }

    void setProgresso(Progresso progresso) { m_progresso = std::move(progresso); }
    void setCancelar(Cancelar cancelar) { m_cancelar = std::move(cancelar); }

    // Writes the local file to Host():Porta() under the remote name given.
    // Throws ETftp.
    void Enviar(const std::string& arquivoLocal, const std::string& nomeRemoto);
    // Reads a remote file into memory; the whole read, waits included, ends
    // after `limite` (the answer to the request is awaited for at most
    // TempoResposta). Files beyond LimiteLeitura bytes are refused. Throws ETftp.
    Bytes Receber(const std::string& nomeRemoto, std::chrono::milliseconds limite);

    static constexpr std::size_t LimiteLeitura = 16u << 20;

private:
    struct Transfer;

    struct Limits {
        std::chrono::milliseconds total;
        std::chrono::milliseconds answer;  // to the request
        std::chrono::milliseconds stall;   // between blocks
    };

    std::unique_ptr<Transfer> open(const std::string& nomeRemoto, Limits limits) const;

    std::string m_host;
    std::uint16_t m_porta = PORTA_PADRAO;
    std::chrono::milliseconds m_tempoResposta{5000};
    std::chrono::milliseconds m_tempoSemProgresso{60000};
    std::chrono::milliseconds m_tempoLimite{10 * 60 * 1000};
    Progresso m_progresso;
    Cancelar m_cancelar;
};

// The TFTP boot loaders' sign of life: a read of the remote file "$$$" from
// `ip` (at the client's port) within `limite`. A boot loader refuses it with
// an error text starting with "Unsupported": true. Any other error, silence,
// and a read that succeeds give false. Sets the client's host to `ip`.
bool AguardarRespostaBootLoaderTftp(ClienteTftp& cliente, const std::string& ip, std::chrono::milliseconds limite);

}  // namespace zeda
