#pragma once

// Maintenance actions of the tests window's "Etc." page: replacing one of the
// device's internal tables with a binary file ("Altera tabela (EXPERIM.)")
// and restarting the device ("Reiniciar equipamento", shown for the larger
// models from firmware "1.00.37h0").
//
// User-interface thread only; the commands block it for their round trip.

#include "ui/tests/TSecaoTestes.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zeda {

class TSecaoManutencao : public TSecaoTestes {
    Q_OBJECT

public:
    explicit TSecaoManutencao(TContextoTestes& contexto, QWidget* parent = nullptr);

    void AoAtivar() override;
    void Retraduzir() override;

private:
    void escolherArquivo();
    void enviarTabela();
    void reiniciar();

    QGroupBox* m_grupoTabela;
    QLabel* m_rotuloNumero;
    QLabel* m_rotuloArquivo;
    QLineEdit* m_numero;
    QLineEdit* m_arquivo;
    QPushButton* m_escolher;
    QPushButton* m_enviar;
    QPushButton* m_reiniciar;
};

}  // namespace zeda
