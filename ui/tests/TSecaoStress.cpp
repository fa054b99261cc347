#include "ui/tests/TSecaoStress.h"

#include "app/ColunasEquipamento.h"
#include "app/ConfiguracaoZEDA.h"
#include "app/FormasTexto.h"
#include "app/ResumoStress.h"
#include "app/TTestDriver.h"
#include "app/TesteStress.h"
#include "ui/common/Mensagens.h"
#include "ui/common/TNotificador.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <chrono>
#include <cmath>

namespace zeda {

namespace {

// The order must match the header labels set in Retraduzir and the column count of 4 set in the
// constructor.
enum Coluna { COLUNA_SERIE, COLUNA_IP, COLUNA_OK, COLUNA_ERRO };

// The dashes stand until the first refresh of a run. Plain text format keeps Qt from reading a
// value as markup.
QLabel* novoValor(QWidget* pai, const char* nome)
{
    auto* l = new QLabel(QStringLiteral("---"), pai);
    l->setObjectName(QString::fromLatin1(nome));
    l->setTextFormat(Qt::PlainText);
    return l;
}

QString texto(const std::string& s)
{
    return QString::fromStdString(s);
}

// Whether an address text names this IP and port.
bool mesmoEndereco(const QString& endereco, const EnderecoPorta& alvo)
{
    // Compares parsed values, not spelling; a text that does not parse matches nothing.
    const EnderecoPorta e = LerEnderecoPorta(endereco.toStdString());
    return e.Valido && e.IP == alvo.IP && e.Porta == alvo.Porta;
}

}  // namespace

TSecaoStress::TSecaoStress(TContextoTestes& contexto, QWidget* parent) : TSecaoTestes(contexto, parent)
{
    setObjectName(QStringLiteral("secStress"));
    m_grupo = new QGroupBox(this);
    m_grupo->setObjectName(QStringLiteral("grpStress"));

    m_botao = new QPushButton(m_grupo);
    m_botao->setObjectName(QStringLiteral("btnStress"));
    m_botao->setCheckable(true);
    // The toggled signal also fires when code calls setChecked, not just on a click, which is why
    // alternar and soltarBotao use a QSignalBlocker.
    connect(m_botao, &QPushButton::toggled, this, guarded([this](bool pressionado) { alternar(pressionado); }));

    const char* const nomesRotulos[] = {"lblStressTaxa", "lblStressOK",    "lblStressErro",
                                        "lblStressRetr", "lblStressTotal", "lblStressTempo"};
    // The index is shared by the names above, the values and percentages below, and the captions
    // in Retraduzir; a new counter has to take the same position in each of them.
    for (int i = 0; i < 6; ++i) {
        m_rotulos[i] = new QLabel(m_grupo);
        m_rotulos[i]->setObjectName(QString::fromLatin1(nomesRotulos[i]));
    }
    m_taxa = novoValor(m_grupo, "lblComandosSegundo");
    m_ok = novoValor(m_grupo, "lblComandosOK");
    m_pctOK = novoValor(m_grupo, "lblPctComandosOK");
    m_erros = novoValor(m_grupo, "lblComandosErro");
    m_pctErros = novoValor(m_grupo, "lblPctComandosErro");
    m_retransmitidos = novoValor(m_grupo, "lblRetransmitidos");
    m_pctRetransmitidos = novoValor(m_grupo, "lblPctRetransmitidos");
    m_total = novoValor(m_grupo, "lblTotalComandos");
    m_decorrido = novoValor(m_grupo, "lblTempoDecorrido");

    m_lista = new QTreeWidget(m_grupo);
    m_lista->setObjectName(QStringLiteral("lsvStress"));
    m_lista->setColumnCount(4);
    m_lista->setRootIsDecorated(false);
    m_lista->setUniformRowHeights(true);
    m_lista->setMinimumHeight(120);
    m_lista->header()->setStretchLastSection(false);

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("tmrStress"));
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, guarded([this] { atualizarDisplay(); }));

    auto* contadores = new QGridLayout;
    QLabel* valores[6] = {m_taxa, m_ok, m_erros, m_retransmitidos, m_total, m_decorrido};
    // A null entry marks a counter without a percentage. Index 1, for example, puts m_ok in column
    // 1 and m_pctOK in column 2, while index 0 leaves column 2 empty.
    QLabel* percentuais[6] = {nullptr, m_pctOK, m_pctErros, m_pctRetransmitidos, nullptr, nullptr};
    for (int i = 0; i < 6; ++i) {
        contadores->addWidget(m_rotulos[i], i, 0);
        contadores->addWidget(valores[i], i, 1);
        if (percentuais[i] != nullptr) contadores->addWidget(percentuais[i], i, 2);
    }
    contadores->setColumnStretch(3, 1);
    auto* esquerda = new QVBoxLayout;
    esquerda->addWidget(m_botao, 0, Qt::AlignLeft);
    esquerda->addLayout(contadores);
    esquerda->addStretch();
    auto* conteudo = new QHBoxLayout(m_grupo);
    conteudo->addLayout(esquerda, 1);
    conteudo->addWidget(m_lista, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grupo);

    // The captions come first so that the header texts count when reconstruirLista fits the
    // columns to their contents.
    Retraduzir();
    reconstruirLista();
}

// Defined here because the header only forward-declares TTesteStress, and unique_ptr needs the
// complete type to delete it.
TSecaoStress::~TSecaoStress() = default;

void TSecaoStress::Retraduzir()
{
    m_grupo->setTitle(tr("Stress"));
    // Follows the button's state, so a language change during a run keeps the stop caption.
    m_botao->setText(m_botao->isChecked() ? tr("Parar") : tr("Iniciar"));
    m_rotulos[0]->setText(tr("Comandos/segundo:"));
    m_rotulos[1]->setText(tr("Comandos OK:"));
    m_rotulos[2]->setText(tr("Comandos Erro:"));
    m_rotulos[3]->setText(tr("retransmitidos:"));
    m_rotulos[4]->setText(tr("Total de comandos:"));
    m_rotulos[5]->setText(tr("Tempo decorrido:"));
    m_lista->setHeaderLabels({tr("N.Série"), tr("IP"), tr("OK"), tr("Erro")});
}

void TSecaoStress::AoAtivar()
{
    reconstruirLista();
}

void TSecaoStress::AoMostrarPagina()
{
    reconstruirLista();
}

void TSecaoStress::AoDesativar()
{
    // The run holds a pointer to the window's connector, so it has to end before that connector
    // stops.
    if (m_botao->isChecked()) parar();
}

void TSecaoStress::AoFechar()
{
    if (m_botao->isChecked()) parar();
}

void TSecaoStress::AoSelecionar()
{
    // The order matters: the rows are brought up to date first, so that a newly known device has a
    // row to tick, and the scroll then looks for that tick.
    reconstruirLista();
    marcarSelecionado();
    rolarParaMarcado();
}

void TSecaoStress::AoNotificar(const TNotificacao& notificacao)
{
    if (notificacao.kind() == KIND_SELECAO) rolarParaMarcado();
}

void TSecaoStress::alternar(bool pressionado)
{
    if (!m_contexto.VerificarComunicacao()) {
        // Without the blocker, putting the button back would emit toggled and enter alternar
        // again, repeating the communication check.
        const QSignalBlocker bloqueio(m_botao);
        m_botao->setChecked(!pressionado);
        return;
    }
    if (pressionado) {
        iniciar();
    } else {
        parar();
    }
}

void TSecaoStress::iniciar()
{
    // Taken from the rows' text, so that the addresses given to the run can be matched with the
    // same column in atualizarDisplay.
    std::vector<std::string> enderecos;
    for (int i = 0; i < m_lista->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* linha = m_lista->topLevelItem(i);
        if (linha->checkState(COLUNA_SERIE) == Qt::Checked) enderecos.push_back(linha->text(COLUNA_IP).toStdString());
    }
    if (enderecos.empty()) {
        // The click has already checked the button; it is released before the message so that it
        // does not show a run that never began.
        soltarBotao();
        showMessage(m_contexto.Janela(), tr("Marque pelo menos um terminal para stress"));
        return;
    }
    // Clears the counts of the previous run, which would otherwise remain on rows that do not take
    // part in this one.
    for (int i = 0; i < m_lista->topLevelItemCount(); ++i) {
        m_lista->topLevelItem(i)->setText(COLUNA_OK, QString());
        m_lista->topLevelItem(i)->setText(COLUNA_ERRO, QString());
    }
    m_contexto.Driver().SetStressFlag(true);
    m_teste = std::make_unique<TTesteStress>(&m_contexto.Conector());
    try {
        m_teste->Iniciar(enderecos);
    } catch (...) {
        // The timer has not been started yet, so releasing the button is enough to undo the start;
        // the exception then goes on to the caller.
        soltarBotao();
        throw;
    }
    m_botao->setText(tr("Parar"));
    m_timer->start();
    // Shows the first figures at once instead of after the timer's first second.
    atualizarDisplay();
}

void TSecaoStress::parar()
{
    // Waits for every worker; a device that no longer answers is given up
    // after a moment, so the window comes back promptly.
    if (m_teste) m_teste->Parar();
    // Follows the wait for the workers, so the last refresh below shows final counts. The run
    // object is kept, and its results stay available until the next start replaces it.
    m_timer->stop();
    soltarBotao();
    if (m_teste) atualizarDisplay();
}

void TSecaoStress::soltarBotao()
{
    // Blocked so that unchecking does not reach alternar, which would call parar again.
    const QSignalBlocker bloqueio(m_botao);
    m_botao->setChecked(false);
    m_botao->setText(tr("Iniciar"));
}

void TSecaoStress::atualizarDisplay()
{
    if (!m_teste) return;
    using namespace std::chrono;
    const auto inicio = m_teste->Inicio();
    const auto agora = system_clock::now();
    // This is wall-clock time, so setting the system clock back during a run can make it negative.
    const double segundos = duration<double>(agora - inicio).count();
    const ContagemStress c = m_teste->Totais();
    const ResumoStress r = ResumirStress(c, segundos);
    m_taxa->setText(texto(r.Taxa));
    m_ok->setText(QString::number(c.OK));
    m_pctOK->setText(QString::number(r.PctOK) + QLatin1Char('%'));
    m_erros->setText(QString::number(c.Erros));
    m_pctErros->setText(QString::number(r.PctErros) + QLatin1Char('%'));
    m_retransmitidos->setText(QString::number(c.Retransmitidos));
    m_pctRetransmitidos->setText(QString::number(r.PctRetransmitidos) + QLatin1Char('%'));
    m_total->setText(QString::number(c.Total));
    const std::string desde =
        TextoInicioStress(DataHoraLocal(inicio), DataHoraLocal(agora), tr("ontem ").toStdString());
    // Clamps a negative time to zero and rounds to whole seconds: 75.6 becomes 76, and -2.0
    // becomes 0.
    m_decorrido->setText(
        texto(TextoDecorridoStress(std::llround(std::max(segundos, 0.0)), desde, tr("(desde %s)").toStdString())));

    // Matches by address text and does not stop at the first hit, so rows that share an address
    // show the same counts. Rows without a result are left untouched.
    for (const ContagemDispositivo& d : m_teste->PorDispositivo()) {
        for (int i = 0; i < m_lista->topLevelItemCount(); ++i) {
            QTreeWidgetItem* linha = m_lista->topLevelItem(i);
            if (linha->text(COLUNA_IP) != texto(d.Endereco)) continue;
            linha->setText(COLUNA_OK, QString::number(d.OK));
            linha->setText(COLUNA_ERRO, QString::number(d.Erros));
        }
    }
    m_lista->resizeColumnToContents(COLUNA_OK);
    m_lista->resizeColumnToContents(COLUNA_ERRO);
}

void TSecaoStress::reconstruirLista()
{
    // The rows stay fixed during a run, because its results are matched against them.
    if (m_botao->isChecked()) return;
    const std::vector<TConfiguracaoVTR1>& conhecidos = m_contexto.DispositivosConhecidos();
    // The size is compared first, and the loop runs only while igual holds, so conhecidos is not
    // indexed past its end. With three devices and two rows, the loop body is not entered.
    bool igual = static_cast<int>(conhecidos.size()) == m_lista->topLevelItemCount();
    for (int i = 0; igual && i < m_lista->topLevelItemCount(); ++i) {
        const TConfiguracaoVTR1& d = conhecidos[static_cast<std::size_t>(i)];
        const QTreeWidgetItem* linha = m_lista->topLevelItem(i);
        igual = linha->text(COLUNA_SERIE) == texto(d.NumSerie) &&
                linha->text(COLUNA_IP) == texto(TextoEndereco(d.EnderecoIP, d.Porta));
    }
    // An unchanged list keeps its ticks, scroll position and the counts of the last run.
    if (igual) return;

    // Saved before clear() deletes the items. A device whose address changed comes back unticked,
    // since the address is the key.
    QStringList marcados;
    for (int i = 0; i < m_lista->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* linha = m_lista->topLevelItem(i);
        if (linha->checkState(COLUNA_SERIE) == Qt::Checked) marcados << linha->text(COLUNA_IP);
    }
    m_lista->clear();
    for (const TConfiguracaoVTR1& d : conhecidos) {
        auto* linha = new QTreeWidgetItem(m_lista);
        linha->setText(COLUNA_SERIE, texto(d.NumSerie));
        linha->setText(COLUNA_IP, texto(TextoEndereco(d.EnderecoIP, d.Porta)));
        linha->setFlags(linha->flags() | Qt::ItemIsUserCheckable);
        linha->setCheckState(COLUNA_SERIE, marcados.contains(linha->text(COLUNA_IP)) ? Qt::Checked : Qt::Unchecked);
    }
    for (int c = 0; c < 4; ++c)
        m_lista->resizeColumnToContents(c);
}

void TSecaoStress::marcarSelecionado()
{
    const EnderecoPorta escolhido = LerEnderecoPorta(m_contexto.EnderecoTexto().toStdString());
    for (int i = 0; i < m_lista->topLevelItemCount(); ++i) {
        QTreeWidgetItem* linha = m_lista->topLevelItem(i);
        // The choice replaces earlier ticks: rows with another address are unticked, and an
        // invalid header address unticks the whole list.
        const bool marcar = escolhido.Valido && mesmoEndereco(linha->text(COLUNA_IP), escolhido);
        linha->setCheckState(COLUNA_SERIE, marcar ? Qt::Checked : Qt::Unchecked);
    }
}

void TSecaoStress::rolarParaMarcado()
{
    for (int i = 0; i < m_lista->topLevelItemCount(); ++i) {
        QTreeWidgetItem* linha = m_lista->topLevelItem(i);
        // Stops at the first ticked row; with none ticked the view stays where it is.
        if (linha->checkState(COLUNA_SERIE) != Qt::Checked) continue;
        m_lista->scrollToItem(linha);
        return;
    }
}

}  // namespace zeda
