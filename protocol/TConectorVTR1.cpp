/*
 * Manages the life, keys, settings, companions and incoming datagrams of one device session.
 * Iniciar attaches the connector to the communicator, after which the listener thread opens
 * datagrams through AbrirComChaveAtual and hands them to ReceberDatagrama, which routes them to a
 * hook, a receiver or the queue of waiting commands. Finalizar undoes this in a strict order:
 * waits are ended first, then the threads, then the key and the registration. Handlers are guarded
 * by one mutex and keys by a shared one, and a background worker runs only while the settings call
 * for it.
 */
#include "protocol/TConectorVTR1.h"

#include <chrono>
#include <utility>

#include "protocol/TCapturadorVTR1.h"
#include "protocol/TComunicadorVTR1.h"
#include "protocol/TConectorBootLoader.h"
#include "protocol/TReceptorVXS.h"
#include "support/TThreadGenerica.h"

namespace zeda {

namespace {
constexpr auto PERIODO_SERVICO = std::chrono::milliseconds(100);
}

TConectorVTR1::TConectorVTR1() : m_relogio(RelogioSistema())
{
}

// The system clock serves only until Iniciar replaces it with the communicator's clock.
TConectorVTR1::TConectorVTR1(std::string ip, std::uint16_t porta)
    : m_ip(std::move(ip)), m_porta(porta), m_relogio(RelogioSistema())
{
}

TConectorVTR1::~TConectorVTR1()
{
    Finalizar();
}

std::string TConectorVTR1::IP() const
{
    std::lock_guard<std::mutex> g(m_identidadeLock);
    return m_ip;
}

void TConectorVTR1::DefinirIP(std::string ip)
{
    {
        std::lock_guard<std::mutex> g(m_identidadeLock);
        // The address is copied here, not moved, because the capture below still needs it; the
        // capture is told after the lock is released.
        m_ip = ip;
    }
    if (m_captura) m_captura->DefinirIP(std::move(ip));
}

// ---- Life ----

void TConectorVTR1::Iniciar()
{
    // A second call on a started connector changes nothing. If obtaining the communicator throws,
    // m_iniciado is still false and a later call can try again.
    if (m_iniciado) return;
    m_sincronizado = false;
    {
        std::lock_guard<std::mutex> g(m_cacheLock);
        m_versao.clear();
        m_modelo.reset();
    }
    TComunicadorVTR1& comunicador = TComunicadorVTR1::Obter();
    m_relogio = comunicador.RelogioCompartilhado();
    {
        // The key must be in place before the connector is registered: from then on the listener
        // thread may ask it to open datagrams, and without a key AbrirComChaveAtual returns false.
        std::unique_lock<std::shared_mutex> g(m_chaveLock);
        m_comunicador = &comunicador;
        m_chaveAtual = &comunicador.ChavePadrao();
        m_chavePendente.reset();
    }
    comunicador.RegistrarConector(*this);
    m_captura = std::make_unique<TCapturadorVTR1>(comunicador, IP());
    {
        std::lock_guard<std::mutex> g(m_notificacaoLock);
        m_ultimaNotificacao = 0;
        m_lacuna = false;
        m_ultimoTipo12.reset();
    }
    {
        std::lock_guard<std::mutex> g(m_aleatorioLock);
        m_aleatorio.seed(static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    }
    // Both flags must be set before the worker is considered, since atualizarTrabalhador does
    // nothing on a connector that is stopped or stopping.
    m_parando = false;
    m_iniciado = true;
    atualizarTrabalhador();
}

void TConectorVTR1::Finalizar()
{
    if (!m_iniciado) return;
    // Every wait of this connector ends now; senders see the stop at once.
    m_parando = true;
    sinalizarResposta();
    acordarConducao();
    {
        std::unique_ptr<TThreadGenerica> sincronizador;
        {
            // The thread object is taken out under the lock but awaited outside it, so a thread
            // that needs this lock to finish is not blocked.
            std::lock_guard<std::mutex> g(m_trabalhadoresLock);
            sincronizador = std::move(m_sincronizador);
        }
        if (sincronizador) sincronizador->waitFor();
    }
    // The worker goes before the command lock is taken: it may be inside a
    // sequenced exchange that needs that lock to end.
    pararTrabalhador();

    // Waits for a sequenced exchange still running on another thread; m_parando, set above, tells
    // it to end.
    std::lock_guard<std::recursive_mutex> comando(m_lockComando);
    TComunicadorVTR1* comunicador = nullptr;
    {
        // The exclusive lock waits until nobody is sealing or opening with the key object.
        // m_chaveAtual may point into m_chavePrivada, so both are cleared in the same locked step
        // and no reader can meet a dangling pointer.
        std::unique_lock<std::shared_mutex> g(m_chaveLock);
        comunicador = m_comunicador;
        if (m_recepcaoDireta && comunicador != nullptr) comunicador->FecharRecepcaoDireta();
        m_recepcaoDireta = false;
        m_comunicador = nullptr;
        m_chaveAtual = nullptr;
        m_chavePrivada.reset();
        m_chavePendente.reset();
        m_chaveAnterior.reset();
    }
    // Uses the local copy, since the member is already null, and runs after the key lock has been
    // released.
    if (comunicador != nullptr) comunicador->RemoverConector(*this);
    m_iniciado = false;
    // The last capture takes the communicator with it.
    m_captura.reset();
    // Cleared last, so that the connector can be started again.
    m_parando = false;
}

void TConectorVTR1::ExigirIniciado() const
{
    if (!m_iniciado) throw EComunicadorVTR1("Comunicação não iniciada.");
}

// ---- Keys ----

void TConectorVTR1::DefinirChaveConector(ByteSpan chave)
{
    std::unique_lock<std::shared_mutex> g(m_chaveLock);
    // On a stopped connector the key is silently ignored; Iniciar would select the shared default
    // key in any case.
    if (m_comunicador == nullptr) return;
    if (chave.empty()) {
        // The pointer moves to the shared key before the private object is destroyed.
        m_chaveAtual = &m_comunicador->ChavePadrao();
        m_chavePrivada.reset();
        return;
    }
    if (!m_chavePrivada) m_chavePrivada = std::make_unique<TDateFormatBuilder>();
    // An existing private object gets the new key in place, which is why this needs the exclusive
    // lock: senders and the listener read the same object under the shared one.
    m_chavePrivada->DefinirChave(chave);
    m_chaveAtual = m_chavePrivada.get();
}

Chave TConectorVTR1::ChaveAtual() const
{
    std::shared_lock<std::shared_mutex> g(m_chaveLock);
    // Returned by value, so the caller's copy stays valid after a key change. A stopped connector
    // reports the default key.
    return m_chaveAtual != nullptr ? m_chaveAtual->ObterChave() : CHAVE_PADRAO;
}

void TConectorVTR1::DefinirChavePendente(const Chave& chave)
{
    std::unique_lock<std::shared_mutex> g(m_chaveLock);
    // A later call replaces a key still waiting. One set on a stopped connector is lost, because
    // Iniciar clears it.
    m_chavePendente = chave;
}

bool TConectorVTR1::TemChavePendente() const
{
    std::shared_lock<std::shared_mutex> g(m_chaveLock);
    return m_chavePendente.has_value();
}

void TConectorVTR1::aplicarChavePendente()
{
    std::unique_lock<std::shared_mutex> g(m_chaveLock);
    if (!m_chavePendente || m_comunicador == nullptr) return;
    // The shared object serves every connector without a key: the new key
    // goes into this connector's own object.
    if (!m_chavePrivada) m_chavePrivada = std::make_unique<TDateFormatBuilder>();
    m_chavePrivada->DefinirChave(ByteSpan(m_chavePendente->data(), m_chavePendente->size()));
    m_chaveAtual = m_chavePrivada.get();
    // Clearing it makes the switch happen once; further calls return early until another key is
    // pending.
    m_chavePendente.reset();
}

bool TConectorVTR1::AbrirComChaveAtual(Bytes& datagrama) const
{
    // Held while the datagram is opened, so that neither a key change nor Finalizar can alter or
    // free the key object meanwhile.
    std::shared_lock<std::shared_mutex> g(m_chaveLock);
    if (m_chaveAtual == nullptr) return false;
    // While a key change is unproven the device may answer under either key, so both are tried.
    if (m_chaveAnterior) {
        abrirComAsDuasChaves(datagrama);
        return true;
    }
    AbrirDatagrama(datagrama, *m_chaveAtual);
    return true;
}

// ---- Settings and events ----

void TConectorVTR1::DefinirOpcao(int bit, bool ligado)
{
    // Bit 2, for example, gives the mask 4. The bit must lie in 0..31, as a wider shift is
    // undefined. The atomic or/and below changes this bit alone, so simultaneous changes to other
    // bits are not lost.
    const std::uint32_t mascara = 1u << bit;
    if (ligado) {
        m_opcoes.fetch_or(mascara);
    } else {
        m_opcoes.fetch_and(~mascara);
    }
    // Of the option bits, this is the one that helps decide whether the worker is needed.
    if (bit == OPCAO_IMAGEM_PERDIDA) atualizarTrabalhador();
}

bool TConectorVTR1::Opcao(int bit) const
{
    return (m_opcoes.load() & (1u << bit)) != 0;
}

void TConectorVTR1::DefinirEsvaziarFila(bool esvaziar)
{
    m_esvaziarFila = esvaziar;
    atualizarTrabalhador();
}

void TConectorVTR1::DefinirOnNotificacao(EventoNotificacao evento)
{
    std::lock_guard<std::mutex> g(m_eventosLock);
    m_onNotificacao = std::move(evento);
}

void TConectorVTR1::DefinirOnResposta(EventoResposta evento)
{
    std::lock_guard<std::mutex> g(m_eventosLock);
    // Must be read before the move on the next line, which leaves `evento` in an unspecified
    // state.
    m_temOnResposta = static_cast<bool>(evento);
    m_onResposta = std::move(evento);
}

void TConectorVTR1::DefinirReceptorVXS(ReceptorRespostas receptor)
{
    std::lock_guard<std::mutex> g(m_eventosLock);
    m_receptorVXS = std::move(receptor);
}

void TConectorVTR1::DefinirReceptorBootLoader(ReceptorRespostas receptor)
{
    std::lock_guard<std::mutex> g(m_eventosLock);
    m_receptorBoot = std::move(receptor);
}

void TConectorVTR1::DefinirReceptorAudio(ReceptorRespostas receptor)
{
    std::lock_guard<std::mutex> g(m_eventosLock);
    m_receptorAudio = std::move(receptor);
}

// ---- Companions ----

TReceptorVXS& TConectorVTR1::Receptor()
{
    TReceptorVXS* receptor = nullptr;
    bool novo = false;
    {
        std::lock_guard<std::mutex> g(m_companheirosLock);
        if (!m_receptor) {
            m_receptor = std::make_unique<TReceptorVXS>(m_relogio);
            // Lets the receiver's waits be led through conduzir, so the waiting thread can receive
            // from the sockets itself.
            m_receptor->DefinirCondutor(
                [this](const std::function<bool()>& pronto, std::int64_t ate) { return conduzir(pronto, ate); });
            novo = true;
        }
        receptor = m_receptor.get();
    }
    // Repeated on every call: Iniciar may have replaced the clock and DefinirTimeout the extra
    // time since the receiver was created.
    receptor->DefinirRelogio(m_relogio);
    receptor->DefinirTempoExtra(m_timeout);
    if (novo) {
        DefinirReceptorVXS([receptor](RespostaPtr r) {
            try {
                receptor->Registrar(*r);
            } catch (const DatagramaDescartado&) {
                // Too short for its fields: nothing is kept.
            } catch (const EComunicadorVTR1&) {
            }
        });
    }
    return *receptor;
}

TConectorBootLoader& TConectorVTR1::BootLoader()
{
    TConectorBootLoader* bootLoader = nullptr;
    bool novo = false;
    {
        std::lock_guard<std::mutex> g(m_companheirosLock);
        if (!m_bootLoader) {
            m_bootLoader = std::make_unique<TConectorBootLoader>(*this);
            novo = true;
        }
        bootLoader = m_bootLoader.get();
    }
    // Installed only on creation, so a receiver set later through DefinirReceptorBootLoader is not
    // overwritten by further calls.
    if (novo) DefinirReceptorBootLoader([bootLoader](RespostaPtr r) { bootLoader->ReceberResposta(std::move(r)); });
    return *bootLoader;
}

void TConectorVTR1::DefinirOnProgresso(EventoProgresso evento)
{
    std::lock_guard<std::mutex> g(m_eventosLock);
    m_onProgresso = std::move(evento);
}

// ---- Background worker ----

void TConectorVTR1::atualizarTrabalhador()
{
    if (!m_iniciado || m_parando) return;
    // Either setting alone keeps the worker alive. With EsvaziarFila on, for example, switching
    // the lost-image option off does not stop it; it stops once both are off.
    if (m_esvaziarFila || Opcao(OPCAO_IMAGEM_PERDIDA)) {
        iniciarTrabalhador();
    } else {
        pararTrabalhador();
    }
}

void TConectorVTR1::iniciarTrabalhador()
{
    std::lock_guard<std::mutex> g(m_trabalhadoresLock);
    // A worker that has been asked to end does not count as running and is replaced below.
    if (m_trabalhador && !m_trabalhador->terminateRequested()) return;
    if (m_trabalhador) {
        // A worker stopped from its own thread ends by itself; wait for it.
        m_trabalhador->waitFor();
        m_trabalhador.reset();
    }
    m_trabalhador = std::make_unique<TThreadGenerica>(0, [this](TThreadGenerica& t) {
        // Recorded by the thread itself so that pararTrabalhador can recognise a call made from
        // inside the worker, where waiting for the thread would never end.
        m_trabalhadorThread = std::this_thread::get_id();
        while (t.sleepUnlessTerminated(PERIODO_SERVICO))
            servico();
    });
}

void TConectorVTR1::pararTrabalhador()
{
    std::unique_ptr<TThreadGenerica> trabalhador;
    {
        std::lock_guard<std::mutex> g(m_trabalhadoresLock);
        if (!m_trabalhador) return;
        m_trabalhador->requestTerminate();
        // Stopped from its own thread (by OnNotificacao): it is left to end
        // and is collected later.
        if (std::this_thread::get_id() == m_trabalhadorThread) return;
        // Moved out so that the wait below runs without the lock; the worker could need that same
        // lock in a handler that changes the settings.
        trabalhador = std::move(m_trabalhador);
    }
    trabalhador->waitFor();
}

// ---- Receive entry ----

void TConectorVTR1::sinalizarResposta()
{
    // For a waiter that tests its condition under this mutex, taking it here keeps the wake-up
    // from falling between that test and its sleep.
    std::lock_guard<std::mutex> g(m_esperaLock);
    m_esperaCv.notify_all();
}

void TConectorVTR1::ReceberDatagrama(Bytes dados)
{
    m_recebido = true;
    auto r = std::make_unique<TRespostaVTR1>(std::move(dados), IP());
    EventoResposta onResposta;
    ReceptorRespostas receptorBoot;
    ReceptorRespostas receptorAudio;
    {
        // The handlers are copied and then called without the lock, so one of them may replace a
        // handler without deadlocking, and a replacement made meanwhile does not destroy the one
        // that is running.
        std::lock_guard<std::mutex> g(m_eventosLock);
        onResposta = m_onResposta;
        receptorBoot = m_receptorBoot;
        receptorAudio = m_receptorAudio;
    }
    // The hook comes before the validity check and takes ownership, so it also sees malformed
    // datagrams, and no waiting command receives an answer while it is set.
    if (onResposta) {
        try {
            onResposta(std::move(r));
        } catch (...) {
            // The firmware worker's handler must not end the listener's work.
        }
        return;
    }
    // An invalid datagram does not count as a sign of life from the device, so the mark set above
    // is taken back.
    if (!r->Valida()) {
        m_recebido = false;
        return;
    }
    if (r->Tipo == PACOTE_SEGURO && r->Subtipo == SUB_NOTIFICACAO) {
        // Notifications and audio requests return without raising the answer event, since no
        // waiting command is served by them.
        ReceberNotificacao(std::move(r));
    } else if (r->Tipo == PACOTE_SEGURO && r->Subtipo == SUB_AUDIO_PEDIDO) {
        if (receptorAudio) {
            receptorAudio(std::move(r));
        } else {
            AtenderPedidoAudio(std::move(r));
        }
    } else if (r->Tipo == PACOTE_RESPOSTA_BOOT) {
        // A matched boot-loader answer wakes its sender through the queue; one
        // that no command took goes to the boot-loader connection.
        if (!m_fila.Entregar(r) && receptorBoot) receptorBoot(std::move(r));
        // Raised whether or not a command took the answer, so waking up alone does not prove that
        // one's own answer has come.
        sinalizarResposta();
    } else {
        // An answer that no waiting command takes is dropped when `r` goes out of scope.
        m_fila.Entregar(r);
        sinalizarResposta();
    }
}

}  // namespace zeda
