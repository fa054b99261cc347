#pragma once

// The connector's companion for a device in its boot loader: the four
// format-10 commands (read information, first block, following block, end) and
// the mapping of the boot loader's verdicts to small result codes.
//
// Threads: EnviarBloco and LerRespostaBootLoader read the communicator's
// socket directly and must run while no other exchange with the device is in
// progress (the firmware worker runs them in the connector's OnResposta hook,
// on the listener thread). The other operations run on the caller's thread,
// like any connector operation. ReceberResposta runs on the listener thread.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "protocol/InfoColetor.h"
#include "protocol/wire/Codec.h"
#include "protocol/wire/TRespostaVTR1.h"

namespace zeda {

class TConectorVTR1;

// Result codes of a block exchange.
inline constexpr int BOOT_ACEITO = 0;         // answer 2: block accepted, the next index follows
inline constexpr int BOOT_CONCLUIDO = 1;      // answer 4: update finished
inline constexpr int BOOT_ABORTADO = 2;       // answer 6: aborted by the device
inline constexpr int BOOT_RECUSADO = 3;       // answer 12: block refused
inline constexpr int BOOT_NAO_ENTENDIDO = 4;  // any other answer

// Firmware blocks are always this long.
inline constexpr std::size_t TAMANHO_BLOCO_BOOT = 128;

// Boot-loader command codes (format 10).
inline constexpr int BOOT_CMD_PRIMEIRO_BLOCO = 1;
inline constexpr int BOOT_CMD_BLOCO = 3;
inline constexpr int BOOT_CMD_ENCERRAR = 5;
inline constexpr int BOOT_CMD_INFORMACOES = 7;

// What a block answer says: the result code and, for BOOT_ACEITO, the index of
// the block the boot loader wants next.
struct TResultadoBloco {
    int Resultado = BOOT_NAO_ENTENDIDO;
    std::uint16_t Proximo = 0;
};

class TConectorBootLoader {
public:
    // The first three bytes of the device's MAC complete the information
    // record; the default asks the communicator's network.
    using ResolvedorMac = std::function<Mac(const std::string& ip)>;

    explicit TConectorBootLoader(TConectorVTR1& conector);
    TConectorBootLoader(const TConectorBootLoader&) = delete;
    TConectorBootLoader& operator=(const TConectorBootLoader&) = delete;

    // Every operation raises "Comunicação não iniciada." on a stopped connector.

    // Format 10 code 7 through the send-and-wait; the record's last three
    // bytes come from the device's MAC.
    InfoEquipamento LerInformacoesBootLoader();
    // Format 10 code 7 sent once; the answer is not awaited.
    void PedirInformacoesBootLoader();
    // Sends a 128-byte block (code 1 when `primeiro`, else 3) by the direct
    // exchange with a 3-second time-out, and maps the answer; on BOOT_ACEITO
    // the announced index becomes ProximoBloco. std::invalid_argument for a
    // block of another length.
    TResultadoBloco EnviarBloco(bool primeiro, ByteSpan dados);
    // Reads the next datagram within 50 ms and maps it like a block answer;
    // EComunicadorVTR1 "Timeout" when none comes or it comes from elsewhere.
    TResultadoBloco LerRespostaBootLoader();
    // Format 10 code 5 (the device starts its application); failures of the
    // exchange are ignored. ProximoBloco becomes 0.
    void EncerrarBootLoader();
    // Asks for the information until the boot loader answers or more than
    // `limiteMs` have passed since the first request.
    bool AguardarBootLoader(int limiteMs);

    std::uint16_t ProximoBloco() const;

    // The last boot-loader answer that no command took (listener thread), and
    // taking it out.
    void ReceberResposta(RespostaPtr resposta);
    RespostaPtr TirarUltimaResposta();

    void DefinirResolvedorMac(ResolvedorMac resolvedor);

private:
    TResultadoBloco mapear(TRespostaVTR1& resposta);
    std::array<std::uint8_t, 3> complementoMac();

    TConectorVTR1& m_conector;
    mutable std::mutex m_lock;
    std::uint16_t m_proximoBloco = 0;
    RespostaPtr m_ultimaResposta;
    ResolvedorMac m_resolvedorMac;
};

}  // namespace zeda
