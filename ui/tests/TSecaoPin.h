#pragma once

// The "Programar/enviar PIN" group of the tests window's "Etc." page (first
// model only): programs a PIN of one of four kinds, reads it back, or sends a
// PIN as if typed on the device's keypad.
//
// User-interface thread only.

#include "ui/tests/TSecaoTestes.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zeda {

class TSecaoPin : public TSecaoTestes {
    Q_OBJECT

public:
    explicit TSecaoPin(TContextoTestes& contexto, QWidget* parent = nullptr);

    void AoAtivar() override;
    void Retraduzir() override;

private:
    void descreverTipo();
    int tipo() const;

    QGroupBox* m_grupo;
    QLabel* m_rotuloPin;
    QLabel* m_rotuloTipo;
    QLineEdit* m_pin;
    QComboBox* m_tipo;
    QLabel* m_descricao;
    QPushButton* m_programar;
    QPushButton* m_ler;
    QPushButton* m_enviar;
};

}  // namespace zeda
