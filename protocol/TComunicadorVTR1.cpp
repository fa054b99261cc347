#include "protocol/TComunicadorVTR1.h"

#include <algorithm>
#include <utility>

#include "protocol/Erros.h"
#include "protocol/TCapturadorVTR1.h"
#include "protocol/TConectorVTR1.h"
#include "support/Caminhos.h"
#include "support/Format.h"
#include "support/TLog.h"

namespace zeda {

namespace {

constexpr Ipv4 BROADCAST_LIMITADO = 0xFFFFFFFFu;
// ReceberDireto cuts longer datagrams to this many bytes before parsing: one of 200 bytes is
// parsed as its first 128.
constexpr std::size_t TAMANHO_RECEPCAO_DIRETA = 128;

// Process-wide state: the instance, the options of the next one, the monitor.
std::mutex g_criacao;
// Guarded by g_criacao. Liberar and RemoverCaptura move it into a local before destroying it, so
// the destructor runs after the lock is released.
std::unique_ptr<TComunicadorVTR1> g_instancia;
std::mutex g_opcoesLock;
TOpcoesComunicador g_opcoes;
std::mutex g_monitorLock;
MonitorDatagramas g_monitor;

// Used when the options bring no log. Channel 1 starts disabled, so LogImagemAtivo stays false
// until something enables that channel, even though the log itself is active.
std::shared_ptr<TLog> criarLogImagem()
{
    auto log = std::make_shared<TLogArquivo>();
    log->setNomeArquivo(CaminhoLogs("imagem-vtr.log"));
    log->setComDataHora(true);
    log->setFormatoDataHora("yyyy-mm-dd hh:nn:ss.zzz");
    log->setRotacao(RotacaoSemanal);
    log->setAtivo(true);
    log->setChannelEnabled(1, false);
    return log;
}

Ipv4 ipDoTexto(const std::string& texto)
{
    Ipv4 ip = 0;
    if (!TextoParaIP(texto, ip)) throw EComunicadorVTR1(Format("Endereço IP inválido: %s", {texto}));
    return ip;
}

}  // namespace

// Marks objects as in use by the calling thread until destroyed.
class TComunicadorVTR1::Uso {
public:
    explicit Uso(TComunicadorVTR1& c) : m_c(c) {}
    // Takes m_registroLock, so a Uso must be declared outside the block that holds that lock; an
    // early return then releases the lock first. One entry is erased per mark, so an object marked
    // twice by this thread loses exactly the two entries this Uso added.
    ~Uso()
    {
        if (m_objetos.empty()) return;
        std::lock_guard<std::mutex> g(m_c.m_registroLock);
        for (const void* o : m_objetos) {
            const auto it =
                std::find(m_c.m_usos.begin(), m_c.m_usos.end(), std::make_pair(o, std::this_thread::get_id()));
            if (it != m_c.m_usos.end()) m_c.m_usos.erase(it);
        }
        m_c.m_usosFim.notify_all();
    }
    Uso(const Uso&) = delete;
    Uso& operator=(const Uso&) = delete;

    // Under the registry lock.
    void marcar(const void* o)
    {
        m_c.m_usos.emplace_back(o, std::this_thread::get_id());
        m_objetos.push_back(o);
    }

private:
    TComunicadorVTR1& m_c;
    std::vector<const void*> m_objetos;
};

// ---- Process-wide entry points ----

TComunicadorVTR1& TComunicadorVTR1::Obter()
{
    // Held through construction and start, so concurrent first callers get one instance. If
    // iniciar throws, `novo` destroys the half-started object and g_instancia stays null, so the
    // next call tries again.
    std::lock_guard<std::mutex> g(g_criacao);
    if (!g_instancia) {
        // The constructor is private; the instance is owned by g_instancia.
        std::unique_ptr<TComunicadorVTR1> novo(new TComunicadorVTR1(Opcoes()));
        novo->iniciar();
        g_instancia = std::move(novo);
    }
    return *g_instancia;
}

void TComunicadorVTR1::Liberar()
{
    // Declared before the locks so that it is destroyed after them: m_registroLock is a member of
    // the dying object, and destroying a mutex while it is locked is undefined behaviour.
    std::unique_ptr<TComunicadorVTR1> morto;
    {
        std::lock_guard<std::mutex> g(g_criacao);
        if (!g_instancia) return;
        std::lock_guard<std::mutex> r(g_instancia->m_registroLock);
        if (!g_instancia->m_capturas.empty()) return;
        morto = std::move(g_instancia);
    }
}

bool TComunicadorVTR1::Existe()
{
    std::lock_guard<std::mutex> g(g_criacao);
    return g_instancia != nullptr;
}

void TComunicadorVTR1::DefinirOpcoes(TOpcoesComunicador opcoes)
{
    std::lock_guard<std::mutex> g(g_opcoesLock);
    g_opcoes = std::move(opcoes);
}

TOpcoesComunicador TComunicadorVTR1::Opcoes()
{
    std::lock_guard<std::mutex> g(g_opcoesLock);
    return g_opcoes;
}

void TComunicadorVTR1::DefinirMonitor(MonitorDatagramas monitor)
{
    std::lock_guard<std::mutex> g(g_monitorLock);
    g_monitor = std::move(monitor);
}

// ---- Life ----

TComunicadorVTR1::TComunicadorVTR1(const TOpcoesComunicador& opcoes)
    : m_opcoes(opcoes), m_rede(opcoes.Rede ? opcoes.Rede : RedeSistema()),
      m_relogio(opcoes.Relogio ? opcoes.Relogio : RelogioSistema()),
      m_logImagem(opcoes.LogImagem ? opcoes.LogImagem : criarLogImagem()),
      m_descoberta(TManipuladorDescoberta::Acoes{
          [this](const std::string& ip, std::uint16_t porta, const std::array<std::uint8_t, 8>& serie) {
              enviarSonda(ip, porta, serie);
          },
          [this](const std::string& ip) {
              Ipv4 a = 0;
              return TextoParaIP(ip, a) ? m_rede->ResolverMac(a) : Mac{};
          }})
{
}

// Runs apart from the constructor so that a failed bind still reaches the destructor, which stops
// whatever had already been started. Each socket is added before its server starts listening.
void TComunicadorVTR1::iniciar()
{
    m_servidorImagem = m_rede->CriarServidor();
    m_servidorComandos = m_rede->CriarServidor();
    m_servidorImagem->AdicionarSocket(m_opcoes.EnderecoLocal, m_opcoes.PortaImagem, BUFFER_RECEPCAO_IMAGEM,
                                      BUFFER_ENVIO_IMAGEM);
    m_servidorImagem->Iniciar([this](TDatagramaUdp& d) { receberImagem(d); });
    m_servidorComandos->AdicionarSocket(m_opcoes.EnderecoLocal, m_opcoes.PortaComandos, BUFFER_RECEPCAO_COMANDOS, 0);
    m_servidorComandos->Iniciar([this](TDatagramaUdp& d) { receberComando(d); });
}

TComunicadorVTR1::~TComunicadorVTR1()
{
    // The listeners call into this object: they end before anything else goes.
    if (m_servidorComandos) m_servidorComandos->Parar();
    // Both servers are stopped before either is released. The pointers are null when iniciar
    // failed before creating them.
    if (m_servidorImagem) m_servidorImagem->Parar();
    m_servidorComandos.reset();
    m_servidorImagem.reset();
}

std::uint16_t TComunicadorVTR1::PortaComandos() const
{
    // Socket 0 is the one iniciar added first; garantirPortas only adds further ones.
    return m_servidorComandos->PortaLocal(0);
}

std::uint16_t TComunicadorVTR1::PortaImagem() const
{
    return m_servidorImagem->PortaLocal(0);
}

bool TComunicadorVTR1::LogImagemAtivo() const
{
    return m_logImagem->Ativo() && m_logImagem->channelEnabled(1);
}

// ---- Registries ----

void TComunicadorVTR1::aguardarUsos(const void* objeto, std::unique_lock<std::mutex>& g)
{
    // The wait releases the registry lock, letting receive paths finish and drop their marks.
    // Marks of the calling thread are ignored: a handler that removes its own connector or capture
    // from inside a receive path would otherwise wait for itself forever.
    m_usosFim.wait(g, [&] {
        return std::none_of(m_usos.begin(), m_usos.end(),
                            [&](const auto& u) { return u.first == objeto && u.second != std::this_thread::get_id(); });
    });
}

void TComunicadorVTR1::RegistrarConector(TConectorVTR1& conector)
{
    {
        // The lock ends with this block because garantirPortas may stop the listener, whose
        // receive path needs the same lock. Registering a connector again keeps its old place, so
        // it does not become the last registered.
        std::lock_guard<std::mutex> g(m_registroLock);
        if (std::find(m_conectores.begin(), m_conectores.end(), &conector) == m_conectores.end()) {
            m_conectores.push_back(&conector);
        }
    }
    const std::uint16_t porta = conector.Porta();
    if (porta != PORTA_COMANDOS) garantirPortas({porta});
}

void TComunicadorVTR1::RemoverConector(TConectorVTR1& conector)
{
    std::unique_lock<std::mutex> g(m_registroLock);
    // Erasing comes before waiting: no receive path can find the connector any more, so only the
    // uses already marked have to run out.
    m_conectores.erase(std::remove(m_conectores.begin(), m_conectores.end(), &conector), m_conectores.end());
    aguardarUsos(&conector, g);
}

void TComunicadorVTR1::RegistrarCaptura(TCapturadorVTR1& captura)
{
    std::lock_guard<std::mutex> g(m_registroLock);
    if (std::find(m_capturas.begin(), m_capturas.end(), &captura) == m_capturas.end()) m_capturas.push_back(&captura);
}

void TComunicadorVTR1::RemoverCaptura(TCapturadorVTR1& captura)
{
    std::unique_ptr<TComunicadorVTR1> morto;
    {
        // Stays held while aguardarUsos waits. A receive path calling Obter or Liberar would
        // therefore block on this lock while its own mark kept the wait from ending.
        std::lock_guard<std::mutex> c(g_criacao);
        bool vazio = false;
        {
            std::unique_lock<std::mutex> g(m_registroLock);
            m_capturas.erase(std::remove(m_capturas.begin(), m_capturas.end(), &captura), m_capturas.end());
            // Forgets the pointer so that a later capture allocated at the same address is not
            // mistaken for the previous sender in receberImagem.
            if (m_ultimaCaptura == &captura) m_ultimaCaptura = nullptr;
            aguardarUsos(&captura, g);
            // Read after the wait, because the wait gives up the lock and another capture may have
            // registered meanwhile.
            vazio = m_capturas.empty();
        }
        if (vazio && g_instancia.get() == this) morto = std::move(g_instancia);
    }
    // `morto` frees this object on the way out; nothing touches it after.
}

TConectorVTR1* TComunicadorVTR1::ProcurarConector(const std::string& ip, std::uint16_t porta)
{
    std::lock_guard<std::mutex> g(m_registroLock);
    // Searches from the newest registration back. The result carries no use mark, so the caller
    // has to make sure the connector stays registered while using it.
    for (auto it = m_conectores.rbegin(); it != m_conectores.rend(); ++it) {
        if ((*it)->IP() == ip && (porta == 0 || (*it)->Porta() == porta)) return *it;
    }
    return nullptr;
}

TCapturadorVTR1* TComunicadorVTR1::ProcurarCaptura(const std::string& ip)
{
    std::lock_guard<std::mutex> g(m_registroLock);
    for (TCapturadorVTR1* c : m_capturas) {
        if (c->IP() == ip) return c;
    }
    return nullptr;
}

// ---- Sockets ----

void TComunicadorVTR1::garantirPortas(const std::vector<std::uint16_t>& portas)
{
    // Collects the ports that have no socket, each once: with a socket on 5546, a request for
    // 5546, 6000 and 6000 leaves only 6000. When none is missing the listener is not interrupted.
    std::lock_guard<std::mutex> g(m_servidoresLock);
    std::vector<std::uint16_t> faltando;
    for (std::uint16_t p : portas) {
        bool tem = false;
        for (std::size_t i = 0; i < m_servidorComandos->NumSockets() && !tem; ++i)
            tem = m_servidorComandos->PortaLocal(i) == p;
        if (!tem && std::find(faltando.begin(), faltando.end(), p) == faltando.end()) faltando.push_back(p);
    }
    if (faltando.empty()) return;
    m_servidorComandos->Parar();
    for (std::uint16_t p : faltando) {
        try {
            // A bind failure is logged and the loop goes on, so the listener restarts below with
            // the sockets it does have.
            m_servidorComandos->AdicionarSocket(m_opcoes.EnderecoLocal, p, BUFFER_RECEPCAO_COMANDOS, 0);
        } catch (const EComunicadorVTR1& e) {
            // Devices on that port are then reached from the main socket.
            m_logImagem->Registrar(e.what());
        }
    }
    m_servidorComandos->Iniciar([this](TDatagramaUdp& d) { receberComando(d); });
}

// Picks the socket whose local port equals the destination port, so a device is addressed from the
// same port number it listens on. With sockets on 5546 and 6000, port 6000 gives index 1, and 7000
// falls back to index 0.
std::size_t TComunicadorVTR1::socketPara(std::uint16_t porta) const
{
    const std::size_t n = m_servidorComandos->NumSockets();
    for (std::size_t i = 0; i < n; ++i) {
        if (m_servidorComandos->PortaLocal(i) == porta) return i;
    }
    return 0;
}

void TComunicadorVTR1::reportarMonitor(const std::string& ip, std::uint16_t porta, ByteSpan dados, bool enviado)
{
    // Copied under the lock and called outside it, so a monitor may itself call DefinirMonitor
    // without deadlocking.
    MonitorDatagramas monitor;
    {
        std::lock_guard<std::mutex> g(g_monitorLock);
        monitor = g_monitor;
    }
    if (monitor) monitor(ip, porta, dados, enviado);
}

void TComunicadorVTR1::enviarUm(IServidorUdp& servidor, std::size_t socket, Ipv4 destino, std::uint16_t porta,
                                ByteSpan dados)
{
    servidor.Enviar(socket, destino, porta, dados);
}

// Tries the limited broadcast on each usable adapter, then each distinct directed broadcast of the
// adapters and extra networks. Single failures are logged and skipped; the call throws only when
// no attempt succeeded.
void TComunicadorVTR1::broadcast(std::uint16_t porta, ByteSpan dados)
{
    const std::size_t socket = socketPara(porta);
    const std::vector<TAdaptador> adaptadores = m_rede->Adaptadores();
    int enviados = 0;
    std::string primeiraFalha;
    auto tentar = [&](Ipv4 destino, const TAdaptador* via) {
        try {
            m_servidorComandos->Enviar(socket, destino, porta, dados, via);
            ++enviados;
        } catch (const EComunicadorVTR1& e) {
            // One unreachable network must not keep the others from being searched.
            m_logImagem->Registrar(
                Format("Falha no broadcast para %s:%d (%s): %s",
                       {IPParaTexto(destino), unsigned{porta}, via ? via->Nome : std::string(), e.what()}));
            if (primeiraFalha.empty()) primeiraFalha = e.what();
        }
    };

    // 255.255.255.255 leaves through each adapter by name: a workstation on
    // an isolated device network often has no route that covers it.
    bool algumAdaptador = false;
    for (const TAdaptador& a : adaptadores) {
        // A loopback adapter is kept even when it does not permit broadcast.
        if (!a.PermiteBroadcast && !a.Loopback) continue;
        algumAdaptador = true;
        tentar(BROADCAST_LIMITADO, &a);
    }
    // With no usable adapter, one attempt is still made without naming any.
    if (!algumAdaptador) tentar(BROADCAST_LIMITADO, nullptr);
    // A directed broadcast goes out once even when several addresses of an
    // adapter, or an extra network, share it: every copy would make each
    // device on that network answer again.
    std::vector<Ipv4> dirigidos;
    auto dirigido = [&](Ipv4 destino) {
        if (std::find(dirigidos.begin(), dirigidos.end(), destino) != dirigidos.end()) return;
        dirigidos.push_back(destino);
        tentar(destino, nullptr);
    };
    for (const TAdaptador& a : adaptadores)
        dirigido(a.Broadcast);
    for (const TRedeVTR1& r : RedesExtras())
        dirigido(BroadcastDirigido(r.Endereco, r.Mascara));
    // At least one limited broadcast has been tried by now, so zero sends means a failure was
    // caught. The first one is reported.
    if (enviados == 0) throw EComunicadorVTR1(primeiraFalha);
}

void TComunicadorVTR1::Enviar(const std::string& destino, std::uint16_t porta, ByteSpan dados)
{
    // Covers the monitor call too, so the monitor sees sends made here in the order they go out. A
    // monitor must not send from its callback: this mutex is not recursive.
    std::lock_guard<std::mutex> g(m_envioLock);
    reportarMonitor(destino, porta, dados, true);
    enviar(destino, porta, dados);
}

void TComunicadorVTR1::enviar(const std::string& destino, std::uint16_t porta, ByteSpan dados)
{
    if (destino.empty()) {
        // Every socket is made with broadcasts allowed; a unicast send needs
        // no call to the system for it.
        m_servidorComandos->HabilitarBroadcast();
        broadcast(porta, dados);
        return;
    }
    enviarUm(*m_servidorComandos, socketPara(porta), ipDoTexto(destino), porta, dados);
}

void TComunicadorVTR1::EnviarImagem(const std::string& destino, std::uint16_t porta, ByteSpan dados)
{
    // Parsed before the lock and the monitor report, so an invalid address throws without being
    // reported as sent. Unlike Enviar, there is no broadcast branch for an empty destination.
    const Ipv4 ip = ipDoTexto(destino);
    std::lock_guard<std::mutex> g(m_envioLock);
    reportarMonitor(destino, porta, dados, true);
    enviarUm(*m_servidorImagem, 0, ip, porta, dados);
}

void TComunicadorVTR1::DespacharComando(const TDateFormatBuilder& chave, const std::string& destino,
                                        const TComandoVTR1& cmd, std::uint16_t porta)
{
    // Serialising and sealing work on a local buffer before the send lock is taken, so other
    // senders are not held up by them.
    Bytes dados = cmd.Serializar();
    // Audio commands go to PORTA_AUDIO whatever port the caller passed.
    const std::uint16_t portaDestino = cmd.EhAudio() ? PORTA_AUDIO : porta;
    // The format decides the protection: 1, 2 and 10 go out as serialised, 7 and 8 are sealed as
    // audio with the default key, and the rest use the caller's key.
    switch (cmd.Formato) {
    case 1:
    case 2:
    case 10:
        break;
    case 7:
    case 8:
        SelarAudio(dados, m_chavePadrao);
        break;
    default:
        Selar(dados, chave);
        break;
    }
    std::lock_guard<std::mutex> g(m_envioLock);
    reportarMonitor(destino, portaDestino, dados, true);
    enviar(destino, portaDestino, dados);
    // The extra ports get the bytes already sealed, under the same hold of the send lock, so no
    // other send comes in between. Extra ports 6000 and 6001 make three broadcasts in all.
    if (destino.empty()) {
        for (std::uint16_t extra : PortasExtras())
            enviar(destino, extra, dados);
    }
}

// ---- Receiving ----

void TComunicadorVTR1::receberComando(TDatagramaUdp& d)
{
    const std::string ip = IPParaTexto(d.IP);
    // Must come before the queues below, which move the datagram's contents away.
    reportarMonitor(ip, d.Porta, d.Dados, false);
    {
        std::lock_guard<std::mutex> g(m_diretoLock);
        // A direct reader takes precedence: what it queues reaches neither discovery nor a
        // connector. Matching is by address alone, so the sender's port does not matter here.
        if (m_diretoAtivos > 0 && ip == m_diretoIP) {
            m_diretoFila.push_back(std::move(d));
            m_diretoCv.notify_all();
            return;
        }
    }
    bool continuo = false;
    {
        std::lock_guard<std::mutex> g(m_descobertaLock);
        if (m_descobrindo) {
            // A one-shot discovery handles everything on its caller's thread.
            m_filaDescoberta.push_back(std::move(d));
            m_descobertaCv.notify_all();
            return;
        }
        continuo = m_escutando;
    }
    // Runs after m_descobertaLock is released, with the mode read under it. The datagram is passed
    // as const and so is still whole for the connector, which receives it as well.
    if (continuo) tratarDescoberta(d);
    entregarAoConector(d);
}

void TComunicadorVTR1::entregarAoConector(TDatagramaUdp& d)
{
    const std::string ip = IPParaTexto(d.IP);
    Uso uso(*this);
    TConectorVTR1* conector = nullptr;
    {
        std::lock_guard<std::mutex> g(m_registroLock);
        // Address and source port must both match, and the newest registration wins. A datagram
        // without a matching connector is dropped.
        for (auto it = m_conectores.rbegin(); it != m_conectores.rend() && conector == nullptr; ++it) {
            if ((*it)->IP() == ip && (*it)->Porta() == d.Porta) conector = *it;
        }
        if (conector == nullptr) return;
        // Marked under the same lock hold as the search, so RemoverConector cannot complete
        // between finding the connector and using it.
        uso.marcar(conector);
    }
    Bytes dados = std::move(d.Dados);
    // The first two bytes, read as little-endian, identify a secured packet. One that does not
    // open with the connector's current key is dropped; other datagrams, including those shorter
    // than two bytes, are passed on unchanged.
    if (dados.size() >= 2 && LerU16LE(dados.data()) == PACOTE_SEGURO && !conector->AbrirComChaveAtual(dados)) return;
    conector->ReceberDatagrama(std::move(dados));
}

// Delivers to the capture registered for the sender's address and drops the datagram if there is
// none. When the sender differs from the previous one, acknowledgements held back by other
// captures are sent first.
void TComunicadorVTR1::receberImagem(TDatagramaUdp& d)
{
    const std::string ip = IPParaTexto(d.IP);
    Uso uso(*this);
    TCapturadorVTR1* captura = nullptr;
    TConectorVTR1* conector = nullptr;
    std::vector<std::pair<TCapturadorVTR1*, TConectorVTR1*>> outras;
    {
        std::lock_guard<std::mutex> g(m_registroLock);
        // The connector registered last for an address (any port) holds its key.
        auto conectorDe = [&](const std::string& endereco) -> TConectorVTR1* {
            // Called only while m_registroLock is held, since it walks the registry and adds a
            // mark. It returns null when the address has no connector.
            for (auto it = m_conectores.rbegin(); it != m_conectores.rend(); ++it) {
                if ((*it)->IP() == endereco) {
                    uso.marcar(*it);
                    return *it;
                }
            }
            return nullptr;
        };
        for (TCapturadorVTR1* c : m_capturas) {
            if (c->IP() == ip) {
                captura = c;
                break;
            }
        }
        if (captura == nullptr) return;
        uso.marcar(captura);
        conector = conectorDe(ip);
        // The pass over the captures runs only when the sender changes. For datagrams from A, A,
        // B, the first and third trigger it and the second goes straight to delivery.
        if (captura != m_ultimaCaptura) {
            // Only captures holding an acknowledgement back need their
            // connector's key: looking every connector up on each datagram
            // would cost a pass over the registry per capture.
            for (TCapturadorVTR1* c : m_capturas) {
                if (c == captura || !c->TemConfirmacaoPendente()) continue;
                uso.marcar(c);
                outras.emplace_back(c, conectorDe(c->IP()));
            }
            m_ultimaCaptura = captura;
        }
    }
    // Sending and delivery happen without the registry lock; the marks taken above keep these
    // pointers registered until `uso` ends. The connector passed along may be null.
    for (auto& [c, dono] : outras)
        c->EnviarConfirmacaoPendente(dono);
    captura->ReceberDatagramaImagem(d, conector);
}

// ---- Leading the command sockets ----

bool TComunicadorVTR1::podeTratarNoLider(const TDatagramaUdp& d)
{
    {
        std::lock_guard<std::mutex> g(g_monitorLock);
        if (g_monitor) return false;
    }
    {
        std::lock_guard<std::mutex> g(m_descobertaLock);
        // A one-shot discovery only queues; a continuous one reports from here.
        if (m_escutando && !m_descobrindo) return false;
    }
    const std::string ip = IPParaTexto(d.IP);
    {
        std::lock_guard<std::mutex> g(m_diretoLock);
        // Direct datagrams are only queued, so a leader may take them even if the matching
        // connector has an OnResposta hook.
        if (m_diretoAtivos > 0 && ip == m_diretoIP) return true;
    }
    std::lock_guard<std::mutex> g(m_registroLock);
    for (auto it = m_conectores.rbegin(); it != m_conectores.rend(); ++it) {
        if ((*it)->IP() == ip && (*it)->Porta() == d.Porta) return !(*it)->TemOnResposta();
    }
    // No connector matches, so delivery would just drop the datagram and any thread may do that.
    return true;
}

bool TComunicadorVTR1::Conduzir(const std::function<bool()>& pronto, std::int64_t ateMs)
{
    // Leading waits on the sockets by the system's time: a virtual clock
    // would not move it.
    if (m_relogio.get() != RelogioSistema().get()) return false;
    return m_servidorComandos->Liderar(pronto, ateMs, [this](const TDatagramaUdp& d) { return podeTratarNoLider(d); });
}

bool TComunicadorVTR1::ConduzirPor(TConectorVTR1& conector, std::shared_lock<std::shared_mutex>& chave,
                                   const std::function<bool()>& pronto, std::int64_t ateMs)
{
    Uso uso(*this);
    {
        std::lock_guard<std::mutex> g(m_registroLock);
        // On this return the caller's `chave` lock is still held, whereas past the unlock below it
        // is released whatever the result. The caller has to tell the two apart before touching
        // the lock.
        if (std::find(m_conectores.begin(), m_conectores.end(), &conector) == m_conectores.end()) return false;
        uso.marcar(&conector);
    }
    // From here RemoverConector, and so the end of the communicator, waits
    // for this call.
    chave.unlock();
    return Conduzir(pronto, ateMs);
}

void TComunicadorVTR1::AcordarConducao()
{
    m_servidorComandos->AcordarLider();
}

void TComunicadorVTR1::AbrirRecepcaoDireta(const std::string& ip)
{
    std::lock_guard<std::mutex> g(m_diretoLock);
    // Only the first of overlapping opens sets the address and empties the queue; later ones add
    // to the count and share both.
    if (m_diretoAtivos == 0) {
        m_diretoIP = ip;
        m_diretoFila.clear();
    }
    ++m_diretoAtivos;
}

void TComunicadorVTR1::FecharRecepcaoDireta()
{
    std::lock_guard<std::mutex> g(m_diretoLock);
    // A close with nothing open is ignored, so the count never goes negative. The last close
    // discards unread datagrams.
    if (m_diretoAtivos > 0 && --m_diretoAtivos == 0) m_diretoFila.clear();
}

bool TComunicadorVTR1::ReceberDireto(const std::string& ip, int ms, RespostaPtr& resposta)
{
    std::unique_lock<std::mutex> g(m_diretoLock);
    // Works without AbrirRecepcaoDireta: the call then acts as its own open and close. If
    // reception is already open, the address set by that open stays in force.
    if (m_diretoAtivos == 0) m_diretoIP = ip;
    ++m_diretoAtivos;
    // A negative wait counts as zero, and a datagram already queued is still returned.
    const std::int64_t ate = m_relogio->AgoraMs() + std::max(ms, 0);
    const auto temDatagrama = [&] { return !m_diretoFila.empty(); };
    const auto pronto = [&] {
        // Conduzir evaluates this while the lock is released, so it takes the lock itself.
        // `temDatagrama` is the form for places that already hold it.
        std::lock_guard<std::mutex> p(m_diretoLock);
        return temDatagrama();
    };
    bool chegou = temDatagrama();
    // The caller receives the answer itself while it can lead; otherwise (or
    // once a datagram went to the listener) it waits for the listener.
    while (!chegou && m_relogio->AgoraMs() < ate) {
        // Released while leading, because receberComando and `pronto` both need this lock to queue
        // and to notice a datagram.
        g.unlock();
        const bool liderou = Conduzir(pronto, ate);
        g.lock();
        if (!liderou) {
            m_relogio->EsperarAte(m_diretoCv, g, ate, temDatagrama);
            chegou = temDatagrama();
            break;
        }
        // Leading can end without a datagram, for instance when woken early, so the loop tries
        // again until the deadline.
        chegou = temDatagrama();
    }
    TDatagramaUdp d;
    if (chegou) {
        d = std::move(m_diretoFila.front());
        m_diretoFila.pop_front();
    }
    // If an outer open is still active, the datagrams left in the queue stay for the next read.
    if (--m_diretoAtivos == 0) m_diretoFila.clear();
    g.unlock();
    if (!chegou) return false;
    if (d.Dados.size() > TAMANHO_RECEPCAO_DIRETA) d.Dados.resize(TAMANHO_RECEPCAO_DIRETA);
    resposta = std::make_unique<TRespostaVTR1>(std::move(d.Dados), ip);
    return true;
}

}  // namespace zeda
