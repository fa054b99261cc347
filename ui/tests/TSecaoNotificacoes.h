#pragma once

// The "Notificações" page of the tests window: one row per device
// notification (time, address, type, detail) and per datagram the debug hook
// saw, with the page's switches (show the page on every notification, ignore
// heartbeats, old card format, clear and copy the list, and two hidden
// switches for the connector's repeat and acknowledgement options).
//
// User-interface thread only; rows come through AoNotificar (kinds 2 and 5).

#include "ui/tests/TSecaoTestes.h"

class QCheckBox;
class QPushButton;

namespace zeda {

class TBrevanorGrid;

class TSecaoNotificacoes : public TSecaoTestes {
    Q_OBJECT

public:
    explicit TSecaoNotificacoes(TContextoTestes& contexto, QWidget* parent = nullptr);

    void AoNotificar(const TNotificacao& notificacao) override;
    void Retraduzir() override;

private:
    void adicionarLinha(const std::string& endereco, const std::string& tipo, const std::string& detalhe);
    void copiarLista();

    TBrevanorGrid* m_grade = nullptr;
    QCheckBox* m_mostrarAutomatico = nullptr;
    QCheckBox* m_ignorarHeartbeat = nullptr;
    QCheckBox* m_formatoCartaoAntigo = nullptr;
    QCheckBox* m_repetidas = nullptr;
    QCheckBox* m_semConfirmacao = nullptr;
    QPushButton* m_limpar = nullptr;
    QPushButton* m_copiar = nullptr;
};

}  // namespace zeda
