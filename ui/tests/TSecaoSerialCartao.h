#pragma once

// The "Enviar comando serial" and "Enviar comando MiFARE" groups of the
// tests window's "Etc." page: bytes out of one of the device's serial ports
// (a command text, ACK or NAK), and a block read or its cancel on the
// device's contactless card reader. The card field follows the cards the
// reader reports (device notifications, kind 2).
//
// User-interface thread only.

#include "ui/tests/TSecaoTestes.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zeda {

class TSecaoSerialCartao : public TSecaoTestes {
    Q_OBJECT

public:
    explicit TSecaoSerialCartao(TContextoTestes& contexto, QWidget* parent = nullptr);

    void AoAtivar() override;
    void AoNotificar(const TNotificacao& notificacao) override;
    void Retraduzir() override;

private:
    void criarSerial();
    void criarCartao();
    void enviarSerial(const std::string& dados);
    void enviarCartao();

    QGroupBox* m_grupoSerial = nullptr;
    QLabel* m_rotuloPorta = nullptr;
    QLineEdit* m_porta = nullptr;
    QLabel* m_rotuloComando = nullptr;
    QLineEdit* m_comando = nullptr;
    QLineEdit* m_comando2 = nullptr;
    QPushButton* m_enviar = nullptr;
    QPushButton* m_ack = nullptr;
    QPushButton* m_nak = nullptr;

    QGroupBox* m_grupoCartao = nullptr;
    QLabel* m_rotuloSerialCartao = nullptr;
    QLineEdit* m_serialCartao = nullptr;
    QLabel* m_rotuloComandoCartao = nullptr;
    QComboBox* m_comandoCartao = nullptr;
    QLabel* m_rotuloBloco = nullptr;
    QComboBox* m_bloco = nullptr;
    QLabel* m_rotuloChave = nullptr;
    QComboBox* m_tipoChave = nullptr;
    QLineEdit* m_chave = nullptr;
    QLabel* m_rotuloCartao = nullptr;
    QLineEdit* m_cartao = nullptr;
    QLabel* m_rotuloDados = nullptr;
    QLineEdit* m_dados = nullptr;
    QPushButton* m_enviarCartao = nullptr;
};

}  // namespace zeda
