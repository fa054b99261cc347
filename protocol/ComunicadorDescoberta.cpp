// Discovery on the communicator: the one-shot search with its phases, the
// continuous mode and the hand-over of answers to the discovery handler.

#include <algorithm>
#include <utility>

#include "protocol/TComunicadorVTR1.h"
#include "protocol/wire/EComunicadorVTR1.h"
#include "support/Format.h"
#include "support/TLog.h"

namespace zeda {

namespace {

const char* const MSG_EM_DESCOBERTA = "Já está em processo de descoberta";

// Phase timings of the one-shot discovery, in ms.
constexpr std::int64_t ESPERA_INICIAL = 100;
constexpr std::int64_t DURACAO_FASE1 = 250;
constexpr std::int64_t DURACAO_FASE2 = 150;
constexpr std::int64_t ESPERA_FILA = 50;
constexpr std::int64_t ESPERA_FILA_SONDA = 10;
constexpr std::int64_t PAUSA = 10;
// Quiet time after which the answers to a round count as over.
constexpr std::int64_t ESPERA_SILENCIO = 10;

}  // namespace

bool TComunicadorVTR1::Descobrindo() const
{
    std::lock_guard<std::mutex> g(m_descobertaLock);
    return m_descobrindo;
}

bool TComunicadorVTR1::Escutando() const
{
    std::lock_guard<std::mutex> g(m_descobertaLock);
    return m_escutando;
}

std::vector<TInfoColetorVTR1> TComunicadorVTR1::ResultadosDescoberta() const
{
    std::lock_guard<std::mutex> g(m_descobertaLock);
    return m_descoberta.Registros();
}

void TComunicadorVTR1::DefinirPortasExtras(TDynArrayPorts portas)
{
    std::lock_guard<std::mutex> g(m_extrasLock);
    m_portasExtras = std::move(portas);
}

TDynArrayPorts TComunicadorVTR1::PortasExtras() const
{
    std::lock_guard<std::mutex> g(m_extrasLock);
    return m_portasExtras;
}

void TComunicadorVTR1::DefinirRedesExtras(TDynArrayRedeVTR1 redes)
{
    std::lock_guard<std::mutex> g(m_extrasLock);
    m_redesExtras = std::move(redes);
}

TDynArrayRedeVTR1 TComunicadorVTR1::RedesExtras() const
{
    std::lock_guard<std::mutex> g(m_extrasLock);
    return m_redesExtras;
}

void TComunicadorVTR1::rodadaDescoberta()
{
    // Version, identification, network settings, boot loader: in this order.
    const TComandoVTR1 pedidos[] = {TComandoVTR1(1, 1), TComandoVTR1(3, 1), TComandoVTR1(4, 1), TComandoVTR1(7, 10)};
    for (const TComandoVTR1& cmd : pedidos)
        DespacharComando(m_chavePadrao, "", cmd, PORTA_COMANDOS);
}

void TComunicadorVTR1::enviarSonda(const std::string& ip, std::uint16_t porta, const std::array<std::uint8_t, 8>& serie)
{
    DespacharComando(m_chavePadrao, ip, TManipuladorDescoberta::Sonda(serie), porta);
}

void TComunicadorVTR1::relatar(const std::vector<TInfoColetorVTR1>& registros)
{
    if (registros.empty()) return;
    EventoDescoberta evento;
    {
        std::lock_guard<std::mutex> g(m_descobertaLock);
        evento = m_evento;
    }
    if (!evento) return;
    for (const TInfoColetorVTR1& r : registros)
        evento(r);
}

void TComunicadorVTR1::tratarDescoberta(const TDatagramaUdp& d)
{
    std::vector<TInfoColetorVTR1> relatorios;
    {
        std::lock_guard<std::mutex> g(m_descobertaLock);
        relatorios = m_descoberta.Tratar(d.Dados, IPParaTexto(d.IP), d.Porta, m_escutando, m_chavePadrao);
    }
    relatar(relatorios);
}

bool TComunicadorVTR1::filaDescobertaVazia()
{
    std::lock_guard<std::mutex> g(m_descobertaLock);
    return m_filaDescoberta.empty();
}

bool TComunicadorVTR1::processarFilaDescoberta(std::int64_t esperaMs)
{
    std::deque<TDatagramaUdp> lote;
    {
        std::unique_lock<std::mutex> g(m_descobertaLock);
        m_relogio->EsperarAte(m_descobertaCv, g, m_relogio->AgoraMs() + esperaMs,
                              [this] { return !m_filaDescoberta.empty(); });
        lote.swap(m_filaDescoberta);
    }
    for (const TDatagramaUdp& d : lote) {
        try {
            tratarDescoberta(d);
        } catch (...) {
            // A bad answer, or a failing report, ends the handling of that
            // datagram only.
        }
    }
    return !lote.empty();
}

void TComunicadorVTR1::Descobrir(EventoDescoberta evento)
{
    if (Descobrindo() || Escutando()) throw EComunicadorVTR1(MSG_EM_DESCOBERTA);
    const TDynArrayPorts extras = PortasExtras();
    if (!extras.empty()) garantirPortas(extras);
    {
        std::lock_guard<std::mutex> g(m_descobertaLock);
        if (m_descobrindo || m_escutando) throw EComunicadorVTR1(MSG_EM_DESCOBERTA);
        m_descobrindo = true;
        m_evento = std::move(evento);
        m_descoberta.Limpar();
        m_filaDescoberta.clear();
    }
    // Always, also on error: the listener gets the datagrams again, and what
    // arrived after the last wait goes the normal way.
    struct Fim {
        TComunicadorVTR1& c;
        ~Fim()
        {
            std::deque<TDatagramaUdp> restantes;
            {
                std::lock_guard<std::mutex> g(c.m_descobertaLock);
                c.m_descobrindo = false;
                c.m_evento = nullptr;
                restantes.swap(c.m_filaDescoberta);
            }
            for (TDatagramaUdp& d : restantes) {
                try {
                    c.entregarAoConector(d);
                } catch (...) {
                }
            }
        }
    } fim{*this};

    m_servidorComandos->HabilitarBroadcast();
    IRelogio& relogio = *m_relogio;
    rodadaDescoberta();
    relogio.Dormir(ESPERA_INICIAL);

    // Phase 1: rounds are repeated only while answers keep coming. The next
    // round waits until the answers to the last one have stopped for a
    // moment: a large fleet answers a round for longer than the pause between
    // rounds, and every round sent into that stream makes each device answer
    // again, a flood that the devices and the receive buffer cannot absorb.
    std::int64_t prazo = relogio.AgoraMs() + DURACAO_FASE1;
    for (;;) {
        while (relogio.AgoraMs() < prazo && processarFilaDescoberta(ESPERA_SILENCIO)) {
        }
        rodadaDescoberta();
        relogio.Dormir(PAUSA);
        if (filaDescobertaVazia() || relogio.AgoraMs() >= prazo) break;
    }

    // Phase 2: probe every device until none is pending.
    auto algumPendente = [this] {
        std::lock_guard<std::mutex> g(m_descobertaLock);
        const auto& regs = m_descoberta.Registros();
        return std::any_of(regs.begin(), regs.end(),
                           [](const TInfoColetorVTR1& r) { return TManipuladorDescoberta::Pendente(r); });
    };
    prazo = relogio.AgoraMs() + DURACAO_FASE2;
    while (algumPendente() && relogio.AgoraMs() < prazo) {
        for (std::size_t i = 0;; ++i) {
            TInfoColetorVTR1 reg;
            {
                std::lock_guard<std::mutex> g(m_descobertaLock);
                if (i >= m_descoberta.Registros().size()) break;
                reg = m_descoberta.Registros()[i];
            }
            try {
                enviarSonda(reg.EnderecoIP, reg.Porta, reg.Info.NumSerie);
            } catch (const EComunicadorVTR1& e) {
                m_logImagem->Registrar(
                    Format("Falha na sonda para %s:%d: %s", {reg.EnderecoIP, unsigned{reg.Porta}, e.what()}));
            }
            // Past the deadline the pass still probes every record but no
            // longer waits for each answer: with thousands of devices those
            // waits alone would last many seconds.
            if (TManipuladorDescoberta::SemRespostaSegura(reg))
                processarFilaDescoberta(relogio.AgoraMs() < prazo ? ESPERA_FILA_SONDA : 0);
        }
        processarFilaDescoberta(ESPERA_FILA);
        relogio.Dormir(PAUSA);
    }

    // What a large fleet's answers left queued when the deadline passed is
    // handled before the final report: handing it to the connectors instead
    // would drop devices that did answer.
    const std::int64_t fimFila = relogio.AgoraMs() + ESPERA_FILA;
    while (!filaDescobertaVazia() && relogio.AgoraMs() < fimFila)
        processarFilaDescoberta(0);

    // Final report: devices new enough for the probe that never answered it.
    std::vector<TInfoColetorVTR1> finais;
    {
        std::lock_guard<std::mutex> g(m_descobertaLock);
        for (TInfoColetorVTR1& r : m_descoberta.Registros()) {
            if (!TManipuladorDescoberta::SemRespostaSegura(r)) continue;
            r.Informado = true;
            finais.push_back(r);
        }
    }
    relatar(finais);
}

void TComunicadorVTR1::DescobrirContinuamente(EventoDescoberta evento)
{
    if (!evento) {
        std::lock_guard<std::mutex> g(m_descobertaLock);
        m_escutando = false;
        m_evento = nullptr;
        return;
    }
    {
        std::lock_guard<std::mutex> g(m_descobertaLock);
        if (m_descobrindo || m_escutando) throw EComunicadorVTR1(MSG_EM_DESCOBERTA);
        m_descoberta.Limpar();
        m_escutando = true;
        m_evento = std::move(evento);
    }
    RepetirDescoberta();
}

void TComunicadorVTR1::RepetirDescoberta()
{
    {
        std::lock_guard<std::mutex> g(m_descobertaLock);
        m_descoberta.Rearmar();
    }
    m_servidorComandos->HabilitarBroadcast();
    rodadaDescoberta();
}

}  // namespace zeda
