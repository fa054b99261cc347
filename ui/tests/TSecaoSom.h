#pragma once

// The "Enviar som" group of the tests window's "Etc." page: plays a WAV file
// on the device's loudspeaker, either a chosen file or one of the numbered
// message files (Mnn.wav) of a folder. 8-bit samples go as they are; deeper
// ones by the high byte of each 16-bit sample (LerSomWav). The connector's
// audio queue serves the device's piece requests afterwards.
//
// User-interface thread only.

#include "ui/tests/TSecaoTestes.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace zeda {

class TSecaoSom : public TSecaoTestes {
    Q_OBJECT

public:
    explicit TSecaoSom(TContextoTestes& contexto, QWidget* parent = nullptr);

    void Retraduzir() override;

private:
    void abrir();
    void enviar();
    void enviarNumerado(const QString& numero);
    void enviarArquivo(const QString& caminho);

    QLabel* m_titulo = nullptr;
    QLabel* m_rotuloArquivo = nullptr;
    QLineEdit* m_arquivo = nullptr;
    QPushButton* m_abrir = nullptr;
    QPushButton* m_enviar = nullptr;
    QLabel* m_rotuloPasta = nullptr;
    QLineEdit* m_pasta = nullptr;
    QLabel* m_rotuloNumerados = nullptr;
};

}  // namespace zeda
