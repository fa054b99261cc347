/*
 * Plays the device's side of file transfers for the command tests. The constructor installs
 * responder as the fake device's policy; it records each transfer sub-operation that gets past the
 * loss filter, offers it to a test script and otherwise lets tratar act on it. Results go back as
 * notifications, while the transfer commands themselves get no answer. m_lock guards the record,
 * the script, the loss filter and the notification counter.
 */
#include "EquipamentoTransferencia.h"

#include <algorithm>

namespace zeda::teste {

namespace {
constexpr std::uint16_t TIPO_TRANSFERENCIA = 10;
constexpr std::uint16_t SESSAO_ABERTA = 0x0100;
}  // namespace

EquipamentoTransferencia::EquipamentoTransferencia(BancadaComandos& bancada) : m_bancada(bancada)
{
    m_bancada.modelo = 3;
    m_bancada.dispositivo->DefinirPolitica([this](const ComandoRecebido& c) { return responder(c); });
}

void EquipamentoTransferencia::Notificar(const Bytes& carga)
{
    if (const std::int64_t atraso = Atraso ? Atraso(carga) : 0; atraso > 0) {
        // The number is taken when the delayed job runs, not now, so a delayed notification
        // overtaken by an immediate one gets the higher number. The payload is captured by copy
        // because the caller's may be gone by then.
        m_bancada.amb.relogio->Agendar(atraso, [this, carga] {
            std::uint64_t n = 0;
            {
                std::lock_guard<std::mutex> g(m_lock);
                n = m_proximaNotificacao++;
            }
            m_bancada.dispositivo->EnviarNotificacao(0x5000 + n, n, TIPO_TRANSFERENCIA, carga);
        });
        return;
    }
    std::uint64_t n = 0;
    {
        std::lock_guard<std::mutex> g(m_lock);
        n = m_proximaNotificacao++;
    }
    m_bancada.dispositivo->EnviarNotificacao(0x5000 + n, n, TIPO_TRANSFERENCIA, carga);
}

std::vector<SubOperacao> EquipamentoTransferencia::Recebidas() const
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_recebidas;
}

std::vector<std::uint16_t> EquipamentoTransferencia::Numeros() const
{
    std::vector<std::uint16_t> n;
    for (const SubOperacao& s : Recebidas())
        n.push_back(s.Numero);
    return n;
}

std::size_t EquipamentoTransferencia::Contar(std::uint16_t numero) const
{
    const std::vector<std::uint16_t> n = Numeros();
    return static_cast<std::size_t>(std::count(n.begin(), n.end(), numero));
}

void EquipamentoTransferencia::DefinirRoteiro(Roteiro roteiro)
{
    std::lock_guard<std::mutex> g(m_lock);
    m_roteiro = std::move(roteiro);
}

void EquipamentoTransferencia::DefinirPerda(Perda perda)
{
    std::lock_guard<std::mutex> g(m_lock);
    m_perda = std::move(perda);
}

std::optional<RespostaFalsa> EquipamentoTransferencia::responder(const ComandoRecebido& c)
{
    if (c.Formato == 5 && c.Codigo == 25 && c.Parametros.size() >= 2) {
        SubOperacao s;
        s.Numero = LerU16LE(c.Parametros.data());
        s.Campos.assign(c.Parametros.begin() + 2, c.Parametros.end());
        s.Comando = c.Sequencia;
        Roteiro roteiro;
        {
            std::lock_guard<std::mutex> g(m_lock);
            // A lost command leaves no trace: it is not recorded and does not become the last
            // command, so its resend counts as a first arrival. The filter runs with m_lock held
            // and must not call Recebidas or the Definir methods.
            if (m_perda && m_perda(s)) return std::nullopt;
            s.Repeticao = c.Sequencia == m_ultimoComando;
            m_ultimoComando = c.Sequencia;
            m_recebidas.push_back(s);
            // Copied so that the script runs without the lock and may itself call Recebidas or
            // Notificar.
            roteiro = m_roteiro;
        }
        try {
            // A script returning true takes the command over. A repetition, meaning the same
            // sequence as the last recorded command, is shown to the script but not carried out
            // again, so a resent rename runs once.
            if ((!roteiro || !roteiro(s)) && !s.Repeticao) tratar(s);
        } catch (const DatagramaDescartado&) {
            // A command too short for its fields: the device ignores it.
        }
        return std::nullopt;  // transfer commands are never answered
    }
    if (c.Formato == 5 && c.Codigo == 24 && c.Parametros.size() >= 2 && LerU16LE(c.Parametros.data()) == 1) {
        if (AnunciarSessao) {
            SessaoAberta = true;
            // Set before the notification, so a status read prompted by it already sees the open
            // session. The command then goes on to the bench for its normal answer.
            m_bancada.status[1] = SESSAO_ABERTA;
            Notificar(Campos().u16(1).u16(TamanhoPedaco).b);
        }
    }
    return m_bancada.Responder(c);
}

void EquipamentoTransferencia::pedirOuTerminar(std::uint32_t proximo)
{
    // With 2500 bytes in pieces of 1000, piece 2 starts at 2000 and is requested, while piece 3
    // would start at 3000, so the upload ends. An empty upload ends at once, as 0 >= 0.
    if (static_cast<std::uint64_t>(proximo) * TamanhoPedaco >= TamanhoEnvio) {
        Notificar(Campos().u16(3).u16(Sequencia).b);
    } else {
        Notificar(Campos().u16(2).u16(Sequencia).u32(proximo).b);
    }
}

void EquipamentoTransferencia::iniciarLeitura(const std::string& nome, const Bytes& conteudo)
{
    // Keeps its own copy, so later piece requests read the same content even if Arquivos changes.
    m_leitura = conteudo;
    Notificar(Campos().u16(6).u16(Sequencia).u32(static_cast<std::uint32_t>(conteudo.size())).zstr(nome).b);
}

void EquipamentoTransferencia::tratar(const SubOperacao& s)
{
    Reader r(s.Campos);
    switch (s.Numero) {
    case 1: {  // start upload
        TamanhoEnvio = r.LerU32();
        r.LerU32();
        r.LerU16();
        NomeEnvio = r.LerTexto();
        Envio.clear();
        pedirOuTerminar(0);
        break;
    }
    case 2: {  // piece
        r.LerU16();
        const std::uint32_t indice = r.LerU32();
        const std::uint16_t n = r.LerU16();
        const Bytes dados = r.LerVetorBytes(n);
        const std::size_t inicio = static_cast<std::size_t>(indice) * TamanhoPedaco;
        // The buffer grows but does not shrink here: with pieces of 1000, piece 2 holding 500
        // bytes starts at 2000 and makes it 2500 long.
        if (Envio.size() < inicio + n) Envio.resize(inicio + n);
        std::copy(dados.begin(), dados.end(), Envio.begin() + static_cast<std::ptrdiff_t>(inicio));
        pedirOuTerminar(indice + 1);
        break;
    }
    case 3:
    case 12:  // base rebuild
        Notificar(Campos().u16(4).b);
        break;
    case 4:  // close the session
        if (SessaoAberta) {
            SessaoAberta = false;
            m_bancada.status[1] = 0;
            Notificar(Campos().u16(11).b);
        }
        break;
    case 6: {  // start download
        r.LerU16();
        const std::string nome = r.LerTexto();
        const auto arquivo = Arquivos.find(nome);
        if (arquivo == Arquivos.end()) {
            Notificar(Campos().u16(5).u16(1).b);
        } else {
            iniciarLeitura(nome, arquivo->second);
        }
        break;
    }
    case 7: {  // piece request
        r.LerU16();
        const std::uint32_t indice = r.LerU32();
        // Start and length are both clamped to the content: of 2500 bytes in pieces of 1000, index
        // 2 gives 500 bytes and index 3 an empty piece.
        const std::size_t inicio = std::min<std::size_t>(m_leitura.size(), std::size_t{indice} * TamanhoPedaco);
        const std::size_t n = std::min<std::size_t>(TamanhoPedaco, m_leitura.size() - inicio);
        Notificar(Campos()
                      .u16(7)
                      .u16(Sequencia)
                      .u32(indice)
                      .u16(static_cast<std::uint16_t>(n))
                      .raw(ByteSpan(m_leitura.data() + inicio, n))
                      .b);
        break;
    }
    case 8: {  // rename
        r.LerU16();
        const std::string antigo = r.LerTexto();
        const std::string novo = r.LerTexto();
        const auto arquivo = Arquivos.find(antigo);
        std::uint16_t status = 1;
        if (arquivo != Arquivos.end()) {
            Arquivos[novo] = arquivo->second;
            Arquivos.erase(antigo);
            // StatusComando changes only what is reported; the entry has already moved to its new
            // name.
            status = StatusComando;
        }
        Notificar(Campos().u16(10).u16(8).u16(status).b);
        break;
    }
    case 9: {  // delete
        r.LerU16();
        const std::string nome = r.LerTexto();
        const std::uint16_t status = Arquivos.erase(nome) != 0 ? StatusComando : 1;
        Notificar(Campos().u16(10).u16(9).u16(status).b);
        break;
    }
    case 10:  // listing
        // The listing travels as a download with an empty name, fetched through the same piece
        // requests.
        iniciarLeitura("", Listagem);
        break;
    case 13:  // LC generation
        Notificar(Campos().u16(13).u16(4).b);
        break;
    default:  // 5 (end of file) and 11 (key) need no notification
        break;
    }
}

}  // namespace zeda::teste
