/*
 * Passes the capture's images and video frames from its threads to the callbacks bound by the
 * owner. A frame enters through Receptor, which reaches the driver under its own lock while still
 * attached; the driver then takes m_eventosLock and runs the callback. Start attaches the receptor
 * once the connector is running, and Stop undoes this in reverse: receptor off the capture,
 * detached from the driver, connector stopped.
 */
#include "app/TTestDriver.h"

#include "protocol/TConectorVTR1.h"

namespace zeda {

class TTestDriver::Receptor final : public IReceptorImagem, public IReceptorVideo {
public:
    explicit Receptor(TTestDriver& driver) : m_driver(&driver) {}

    // Waits for a delivery under way, since both sides take m_lock, so nothing enters the driver
    // after it returns. A callback that called Stop would wait here for itself.
    void Soltar()
    {
        const std::lock_guard<std::mutex> trava(m_lock);
        m_driver = nullptr;
    }

    void ImagemRecebida(GrayImagePtr imagem, std::int32_t tipoImagem) override
    {
        const std::lock_guard<std::mutex> trava(m_lock);
        if (m_driver) m_driver->ImagemRecebida(std::move(imagem), tipoImagem);
    }

    void QuadroRecebido(Bytes buffer, std::int32_t largura, std::int32_t tipoImagem, std::int32_t tamanho,
                        std::int32_t altura) override
    {
        const std::lock_guard<std::mutex> trava(m_lock);
        if (m_driver) m_driver->QuadroRecebido(std::move(buffer), largura, tipoImagem, tamanho, altura);
    }

private:
    std::mutex m_lock;
    TTestDriver* m_driver;
};

TTestDriver::TTestDriver() : m_conector(std::make_unique<TConectorVTR1>())
{
}

TTestDriver::~TTestDriver()
{
    Stop();
}

void TTestDriver::Start()
{
    if (m_iniciado) return;
    // Iniciar comes first: if it throws, m_iniciado is still false and a later Start can try
    // again.
    m_conector->Iniciar();
    m_iniciado = true;
    m_receptor = std::make_shared<Receptor>(*this);
    if (TCapturadorVTR1* captura = m_conector->Captura()) captura->DefinirReceptorImagem(m_receptor);
}

void TTestDriver::Stop()
{
    if (!m_iniciado) return;
    if (TCapturadorVTR1* captura = m_conector->Captura()) captura->DefinirReceptorImagem(nullptr);
    m_receptor->Soltar();
    m_receptor.reset();
    m_conector->Finalizar();
    m_iniciado = false;
}

void TTestDriver::SetImageCallback(EventoImagem evento)
{
    const std::lock_guard<std::mutex> trava(m_eventosLock);
    m_onImagem = std::move(evento);
}

void TTestDriver::SetVideoCallback(EventoVideo evento)
{
    const std::lock_guard<std::mutex> trava(m_eventosLock);
    m_onVideo = std::move(evento);
}

void TTestDriver::SetStressFlag(bool stress)
{
    m_stress = stress;
    m_conector->ZerarFalhas();
}

int TTestDriver::RetransmissionCounter() const
{
    return m_conector->Falhas();
}

void TTestDriver::ImagemRecebida(GrayImagePtr imagem, std::int32_t tipoImagem)
{
    // Without a callback the image is freed here, as it goes out of scope.
    const std::lock_guard<std::mutex> trava(m_eventosLock);
    // The callback runs with m_eventosLock held, so it must not rebind itself through
    // SetImageCallback.
    if (m_onImagem) m_onImagem(std::move(imagem), tipoImagem);
}

void TTestDriver::QuadroRecebido(Bytes buffer, std::int32_t /*largura*/, std::int32_t /*tipoImagem*/,
                                 std::int32_t tamanho, std::int32_t /*altura*/)
{
    const std::lock_guard<std::mutex> trava(m_eventosLock);
    if (m_onVideo) m_onVideo(std::move(buffer), tamanho);
}

}  // namespace zeda
