#include "ui/main/TFormResumoAtualizacao.h"

#include "ui/common/Mensagens.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zeda {
namespace {

// The order must match the header labels and the strings given to each row in the constructor;
// NUM_COLUNAS, being last, is the column count.
enum Coluna { COL_SERIE, COL_ENDERECO, COL_ANTES, COL_DEPOIS, COL_RESULTADO, NUM_COLUNAS };

// A dash marks a version that is not known, so the cell is not left blank.
QString versao(const std::string& v)
{
    return v.empty() ? QStringLiteral("-") : QString::fromStdString(v);
}

}  // namespace

TFormResumoAtualizacao::TFormResumoAtualizacao(const std::vector<ResumoEquipamento>& resultados, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FormResumoAtualizacao"));
    setWindowTitle(tr("Resultado da atualização"));

    // Counts only runs that both finished and did not fail, the same test that colours a row
    // green: three results with one failed and one aborted give "1 de 3".
    int atualizados = 0;
    for (const ResumoEquipamento& r : resultados)
        atualizados += r.Fim.Concluida && !r.Fim.Falhou ? 1 : 0;
    auto* lblTotal = new QLabel(
        formatMessage(tr("%d de %d equipamentos atualizados."), {atualizados, static_cast<int>(resultados.size())}),
        this);
    lblTotal->setObjectName(QStringLiteral("lblTotal"));

    m_lista = new QTreeWidget(this);
    m_lista->setObjectName(QStringLiteral("lstResumo"));
    m_lista->setRootIsDecorated(false);
    m_lista->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_lista->setHeaderLabels(
        {tr("Equipamento"), tr("Endereço"), tr("Versão anterior"), tr("Versão final"), tr("Resultado")});
    for (const ResumoEquipamento& r : resultados) {
        const ResultadoAtualizacao& res = r.Fim.Resultado;
        auto* linha = new QTreeWidgetItem(m_lista, {r.Serie, r.Endereco, versao(res.VersaoAntes),
                                                    versao(res.VersaoDepois), textoResultado(r.Fim)});
        const bool atualizado = r.Fim.Concluida && !r.Fim.Falhou;
        // Falhou is not tested here, so a finished run marked as failed is still amber when the
        // outcome is Inalterado. An unfinished run is red whatever its outcome.
        const bool inalterado = r.Fim.Concluida && res.Desfecho == DesfechoAtualizacao::Inalterado;
        linha->setForeground(COL_RESULTADO, atualizado ? kVerde : inalterado ? kAmbar : kVermelho);
        // The result can be longer than its column, so the tooltip repeats it in full.
        linha->setToolTip(COL_RESULTADO, linha->text(COL_RESULTADO));
    }
    // The result column is left out: fitting it to a long message would widen the list far beyond
    // the window.
    for (int coluna = 0; coluna < COL_RESULTADO; ++coluna)
        m_lista->resizeColumnToContents(coluna);
    m_lista->setMinimumWidth(640);

    auto* btnCopiar = new QPushButton(tr("&Copiar"), this);
    btnCopiar->setObjectName(QStringLiteral("btnCopiar"));
    btnCopiar->setToolTip(tr("Copia o resultado como texto"));
    btnCopiar->setAutoDefault(false);
    auto* btnFechar = new QPushButton(tr("Fechar"), this);
    btnFechar->setObjectName(QStringLiteral("btnFechar"));
    btnFechar->setDefault(true);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnCopiar);
    botoes->addWidget(btnFechar);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblTotal);
    layout->addWidget(m_lista, 1);
    layout->addLayout(botoes);

    connect(btnCopiar, &QPushButton::clicked, this, guarded([this] { copiar(); }));
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::accept);
}

// Picks a heading from the final state, drops the message lines that the heading or the version
// columns already express, and appends the rest after a dash. For example, EtapaFalha 2 with
// caption "X", step text "A" and message "A\nB" gives "Falhou na etapa 3 (X): A - B".
QString TFormResumoAtualizacao::textoResultado(const FimAtualizacaoJanela& fim)
{
    const ResultadoAtualizacao& r = fim.Resultado;
    // The engine's message, one line per sentence: the cause first, then what
    // was done to bring the device back and the commands still needed.
    QStringList frases = QString::fromStdString(fim.Mensagem).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QString texto;
    if (fim.Concluida && !fim.Falhou) {
        texto = tr("Atualizado");
        // The first line is the new version, shown in its own column.
        if (!frases.isEmpty() && frases.first().toStdString() == r.VersaoDepois) frases.removeFirst();
    } else if (fim.Concluida && r.Desfecho == DesfechoAtualizacao::Inalterado) {
        texto = tr("Inalterado");
        // "The firmware did not change": the two version columns say it.
        if (!frases.isEmpty()) frases.removeFirst();
    } else {
        const bool abortado = !fim.Concluida;
        // An aborted run names the step it was in; a failed one the step that failed.
        const int etapa = abortado || fim.EtapaFalha < 0 ? r.Etapa : fim.EtapaFalha;
        const QString legenda = TFormAtualizaFirmware::legendaEtapa(etapa);
        // A step without a caption is not named; the heading is then the bare word.
        if (legenda.isEmpty()) {
            texto = abortado ? tr("Abortado") : tr("Falhou");
        } else {
            // Steps count from 0 internally and from 1 on screen, hence the + 1.
            texto = formatMessage(abortado ? tr("Abortado na etapa %d (%s)") : tr("Falhou na etapa %d (%s)"),
                                  {etapa + 1, legenda.toStdString()});
        }
        const QString textoEtapa = QString::fromStdString(fim.TextoEtapa);
        // The step's text is added only for a failure with a recorded step; when etapa came from
        // r.Etapa because EtapaFalha is negative, the two differ and the text is left out.
        if (!abortado && fim.EtapaFalha == etapa && !textoEtapa.isEmpty()) {
            texto += QStringLiteral(": ") + textoEtapa;
            // The cause repeats the step's text when the engine had no more to say.
            if (!frases.isEmpty() && frases.first() == textoEtapa) frases.removeFirst();
        }
        // "Interrupted by the user" is what "Abortado" already says.
        if (abortado && !frases.isEmpty()) frases.removeFirst();
    }
    if (!frases.isEmpty()) texto += QStringLiteral(" - ") + frases.join(QLatin1Char(' '));
    return texto;
}

// Builds tab-separated lines, header first, which a spreadsheet can take as columns. All rows are
// included, whatever is selected in the list.
QString TFormResumoAtualizacao::texto() const
{
    QString saida;
    const auto linha = [&saida](const QTreeWidgetItem* item) {
        // A tab follows each column but the last, which ends the line instead.
        for (int coluna = 0; coluna < NUM_COLUNAS; ++coluna)
            saida += item->text(coluna) + QLatin1Char(coluna + 1 < NUM_COLUNAS ? '\t' : '\n');
    };
    linha(m_lista->headerItem());
    for (int i = 0; i < m_lista->topLevelItemCount(); ++i)
        linha(m_lista->topLevelItem(i));
    return saida;
}

void TFormResumoAtualizacao::copiar() const
{
    QApplication::clipboard()->setText(texto());
}

void TFormResumoAtualizacao::mostrar(const std::vector<ResumoEquipamento>& resultados, QWidget* parent)
{
    TFormResumoAtualizacao resumo(resultados, parent);
    resumo.exec();
}

}  // namespace zeda
