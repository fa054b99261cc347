#pragma once

// The "Dispositivos" page of the tests window: the device's 24 inputs read
// once or continuously (500 ms, 50 ms "mais rapidamente"), the eight output
// frames, the pulse-train launcher for any output number, "Desligar todos",
// and "Catraca..." which lends the turnstile report group of the hidden page
// to a dialog.
//
// User-interface thread only; every read is one blocking round trip on it.

#include "ui/tests/TSecaoTestes.h"

#include <array>
#include <vector>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace zeda {

class TFrameLigaDesliga;

class TSecaoDispositivos : public TSecaoTestes {
    Q_OBJECT

public:
    explicit TSecaoDispositivos(TContextoTestes& contexto, QWidget* parent = nullptr);

    void AoDesativar() override;
    void AoNotificar(const TNotificacao& notificacao) override;
    void AoFechar() override;
    void Retraduzir() override;

    // full: also sets the output frames from the device's output mask.
    void LerSensores(bool completo);

private:
    QGroupBox* criarSensores();
    QGroupBox* criarSaidas();
    QGroupBox* criarTremPulso();
    void continuo(bool ligado);
    void acionarTrem(const QString& dispositivo);
    void desligarTodos();
    void mostrarCatraca();

    std::array<QLabel*, 24> m_sensores{};
    QLabel* m_erroLeitura = nullptr;
    QPushButton* m_ler = nullptr;
    QCheckBox* m_continuo = nullptr;
    QCheckBox* m_agressivo = nullptr;
    QTimer* m_timer = nullptr;
    std::vector<TFrameLigaDesliga*> m_saidas;
    QLabel* m_tempos = nullptr;
    QPushButton* m_desligarTodos = nullptr;
    QPushButton* m_catraca = nullptr;
    QLineEdit* m_tempo1 = nullptr;
    QLineEdit* m_tempo2 = nullptr;
    QLineEdit* m_ciclos = nullptr;
    QCheckBox* m_iniciaLigado = nullptr;
    QLineEdit* m_dispositivo = nullptr;
    QPushButton* m_tremGenerico = nullptr;
    std::vector<QPushButton*> m_botoesTrem;
    QGroupBox* m_grbSensores = nullptr;
    QGroupBox* m_grbSaidas = nullptr;
    QGroupBox* m_grbTrem = nullptr;
    std::array<QLabel*, 4> m_rotulosTrem{};
};

}  // namespace zeda
