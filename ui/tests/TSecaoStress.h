#pragma once

// The "Stress" group of the tests window's information page: the devices the
// main window handed over, ticked to take part, a start/stop button, and the
// counters of the run (rate, successes, failures, retransmissions, total,
// elapsed time) refreshed every second by tmrStress. The run itself is a
// TTesteStress (app/TesteStress.h): the device under test is driven through
// the window's connector, every other ticked device through a connector of
// its own.
//
// User-interface thread only; the workers only write the run's counters,
// which the timer reads.

#include "ui/tests/TSecaoTestes.h"

#include <memory>

class QGroupBox;
class QLabel;
class QPushButton;
class QTimer;
class QTreeWidget;

namespace zeda {

class TTesteStress;

class TSecaoStress final : public TSecaoTestes {
    Q_OBJECT

public:
    explicit TSecaoStress(TContextoTestes& contexto, QWidget* parent = nullptr);
    ~TSecaoStress() override;

    void AoAtivar() override;
    void AoDesativar() override;
    void AoSelecionar() override;
    void AoMostrarPagina() override;
    void AoNotificar(const TNotificacao& notificacao) override;
    void AoFechar() override;
    void Retraduzir() override;

    // The run, for tests (null before the first start).
    const TTesteStress* Teste() const { return m_teste.get(); }

private:
    void alternar(bool pressionado);
    void iniciar();
    void parar();
    void soltarBotao();
    void atualizarDisplay();
    // Rebuilds the rows when the known devices changed (never while a run
    // goes on), keeping the ticks of the addresses that stay.
    void reconstruirLista();
    void marcarSelecionado();
    void rolarParaMarcado();

    QGroupBox* m_grupo = nullptr;
    QPushButton* m_botao = nullptr;
    QTreeWidget* m_lista = nullptr;
    QTimer* m_timer = nullptr;
    QLabel* m_rotulos[6] = {};
    QLabel* m_taxa = nullptr;
    QLabel* m_ok = nullptr;
    QLabel* m_pctOK = nullptr;
    QLabel* m_erros = nullptr;
    QLabel* m_pctErros = nullptr;
    QLabel* m_retransmitidos = nullptr;
    QLabel* m_pctRetransmitidos = nullptr;
    QLabel* m_total = nullptr;
    QLabel* m_decorrido = nullptr;
    std::unique_ptr<TTesteStress> m_teste;
};

}  // namespace zeda
