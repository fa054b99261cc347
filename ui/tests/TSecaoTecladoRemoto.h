#pragma once

// The remote keypad of the tests window's "Imagem" page: a hidden panel
// (pnlTecladoRemoto) whose keys type on the device's keypad through
// configuration 8, and that asks the device to refresh the keypad's screen,
// once ("Atualizar") or every second while "Auto" is checked
// (tmrDebugRefresh).
//
// User-interface thread only; a key blocks it for the device's 100 ms pause.

#include "ui/tests/TSecaoTestes.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTimer;

namespace zeda {

class TSecaoTecladoRemoto : public TSecaoTestes {
    Q_OBJECT

public:
    explicit TSecaoTecladoRemoto(TContextoTestes& contexto, QWidget* parent = nullptr);

    void AoFechar() override;
    void Retraduzir() override;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void tecla(int codigo);
    void atualizar();

    QWidget* m_painel;
    QPushButton* m_atualizar;
    QLineEdit* m_digitos;
    QCheckBox* m_auto;
    QTimer* m_timer;
};

}  // namespace zeda
