/*
 * Simulates the far end of the console's protocol and sets up the communicator to talk to it. A
 * datagram enters receber, which decodes it into a command record, stores it, wakes waiting tests
 * and asks the policy or the default for an answer; montarResposta then encodes that answer in the
 * command's own format and it goes back to the sender. One mutex guards the records, the policy
 * and the cipher, and it is released while a policy runs or a datagram is sent. AmbienteRede has
 * to exist before the communicator is created, because it supplies the options.
 */
#include "Ambiente.h"

#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <random>

#include "protocol/Relogio.h"
#include "protocol/wire/Codec.h"

namespace zeda::teste {

Ipv4 IP(const char* texto)
{
    Ipv4 ip = 0;
    // A fatal assertion cannot be used in a function that returns a value, so a bad text marks the
    // test as failed and the test runs on.
    EXPECT_TRUE(TextoParaIP(texto, ip)) << texto;
    return ip;
}

void LogMemoria::Escrever(const std::string& linha)
{
    std::lock_guard<std::mutex> g(m_lock);
    m_linhas.push_back(linha);
}

std::vector<std::string> LogMemoria::Linhas() const
{
    std::lock_guard<std::mutex> g(m_lock);
    // The copy is made under the lock, so the caller can walk it while other threads keep writing.
    return m_linhas;
}

Bytes CargaIdentificacao(const std::array<std::uint8_t, 8>& serie, std::uint16_t modelo, bool comComplemento)
{
    // Five 16-bit fields and the serial make 18 bytes; the optional complement brings them to 21.
    Writer w;
    w.EscreverU16(ORIGEM_APLICACAO);
    w.EscreverU16(modelo);
    w.EscreverU16(3);  // hardware
    w.EscreverU16(4);  // boot loader
    w.EscreverU16(5);  // processor
    w.EscreverBytes(ByteSpan(serie.data(), serie.size()));
    if (comComplemento) {
        const std::uint8_t complemento[] = {0xAA, 0xBB, 0xCC};
        w.EscreverBytes(complemento);
    }
    return w.Extrair();
}

Bytes CargaRede(Ipv4 ip)
{
    Writer w;
    const std::uint8_t mac[] = {2, 0, 0, 0, 0, 9};
    w.EscreverBytes(mac);
    w.EscreverIP(ip);
    w.EscreverIP(IP("255.255.255.0"));
    w.EscreverBytes(mac);
    w.EscreverIP(IP("10.1.0.1"));
    w.EscreverIP(IP("10.1.0.254"));
    return w.Extrair();
}

// ---- DispositivoFalso ----

DispositivoFalso::DispositivoFalso(std::shared_ptr<TRedeMemoria> rede, const char* ip, std::uint16_t porta)
    : m_rede(std::move(rede)), m_ip(IP(ip)), m_porta(porta), m_chave(std::make_unique<TDateFormatBuilder>())
{
    // The callback holds this object's address, so the destructor must disconnect it. Until
    // DefinirChave is called the cipher keeps its default key.
    m_rede->Conectar(m_ip, m_porta, [this](const TDatagramaUdp& d) { receber(d); });
}

DispositivoFalso::~DispositivoFalso()
{
    m_rede->Desconectar(m_ip, m_porta);
}

void DispositivoFalso::DefinirPolitica(Politica politica)
{
    std::lock_guard<std::mutex> g(m_lock);
    // An empty function brings the default answers back.
    m_politica = std::move(politica);
}

void DispositivoFalso::DefinirChave(const Chave& chave)
{
    std::lock_guard<std::mutex> g(m_lock);
    m_chave->DefinirChave(ByteSpan(chave.data(), chave.size()));
}

std::vector<ComandoRecebido> DispositivoFalso::Recebidos() const
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_recebidos;
}

std::vector<ComandoRecebido> DispositivoFalso::Recebidos(int formato, int codigo) const
{
    std::vector<ComandoRecebido> r;
    // The other overload locks and returns a copy; locking here as well would block, as the mutex
    // is not recursive.
    for (const ComandoRecebido& c : Recebidos()) {
        if (c.Formato == formato && c.Codigo == codigo) r.push_back(c);
    }
    return r;
}

bool DispositivoFalso::Aguardar(const std::function<bool(const std::vector<ComandoRecebido>&)>& pronto, int ms)
{
    std::unique_lock<std::mutex> g(m_lock);
    // The condition is tested before waiting, so commands received earlier count. It runs with the
    // mutex held, so `pronto` must use its argument and not call Recebidos. On timeout the result
    // is the condition's last value.
    return m_cv.wait_for(g, std::chrono::milliseconds(ms), [&] { return pronto(m_recebidos); });
}

std::optional<RespostaFalsa> DispositivoFalso::RespostaPadrao(const ComandoRecebido& c)
{
    // An answer left untouched is sent with an empty payload, whereas nullopt means that nothing
    // is sent.
    RespostaFalsa r;
    switch (c.Formato) {
    case 1:
        if (c.Codigo == 1) {
            Writer w;
            w.EscreverTexto(Versao);
            r.Carga = w.Extrair();
        } else if (c.Codigo == 3) {
            r.Carga = CargaIdentificacao(Serie);
        } else if (c.Codigo == 4) {
            r.Carga = CargaRede(m_ip);
        }
        return r;
    case 3: {
        Writer w;
        // Nothing here advances these counters; a test that needs other values sets them.
        w.EscreverU64(SeqPacote);
        w.EscreverU64(SeqComando);
        r.Carga = w.Extrair();
        return r;
    }
    case 4:
        if (c.Codigo == 3 && !ResponderSonda) return std::nullopt;
        return r;
    case 10:
        if (c.Codigo == 7) return std::nullopt;  // the application is running
        return r;
    case 2:
    case 5:
        return r;
    default:
        // Confirmations (format 6) and unrecognised datagrams (format 0) stay unanswered.
        return std::nullopt;
    }
}

void DispositivoFalso::receber(const TDatagramaUdp& d)
{
    // Too short to hold the kind, so it is dropped without being recorded.
    if (d.Dados.size() < 2) return;
    ComandoRecebido c;
    // This is the network's clock, which stays virtual even when the communicator uses the system
    // clock.
    c.Quando = m_rede->Relogio().AgoraMs();
    c.De = d.IP;
    c.PortaDe = d.Porta;
    // A copy, because a secured datagram is opened in place.
    Bytes b = d.Dados;
    c.Tipo = LerU16LE(b.data());
    std::size_t inicioParametros = b.size();
    // A field that does not fit reads as 0: a 3-byte command is recorded with code 0 instead of
    // reading past the end.
    auto u16 = [&](std::size_t pos) { return pos + 2 <= b.size() ? LerU16LE(b.data() + pos) : std::uint16_t{0}; };
    auto u64 = [&](std::size_t pos) { return pos + 8 <= b.size() ? LerU64LE(b.data() + pos) : std::uint64_t{0}; };
    switch (c.Tipo) {
    case PACOTE_COMANDO:
        c.Formato = 1;
        c.Codigo = u16(2);
        inicioParametros = 4;
        break;
    case PACOTE_BOOT:
        c.Formato = 10;
        c.Codigo = u16(2);
        inicioParametros = 4;
        break;
    case PACOTE_VAZIO:
        c.Formato = 2;
        inicioParametros = 2;
        break;
    case PACOTE_SEGURO: {
        // The key may be changed from another thread. This lock ends with the case block, before
        // the same mutex is taken again below.
        std::lock_guard<std::mutex> g(m_lock);
        AbrirNoEquipamento(b, *m_chave);
        c.Subtipo = u16(2);
        c.Pacote = u64(4);
        // Both have the packet number at 4 to 11 and the code at 12. A sequenced command puts its
        // 8-byte sequence at 12 first, which moves the code to 20 and the parameters to 22.
        if (c.Subtipo == SUB_SINCRONIZAR || c.Subtipo == SUB_CMD_SERIE) {
            c.Formato = c.Subtipo == SUB_SINCRONIZAR ? 3 : 4;
            c.Codigo = u16(12);
            inicioParametros = 14;
        } else if (c.Subtipo == SUB_CMD_SEQUENCIA) {
            c.Formato = 5;
            c.Sequencia = u64(12);
            c.Codigo = u16(20);
            inicioParametros = 22;
        } else if (c.Subtipo == SUB_CONFIRMACAO) {
            c.Formato = 6;
            c.Referencia = u64(12);
            c.Sequencia = u64(20);
            c.Codigo = u16(28);
            inicioParametros = 30;
        }
        break;
    }
    default:
        break;
    }
    // Short datagrams leave the parameters empty; with 3 bytes and a start of 4 the iterator would
    // lie beyond the end.
    if (inicioParametros < b.size())
        c.Parametros.assign(b.begin() + static_cast<std::ptrdiff_t>(inicioParametros), b.end());

    Politica politica;
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_recebidos.push_back(c);
        // Copied so that it can be called without the lock, which lets a policy use Recebidos,
        // DefinirPolitica or DefinirChave.
        politica = m_politica;
    }
    // Waiters wake before the answer is sent, so Aguardar proves arrival, not that the console was
    // answered.
    m_cv.notify_all();
    // A policy's nullopt means silence, not a fallback; to keep the default for some commands it
    // must call RespostaPadrao itself.
    const std::optional<RespostaFalsa> resposta = politica ? politica(c) : RespostaPadrao(c);
    if (!resposta) return;
    m_rede->EnviarDe(resposta->De.value_or(m_ip), m_porta, d.IP, d.Porta, montarResposta(c, *resposta));
}

Bytes DispositivoFalso::montarResposta(const ComandoRecebido& c, const RespostaFalsa& r)
{
    Writer w;
    switch (c.Formato) {
    case 1:
    case 10:
        w.EscreverU16(c.Formato == 1 ? PACOTE_RESPOSTA : PACOTE_RESPOSTA_BOOT);
        w.EscreverU16(r.Codigo.value_or(c.Codigo));
        w.EscreverBytes(r.Carga);
        // Clear, boot and empty answers return unsealed; only secured ones reach the sealing at
        // the end.
        return w.Extrair();
    case 2:
        w.EscreverU16(PACOTE_VAZIO);
        w.EscreverBytes(r.Carga);
        return w.Extrair();
    case 3:
    case 4:
        w.EscreverU16(PACOTE_SEGURO);
        w.EscreverU16(c.Formato == 3 ? SUB_RESP_SINCRONIZAR : SUB_RESP_SERIE);
        w.EscreverU64(0x7777);
        // Echoes the command's packet number unless the test supplies another identifier.
        w.EscreverU64(r.Identificador.value_or(c.Pacote));
        w.EscreverU16(c.Codigo);
        break;
    default:  // 5
        w.EscreverU16(PACOTE_SEGURO);
        w.EscreverU16(SUB_RESP_SEQUENCIA);
        w.EscreverU64(0x7777);
        w.EscreverU64(0);
        // Here the echoed value is the command's sequence, and this is the only format that
        // carries Status.
        w.EscreverU64(r.Identificador.value_or(c.Sequencia));
        w.EscreverU16(r.Status);
        break;
    }
    w.EscreverBytes(r.Carga);
    Bytes b = w.Extrair();
    std::lock_guard<std::mutex> g(m_lock);
    SelarNoEquipamento(b, *m_chave, 5);
    return b;
}

void DispositivoFalso::EnviarNotificacao(std::uint64_t id, std::uint64_t sequencia, std::uint16_t tipo,
                                         const Bytes& carga)
{
    Writer w;
    w.EscreverU16(PACOTE_SEGURO);
    w.EscreverU16(SUB_NOTIFICACAO);
    w.EscreverU64(id);
    w.EscreverU64(sequencia);
    w.EscreverU16(tipo);
    w.EscreverBytes(carga);
    Bytes b = w.Extrair();
    {
        // Released before sending, so a reply that reaches receber can take the mutex.
        std::lock_guard<std::mutex> g(m_lock);
        SelarNoEquipamento(b, *m_chave, 3);
    }
    // Obter creates the communicator if none exists yet, so the options must already be set.
    m_rede->EnviarDe(m_ip, m_porta, IP("10.1.0.1"), TComunicadorVTR1::Obter().PortaComandos(), b);
}

// ---- AmbienteRede ----

AmbienteRede::AmbienteRede(std::uint32_t semente)
    : relogio(std::make_shared<TRelogioVirtual>()),
      rede(std::make_shared<TRedeMemoria>(relogio, semente != 0 ? semente : std::random_device{}())),
      log(std::make_shared<LogMemoria>())
{
    // Printed so that a failure under a random seed can be repeated by passing this number to the
    // constructor.
    std::cout << "[ semente  ] " << rede->Semente() << std::endl;
    rede->AdicionarAdaptador(IP("10.1.0.1"), IP("255.255.255.0"));
    TOpcoesComunicador opcoes;
    opcoes.EnderecoLocal = 0;
    opcoes.PortaComandos = PORTA_COMANDOS;
    opcoes.PortaImagem = PORTA_IMAGEM;
    opcoes.Rede = rede;
    opcoes.Relogio = relogio;
    opcoes.LogImagem = log;
    TComunicadorVTR1::DefinirOpcoes(opcoes);
}

AmbienteRede::~AmbienteRede()
{
    m_parar = true;
    // The pump uses the clock and the flag, so it must end before the members go; destroying a
    // joinable thread would also terminate the program.
    if (m_bomba.joinable()) m_bomba.join();
    TComunicadorVTR1::Liberar();
    // Drops the options' hold on this network, clock and log, so the next test starts clean.
    TComunicadorVTR1::DefinirOpcoes({});
    TComunicadorVTR1::DefinirMonitor({});
}

void AmbienteRede::UsarRelogioReal()
{
    TOpcoesComunicador opcoes = TComunicadorVTR1::Opcoes();
    opcoes.Relogio = RelogioSistema();
    TComunicadorVTR1::DefinirOpcoes(opcoes);
    // Call this once at most, since assigning over a running thread terminates the program. The
    // network stays on the virtual clock, which this loop moves.
    m_bomba = std::thread([this] {
        while (!m_parar) {
            relogio->Avancar(1);
            // The sleep lasts at least 1 ms, so on a loaded machine the virtual clock falls behind
            // real time.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
}

}  // namespace zeda::teste
