#pragma once

// The turnstile report group ("Relatório catraca") on the hidden page of the
// tests window, shown in a dialog by the devices page's "Catraca...":
// passage counters with their reset boxes, the status bits, the two rotation
// sensors, continuous reading (500 ms), and the toggle buttons that release
// the turnstile in one direction or both for a time, with a one-shot timer
// that brings them up again.
//
// User-interface thread only; every read is one blocking round trip on it.

#include "app/PainelDispositivos.h"
#include "ui/tests/TSecaoTestes.h"

#include <array>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace zeda {

class TSecaoCatraca : public TSecaoTestes {
    Q_OBJECT

public:
    explicit TSecaoCatraca(TContextoTestes& contexto, QWidget* parent = nullptr);

    void AoDesativar() override;
    void AoFechar() override;
    void Retraduzir() override;

    // "Ler relatório": asks the guard first.
    void LerRelatorio();

private:
    QGroupBox* criarContadores();
    QGroupBox* criarStatus();
    QGroupBox* criarSensores();
    QGroupBox* criarAcionar();
    void mostrar(const VisaoCatraca& visao);
    BotoesCatraca botoes() const;
    void definirBotoes(const BotoesCatraca& b);
    void clicar(BotaoCatraca botao, bool abaixado);
    void aplicarTimer(TimerCatraca timer, std::uint16_t tempo);

    QGroupBox* m_grupo = nullptr;
    std::array<QLineEdit*, 4> m_contadores{};
    std::array<QCheckBox*, 5> m_zerar{};  // passages 1, 2, unauthorised 1, 2, status
    std::array<QLabel*, 5> m_rotulosContadores{};
    QLabel* m_rotuloZerar = nullptr;
    QGroupBox* m_grbStatus = nullptr;
    std::array<QLabel*, NUM_BITS_STATUS_CATRACA> m_status{};
    std::array<QLabel*, 4> m_linhasStatus{};
    std::array<QLabel*, 2> m_colunasStatus{};
    QGroupBox* m_grbSensores = nullptr;
    QLabel* m_sensor1 = nullptr;
    QLabel* m_sensor2 = nullptr;
    QLabel* m_sentido = nullptr;
    QLabel* m_interpretacao = nullptr;
    QPushButton* m_ler = nullptr;
    QCheckBox* m_continuo = nullptr;
    QLabel* m_erro = nullptr;
    QGroupBox* m_grbAcionar = nullptr;
    QLabel* m_rotuloPor = nullptr;
    QLineEdit* m_tempo = nullptr;
    QPushButton* m_sentido1 = nullptr;
    QPushButton* m_sentido2 = nullptr;
    QPushButton* m_ambos = nullptr;
    QTimer* m_timerAtualizar = nullptr;
    QTimer* m_timerLimpar = nullptr;
    QString m_palavraStatus;  // of the last report, four hex digits
    bool m_girando = false;
    bool m_lido = false;
};

}  // namespace zeda
