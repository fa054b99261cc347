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

const QColor kVerde(0, 128, 0);
const QColor kVermelho(200, 0, 0);

}  // namespace

TFormResumoAtualizacao::TFormResumoAtualizacao(const std::vector<ResumoEquipamento>& resultados, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FormResumoAtualizacao"));
    setWindowTitle(tr("Resultado da atualização"));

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
    m_lista->setHeaderLabels({tr("Equipamento"), tr("Endereço"), tr("Resultado")});
    for (const ResumoEquipamento& r : resultados) {
        auto* linha = new QTreeWidgetItem(m_lista, {r.Serie, r.Endereco, textoResultado(r.Fim)});
        linha->setForeground(2, r.Fim.Concluida && !r.Fim.Falhou ? kVerde : kVermelho);
        linha->setToolTip(2, linha->text(2));
    }
    for (int coluna = 0; coluna < 2; ++coluna)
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

QString TFormResumoAtualizacao::textoResultado(const FimAtualizacaoJanela& fim)
{
    const QString mensagem = QString::fromStdString(fim.Mensagem);
    if (fim.Concluida && !fim.Falhou) {
        return mensagem.isEmpty() ? tr("Atualizado") : formatMessage(tr("Atualizado - versão %s"), {fim.Mensagem});
    }
    QString texto = fim.Concluida ? tr("Falhou") : tr("Abortado");
    if (fim.EtapaFalha >= 0) {
        texto += QStringLiteral(": ") + TFormAtualizaFirmware::legendaEtapa(fim.EtapaFalha);
        const QString etapa = QString::fromStdString(fim.TextoEtapa);
        if (!etapa.isEmpty()) texto += QLatin1Char(' ') + etapa;
    }
    // The final message says more than the step's text when they differ (the
    // firmware not sent, the readers lost after the update).
    if (fim.Concluida && !mensagem.isEmpty() && mensagem.toStdString() != fim.TextoEtapa)
        texto += QStringLiteral(" - ") + mensagem;
    return texto;
}

QString TFormResumoAtualizacao::texto() const
{
    QString saida;
    const QTreeWidgetItem* cabecalho = m_lista->headerItem();
    saida += cabecalho->text(0) + QLatin1Char('\t') + cabecalho->text(1) + QLatin1Char('\t') + cabecalho->text(2) +
             QLatin1Char('\n');
    for (int i = 0; i < m_lista->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* l = m_lista->topLevelItem(i);
        saida += l->text(0) + QLatin1Char('\t') + l->text(1) + QLatin1Char('\t') + l->text(2) + QLatin1Char('\n');
    }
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
