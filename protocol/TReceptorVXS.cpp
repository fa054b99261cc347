#include "protocol/TReceptorVXS.h"

#include <algorithm>
#include <utility>

#include "protocol/wire/EComunicadorVTR1.h"
#include "support/Format.h"

namespace zeda {

namespace {

constexpr std::uint16_t SUBTIPO_NOTIFICACAO = 6;
constexpr std::uint16_t TIPO_TRANSFERENCIA = 10;
// Only kinds 0..15 fit the 16-bit sets.
constexpr std::uint16_t MAIOR_TIPO_REGISTRADO = 15;
// The waits look at the kinds at least this often.
constexpr std::int64_t PASSO_ESPERA = 10;

// What one notification carries; read in full before anything is kept, so a
// short payload changes nothing.
struct Conteudo {
    std::uint16_t Tipo = 0;
    std::uint16_t Valor16 = 0;  // piece size, status or number of items
    std::uint16_t Sequencia = 0;
    std::uint32_t Valor32 = 0;  // piece index or file size
    std::uint16_t Status = 0;
    std::string Nome;
    Bytes Dados;
};

Conteudo ler(TRespostaVTR1& r)
{
    Conteudo c;
    c.Tipo = r.LerU16();
    switch (c.Tipo) {
    case VXS_INICIO_TRANSFERENCIA:
    case VXS_ERRO_ARQUIVO:
    case VXS_INICIO_GERACAO:
        c.Valor16 = r.LerU16();
        break;
    case VXS_PEDIDO_PEDACO_ARQUIVO:
        c.Sequencia = r.LerU16();
        c.Valor32 = r.LerU32();
        break;
    case VXS_FIM_ARQUIVO:
        c.Sequencia = r.LerU16();
        break;
    case VXS_INICIO_ARQUIVO:
        c.Sequencia = r.LerU16();
        c.Valor32 = r.LerU32();
        c.Nome = r.LerTexto();
        break;
    case VXS_PEDACO_ARQUIVO: {
        c.Sequencia = r.LerU16();
        c.Valor32 = r.LerU32();
        const std::uint16_t tamanho = r.LerU16();
        c.Dados = r.Espiar(tamanho);
        break;
    }
    case VXS_COMANDO_EXECUTADO:
        c.Valor16 = r.LerU16();
        c.Status = r.LerU16();
        break;
    default:
        break;
    }
    return c;
}

}  // namespace

TReceptorVXS::TReceptorVXS(std::shared_ptr<IRelogio> relogio) : m_relogio(std::move(relogio))
{
}

void TReceptorVXS::DefinirRelogio(std::shared_ptr<IRelogio> relogio)
{
    std::lock_guard<std::mutex> g(m_lock);
    m_relogio = std::move(relogio);
}

void TReceptorVXS::DefinirCondutor(Condutor condutor)
{
    std::lock_guard<std::mutex> g(m_lock);
    m_condutor = std::move(condutor);
}

std::shared_ptr<IRelogio> TReceptorVXS::relogio() const
{
    // m_lock isn't recursive, so this must be called before taking it. The copy keeps the clock
    // alive for a running wait even if DefinirRelogio swaps it.
    std::lock_guard<std::mutex> g(m_lock);
    return m_relogio;
}

void TReceptorVXS::PrepararEspera(int extraMs)
{
    std::lock_guard<std::mutex> g(m_lock);
    m_fim = false;
    m_tempoExtra = extraMs;
    m_ultimosRecebidos = m_recebidos;
    m_recebidos = 0;
}

void TReceptorVXS::AguardarNotificacao(std::uint16_t conjunto, int limiteMs, const std::string& rotulo)
{
    const std::shared_ptr<IRelogio> r = relogio();
    std::unique_lock<std::mutex> g(m_lock);
    const int total = limiteMs + m_tempoExtra;
    const std::int64_t inicio = r->AgoraMs();
    const std::int64_t prazo = inicio + total;
    const auto chegou = [&] { return (m_recebidos & conjunto) != 0; };
    bool esperou = false;
    for (;;) {
        if (chegou()) {
            m_ultimosRecebidos = m_recebidos;
            m_recebidos = static_cast<std::uint16_t>(m_recebidos & ~conjunto);
            m_duracaoUltimaEspera = static_cast<int>(r->AgoraMs() - inicio);
            return;
        }
        if (esperou && r->AgoraMs() >= prazo) break;
        bool liderou = false;
        if (m_condutor) {
            // The notification is received on this thread while it can be. A
            // wait without time is a look: what has reached the sockets is
            // received now, and nothing is waited for beyond it.
            const Condutor condutor = m_condutor;
            const std::int64_t ate = esperou || total <= 0 ? prazo : std::max(prazo, r->AgoraMs() + PASSO_ESPERA);
            g.unlock();
            liderou = condutor(
                [&] {
                    std::lock_guard<std::mutex> p(m_lock);
                    return chegou();
                },
                ate);
            g.lock();
        }
        // The listener delivers instead: even a wait without time gives it a
        // short pause to hand over what may have arrived.
        if (!liderou) r->EsperarAte(m_evento, g, r->AgoraMs() + PASSO_ESPERA, chegou);
        esperou = true;
    }
    throw EComunicadorVTR1(Format("Timeout (VXS %d %.04X) %s", {total, static_cast<unsigned>(conjunto), rotulo}));
}

void TReceptorVXS::Registrar(TRespostaVTR1& notificacao)
{
    if (notificacao.Subtipo != SUBTIPO_NOTIFICACAO || notificacao.Codigo != TIPO_TRANSFERENCIA) return;
    {
        std::lock_guard<std::mutex> g(m_lock);
        notificacao.Rebobinar();
        Conteudo c;
        try {
            c = ler(notificacao);
        } catch (...) {
            // Rewound on failure too, before the error goes on to the caller; no value, bit or
            // wake-up has happened yet.
            notificacao.Rebobinar();
            throw;
        }
        notificacao.Rebobinar();
        switch (c.Tipo) {
        case VXS_INICIO_TRANSFERENCIA:
            m_tamanhoPedaco = c.Valor16;
            break;
        case VXS_PEDIDO_PEDACO_ARQUIVO:
            m_sequencia = c.Sequencia;
            // Only the low 16 bits are kept, so index 65537 is stored as 1.
            m_indicePedaco = static_cast<std::uint16_t>(c.Valor32 & 0xFFFF);
            break;
        case VXS_FIM_ARQUIVO:
            m_sequencia = c.Sequencia;
            break;
        case VXS_INICIA_ATUALIZACAO:
            // A new update counts from zero and clears the end flag a previous one set.
            m_templatesAceitos = 0;
            m_templatesRecusados = 0;
            m_fim = false;
            break;
        case VXS_ERRO_ARQUIVO:
            m_status = c.Valor16;
            break;
        case VXS_INICIO_ARQUIVO:
            m_sequencia = c.Sequencia;
            m_tamanhoArquivo = c.Valor32;
            m_nomeArquivo = std::move(c.Nome);
            break;
        case VXS_PEDACO_ARQUIVO:
            m_sequencia = c.Sequencia;
            m_indicePedaco = static_cast<std::uint16_t>(c.Valor32 & 0xFFFF);
            // Each piece replaces the one before, so the transfer must take Dados before asking
            // for the next.
            m_dados = std::move(c.Dados);
            break;
        case VXS_TEMPLATE_OK:
            ++m_templatesAceitos;
            break;
        case VXS_TEMPLATE_ERRO:
            ++m_templatesRecusados;
            break;
        case VXS_COMANDO_EXECUTADO:
            m_comando = c.Valor16;
            m_status = c.Status;
            m_fim = true;
            break;
        case VXS_FIM_ATUALIZACAO:
            m_fim = true;
            break;
        case VXS_INICIO_GERACAO:
            m_templatesAceitos = 0;
            m_templatesRecusados = 0;
            // Here the field holds the number of items, not a size in bytes.
            m_tamanhoArquivo = c.Valor16;
            m_fim = false;
            break;
        default:
            break;
        }
        // Kind 10 sets 0x0400, the bit in VXS_ESPERA_COMANDO. It is set under the same lock as the
        // values, so a wait that sees the bit finds them stored.
        if (c.Tipo <= MAIOR_TIPO_REGISTRADO) m_recebidos = static_cast<std::uint16_t>(m_recebidos | (1u << c.Tipo));
    }
    m_evento.notify_all();
}

std::uint16_t TReceptorVXS::Recebidos() const
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_recebidos;
}

std::uint16_t TReceptorVXS::UltimosRecebidos() const
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_ultimosRecebidos;
}

bool TReceptorVXS::Recebeu(std::uint16_t tipo) const
{
    // The range check comes first because shifting by 32 or more is undefined. UltimosRecebidos
    // takes the lock, so it mustn't be held here.
    return tipo <= MAIOR_TIPO_REGISTRADO && (UltimosRecebidos() & (1u << tipo)) != 0;
}

int TReceptorVXS::TempoExtra() const
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_tempoExtra;
}

void TReceptorVXS::DefinirTempoExtra(int ms)
{
    std::lock_guard<std::mutex> g(m_lock);
    m_tempoExtra = ms;
}

int TReceptorVXS::DuracaoUltimaEspera() const
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_duracaoUltimaEspera;
}

std::string TReceptorVXS::NomeArquivo() const
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_nomeArquivo;
}

void TReceptorVXS::DefinirNomeArquivo(std::string nome)
{
    std::lock_guard<std::mutex> g(m_lock);
    m_nomeArquivo = std::move(nome);
}

std::uint16_t TReceptorVXS::SequenciaEsperada() const
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_sequenciaEsperada;
}

void TReceptorVXS::DefinirSequenciaEsperada(std::uint16_t sequencia)
{
    std::lock_guard<std::mutex> g(m_lock);
    // Only stored here: Registrar doesn't compare it with the sequence received, so the caller has
    // to.
    m_sequenciaEsperada = sequencia;
}

std::uint32_t TReceptorVXS::TamanhoPedaco() const
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_tamanhoPedaco;
}

std::uint16_t TReceptorVXS::Sequencia() const
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_sequencia;
}

std::uint32_t TReceptorVXS::TamanhoArquivo() const
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_tamanhoArquivo;
}

std::uint16_t TReceptorVXS::Status() const
{
    std::lock_guard<std::mutex> g(m_lock);
    // Set by a file error or an executed command and not cleared between them; check Recebeu
    // before relying on it.
    return m_status;
}

std::uint16_t TReceptorVXS::IndicePedaco() const
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_indicePedaco;
}

Bytes TReceptorVXS::Dados() const
{
    std::lock_guard<std::mutex> g(m_lock);
    // A copy, so a piece arriving meanwhile can't change what the caller is working on.
    return m_dados;
}

std::uint16_t TReceptorVXS::Comando() const
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_comando;
}

std::uint32_t TReceptorVXS::TemplatesAceitos() const
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_templatesAceitos;
}

std::uint32_t TReceptorVXS::TemplatesRecusados() const
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_templatesRecusados;
}

bool TReceptorVXS::Fim() const
{
    std::lock_guard<std::mutex> g(m_lock);
    // True after an executed command or the end of an update; PrepararEspera and the start of an
    // update or generation clear it.
    return m_fim;
}

}  // namespace zeda
