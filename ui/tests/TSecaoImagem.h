#pragma once

// The "Imagem" page of the tests window: shows the fingerprint images
// (notification kind 1) and camera frames (kind 3) the device sends on its
// own, turns, saves and clears them, fits the window to them, asks a camera
// for one frame or for continuous video, and hides a maintenance panel (Ctrl,
// Shift and Alt held while clicking the picture-kind panel) that sends the
// capture's gain and exposure options.
//
// User-interface thread only: images are decoded here when the notifier
// delivers them; the receive threads only queued them.

#include "protocol/wire/Codec.h"
#include "support/GrayImage.h"
#include "ui/tests/TSecaoTestes.h"

#include <QImage>

#include <optional>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QWidget;

namespace zeda {

class TSecaoImagem : public TSecaoTestes {
    Q_OBJECT

public:
    explicit TSecaoImagem(TContextoTestes& contexto, QWidget* parent = nullptr);

    void AoAtivar() override;
    void AoMostrarPagina() override;
    void AoNotificar(const TNotificacao& notificacao) override;
    void Retraduzir() override;

    // Shows a grey image from reader `leitor` (kind 1).
    void MostrarImagem(const TGrayImage& imagem, const QString& leitor);
    // Shows a colour frame (kind 3); a buffer that does not decode is dropped
    // without a word and the picture stays as it was.
    void MostrarVideo(ByteSpan jpeg);

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void criarControles();
    void rodarMudou();
    void salvar();
    void limpar();
    void autoAjusteMudou();
    void ajustarJanela();
    void mostrarFigura();
    void atualizarTamanho();
    void mostrarImpressao();
    void mostrarVideoAtual();
    void capturarQuadro();
    void continuoMudou(bool ligado);
    void gravarOpcaoCaptura(const char* nome, const QString& valor);
    bool modeloB() const;

    // The last grey image, as received (unturned); none before the first.
    std::optional<TGrayImage> m_imagem;
    // What the image picture shows: the image, turned or not; empty after
    // "Limpar".
    std::optional<TGrayImage> m_figura;

    QLabel* m_rotuloTamanho = nullptr;
    QLabel* m_rotuloLeitor = nullptr;
    QLabel* m_tamanho = nullptr;
    QLabel* m_origem = nullptr;
    QCheckBox* m_mostrarAutomatico = nullptr;
    QCheckBox* m_rodar = nullptr;
    QPushButton* m_salvar = nullptr;
    QPushButton* m_limpar = nullptr;
    QCheckBox* m_autoAjuste = nullptr;
    QPushButton* m_capturarVideo = nullptr;
    QCheckBox* m_continuo = nullptr;
    QScrollArea* m_rolagem = nullptr;
    QLabel* m_imgImagem = nullptr;
    QLabel* m_imgVideo = nullptr;

    QWidget* m_painelTipo = nullptr;
    QButtonGroup* m_grupoTipo = nullptr;
    QPushButton* m_impressao = nullptr;
    QPushButton* m_video = nullptr;
    QWidget* m_painelCaptura = nullptr;
    QLabel* m_rotuloGanho = nullptr;
    QSpinBox* m_ganho = nullptr;
    QLabel* m_rotuloIntegracao = nullptr;
    QSpinBox* m_integracao = nullptr;
    QCheckBox* m_aoVivo = nullptr;
    QCheckBox* m_ajusteFixo = nullptr;
};

}  // namespace zeda
