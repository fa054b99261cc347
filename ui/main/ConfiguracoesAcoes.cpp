// The configurations window's device operations: pointing the connection at
// a device, the server takeover around every exchange, reading, writing one
// configuration or the marked ones to one device or all of them, and reading
// every device for the fleet view.

#include "ui/main/TFormConfiguracoes.h"

#include "app/ComparacaoFrota.h"
#include "app/FormasTexto.h"
#include "app/RegistroDriver.h"
#include "app/TomadaServidor.h"
#include "protocol/TConectorVTR1.h"
#include "support/Format.h"
#include "ui/common/Mensagens.h"
#include "ui/main/EsperaLocal.h"
#include "ui/main/TFormComparacaoFrota.h"
#include "ui/main/TFormConfirmacao.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace zeda {
namespace {

constexpr std::int64_t VALOR_MAXIMO = 0xFFFF;

// The value of a row's decimal edit as the device takes it.
std::uint16_t valorDoTexto(const QString& texto)
{
    std::int64_t valor = 0;
    if (!LerInteiro(texto.trimmed().toStdString(), valor)) {
        throw std::invalid_argument(Format("\"%s\" não é um número inteiro válido.", {texto.toStdString()}));
    }
    // The device keeps 16 bits: a larger number would be cut silently.
    if (valor < 0 || valor > VALOR_MAXIMO) {
        throw std::out_of_range(Format("O valor %d está fora da faixa de 0 a 65535.", {static_cast<long long>(valor)}));
    }
    return static_cast<std::uint16_t>(valor);
}

// Shows the value twice, in decimal and in hexadecimal. It touches no widget, so escreverConjunto
// can build these lines on the worker thread.
std::string linhaAlterou(const std::string& serie, int n, std::uint16_t valor)
{
    return Format("%s: alterou config. %d: valor %d (%.04x)", {serie, n, int{valor}, int{valor}});
}

std::string linhaErro(const std::string& serie, int n, const std::string& mensagem)
{
    return Format("ERRO %s alterando config. %d: %s", {serie, n, mensagem});
}

std::uint16_t flagsDe(bool permanente)
{
    return permanente ? FLAG_PERMANENTE : FLAG_ATE_REINICIAR;
}

}  // namespace

// Makes m_conexao talk to this device, reusing a started connection when the address is the same.
// Otherwise the old connection is ended before the new one is created. An address that cannot be
// parsed throws.
void TFormConfiguracoes::apontar(const DispositivoConfiguracao& dispositivo)
{
    // Set before the early return: even when the connection is reused, the next server takeover
    // must name this device's serial.
    m_serieAtual = dispositivo.Serie;
    if (m_conexao && m_conexao->Iniciado() && m_enderecoConexao == dispositivo.Endereco) return;
    if (m_conexao) m_conexao->Finalizar();
    const EnderecoPorta ep = LerEnderecoPorta(dispositivo.Endereco);
    if (!ep.Valido) throw std::invalid_argument(Format("Endereço inválido: %s", {dispositivo.Endereco}));
    m_conexao = std::make_unique<TConectorVTR1>(ep.IP, ep.Porta);
    m_enderecoConexao = dispositivo.Endereco;
    // A new connection has not been given the password's key yet, so executarNoEquipamento and
    // lerFrota may try it once again.
    m_chaveSenha = false;
    m_conexao->Iniciar();
}

// Points the connection at the device chosen in the combo box. With a single device the connection
// is left as it stands. No selection (index -1) counts as the first device, so the list must not
// be empty.
void TFormConfiguracoes::selecionarDispositivo()
{
    if (!m_multiplo) return;
    const int indice = std::max(0, m_cboNumSerie->currentIndex());
    apontar(m_dispositivos[static_cast<std::size_t>(indice)]);
}

// Runs `operacao` on a worker thread between taking the server over and giving it back, and
// returns when it has ended; its exceptions come out here. The operation must not touch widgets.
// m_conexao is used unchecked, so apontar must have succeeded before.
void TFormConfiguracoes::executarNoEquipamento(const std::function<void(TConectorVTR1& conexao)>& operacao)
{
    TConectorVTR1& conexao = *m_conexao;
    const std::string serie = m_serieAtual;
    auto executar = [&] {
        ExecutarAguardando([&] {
            EquipamentoConector equipamento(conexao);
            TTomadaServidor tomada(equipamento, serie);
            tomada.Executar([&] { operacao(conexao); });
        });
    };
    try {
        executar();
    } catch (const EComunicadorVTR1&) {
        // A device protected by the password the user entered answers only
        // under its key.
        const std::optional<Chave> chave = ChaveSenhaEquipamento();
        // One retry at most: without a password, or with its key already set on this connection,
        // the first error goes on to the caller.
        if (!chave || m_chaveSenha) throw;
        conexao.DefinirChaveConector(ByteSpan(chave->data(), chave->size()));
        m_chaveSenha = true;
        // The operation starts again from its beginning, so one that collects results must clear
        // them first, as lerTodas and escreverConjunto do.
        executar();
    }
}

// The worker only fills `valor`; the row is written after the wait, on the interface thread. A
// failed read throws before that, so the row keeps its old text.
void TFormConfiguracoes::ler(int n)
{
    selecionarDispositivo();
    std::uint16_t valor = 0;
    executarNoEquipamento([&](TConectorVTR1& c) { valor = c.LerConfiguracao(static_cast<std::uint16_t>(n)).Valor; });
    escreverLinha(n, valor);
}

void TFormConfiguracoes::lerTodas()
{
    selecionarDispositivo();
    std::vector<std::uint16_t> valores;
    std::exception_ptr erro;
    try {
        executarNoEquipamento([&](TConectorVTR1& c) {
            // A retry under the password's key calls this again; without the clear, the rows of
            // the first try would shift those of the second.
            valores.clear();
            for (int n = 1; n <= NUM_LINHAS; ++n)
                valores.push_back(c.LerConfiguracao(static_cast<std::uint16_t>(n)).Valor);
        });
    } catch (...) {
        // Held back so that the rows already read can be shown before the caller learns of the
        // failure.
        erro = std::current_exception();
    }
    // The rows read before a failure keep what was read.
    for (std::size_t i = 0; i < valores.size(); ++i)
        escreverLinha(static_cast<int>(i + 1), valores[i]);
    if (erro) std::rethrow_exception(erro);
}

// Writes one row's value to the current device or, after a confirmation, to each device in turn.
// With one device an error goes to the caller; with several it becomes a log line and the
// remaining devices are still tried.
void TFormConfiguracoes::escrever(int n, bool permanente)
{
    // Read before the question and before any exchange: an invalid text throws with nothing sent,
    // and the worker needs no access to the edit. Rows are numbered from 1, the vector from 0.
    const std::uint16_t valor = valorDoTexto(m_linhas[static_cast<std::size_t>(n - 1)].decimal->text());
    const std::uint16_t flags = flagsDe(permanente);
    auto alterar = [&](TConectorVTR1& c) { c.AlterarConfiguracao(static_cast<std::uint16_t>(n), valor, flags); };
    if (!m_multiplo) {
        executarNoEquipamento(alterar);
        return;
    }
    const QString verbo = permanente ? tr("Salvar") : tr("Alterar");
    if (!TFormConfirmacao::ask(
            formatMessage(tr("%s esta configuração para todos os equipamentos?"), {verbo.toStdString()})))
        return;
    m_mmoLog->clear();
    bool falhou = false;
    for (const DispositivoConfiguracao& d : m_dispositivos) {
        try {
            // Inside the try, so a device with an invalid address costs only its own log line.
            apontar(d);
            executarNoEquipamento(alterar);
            adicionarLog(QString::fromStdString(linhaAlterou(d.Serie, n, valor)));
        } catch (const std::exception& e) {
            adicionarLog(QString::fromStdString(linhaErro(d.Serie, n, e.what())));
            falhou = true;
        }
    }
    if (falhou) {
        abrirLog();
        showMessage(this, tr("Houve erros na atualização."));
    }
}

// Writes all the marked rows after a single confirmation. Nothing is cleared or sent when no row
// is marked or the user declines.
void TFormConfiguracoes::escreverMarcadas(bool permanente)
{
    std::vector<int> marcadas;
    for (int n = 1; n <= NUM_LINHAS; ++n) {
        if (m_linhas[static_cast<std::size_t>(n - 1)].marca->isChecked()) marcadas.push_back(n);
    }
    if (marcadas.empty()) {
        showMessage(this, tr("Marque pelo menos uma configuração para alterar."));
        return;
    }
    const std::string verbo = (permanente ? tr("Salvar") : tr("Alterar")).toStdString();
    const QString pergunta =
        m_multiplo ? formatMessage(tr("%s todas as configurações marcadas para todos os equipamentos?"), {verbo})
                   : formatMessage(tr("%s todas as configurações marcadas?"), {verbo});
    if (!TFormConfirmacao::ask(pergunta)) return;
    m_mmoLog->clear();
    bool ok = true;
    if (m_multiplo) {
        for (const DispositivoConfiguracao& d : m_dispositivos) {
            try {
                apontar(d);
            } catch (const std::exception& e) {
                // The device could not be reached for any of the marked rows, so each one gets its
                // own error line, as when the takeover fails in escreverConjunto.
                for (int n : marcadas)
                    adicionarLog(QString::fromStdString(linhaErro(d.Serie, n, e.what())));
                ok = false;
                continue;
            }
            // The call stands before `&& ok` on purpose: the other way round, one failed device
            // would make the short circuit skip all those after it.
            ok = escreverConjunto(marcadas, flagsDe(permanente)) && ok;
        }
    } else {
        ok = escreverConjunto(marcadas, flagsDe(permanente));
    }
    if (!ok) {
        abrirLog();
        showMessage(this, tr("Houve erros na atualização."));
    }
}

// Writes the marked rows to the current device in one takeover and returns true when every step
// succeeded. Failures do not leave as exceptions: they become log lines and a false result.
bool TFormConfiguracoes::escreverConjunto(const std::vector<int>& marcadas, std::uint16_t flags)
{
    // What to write, read from the rows before the worker starts.
    struct Item {
        int n = 0;
        std::optional<std::uint16_t> valor;
        std::string problema;
    };
    std::vector<Item> itens;
    for (int n : marcadas) {
        Item item{n, std::nullopt, {}};
        try {
            item.valor = valorDoTexto(m_linhas[static_cast<std::size_t>(n - 1)].decimal->text());
        } catch (const std::exception& e) {
            // A bad text is kept as this row's problem, so the other marked rows are still
            // written.
            item.problema = e.what();
        }
        itens.push_back(std::move(item));
    }

    const std::string serie = m_serieAtual;
    std::vector<std::string> linhas;
    bool ok = true;
    // Tells the two outer failures apart: the worker sets it as soon as the operation is entered,
    // which happens only once the takeover has been done.
    bool comecou = false;
    try {
        executarNoEquipamento([&](TConectorVTR1& c) {
            comecou = true;
            linhas.clear();
            ok = true;
            for (const Item& item : itens) {
                try {
                    // Thrown only to reach the catch below, which logs a bad text in the same way
                    // as a refusal by the device.
                    if (!item.valor) throw std::invalid_argument(item.problema);
                    c.AlterarConfiguracao(static_cast<std::uint16_t>(item.n), *item.valor, flags);
                    linhas.push_back(linhaAlterou(serie, item.n, *item.valor));
                } catch (const std::exception& e) {
                    linhas.push_back(linhaErro(serie, item.n, e.what()));
                    ok = false;
                }
            }
        });
    } catch (const std::exception& e) {
        ok = false;
        if (comecou) {
            // Everything was tried; giving the server back failed.
            linhas.push_back(Format("ERRO %s: %s", {serie, std::string(e.what())}));
        } else {
            // The takeover failed: nothing was written.
            for (const Item& item : itens)
                linhas.push_back(linhaErro(serie, item.n, e.what()));
        }
    }
    // The lines were gathered in a plain vector because the log is a widget; the worker has ended
    // by now.
    for (const std::string& linha : linhas)
        adicionarLog(QString::fromStdString(linha));
    return ok;
}

// Reads every device in turn and returns one entry for each, in the list's order, including those
// that failed. The connection stays on the last device it was pointed at; with several devices,
// ler and lerTodas point it back to the chosen one.
std::vector<LeituraFrota> TFormConfiguracoes::lerFrota()
{
    std::vector<LeituraFrota> leituras;
    for (const DispositivoConfiguracao& d : m_dispositivos) {
        LeituraFrota leitura;
        leitura.Rotulo = d.Serie;
        try {
            apontar(d);
            TConectorVTR1& conexao = *m_conexao;
            auto lerTudo = [&] {
                ExecutarAguardando([&] {
                    EquipamentoConector equipamento(conexao);
                    LerConfiguracoesFrota(
                        equipamento, d.Serie,
                        [&conexao](int n) { return conexao.LerConfiguracao(static_cast<std::uint16_t>(n)).Valor; },
                        leitura);
                });
            };
            lerTudo();
            const std::optional<Chave> chave = ChaveSenhaEquipamento();
            // LerConfiguracoesFrota records failures in `leitura`, so the retry under the
            // password's key is decided from the result, not from an exception as in
            // executarNoEquipamento.
            if (leitura.Falhou() && chave && !m_chaveSenha) {
                conexao.DefinirChaveConector(ByteSpan(chave->data(), chave->size()));
                m_chaveSenha = true;
                lerTudo();
            }
        } catch (const std::exception& e) {
            leitura.Erro = e.what();
        }
        leituras.push_back(std::move(leitura));
    }
    return leituras;
}

// All readings are complete before the comparison window opens, so the window itself needs no
// connection.
void TFormConfiguracoes::comparar()
{
    const std::vector<LeituraFrota> leituras = lerFrota();
    TFormComparacaoFrota janela(leituras, this);
    janela.exec();
}

}  // namespace zeda
