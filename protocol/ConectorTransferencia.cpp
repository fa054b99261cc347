// File transfer with VT-R3-family devices: every sub-operation is one
// format-5 code-25 command sent once, and the device's type-10 notifications
// (collected by the connector's TReceptorVXS) are the only confirmation, so
// each operation runs its own schedule of waits and repetitions.

#include <algorithm>
#include <functional>
#include <istream>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>

#include "protocol/TConectorVTR1.h"
#include "protocol/TReceptorVXS.h"
#include "support/Format.h"

namespace zeda {

namespace {

// Sub-operations (the first u16 of the command).
constexpr std::uint16_t SUB_INICIO_UPLOAD = 1;
constexpr std::uint16_t SUB_PEDACO = 2;
constexpr std::uint16_t SUB_ATU_BASE = 3;
constexpr std::uint16_t SUB_FIM_TRANSF = 4;
constexpr std::uint16_t SUB_FIM_ARQUIVO = 5;
constexpr std::uint16_t SUB_INI_ARQ = 6;
constexpr std::uint16_t SUB_PEDIR_PEDACO = 7;
constexpr std::uint16_t SUB_REN_ARQ = 8;
constexpr std::uint16_t SUB_APAG_ARQ = 9;
constexpr std::uint16_t SUB_LISTAR_DIR = 10;
constexpr std::uint16_t SUB_CHAVE = 11;
constexpr std::uint16_t SUB_ATU_BASE_INC = 12;
constexpr std::uint16_t SUB_GERAR_LC = 13;

// Waits of the session opening and of LC generation, before the extra time.
constexpr int ESPERA_INI_TRANS = 1300;
constexpr int ESPERA_GERAR_LC = 300;
constexpr int ESPERA_FIM_GERAR_LC = 300;

// Status word 1: a transfer session is open, an LC file is being generated.
constexpr std::uint16_t STATUS_SESSAO_ABERTA = 0x0F00;
constexpr std::uint16_t STATUS_GERANDO_LC = 0x00F0;
constexpr std::uint16_t STATUS_1 = 1;

constexpr std::uint16_t ERRO_ARQUIVO_INEXISTENTE = 1;

TComandoVTR1 subOperacao(std::uint16_t sub)
{
    TComandoVTR1 cmd(CODIGO_TRANSFERENCIA, 5);
    cmd.AdicionarWord(sub);
    return cmd;
}

// A device file name travels as its text followed by two 0 bytes.
void adicionarNome(TComandoVTR1& cmd, const std::string& nome)
{
    cmd.AdicionarTexto(nome);
    cmd.AdicionarByte(0);
}

// Pieces are counted in 64 bits so a size near 4 GiB does not wrap.
std::uint64_t contarPedacos(std::uint64_t tamanho, std::uint32_t pedaco)
{
    return (tamanho + pedaco - 1) / pedaco;
}

// The piece size comes from the session opening; without it nothing can be
// cut into pieces.
std::uint32_t exigirTamanhoPedaco(const TReceptorVXS& receptor)
{
    const std::uint32_t p = receptor.TamanhoPedaco();
    if (p == 0) throw EComunicadorVTR1("Sessão de transferência não aberta: tamanho de pedaço desconhecido.");
    return p;
}

}  // namespace

// ---- Helpers ----

TReceptorVXS* TConectorVTR1::receptorExistente() const
{
    std::lock_guard<std::mutex> g(m_companheirosLock);
    return m_receptor.get();
}

std::uint64_t TConectorVTR1::enviarSubOperacao(const TComandoVTR1& modelo)
{
    // Held across the send, so the counter still shows the number it took.
    std::lock_guard<std::recursive_mutex> comando(m_lockComando);
    EnviarComando(std::make_unique<TComandoVTR1>(modelo));
    return m_seqComando;
}

void TConectorVTR1::repetirSubOperacao(const TComandoVTR1& modelo, std::uint64_t numero)
{
    TComandoVTR1 cmd(modelo);
    cmd.Sequencia = numero;
    std::lock_guard<std::recursive_mutex> comando(m_lockComando);
    std::unique_lock<std::recursive_mutex> pacote(m_lockPacote, std::defer_lock);
    cmd.Pacote = ProximoPacote(pacote);
    despachar(IP(), cmd);
}

void TConectorVTR1::configurarAgenda(TRetransmissor& agenda)
{
    agenda.Configurar(m_timeout);
    agenda.GarantirEspera(TRetransmissor::EsperaCompleta(m_timeout));
}

void TConectorVTR1::enviarEAguardar(const TComandoVTR1& modelo, std::uint16_t conjunto, const std::string& rotulo,
                                    TRetransmissor& agenda, const std::function<bool()>& aceito)
{
    TReceptorVXS& receptor = Receptor();
    std::optional<std::uint64_t> numero;
    for (;;) {
        try {
            if (!numero) {
                receptor.PrepararEspera(0);
                numero = enviarSubOperacao(modelo);
            } else {
                repetirSubOperacao(modelo, *numero);
            }
            agenda.MarcarEnvio();
            std::int64_t t = agenda.Prazo;
            do {
                const std::int64_t inicio = m_relogio->AgoraMs();
                receptor.AguardarNotificacao(conjunto, static_cast<int>(t), rotulo);
                t = std::max<std::int64_t>(0, t - (m_relogio->AgoraMs() - inicio));
            } while (aceito && !aceito());
            agenda.RegistrarResposta();
            m_tempoResposta = agenda.TempoMedido;
            return;
        } catch (const EComunicadorVTR1&) {
            agenda.Falhou();
            if (!agenda.TemTentativas()) throw;
        }
    }
}

void TConectorVTR1::enviarFimArquivo()
{
    enviarSubOperacao(subOperacao(SUB_FIM_ARQUIVO));
}

void TConectorVTR1::notificarProgresso(std::uint32_t feitos, std::uint32_t total)
{
    EventoProgresso evento;
    {
        std::lock_guard<std::mutex> g(m_eventosLock);
        evento = m_onProgresso;
    }
    if (evento) evento(*this, feitos, total);
}

void TConectorVTR1::operacaoCurta(const TComandoVTR1& modelo, std::uint16_t conjunto, const std::string& rotulo)
{
    TRetransmissor agenda(*m_relogio, m_tempoResposta);
    configurarAgenda(agenda);
    enviarEAguardar(modelo, conjunto, rotulo, agenda);
}

// ---- Session ----

void TConectorVTR1::IniTrans()
{
    if (!Sincronizado()) Sincronizar(5, CODIGO_TRANSFERENCIA);
    // A session left open by an earlier run would refuse the new one.
    enviarSubOperacao(subOperacao(SUB_FIM_TRANSF));
    TReceptorVXS& receptor = Receptor();
    receptor.PrepararEspera(Timeout());
    AlterarModo(MODO_TRANSFERENCIA);
    receptor.AguardarNotificacao(VXS_ESPERA_SESSAO, ESPERA_INI_TRANS, "IniTrans");
}

void TConectorVTR1::FimTransf()
{
    TReceptorVXS& receptor = Receptor();
    try {
        // Only a look: the extra time of an earlier wait must not make it one.
        receptor.DefinirTempoExtra(0);
        receptor.AguardarNotificacao(VXS_ESPERA_FIM_SESSAO, 0, "FimTransf(0)");
        return;  // the device has closed the session already
    } catch (const EComunicadorVTR1&) {
    }
    if (!Sincronizado()) Sincronizar(5, CODIGO_TRANSFERENCIA);
    receptor.PrepararEspera(0);
    operacaoCurta(subOperacao(SUB_FIM_TRANSF), VXS_ESPERA_FIM_SESSAO, "FimTransf");
}

// ---- Upload ----

void TConectorVTR1::EnviarArquivo(std::istream& origem, const std::string& nome, std::uint32_t tamanho)
{
    TReceptorVXS& receptor = Receptor();
    const std::uint32_t p = exigirTamanhoPedaco(receptor);
    const std::uint64_t numPedacos = contarPedacos(tamanho, p);

    std::int64_t indPedaco = 0;
    std::int64_t indPedacoLido = -1;
    std::uint32_t restante = tamanho;
    Bytes atual;
    Bytes anterior;
    // The piece the device asked for, chosen at the end of the last answered
    // cycle; none when that cycle failed or ended without a request.
    const Bytes* escolhido = nullptr;

    receptor.DefinirNomeArquivo(nome);
    m_cancelado = false;
    TRetransmissor agenda(*m_relogio, m_tempoResposta);
    configurarAgenda(agenda);
    notificarProgresso(0, tamanho);
    // The last sub-operation sent and its number: a wait that runs out
    // sends it again as a repeat (the start or a piece may have been lost).
    std::optional<std::pair<TComandoVTR1, std::uint64_t>> ultimo;

    while (agenda.TemTentativas()) {
        try {
            // 1. Send: the start, the piece asked for, or after a wait that
            // timed out the last of them again.
            if (indPedacoLido == -1) {
                receptor.DefinirSequenciaEsperada(VXS_SEQUENCIA_NENHUMA);
                receptor.PrepararEspera(Timeout());
                TComandoVTR1 cmd = subOperacao(SUB_INICIO_UPLOAD);
                cmd.AdicionarDWord(tamanho);
                cmd.AdicionarDWord(tamanho);
                cmd.AdicionarWord(0);
                adicionarNome(cmd, nome);
                ultimo.emplace(cmd, enviarSubOperacao(cmd));
                agenda.MarcarEnvio();
            } else if (escolhido != nullptr) {
                TComandoVTR1 cmd = subOperacao(SUB_PEDACO);
                cmd.AdicionarWord(receptor.Sequencia());
                cmd.AdicionarDWord(static_cast<std::uint32_t>(indPedaco));
                cmd.AdicionarWord(static_cast<std::uint16_t>(escolhido->size()));
                cmd.AdicionarBytes(*escolhido);
                ultimo.emplace(cmd, enviarSubOperacao(cmd));
                agenda.MarcarEnvio();
                escolhido = nullptr;
            } else if (ultimo) {
                repetirSubOperacao(ultimo->first, ultimo->second);
                agenda.MarcarEnvio();
            }

            // 2. Read ahead the piece after the one asked for.
            if (indPedaco + 1 > indPedacoLido) {
                const bool primeira = indPedacoLido == -1;
                const std::uint32_t n = std::min(restante, p);
                Bytes lido(n);
                if (n > 0) {
                    origem.clear();
                    origem.seekg(primeira ? 0 : static_cast<std::streamoff>(indPedaco + 1) * p);
                    origem.read(reinterpret_cast<char*>(lido.data()), n);
                    // A stream shorter than the size given would put garbage
                    // into the device's file.
                    if (!origem || static_cast<std::uint32_t>(origem.gcount()) != n)
                        throw std::runtime_error(Format("Erro lendo o arquivo '%s' para envio.", {nome}));
                }
                anterior = std::move(atual);
                atual = std::move(lido);
                restante -= n;
                indPedacoLido = primeira ? 0 : indPedaco + 1;
            }

            // 3. Wait for the device.
            receptor.AguardarNotificacao(VXS_ESPERA_UPLOAD, agenda.Prazo, "piece " + std::to_string(indPedaco));
            if (receptor.Recebeu(VXS_ERRO_ARQUIVO))
                throw EComunicadorVTR1(Format("Erro enviando arquivo: %d", {receptor.Status()}));
            const std::uint16_t sequencia = receptor.Sequencia();
            if (receptor.SequenciaEsperada() == VXS_SEQUENCIA_NENHUMA) {
                receptor.DefinirSequenciaEsperada(sequencia);
            } else if (sequencia != receptor.SequenciaEsperada()) {
                throw EComunicadorVTR1(
                    Format("Erro de transferência no arquivo '%s': sequencial %d não confere com %d.",
                           {receptor.NomeArquivo(), sequencia, receptor.SequenciaEsperada()}));
            }
            const bool pedido = receptor.Recebeu(VXS_PEDIDO_PEDACO_ARQUIVO);
            if (pedido) indPedaco = receptor.IndicePedaco();

            // 4. Every answered cycle starts a fresh schedule from the
            // measured round trip.
            agenda.RegistrarResposta();
            m_tempoResposta = agenda.TempoMedido;
            agenda.Dica = agenda.TempoMedido;
            configurarAgenda(agenda);

            notificarProgresso(tamanho - restante, tamanho);
            if (m_cancelado) {
                enviarFimArquivo();
                return;
            }
            if (!pedido) break;  // the device has the whole file

            // 7. Only the loaded piece or the one before it can be sent.
            if (static_cast<std::uint64_t>(indPedaco) >= numPedacos)
                throw EComunicadorVTR1(Format("Erro upload arquivo '%s': pediu pedaço %d.", {nome, indPedaco}));
            if (indPedaco == indPedacoLido - 1) {
                escolhido = &anterior;
            } else if (indPedaco == indPedacoLido) {
                escolhido = &atual;
            } else {
                throw EComunicadorVTR1(
                    Format("Erro upload arquivo '%s' pedaço %d (esperado %d).", {nome, indPedaco, indPedacoLido}));
            }
        } catch (const EComunicadorVTR1&) {
            agenda.Falhou();
            if (!agenda.TemTentativas()) throw;
        }
    }
    notificarProgresso(tamanho, tamanho);
}

// ---- Download and listing ----

void TConectorVTR1::IniArq(const std::string& nome)
{
    TComandoVTR1 cmd = subOperacao(SUB_INI_ARQ);
    cmd.AdicionarWord(0);
    adicionarNome(cmd, nome);
    operacaoCurta(cmd, VXS_ESPERA_ARQUIVO, "IniArq");
}

std::uint32_t TConectorVTR1::ReceberArquivo(std::ostream& destino, const std::string& nome)
{
    IniArq(nome);
    TReceptorVXS& receptor = Receptor();
    if (receptor.Recebeu(VXS_ERRO_ARQUIVO)) {
        const std::uint16_t status = receptor.Status();
        if (status == ERRO_ARQUIVO_INEXISTENTE) return 0;
        throw EComunicadorVTR1(Format("Erro download arquivo '%s': status %d.", {nome, status}));
    }
    const std::string anunciado = receptor.NomeArquivo();
    if (anunciado != nome)
        throw EComunicadorVTR1(Format("Erro download arquivo '%s': nome diferente: '%s'.", {nome, anunciado}));
    return ReceberPedacos(destino);
}

std::uint32_t TConectorVTR1::ListarDir(std::ostream& destino)
{
    TComandoVTR1 cmd = subOperacao(SUB_LISTAR_DIR);
    cmd.AdicionarWord(1);
    operacaoCurta(cmd, VXS_ESPERA_ARQUIVO, "ListarDir");
    TReceptorVXS& receptor = Receptor();
    if (receptor.Recebeu(VXS_ERRO_ARQUIVO)) throw EComunicadorVTR1(Format("Erro dir: status %d.", {receptor.Status()}));
    return ReceberPedacos(destino);
}

std::uint32_t TConectorVTR1::ReceberPedacos(std::ostream& destino)
{
    TReceptorVXS& receptor = Receptor();
    const std::uint32_t total = receptor.TamanhoArquivo();
    const std::uint32_t p = exigirTamanhoPedaco(receptor);
    const std::uint16_t sequencia = receptor.Sequencia();
    m_cancelado = false;
    notificarProgresso(0, total);
    // Cancelled before the first piece: CancelarTransferencia has already
    // told the device, which answers no piece request after that.
    if (m_cancelado) return 0;
    const std::uint64_t numPedacos = contarPedacos(total, p);
    TRetransmissor agenda(*m_relogio, m_tempoResposta);
    configurarAgenda(agenda);
    std::uint32_t restante = total;

    for (std::uint64_t i = 0; i < numPedacos; ++i) {
        try {
            TComandoVTR1 cmd = subOperacao(SUB_PEDIR_PEDACO);
            cmd.AdicionarWord(sequencia);
            cmd.AdicionarDWord(static_cast<std::uint32_t>(i));
            // An error or another piece ends one wait only; the time left
            // keeps running.
            const std::uint16_t indice = static_cast<std::uint16_t>(i & 0xFFFF);
            enviarEAguardar(cmd, VXS_ESPERA_PEDACO, "pedir " + std::to_string(i), agenda,
                            [&] { return receptor.Recebeu(VXS_PEDACO_ARQUIVO) && receptor.IndicePedaco() == indice; });
            agenda.Dica = agenda.TempoMedido;
            configurarAgenda(agenda);

            const Bytes dados = receptor.Dados();
            const auto n = static_cast<std::uint32_t>(std::min<std::size_t>(restante, dados.size()));
            destino.write(reinterpret_cast<const char*>(dados.data()), n);
            if (!destino) throw std::runtime_error("Erro gravando o arquivo recebido.");
            restante -= n;
            notificarProgresso(total - restante, total);
            if (m_cancelado) return total - restante;
        } catch (...) {
            enviarFimArquivo();
            throw;
        }
    }
    enviarFimArquivo();
    notificarProgresso(total, total);
    // A device piece shorter than its share leaves bytes missing; the count
    // says so instead of claiming the whole file.
    return total - restante;
}

// ---- File operations ----

void TConectorVTR1::ApagArq(const std::string& nome)
{
    TComandoVTR1 cmd = subOperacao(SUB_APAG_ARQ);
    cmd.AdicionarWord(0);
    adicionarNome(cmd, nome);
    operacaoCurta(cmd, VXS_ESPERA_COMANDO, "ApagArq");
    const std::uint16_t status = Receptor().Status();
    if (status != 0) throw EComunicadorVTR1(Format("Command status %d", {status}));
}

void TConectorVTR1::RenArq(const std::string& antigo, const std::string& novo)
{
    TComandoVTR1 cmd = subOperacao(SUB_REN_ARQ);
    cmd.AdicionarWord(0);
    cmd.AdicionarTexto(antigo);
    adicionarNome(cmd, novo);
    operacaoCurta(cmd, VXS_ESPERA_COMANDO, "RenArq");
    const std::uint16_t status = Receptor().Status();
    if (status != 0) throw EComunicadorVTR1(Format("Command status %d", {status}));
}

void TConectorVTR1::AtuBase()
{
    operacaoCurta(subOperacao(SUB_ATU_BASE), VXS_ESPERA_BASE, "AtuBase");
}

void TConectorVTR1::AtuBaseInc()
{
    operacaoCurta(subOperacao(SUB_ATU_BASE_INC), VXS_ESPERA_BASE, "AtuBaseInc");
}

// ---- LC generation ----

void TConectorVTR1::GerarLC(std::uint16_t formato)
{
    TReceptorVXS& receptor = Receptor();
    receptor.PrepararEspera(Timeout());
    TComandoVTR1 cmd = subOperacao(SUB_GERAR_LC);
    cmd.AdicionarWord(formato);
    enviarSubOperacao(cmd);
    receptor.AguardarNotificacao(VXS_ESPERA_GERACAO, ESPERA_GERAR_LC, "GerarLC");
    // The status belongs to this command only when the device answered with
    // ComandoExecutado; InicioGeracao carries none.
    if (receptor.Recebeu(VXS_COMANDO_EXECUTADO) && receptor.Status() != 0)
        throw EComunicadorVTR1(Format("Command status %d", {receptor.Status()}));
}

bool TConectorVTR1::FimGerarLC(int tempoMs)
{
    const std::int64_t inicio = m_relogio->AgoraMs();
    TReceptorVXS& receptor = Receptor();
    const int espera = tempoMs == 0 ? ESPERA_FIM_GERAR_LC : tempoMs;
    do {
        if (!receptor.Fim()) {
            try {
                receptor.AguardarNotificacao(VXS_ESPERA_PROGRESSO, espera, "FimGerarLC");
            } catch (const EComunicadorVTR1&) {
                // No news within the wait: the status word tells whether the
                // device is still generating.
            }
        }
        if (!receptor.Fim()) {
            try {
                if ((LerStatus(STATUS_1) & STATUS_GERANDO_LC) == 0) break;
            } catch (const EComunicadorVTR1&) {
            }
        }
    } while (!receptor.Fim() && m_relogio->AgoraMs() - inicio <= tempoMs);
    return receptor.Fim();
}

std::uint32_t TConectorVTR1::TemplatesAceitos() const
{
    const TReceptorVXS* receptor = receptorExistente();
    return receptor != nullptr ? receptor->TemplatesAceitos() : 0;
}

std::uint32_t TConectorVTR1::TemplatesRecusados() const
{
    const TReceptorVXS* receptor = receptorExistente();
    return receptor != nullptr ? receptor->TemplatesRecusados() : 0;
}

int TConectorVTR1::PercentualLC() const
{
    const TReceptorVXS* receptor = receptorExistente();
    if (receptor == nullptr) return 0;
    const std::uint64_t total = receptor->TamanhoArquivo();
    if (total == 0) return 0;
    const std::uint64_t feitos =
        static_cast<std::uint64_t>(receptor->TemplatesAceitos()) + receptor->TemplatesRecusados();
    return static_cast<int>(feitos * 100 / total);
}

// ---- Cancel and key ----

void TConectorVTR1::CancelarTransferencia()
{
    m_cancelado = true;
    enviarFimArquivo();
}

void TConectorVTR1::AlterarChaveTransferencia(ByteSpan chave)
{
    if (chave.size() != std::tuple_size_v<Chave>) throw EComunicadorVTR1("Invalid key");
    const bool abrir = (LerStatus(STATUS_1) & STATUS_SESSAO_ABERTA) == 0;
    if (abrir) IniTrans();

    Chave nova{};
    std::copy(chave.begin(), chave.end(), nova.begin());
    TComandoVTR1 cmd = subOperacao(SUB_CHAVE);
    cmd.AdicionarWord(0);
    cmd.AdicionarBytes(chave);
    // The device switches keys after this command; the connector follows
    // right after the next command that awaits an answer has left.
    const ChaveGuardada guardada = guardarChave();
    DefinirChavePendente(nova);
    try {
        enviarSubOperacao(cmd);
    } catch (...) {
        restaurarChave(guardada);
        throw;
    }
    if (abrir) FimTransf();
}

}  // namespace zeda
