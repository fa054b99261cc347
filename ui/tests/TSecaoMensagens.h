#pragma once

// The tests window's "Mensagens" page: text messages on the device's display
// (position, time, escapes) and clearing them; the device clock compared with
// the computer's every second (tmrAtualizarRelogios) and set; the input field
// definition and its defaults; and on POS terminals the stored images, the
// message colours, the active display and the calibration; "Reset display"
// where the firmware allows it. The device work is app/MensagensEquipamento's.
//
// User-interface thread only. TSecaoMensagens.cpp builds the page and holds
// the messages, clock and input field; TSecaoMensagensPOS.cpp the POS groups
// and the display reset.

#include "ui/tests/TSecaoTestes.h"

#include <QColor>

#include <string>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace zeda {

class TSecaoMensagens : public TSecaoTestes {
    Q_OBJECT

public:
    explicit TSecaoMensagens(TContextoTestes& contexto, QWidget* parent = nullptr);

    void AoAtivar() override;
    void AoDesativar() override;
    void AoMostrarPagina() override;
    void AoFechar() override;
    void Retraduzir() override;

    // The clock's display and input format.
    const std::string& FormatoRelogio() const { return m_formato; }

protected:
    void mousePressEvent(QMouseEvent* evento) override;

private:
    void criarMensagens();
    void criarRelogio();
    void criarCampoEdicao();
    void criarPOS();
    void traduzirPOS();

    // Messages.
    void mostrarMensagem();
    void contarCaracteres();
    // Clock.
    void tick();
    void lerRelogio();
    void ajustarRelogio();
    void automaticoClicado();
    void atualizarClicado();
    void ajustarTimer();
    // Input field.
    void definirCampo();
    void lerCampo(bool padrao);
    void expandirOpcoes();
    // POS terminals and the display reset.
    void mostrarImagem();
    void escolherCor(bool texto);
    void definirCores();
    void lerCores();
    void mostrarExemplo(QColor texto, QColor fundo);
    void definirDisplay(int display);
    void mostrarDisplay(int display);
    void resetDisplay();
    void lerEstadoPOS();

    std::string m_formato;
    QTimer* m_relogios;

    QGroupBox* m_grpMensagens;
    QLabel* m_rotMensagemLinha;
    QLabel* m_rotMensagemColuna;
    QLabel* m_rotMensagemTexto;
    QLineEdit* m_mensagemLinha;
    QLineEdit* m_mensagemColuna;
    QLineEdit* m_mensagemTexto;
    QLabel* m_numCaracteres;
    QCheckBox* m_mensagemTempo;
    QLineEdit* m_mensagemTempoValor;
    QCheckBox* m_escapes;
    QPushButton* m_mostrar;
    QPushButton* m_limpar;

    QGroupBox* m_grpRelogio;
    QLabel* m_rotTerminal;
    QLabel* m_rotDataHora;
    QLineEdit* m_relogioTerminal;
    QLineEdit* m_dataHora;
    QCheckBox* m_automatico;
    QCheckBox* m_atualizar;
    QPushButton* m_lerRelogio;
    QPushButton* m_ajustarRelogio;

    QGroupBox* m_grpCampo;
    QLabel* m_rotCampo[7];
    QLineEdit* m_campoLinha;
    QLineEdit* m_campoColuna;
    QLineEdit* m_campoInicial;
    QLineEdit* m_campoTamanho;
    QLineEdit* m_campoTempo1;
    QLineEdit* m_campoTempo2;
    QLineEdit* m_campoOpcoes;
    QPushButton* m_campoExpandir;
    QPushButton* m_campoDefinir;
    QPushButton* m_campoLerAtual;
    QPushButton* m_campoLerDefault;
    QCheckBox* m_campoSalvar;

    QGroupBox* m_grpImagem;
    QLabel* m_rotImagem[3];
    QLineEdit* m_imagemArquivo;
    QLineEdit* m_imagemX;
    QLineEdit* m_imagemY;
    QCheckBox* m_imagemTempo;
    QLineEdit* m_imagemTempoValor;
    QPushButton* m_imagemMostrar;

    QGroupBox* m_grpCores;
    QLabel* m_exemplo;
    QPushButton* m_corTexto;
    QPushButton* m_corFundo;
    QPushButton* m_coresLer;
    QPushButton* m_coresDefinir;
    QColor m_texto{Qt::white};
    QColor m_fundo{Qt::black};

    QGroupBox* m_grpDisplay;
    QPushButton* m_displays[3];

    QPushButton* m_calibracao;
    QPushButton* m_resetDisplay;
    QCheckBox* m_resetMensagem;
};

}  // namespace zeda
