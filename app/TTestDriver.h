#pragma once

// The hardware tests window's hold on its device: it owns the window's
// connector, starts and stops it, and receives what the connector's image
// capture finishes (grey fingerprint images and colour video frames), handing
// each to the callback the window bound, or dropping it when none is bound.
// It also carries the stress test's flag and reads the connector's count of
// retransmissions of its last command.
//
// Threads: the owner (the window's thread) creates and destroys it and calls
// Start, Stop and the setters; the image and video entries run on the
// communicator's image listener thread or on the connector's background
// worker, and call the bound callback there (which must only queue the item
// for the owner's thread). After Stop returns no entry reaches a callback.

#include "protocol/TCapturadorVTR1.h"
#include "protocol/wire/Codec.h"
#include "support/GrayImage.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace zeda {

class TConectorVTR1;

class TTestDriver final : public IReceptorImagem, public IReceptorVideo {
public:
    // A grey image and the number of the reader that took it.
    using EventoImagem = std::function<void(GrayImagePtr imagem, std::int32_t leitor)>;
    // A colour frame (JPEG bytes) and its size.
    using EventoVideo = std::function<void(Bytes buffer, std::int32_t tamanho)>;

    TTestDriver();
    // Stops first, then frees the connector.
    ~TTestDriver() override;
    TTestDriver(const TTestDriver&) = delete;
    TTestDriver& operator=(const TTestDriver&) = delete;

    TConectorVTR1& Conector() { return *m_conector; }

    // Starts the connector (a failure is thrown and leaves the driver
    // stopped) and becomes the receiver of its image capture. Nothing when
    // already started.
    void Start();
    // Stops receiving images, then stops the connector. Nothing when stopped.
    void Stop();
    bool Started() const { return m_iniciado; }

    void SetImageCallback(EventoImagem evento);
    void SetVideoCallback(EventoVideo evento);

    // Stores the flag and resets the connector's retransmission count.
    void SetStressFlag(bool stress);
    bool StressFlag() const { return m_stress.load(); }
    // Retransmissions of the connector's last command.
    int RetransmissionCounter() const;

    // The capture's entries (see the threads above).
    void ImagemRecebida(GrayImagePtr imagem, std::int32_t tipoImagem) override;
    void QuadroRecebido(Bytes buffer, std::int32_t largura, std::int32_t tipoImagem, std::int32_t tamanho,
                        std::int32_t altura) override;

private:
    // What the capture holds: it may still be delivering a frame on another
    // thread when Stop runs, so it reaches the driver only while attached.
    class Receptor;

    std::unique_ptr<TConectorVTR1> m_conector;
    std::shared_ptr<Receptor> m_receptor;
    bool m_iniciado = false;
    std::atomic<bool> m_stress{false};

    std::mutex m_eventosLock;
    EventoImagem m_onImagem;
    EventoVideo m_onVideo;
};

}  // namespace zeda
