/*
 * Reads configuration and status values from one device and shows them in two grids inside a
 * titled group. atualizar empties the grids, sets a title and stops for devices it does not read,
 * and otherwise passes the address to ler, which opens a connection, settles the key and reads the
 * configurations and then the statuses. It returns only when the reads have ended. The title is
 * kept as a state, so a language change can write it again.
 */
#include "ui/main/TVisaoConfigStatus.h"

#include "app/FormasTexto.h"
#include "app/RegistroDriver.h"
#include "protocol/Adaptadores.h"
#include "protocol/TConectorVTR1.h"
#include "support/Format.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QTableWidget>

#include <exception>

namespace zeda {
namespace {

// Sixteen values exactly fill the 4 by 4 grid made in the constructor; a higher count needs more
// rows there.
constexpr int NUM_CONFIGURACOES = 16;
constexpr int NUM_STATUS = 4;

QTableWidget* novaGrade(QWidget* pai, const char* nome, int linhas, int colunas)
{
    auto* grade = new QTableWidget(linhas, colunas, pai);
    grade->setObjectName(QString::fromLatin1(nome));
    grade->horizontalHeader()->hide();
    grade->verticalHeader()->hide();
    grade->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    grade->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade->setSelectionMode(QAbstractItemView::NoSelection);
    grade->setFocusPolicy(Qt::NoFocus);
    return grade;
}

void definirCelula(QTableWidget* grade, int linha, int coluna, const std::string& texto)
{
    // The grid owns the new item and deletes the one it replaces.
    grade->setItem(linha, coluna, new QTableWidgetItem(QString::fromStdString(texto)));
}

// Stops the connection whatever way the reads end.
struct ConexaoIniciada {
    TConectorVTR1& conector;
    // If Iniciar throws, the destructor does not run, so Finalizar is called only for a connection
    // that did start.
    explicit ConexaoIniciada(TConectorVTR1& c) : conector(c) { conector.Iniciar(); }
    ~ConexaoIniciada() { conector.Finalizar(); }
    // A copy would call Finalizar a second time on the same connector.
    ConexaoIniciada(const ConexaoIniciada&) = delete;
    ConexaoIniciada& operator=(const ConexaoIniciada&) = delete;
};

}  // namespace

TVisaoConfigStatus::TVisaoConfigStatus(QWidget* parent) : QGroupBox(parent)
{
    setObjectName(QStringLiteral("grpConfigStatus"));
    m_configuracoes = novaGrade(this, "grdConfiguracoes", 4, 4);
    m_status = novaGrade(this, "grdStatus", NUM_STATUS, 1);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_configuracoes, 4);
    layout->addWidget(m_status, 1);
    setMinimumHeight(4 * fontMetrics().height() + 40);
    tituloPadrao();
}

void TVisaoConfigStatus::tituloPadrao()
{
    definirTitulo(Titulo::Padrao);
}

void TVisaoConfigStatus::definirTitulo(Titulo titulo)
{
    m_titulo = titulo;
    switch (titulo) {
    case Titulo::Padrao:
        setTitle(tr("Configurações"));
        break;
    case Titulo::NaoAplicavel:
        setTitle(tr("N/A"));
        break;
    case Titulo::ServidorDiferente:
        setTitle(tr("Configurações - SERVIDOR DIFERENTE"));
        break;
    case Titulo::ErroAoLer:
        setTitle(tr("Configurações - ERRO AO LER"));
        break;
    }
}

void TVisaoConfigStatus::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) definirTitulo(m_titulo);
    QGroupBox::changeEvent(event);
}

void TVisaoConfigStatus::limpar()
{
    m_configuracoes->clearContents();
    m_status->clearContents();
}

QString TVisaoConfigStatus::ipLocal()
{
    const std::vector<TAdaptador> adaptadores = ListarAdaptadores();
    for (const TAdaptador& a : adaptadores) {
        // With several adapters, the first one listed that is not loopback decides the address.
        if (!a.Loopback) return QString::fromStdString(IPParaTexto(a.Endereco));
    }
    return QStringLiteral("127.0.0.1");
}

void TVisaoConfigStatus::atualizar(const QString& modelo, const QString& endereco, const QString& servidor)
{
    limpar();
    if (modelo.startsWith(QStringLiteral("VT-R3"), Qt::CaseInsensitive)) {
        definirTitulo(Titulo::NaoAplicavel);
        return;
    }
    // Texts are compared, so servidor matches only when written exactly as ipLocal writes an
    // address, without a port.
    if (servidor != ipLocal()) {
        definirTitulo(Titulo::ServidorDiferente);
        return;
    }
    const EnderecoPorta ep = LerEnderecoPorta(endereco.toStdString());
    try {
        ler(ep.IP, ep.Porta);
    } catch (const std::exception&) {
        definirTitulo(Titulo::ErroAoLer);
        // ler may have filled some cells before it threw; they are emptied so that no partial
        // values stand under the error title.
        limpar();
    }
}

void TVisaoConfigStatus::ler(const std::string& ip, std::uint16_t porta)
{
    TConectorVTR1 conector(ip, porta);
    // Declared after conector so that it is destroyed first, which calls Finalizar while the
    // connector still exists.
    ConexaoIniciada iniciada(conector);
    try {
        conector.LerConfiguracao(0);
    } catch (const EComunicadorVTR1&) {
        // Configuration 0 does not exist; its answer only tells whether the
        // device takes the default key. Otherwise the user's password may.
        if (const auto chave = ChaveSenhaEquipamento())
            conector.DefinirChaveConector(ByteSpan(chave->data(), chave->size()));
    }
    for (int n = 1; n <= NUM_CONFIGURACOES; ++n) {
        ValorConfiguracao valor;
        try {
            valor = conector.LerConfiguracao(static_cast<std::uint16_t>(n));
        } catch (const EComunicadorVTR1&) {
            // The first number that fails ends this loop. Cells already written stay, and the
            // statuses are still read.
            break;
        }
        std::string texto = Format("%.2d - %.4x", {n, unsigned{valor.Valor}});
        // The default is added only when it differs: configuration 3 with value 16 and default 32
        // reads "03 - 0010   |   0020", and with default 16 just "03 - 0010".
        if (valor.Padrao != valor.Valor) texto += Format("   |   %.4x", {unsigned{valor.Padrao}});
        // Numbers start at 1 and fill the grid row by row: 6 gives 5 / 4 = 1 and 5 % 4 = 1, the
        // second cell of the second row, and 16 lands in the last cell.
        definirCelula(m_configuracoes, (n - 1) / 4, (n - 1) % 4, texto);
    }
    for (int n = 1; n <= NUM_STATUS; ++n) {
        std::uint16_t status = 0;
        try {
            status = conector.LerStatus(static_cast<std::uint16_t>(n), 0);
        } catch (const EComunicadorVTR1&) {
            // Statuses after the first failed one stay blank, because atualizar emptied the grid
            // beforehand.
            break;
        }
        definirCelula(m_status, n - 1, 0, Format("%.2d - %.4x", {n, unsigned{status}}));
    }
}

}  // namespace zeda
