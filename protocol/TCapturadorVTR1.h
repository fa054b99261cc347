#pragma once

// The image capture of one device: registered with the communicator for the
// device's IP address, it will assemble the frames that arrive on the image
// port. This is the part the session layer needs now: its registration (the
// communicator's lifetime follows the captures) and the entry points the image
// transport and the connector's background worker call. Frame assembly fills
// them in later; until then a frame never stalls and datagrams are dropped.
//
// Threads: created and destroyed by the connector (Iniciar/Finalizar); IP and
// DefinirIP from any thread; ReceberDatagramaImagem and
// EnviarConfirmacaoPendente on the image listener thread;
// VerificarQuadroParado and EntregarIncompleto on the connector's background
// worker.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "protocol/ServidorUdp.h"

namespace zeda {

class TComunicadorVTR1;

// A frame that stopped arriving with pieces still missing.
struct TQuadroParado {
    int Faltando = 0;
    std::uint16_t ValorC = 0;
};

class TCapturadorVTR1 {
public:
    // Registers with the communicator.
    TCapturadorVTR1(TComunicadorVTR1& comunicador, std::string ip);
    // Unregisters; when it was the last capture the communicator is freed.
    ~TCapturadorVTR1();
    TCapturadorVTR1(const TCapturadorVTR1&) = delete;
    TCapturadorVTR1& operator=(const TCapturadorVTR1&) = delete;

    std::string IP() const;
    void DefinirIP(std::string ip);

    // One datagram from the device on the image port.
    void ReceberDatagramaImagem(const TDatagramaUdp& datagrama);
    // Sends an acknowledgement that was held back, when one is due.
    void EnviarConfirmacaoPendente();
    // The stalled-frame check: a frame that has waited more than `segundos`
    // since its last piece with pieces missing.
    std::optional<TQuadroParado> VerificarQuadroParado(int segundos);
    // Hands a stalled frame over as it is.
    void EntregarIncompleto(int faltando);

private:
    TComunicadorVTR1& m_comunicador;
    mutable std::mutex m_lock;
    std::string m_ip;
};

}  // namespace zeda
