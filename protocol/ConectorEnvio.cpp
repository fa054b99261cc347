// The send-and-wait engine of the connector: sequence numbers, the
// retransmission loop, re-synchronisation and the direct exchange.

#include "protocol/TComunicadorVTR1.h"
#include "protocol/TConectorVTR1.h"
#include "protocol/TReceptorVXS.h"
#include "support/Format.h"

namespace zeda {

namespace {

constexpr int FORMATO_SINCRONIZACAO = 3;
constexpr int CODIGO_SINCRONIZACAO = 1;
// Entering the boot loader restarts the device: no re-synchronisation.
constexpr int CODIGO_BOOT_LOADER = 17;

bool ehAudio(int formato)
{
    return formato >= 7 && formato <= 9;
}

bool ehSincronizacao(int formato, int codigo)
{
    return formato == FORMATO_SINCRONIZACAO && codigo == CODIGO_SINCRONIZACAO;
}

// Withdraws a waiting item whatever way the exchange ends.
struct RetirarItem {
    TFilaComandosEspera& fila;
    std::shared_ptr<TItemEspera> item;
    // Matters most when an exception leaves the exchange; on the normal path EnviarComando
    // withdraws the item itself. A command that expects no answer has a null item.
    ~RetirarItem()
    {
        if (item) fila.Retirar(item);
    }
};

}  // namespace

ComandoPtr TConectorVTR1::NovoComando(int codigo)
{
    return std::make_unique<TComandoVTR1>(codigo, 5);
}

// ---- Sequence numbers ----

std::uint64_t TConectorVTR1::ProximoComando(std::unique_lock<std::recursive_mutex>& trava)
{
    // The lock stays with the caller's object after the return. EnviarComando holds it until the
    // answer is taken, so another thread cannot number a command in the middle of the exchange. It
    // is recursive because a synchronisation may run inside that exchange on the same thread.
    if (!trava.owns_lock()) trava = std::unique_lock<std::recursive_mutex>(m_lockComando);
    return ++m_seqComando;
}

std::uint64_t TConectorVTR1::ProximoPacote(std::unique_lock<std::recursive_mutex>& trava)
{
    if (!trava.owns_lock()) trava = std::unique_lock<std::recursive_mutex>(m_lockPacote);
    return ++m_seqPacote;
}

std::uint64_t TConectorVTR1::Renumerar()
{
    std::lock_guard<std::recursive_mutex> g(m_lockComando);
    return ++m_seqComando;
}

std::uint64_t TConectorVTR1::SequenciaPacote() const
{
    std::lock_guard<std::recursive_mutex> g(m_lockPacote);
    return m_seqPacote;
}

std::uint64_t TConectorVTR1::SequenciaComando() const
{
    std::lock_guard<std::recursive_mutex> g(m_lockComando);
    return m_seqComando;
}

std::uint64_t TConectorVTR1::idAleatorio()
{
    std::lock_guard<std::mutex> g(m_aleatorioLock);
    std::uniform_int_distribution<std::uint64_t> quarto(0, 0xFFFF);
    std::uint64_t v = 0;
    // Each draw pushes the earlier ones up 16 bits: 1, 2, 3, 4 become 0x0001000200030004.
    for (int i = 0; i < 4; ++i)
        v = (v << 16) | quarto(m_aleatorio);
    return v;
}

// Gives the number by which the answer is recognised. Format 5 goes by the sequence and not the
// packet number, since every retransmission gets a new packet number and a late answer to an
// earlier one must still match.
std::uint64_t TConectorVTR1::idEsperado(const TComandoVTR1& cmd)
{
    switch (cmd.Formato) {
    case 1:
    case 10:
        return static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int32_t>(cmd.Codigo)));
    case 3:
    case 4:
        return cmd.Pacote;
    case 5:
        return cmd.Sequencia;
    default:
        return 0;
    }
}

// ---- Sending ----

void TConectorVTR1::DefinirInterrompido(bool interrompido)
{
    // The flag is set before the wake-ups so that a woken thread sees it. Both calls are needed:
    // one reaches threads waiting on the answer event, the other the thread leading the sockets.
    m_interrompido = interrompido;
    if (interrompido) {
        sinalizarResposta();
        acordarConducao();
    }
}

bool TConectorVTR1::conduzir(const std::function<bool()>& pronto, std::int64_t ate)
{
    // The shared lock is handed on to ConduzirPor. A false result sends aguardarResposta to wait
    // on the answer event instead.
    std::shared_lock<std::shared_mutex> g(m_chaveLock);
    if (m_comunicador == nullptr || m_parando) return false;
    return m_comunicador->ConduzirPor(*this, g, pronto, ate);
}

void TConectorVTR1::acordarConducao()
{
    std::shared_lock<std::shared_mutex> g(m_chaveLock);
    if (m_comunicador != nullptr) m_comunicador->AcordarConducao();
}

void TConectorVTR1::despachar(const std::string& destino, const TComandoVTR1& cmd, bool alternar)
{
    // Held through the send: the key objects are replaced only under the exclusive lock, so the
    // chosen one stays alive until the datagram is built.
    std::shared_lock<std::shared_mutex> g(m_chaveLock);
    if (m_parando || m_interrompido || m_comunicador == nullptr || m_chaveAtual == nullptr) {
        throw EComunicadorVTR1("Comunicação interrompida.");
    }
    const TDateFormatBuilder* chave = m_chaveAtual;
    // While an older key is kept, the count starts at 0 and even counts use the old key: sends 0,
    // 1, 2, 3 go out under old, new, old, new.
    if (alternar && m_chaveAnterior && m_envioIncerto.fetch_add(1) % 2 == 0) chave = m_chaveAnterior.get();
    m_comunicador->DespacharComando(*chave, destino, cmd, Porta());
}

bool TConectorVTR1::aguardarResposta(const TItemEspera& item, std::int64_t ate)
{
    // A stop or an interruption also ends the wait, so a true result does not mean an answer came;
    // EnviarComando tests those flags before it looks at the item.
    const auto pronto = [&] { return m_fila.Respondido(item) || m_parando.load() || m_interrompido.load(); };
    // The caller receives its answer itself while it can lead the sockets;
    // otherwise the listener hands it over through the answer event.
    while (!pronto() && m_relogio->AgoraMs() < ate) {
        if (!conduzir(pronto, ate)) {
            std::unique_lock<std::mutex> g(m_esperaLock);
            return m_relogio->EsperarAte(m_esperaCv, g, ate, pronto);
        }
    }
    return pronto();
}

void TConectorVTR1::erroTimeout(int formato, int codigo, int gatilhoFormato, int gatilhoCodigo)
{
    if (ehSincronizacao(formato, codigo)) {
        // A failed synchronisation names the command that called for it: one started for command
        // 33 reports "cmd 5, 33". A zero code means there is none to name.
        if (gatilhoCodigo == 0) throw EComunicadorVTR1("Timeout Sync");
        throw EComunicadorVTR1(Format("Timeout Sync (cmd %d, %d)", {gatilhoFormato, gatilhoCodigo}));
    }
    throw EComunicadorVTR1(Format("Timeout (cmd %d, %d)", {formato, codigo}));
}

void TConectorVTR1::verificarStatus(RespostaPtr& r, int formato, int codigo)
{
    // A null answer passes, because commands that are not confirmed end with none.
    if (!r || r->Status == STATUS_OK) return;
    const unsigned status = r->Status;
    r.reset();
    if (status == STATUS_COMANDO_INVALIDO)
        throw EComunicadorVTR1(Format("Comando inválido (%d, %d)", {formato, codigo}));
    throw EComunicadorVTR1(Format("Status %d (Cmd. %d, %d)", {status, formato, codigo}));
}

// Numbers the command, registers for its answer, then transmits until it is answered or the
// attempts run out. The result is null for a command that waits for no answer; otherwise it is an
// answer with status OK, or an exception is thrown.
RespostaPtr TConectorVTR1::EnviarComando(ComandoPtr cmd, const std::string& destino)
{
    if (!m_iniciado) throw EComunicadorVTR1(Format("Env. cmd. para %s: sem comunicação.", {destino}));
    const int formato = cmd->Formato;
    const int codigo = cmd->Codigo;
    // Sequenced commands need counters agreed with the device. Sincronizar comes back into this
    // method with format 3, which does not pass this test, so the recursion stops there.
    if (formato == 5 && !m_sincronizado) Sincronizar(formato, codigo);

    std::unique_lock<std::recursive_mutex> travaComando(m_lockComando, std::defer_lock);
    if (ehAudio(formato)) {
        cmd->Sequencia = ++m_contadorAudio;
    } else if (formato == 5) {
        cmd->Sequencia = ProximoComando(travaComando);
    } else {
        // Drawn once and kept through the retransmissions, because formats 3 and 4 recognise their
        // answer by it.
        cmd->Pacote = idAleatorio();
    }

    TRetransmissor agenda(*m_relogio, m_tempoResposta);
    agenda.Configurar(m_timeout);
    const std::string alvo = destino == "*" ? IP() : destino;
    if (TemChavePendente() && !m_sincronizado && !ehSincronizacao(formato, codigo)) Sincronizar(formato, codigo);

    const bool aguarda = !alvo.empty() && !ehAudio(formato) && !(formato == 5 && codigo == CODIGO_TRANSFERENCIA);
    // Registered before the first transmission, so that even an immediate answer finds its item.
    RetirarItem retirar{m_fila, aguarda ? m_fila.Aguardar(cmd->Formato, idEsperado(*cmd)) : nullptr};
    TItemEspera* item = retirar.item.get();

    bool respondido = false;
    int ressincronizacoes = 0;
    while (!respondido && agenda.TemTentativas()) {
        {
            // For format 5 the lock spans numbering and sending, so packets leave in the order of
            // their numbers. It is released before the wait, which lets other traffic through.
            std::unique_lock<std::recursive_mutex> travaPacote(m_lockPacote, std::defer_lock);
            if (ehAudio(formato)) {
                cmd->Pacote = ++m_contadorAudio;
            } else if (formato == 5) {
                cmd->Pacote = ProximoPacote(travaPacote);
            }
            despachar(alvo, *cmd, true);
            agenda.MarcarEnvio();
        }
        // With nothing to wait for, one transmission completes the command.
        if (item == nullptr) break;
        // The synchronisation that precedes a key change still travels, and
        // is answered, under the old key.
        if (!ehSincronizacao(formato, codigo) && TemChavePendente()) aplicarChavePendente();

        aguardarResposta(*item, agenda.FimDoPrazo());
        if (m_parando || m_interrompido) throw EComunicadorVTR1("Comunicação interrompida.");
        if (m_fila.Respondido(*item)) {
            agenda.RegistrarResposta();
            // The measured time seeds the schedule of the next command.
            m_tempoResposta = agenda.TempoMedido;
            respondido = true;
            continue;
        }
        agenda.Falhou();
        m_falhas = agenda.TentativasUsadas();
        if (agenda.TemTentativas()) continue;

        // Out of attempts: a sequenced or audio command may have lost its
        // numbering; agree it with the device and start a fresh schedule.
        const bool ressincroniza = (formato == 5 && codigo != CODIGO_BOOT_LOADER) || ehAudio(formato);
        // A synchronisation never asks for another one, which bounds the recursion. Leaving the
        // loop here without an answer ends in the timeout error below.
        if (!ressincroniza || ressincronizacoes >= MAX_RESSINCRONIZACOES) break;
        ++ressincronizacoes;
        Sincronizar(formato, codigo);
        // The original answer may arrive during the synchronisation; sending again would then
        // repeat a command already answered.
        if (m_fila.Respondido(*item)) {
            respondido = true;
            break;
        }
        agenda.Configurar(m_timeout);
        // Sincronizar has just replaced the counter with the device's. If the command was 41 and
        // the device reports 45, number 41 is already behind, so the command becomes 46 and its
        // item must follow or the answer would not match. At 41 or below it keeps its number.
        if (formato == 5 && SequenciaComando() > cmd->Sequencia) {
            cmd->Sequencia = Renumerar();
            m_fila.AtualizarId(*item, cmd->Sequencia);
        }
    }

    RespostaPtr resposta = item != nullptr ? m_fila.TirarResposta(*item) : nullptr;
    m_fila.Retirar(retirar.item);
    // Released before the checks below, which may throw; the exchange is over and other commands
    // can go ahead.
    if (travaComando.owns_lock()) travaComando.unlock();
    cmd.reset();
    if (item != nullptr && !resposta) erroTimeout(formato, codigo, m_gatilhoFormato, m_gatilhoCodigo);
    verificarStatus(resposta, formato, codigo);
    return resposta;
}

void TConectorVTR1::Executar(ComandoPtr cmd, const std::string& destino)
{
    EnviarComando(std::move(cmd), destino);
}

void TConectorVTR1::Sincronizar(int formato, int codigo)
{
    m_gatilhoFormato = formato;
    m_gatilhoCodigo = codigo;
    // Clears the code however the exchange ends, so a later error does not name an old trigger.
    // The timeout message is built before this runs, while the code is still set.
    struct LimparGatilho {
        std::atomic<int>& codigo;
        ~LimparGatilho() { codigo = 0; }
    } limpar{m_gatilhoCodigo};

    auto cmd = std::make_unique<TComandoVTR1>(CODIGO_SINCRONIZACAO, FORMATO_SINCRONIZACAO);
    cmd->AdicionarInt64(SequenciaPacote());
    cmd->AdicionarInt64(SequenciaComando());
    RespostaPtr r = EnviarComando(std::move(cmd), "*");

    // Command lock first, then packet lock, the same order as in EnviarComando; the reverse order
    // could deadlock the two.
    std::lock_guard<std::recursive_mutex> comando(m_lockComando);
    std::lock_guard<std::recursive_mutex> pacote(m_lockPacote);
    // Both numbers are read before either is stored, so a read that throws leaves the counters as
    // they were. The next number is one above the device's: 100 leads to 101.
    const std::uint64_t pacoteDispositivo = r->LerU64Carga();
    const std::uint64_t comandoDispositivo = r->LerU64Carga();
    m_seqPacote = pacoteDispositivo;
    m_seqComando = comandoDispositivo;
    {
        std::lock_guard<std::mutex> g(m_notificacaoLock);
        m_ultimaNotificacao = 0;
    }
    // Set last, once the counters hold the agreed values.
    m_sincronizado = true;
}

// Exchanges a command without the waiting queue, reading the answers directly. Sequenced and audio
// formats are refused because this path assigns them no numbers. Each of the two transmissions
// waits up to the given seconds, so 3 can take about 6 in all.
RespostaPtr TConectorVTR1::EnviarComandoInterno(ComandoPtr cmd, const std::string& destino, int segundos)
{
    const int formato = cmd->Formato;
    const int codigo = cmd->Codigo;
    if (formato == 5 || ehAudio(formato)) throw EComunicadorVTR1("Erro EnviarComandoInterno");
    if (!m_iniciado) throw EComunicadorVTR1(Format("Env. cmd. para %s: sem comunicação.", {destino}));
    const std::string alvo = destino == "*" ? IP() : destino;
    if (formato == 3 || formato == 4) cmd->Pacote = idAleatorio();
    const bool aguarda = !alvo.empty() && formato != 6;

    // Answers that arrive between a transmission and the read that follows
    // it wait for that read instead of going to the normal dispatch.
    struct Recepcao {
        TConectorVTR1& c;
        bool aberta = false;
        Recepcao(TConectorVTR1& conector, const std::string& ip, bool abrir) : c(conector)
        {
            if (!abrir) return;
            std::unique_lock<std::shared_mutex> g(c.m_chaveLock);
            if (c.m_comunicador == nullptr || c.m_parando) throw EComunicadorVTR1("Comunicação interrompida.");
            c.m_comunicador->AbrirRecepcaoDireta(ip);
            c.m_recepcaoDireta = aberta = true;
        }
        ~Recepcao()
        {
            if (!aberta) return;
            std::unique_lock<std::shared_mutex> g(c.m_chaveLock);
            // The shared flag is tested again because the reception may have ended meanwhile; the
            // local one keeps an object that opened nothing from closing anything.
            if (c.m_recepcaoDireta && c.m_comunicador != nullptr) c.m_comunicador->FecharRecepcaoDireta();
            c.m_recepcaoDireta = false;
        }
        Recepcao(const Recepcao&) = delete;
        Recepcao& operator=(const Recepcao&) = delete;
    } recepcao(*this, alvo, aguarda);

    RespostaPtr resposta;
    for (int envio = 0; envio < 2 && !resposta; ++envio) {
        despachar(alvo, *cmd);
        const std::int64_t inicio = m_relogio->AgoraMs();
        const std::int64_t prazo = inicio + static_cast<std::int64_t>(segundos) * 1000;
        if (!aguarda) return nullptr;
        // The second pass waits for the same identifier, so a late answer to the first
        // transmission still counts.
        TItemEspera item(cmd->Formato, idEsperado(*cmd));
        while (!item.Resposta && m_relogio->AgoraMs() < prazo) {
            RespostaPtr r;
            {
                // Held through the wait, so a stop waits at most for its end.
                std::shared_lock<std::shared_mutex> g(m_chaveLock);
                if (m_comunicador == nullptr || m_parando || m_interrompido)
                    throw EComunicadorVTR1("Comunicação interrompida.");
                const auto resta = static_cast<int>(prazo - m_relogio->AgoraMs());
                // Each failed read releases the lock and goes round again, which rechecks both the
                // stop flags and the deadline.
                if (!m_comunicador->ReceberDireto(alvo, resta, r)) continue;
            }
            item.Aceitar(r);
            // Three times the elapsed time becomes the timeout of later commands, but only if it
            // is shorter: an answer after 40 ms lowers it to 120, and a slow one never raises it.
            const std::int64_t tresVezes = 3 * (m_relogio->AgoraMs() - inicio);
            if (tresVezes < m_timeout) m_timeout = static_cast<int>(tresVezes);
        }
        if (!item.Resposta) ++m_falhas;
        resposta = std::move(item.Resposta);
    }
    cmd.reset();
    if (!resposta) {
        if (ehSincronizacao(formato, codigo)) throw EComunicadorVTR1("Timeout (Sync)");
        throw EComunicadorVTR1(Format("Timeout (cmd %d, %d)", {formato, codigo}));
    }
    verificarStatus(resposta, formato, codigo);
    return resposta;
}

}  // namespace zeda
