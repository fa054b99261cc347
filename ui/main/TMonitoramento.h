#pragma once

// Continuous monitoring of the network for the main window: a started
// connection that keeps the communicator's ports bound, continuous discovery
// whose reports (arriving on the communicator's listener thread) are handed to
// the window's thread in arrival order through a notifier, and the ageing
// timer.
//
// Created and used on the user-interface thread; only the discovery handler
// it installs runs on the listener thread, and it touches nothing but the
// notifier's queue.

#include "protocol/InfoColetor.h"
#include "protocol/TComunicadorVTR1.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

namespace zeda {

class TConectorVTR1;
class TNotificador;

class TMonitoramento : public QObject {
    Q_OBJECT

public:
    using Relatorio = std::function<void(const TInfoColetorVTR1& info)>;

    TMonitoramento(int intervaloEnvelhecimentoMs, QObject* parent = nullptr);
    ~TMonitoramento() override;

    // Each report, on this object's thread, in arrival order.
    void definirRelatorio(Relatorio relatorio) { m_relatorio = std::move(relatorio); }

    // Starts the connection (EPortaEmUso when a port is taken; nothing is left
    // started then), gives the communicator the extra ports and networks and
    // switches continuous discovery on; the ageing timer starts.
    void iniciar(const TDynArrayPorts& portas, const TDynArrayRedeVTR1& redes);
    // Switches discovery off, stops the timer and frees the connection.
    void parar();
    bool ativo() const { return m_conector != nullptr; }
    // While a modal window works with devices: discovery without a handler
    // and no ageing, the connection (and the bound ports) kept; retomar puts
    // both back. Nothing when monitoring is off.
    void suspender();
    void retomar();

    // Sends another discovery round (every ageing tick).
    void repetirDescoberta();

    QTimer& temporizador() { return m_envelhecimento; }

signals:
    // The ageing timer fired.
    void envelhecer();

private:
    void entregar(const TInfoColetorVTR1& info);
    void instalarRelatorio();

    std::unique_ptr<TConectorVTR1> m_conector;
    TNotificador* m_notificador;  // child object
    QTimer m_envelhecimento;
    Relatorio m_relatorio;
};

}  // namespace zeda
