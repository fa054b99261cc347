#pragma once

// The file-transfer notifications of one connector (type-10 notifications,
// the "VXS" messages): the values they carry, the set of kinds received since
// the last wait, and a wait with a time limit for any kind of a given set. It
// is the only link between the listener thread that receives the
// notifications and the thread that runs a transfer.
//
// Threads: Registrar runs on the communicator's listener thread; every other
// method on the transferring thread (the readers may be called from any
// thread; they take the receiver's lock).

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "protocol/Relogio.h"
#include "protocol/wire/Codec.h"
#include "protocol/wire/TRespostaVTR1.h"
#include "protocol/wire/TiposVXS.h"

namespace zeda {

// The file-transfer command (format 5): its steps are confirmed by
// notifications, not answers.
inline constexpr int CODIGO_TRANSFERENCIA = 25;

// Sets of kinds waited for (bit n = kind n).
inline constexpr std::uint16_t VXS_ESPERA_SESSAO = 0x0002;      // opening a session
inline constexpr std::uint16_t VXS_ESPERA_UPLOAD = 0x002C;      // next request, end of file or error
inline constexpr std::uint16_t VXS_ESPERA_BASE = 0x0010;        // base rebuild
inline constexpr std::uint16_t VXS_ESPERA_FIM_SESSAO = 0x0800;  // closing a session
inline constexpr std::uint16_t VXS_ESPERA_ARQUIVO = 0x0060;     // download start and listing
inline constexpr std::uint16_t VXS_ESPERA_PEDACO = 0x00A0;      // download piece
inline constexpr std::uint16_t VXS_ESPERA_COMANDO = 0x0400;     // delete and rename
inline constexpr std::uint16_t VXS_ESPERA_GERACAO = 0x2400;     // LC generation start
inline constexpr std::uint16_t VXS_ESPERA_PROGRESSO = 0x0700;   // LC generation progress

// The expected sequence number "none" of an upload.
inline constexpr std::uint16_t VXS_SEQUENCIA_NENHUMA = 0xFFFF;

class TReceptorVXS {
public:
    explicit TReceptorVXS(std::shared_ptr<IRelogio> relogio);
    TReceptorVXS(const TReceptorVXS&) = delete;
    TReceptorVXS& operator=(const TReceptorVXS&) = delete;

    // The clock of the waits (the connector's, which changes when it starts).
    void DefinirRelogio(std::shared_ptr<IRelogio> relogio);
    // Waits until a condition holds or a time by receiving the notifications
    // itself (the connector leading the communicator's sockets); false when it
    // cannot, and the wait is the ordinary one.
    using Condutor = std::function<bool(const std::function<bool()>& pronto, std::int64_t ateMs)>;
    void DefinirCondutor(Condutor condutor);

    // Clears the end flag, sets the extra time, keeps the kinds received so
    // far in UltimosRecebidos and empties Recebidos.
    void PrepararEspera(int extraMs);
    // Returns once a kind of `conjunto` is in Recebidos (removing the kinds of
    // the set); EComunicadorVTR1 "Timeout (VXS %d %.04X) %s" when limit plus
    // extra time pass first. With no time at all it only looks: through the
    // conductor, at what has reached the sockets; without one, after a short
    // pause for the listener.
    void AguardarNotificacao(std::uint16_t conjunto, int limiteMs, const std::string& rotulo);
    // Takes one notification (subtype 6, type 10; anything else is ignored).
    // A payload too short for its fields throws the reader's error and
    // changes nothing. The read position is rewound afterwards.
    void Registrar(TRespostaVTR1& notificacao);

    // Kind sets.
    std::uint16_t Recebidos() const;
    std::uint16_t UltimosRecebidos() const;
    // Whether `tipo` is in UltimosRecebidos (what the last wait found).
    bool Recebeu(std::uint16_t tipo) const;

    // Settings of the waits.
    int TempoExtra() const;
    void DefinirTempoExtra(int ms);
    // How long the last successful wait took, ms.
    int DuracaoUltimaEspera() const;

    // Kept values.
    std::string NomeArquivo() const;
    void DefinirNomeArquivo(std::string nome);
    std::uint16_t SequenciaEsperada() const;
    void DefinirSequenciaEsperada(std::uint16_t sequencia);
    std::uint32_t TamanhoPedaco() const;
    std::uint16_t Sequencia() const;
    std::uint32_t TamanhoArquivo() const;
    std::uint16_t Status() const;
    std::uint16_t IndicePedaco() const;
    Bytes Dados() const;
    std::uint16_t Comando() const;
    std::uint32_t TemplatesAceitos() const;
    std::uint32_t TemplatesRecusados() const;
    bool Fim() const;

private:
    std::shared_ptr<IRelogio> relogio() const;

    mutable std::mutex m_lock;
    std::condition_variable m_evento;
    std::shared_ptr<IRelogio> m_relogio;
    Condutor m_condutor;

    std::uint16_t m_recebidos = 0;
    std::uint16_t m_ultimosRecebidos = 0;
    int m_tempoExtra = 0;
    int m_duracaoUltimaEspera = 0;

    std::string m_nomeArquivo;
    std::uint16_t m_sequenciaEsperada = VXS_SEQUENCIA_NENHUMA;
    std::uint32_t m_tamanhoPedaco = 0;
    std::uint16_t m_sequencia = 0;
    std::uint32_t m_tamanhoArquivo = 0;
    std::uint16_t m_status = 0;
    std::uint16_t m_indicePedaco = 0;
    Bytes m_dados;
    std::uint16_t m_comando = 0;
    std::uint32_t m_templatesAceitos = 0;
    std::uint32_t m_templatesRecusados = 0;
    bool m_fim = false;
};

}  // namespace zeda
