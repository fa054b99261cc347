#pragma once

// The "Configurações PWM" group of the tests window's "Configuração" page
// (Helion only): reads and changes the drive profile of the two turnstile
// solenoids and of outputs 7 and 8, until restart or as the permanent
// "PWMn" option, and tests a channel by driving its output once.
//
// User-interface thread only; the solenoid test's message holds the window
// while the turnstile stays off.

#include "ui/tests/TSecaoTestes.h"

#include <cstdint>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zeda {

class TSecaoPWM : public TSecaoTestes {
    Q_OBJECT

public:
    explicit TSecaoPWM(TContextoTestes& contexto, QWidget* parent = nullptr);

    void AoAtivar() override;
    void Retraduzir() override;

private:
    void canalEscolhido();
    void atualizarDispositivo();
    void ler();
    void alterar();
    void testar();
    void hexaMudou(bool hexa);
    // A value edit's number in the current base; shows the message, focuses
    // the edit and throws nothing but stops (nullopt) when it does not fit.
    std::optional<std::uint16_t> valorDe(QLineEdit* campo);

    QGroupBox* m_grupo = nullptr;
    QComboBox* m_canal = nullptr;
    QLabel* m_dispositivo = nullptr;
    QLabel* m_rotuloValorAtaque = nullptr;
    QLineEdit* m_valorAtaque = nullptr;
    QLabel* m_rotuloTempoAtaque = nullptr;
    QLineEdit* m_tempoAtaque = nullptr;
    QLabel* m_rotuloSustentacao = nullptr;
    QLineEdit* m_sustentacao = nullptr;
    QLabel* m_rotuloDecair = nullptr;
    QLineEdit* m_decair = nullptr;
    QLabel* m_notaAtaque = nullptr;
    QLabel* m_notaDecair = nullptr;
    QCheckBox* m_hexa = nullptr;
    QPushButton* m_ler = nullptr;
    QPushButton* m_alterar = nullptr;
    QPushButton* m_testar = nullptr;
    QCheckBox* m_permanente = nullptr;
};

}  // namespace zeda
