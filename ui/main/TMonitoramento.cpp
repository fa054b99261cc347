/*
 * Runs continuous discovery while a connection is held and passes the reports to one callback on
 * the window's thread. A report travels from the installed handler into the notifier's queue, then
 * through entregar to m_relatorio. Holding m_conector is what counts as active: a second iniciar
 * does nothing, and the other operations do nothing without it.
 */
#include "ui/main/TMonitoramento.h"

#include "protocol/TConectorVTR1.h"
#include "ui/common/TNotificador.h"

namespace zeda {
namespace {

constexpr int NOTIFICACAO_RELATORIO = 1;

}  // namespace

TMonitoramento::TMonitoramento(int intervaloEnvelhecimentoMs, QObject* parent)
    : QObject(parent), m_notificador(new TNotificador(this))
{
    m_envelhecimento.setInterval(intervaloEnvelhecimentoMs);
    connect(&m_envelhecimento, &QTimer::timeout, this, &TMonitoramento::envelhecer);
    m_notificador->setHandler([this](std::unique_ptr<TNotificacao> n) {
        if (n->kind() == NOTIFICACAO_RELATORIO) entregar(*n->objectAs<TInfoColetorVTR1>());
    });
}

TMonitoramento::~TMonitoramento()
{
    parar();
}

void TMonitoramento::iniciar(const TDynArrayPorts& portas, const TDynArrayRedeVTR1& redes)
{
    if (ativo()) return;
    // The connector stays local until the discovery setup has succeeded, so an exception leaves
    // ativo() false and iniciar can be called again.
    auto conector = std::make_unique<TConectorVTR1>();
    conector->Iniciar();
    try {
        TComunicadorVTR1& comunicador = TComunicadorVTR1::Obter();
        comunicador.DefinirPortasExtras(portas);
        comunicador.DefinirRedesExtras(redes);
        instalarRelatorio();
    } catch (...) {
        conector->Finalizar();
        throw;
    }
    m_conector = std::move(conector);
    m_envelhecimento.start();
}

void TMonitoramento::instalarRelatorio()
{
    // The listener thread only queues a copy; a report posted after the
    // window is gone is dropped with the queue.
    std::shared_ptr<INotificador> fila = m_notificador->sharedInterface();
    // The handler captures the shared queue and not this object, so it does not depend on the
    // object's lifetime.
    TComunicadorVTR1::Obter().DescobrirContinuamente([fila](const TInfoColetorVTR1& info) {
        fila->notify(std::make_unique<TNotificacao>(NOTIFICACAO_RELATORIO, std::make_shared<TInfoColetorVTR1>(info)));
    });
}

// Reports already queued are still delivered after this, since the connector is kept and entregar
// checks only ativo().
void TMonitoramento::suspender()
{
    if (!ativo()) return;
    m_envelhecimento.stop();
    if (TComunicadorVTR1::Existe()) TComunicadorVTR1::Obter().DescobrirContinuamente({});
}

void TMonitoramento::retomar()
{
    if (!ativo()) return;
    instalarRelatorio();
    m_envelhecimento.start();
}

void TMonitoramento::parar()
{
    if (!ativo()) return;
    m_envelhecimento.stop();
    if (TComunicadorVTR1::Existe()) TComunicadorVTR1::Obter().DescobrirContinuamente({});
    m_conector->Finalizar();
    m_conector.reset();
}

void TMonitoramento::repetirDescoberta()
{
    if (ativo() && TComunicadorVTR1::Existe()) TComunicadorVTR1::Obter().RepetirDescoberta();
}

void TMonitoramento::entregar(const TInfoColetorVTR1& info)
{
    // Reports still queued when monitoring stopped are stale.
    if (ativo() && m_relatorio) m_relatorio(info);
}

}  // namespace zeda
