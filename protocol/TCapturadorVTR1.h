#pragma once

// The image capture of one device: registered with the communicator for the
// device's IP address, it takes the header and piece datagrams that arrive on
// the image port, acknowledges them (a simple acknowledgement, or a map of the
// pieces held so the device resends only what is missing), assembles each
// frame in a buffer kept from frame to frame, deciphers enciphered pieces, and
// hands every finished frame to its receiver: a grey frame as a TGrayImage
// after its sensor's geometry correction, a colour frame as its bytes. A frame
// that stops arriving is saved as a bitmap under the logs folder and, when
// little of it is missing, delivered as it is.
//
// Threads: created and destroyed by the connector (Iniciar/Finalizar). The
// image listener thread runs ReceberDatagramaImagem, EnviarConfirmacaoPendente
// and, through them, IniciarQuadro and ReceberPedaco; the connector's
// background worker runs VerificarQuadroParado and EntregarIncompleto; the
// rest may be called from any thread. One lock (the capture's) serialises all
// frame state between those threads; a finished frame is handed to the
// receiver after that lock is released, on whichever thread finished it.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "protocol/ServidorUdp.h"
#include "protocol/wire/Cipher.h"
#include "support/GrayImage.h"

namespace zeda {

class TComunicadorVTR1;
class TConectorVTR1;

// A frame that stopped arriving with pieces still missing.
struct TQuadroParado {
    int Faltando = 0;
    std::uint16_t ValorC = 0;
};

// Who gets finished colour frames: the same object as the IReceptorImagem,
// found by asking it for this interface. It owns the buffer.
class IReceptorVideo {
public:
    virtual ~IReceptorVideo() = default;
    virtual void QuadroRecebido(Bytes buffer, std::int32_t largura, std::int32_t tipoImagem, std::int32_t tamanho,
                                std::int32_t altura) = 0;
};

// The frame being assembled: grey pixels row after row from the top, or a
// colour frame's bytes.
struct TQuadroBruto {
    std::int32_t Colorido = 0;
    std::int32_t Largura = 0;
    std::int32_t Altura = 0;
    std::int32_t Tamanho = 0;
    Bytes Pixels;
};

// The frame state a test or a tool may look at.
struct TEstadoCaptura {
    std::uint64_t QuadroAtual = 0;
    std::int32_t Largura = 0;
    std::int32_t Altura = 0;
    std::int32_t Tamanho = 0;
    std::int32_t Colorido = -1;  // of the buffer; -1 no buffer
    std::uint32_t TotalPedacos = 0;
    std::int32_t PedacosFaltando = 0;
    std::uint32_t PedacosRecebidos = 0;
    std::uint32_t PedacosRepetidos = 0;
    std::int32_t MaiorPedaco = -1;
    std::uint32_t BytesRecebidos = 0;
    std::uint16_t TipoImagem = 0;
    bool Cifrado = false;
    bool ModoMapa = false;
    bool ConfirmacaoPendente = false;
    std::uint16_t ValorC = 0;
    Bytes MapaPedacos;
};

class TCapturadorVTR1 {
public:
    // Seconds a frame may wait for its next piece before it counts as stalled,
    // and the missing pieces below which a stalled frame is still delivered.
    static constexpr int SEGUNDOS_PARADO = 2;
    static constexpr int MAX_FALTANDO_ENTREGA = 80;

    // Registers with the communicator.
    TCapturadorVTR1(TComunicadorVTR1& comunicador, std::string ip);
    // Unregisters; when it was the last capture the communicator is freed.
    ~TCapturadorVTR1();
    TCapturadorVTR1(const TCapturadorVTR1&) = delete;
    TCapturadorVTR1& operator=(const TCapturadorVTR1&) = delete;

    std::string IP() const;
    void DefinirIP(std::string ip);

    // Who gets finished frames; none at creation.
    void DefinirReceptorImagem(std::shared_ptr<IReceptorImagem> receptor);
    std::shared_ptr<IReceptorImagem> ReceptorImagem() const;

    // ---- Image transport (image listener thread) ----
    // One datagram from the device on the image port; `conector` is the
    // connector registered for its IP (its key opens it), null when none.
    void ReceberDatagramaImagem(const TDatagramaUdp& datagrama, TConectorVTR1* conector);
    // Sends the acknowledgement that was held back, when the last one left
    // more than 74 ms ago, sealed with the key of `conector`.
    void EnviarConfirmacaoPendente(TConectorVTR1* conector);
    // Whether an acknowledgement is held back (lock-free: asked for every
    // capture on each datagram of another device).
    bool TemConfirmacaoPendente() const { return m_temPendente.load(std::memory_order_relaxed); }

    // ---- Frame assembly ----
    // Starts a frame (a header was accepted). A time of day of 0 is none.
    void IniciarQuadro(std::uint16_t tipoImagem, bool colorido, std::int32_t largura, std::int32_t altura,
                       std::int32_t pedacos, std::int32_t tamanhoTotal, std::uint32_t sementeA,
                       std::uint32_t sementeB, std::uint32_t centesimosDia, std::uint64_t quadro);
    // Takes one piece. Throws EComunicadorVTR1 "Erro de seqüência na imagem"
    // when its key stream cannot be found; the piece stays marked as stored.
    void ReceberPedaco(std::int32_t pedaco, std::uint32_t offset, const std::uint8_t* carga, std::size_t tamanho,
                       std::uint64_t quadro);
    // The stalled-frame check: a frame that has waited more than `segundos`
    // since its last piece with pieces missing is saved and reported once.
    std::optional<TQuadroParado> VerificarQuadroParado(int segundos);
    // Hands a stalled frame over as it is when fewer than 80 pieces are missing.
    void EntregarIncompleto(int faltando);
    // Many pieces taken while the highest piece number stays at the start of
    // the frame: the device keeps resending its first pieces.
    bool ParecePresa() const;

    TEstadoCaptura Estado() const;

private:
    // A finished frame on its way to the receiver (handed over without the lock).
    struct Entrega {
        std::shared_ptr<IReceptorImagem> receptor;
        GrayImagePtr imagem;
        Bytes video;
        bool colorido = false;
        std::int32_t largura = 0;
        std::int32_t altura = 0;
        std::int32_t tipo = 0;
    };
    using Entregas = std::vector<Entrega>;
    // The key stream's registers at the start of a piece, and the piece's
    // byte offset in the frame.
    struct EstadoCifra {
        std::uint32_t a = 0;
        std::uint32_t b = 0;
        std::uint32_t offset = 0;
    };

    // Under m_lock.
    void iniciarQuadro(std::uint16_t tipoImagem, bool colorido, std::int32_t largura, std::int32_t altura,
                       std::int32_t pedacos, std::int32_t tamanhoTotal, std::uint32_t sementeA, std::uint32_t sementeB,
                       std::uint32_t centesimosDia, std::uint64_t quadro);
    void receberPedaco(std::int32_t pedaco, std::uint32_t offset, const std::uint8_t* carga, std::size_t tamanho,
                       std::uint64_t quadro, Entregas& entregas);
    void decifrar(std::int32_t pedaco, std::uint32_t offset, std::uint8_t* dados, std::size_t n);
    void entregarQuadro(Entregas& entregas);
    void salvarQuadroIncompleto();
    std::string camposLog() const;
    bool parecePresa() const;
    Bytes montarConfirmacao(std::uint64_t sequencia, std::uint64_t quadro, std::uint16_t valorC,
                            std::optional<std::int32_t> pedaco, bool& enviarJa) const;
    void enviarConfirmacao(TConectorVTR1& conector, Bytes plano, std::int64_t agora, const std::string& ip,
                           std::uint16_t porta);

    static void entregar(Entregas& entregas);
    std::int64_t agoraMs() const;

    TComunicadorVTR1& m_comunicador;
    mutable std::mutex m_ipLock;
    std::string m_ip;

    mutable std::mutex m_lock;
    std::shared_ptr<IReceptorImagem> m_receptor;
    std::unique_ptr<TQuadroBruto> m_quadro;
    std::int32_t m_largura = 420;
    std::int32_t m_altura = 312;
    std::int32_t m_tamanho = 420 * 312;
    std::uint64_t m_quadroAtual = 0;
    std::uint32_t m_totalPedacos = 0;
    std::int32_t m_pedacosFaltando = 0;
    std::uint32_t m_pedacosRecebidos = 0;
    std::uint32_t m_pedacosRepetidos = 0;
    std::int32_t m_maiorPedaco = -1;
    TMapaBits m_mapa;
    std::uint32_t m_bytesRecebidos = 0;
    std::uint16_t m_tipoImagem = 0;
    // Monotonic times (ms of the communicator's clock) and the wall-clock
    // moments the log shows.
    std::int64_t m_inicioQuadro = 0;
    std::chrono::system_clock::time_point m_inicioQuadroHora{};
    std::optional<std::int64_t> m_ultimoPedaco;
    std::chrono::system_clock::time_point m_ultimoPedacoHora{};
    std::uint32_t m_horaEquipamento = 0;  // hundredths of a second since midnight; 0 none
    bool m_cifrado = false;
    TDateTimeFormatter m_cifra;
    std::vector<std::optional<EstadoCifra>> m_estadosCifra;
    std::uint16_t m_valorC = 0;

    // Acknowledgement state.
    bool m_modoMapa = false;
    std::optional<std::int64_t> m_ultimaConfirmacao;
    Bytes m_confirmacaoPendente;
    std::atomic<bool> m_temPendente{false};  // mirrors !m_confirmacaoPendente.empty()
};

}  // namespace zeda
