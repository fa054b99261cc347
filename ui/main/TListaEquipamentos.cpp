/*
 * Keeps one row per serial number and looks after its picture, its order, the column widths and
 * the copied text. A row is found or made by procurarOuCriar, which writes the address, and
 * completed by preencher, which fills the other columns and puts that address back. Sorting goes
 * through the row's operator<, which reads a column number shared by the whole process, so that
 * number is set before ordenar is called. m_automatica tells ajustarLarguras which columns it may
 * resize.
 */
#include "ui/main/TListaEquipamentos.h"

#include "app/FormasTexto.h"
#include "protocol/wire/Codec.h"
#include "ui/main/IconesZEDA.h"

#include <QHeaderView>
#include <QKeyEvent>

#include <algorithm>

namespace zeda {
namespace {

// operator< receives no column, so it reads the one to compare from here. Changing the number
// moves no row until ordenar runs.
int g_colunaOrdenacao = 0;

// The picture's number is stored under its own role because it cannot be read back from the icon.
constexpr int ROLE_IMAGEM = Qt::UserRole + 1;

// A row of the list owning what the window keeps about it.
class TLinhaLista : public QTreeWidgetItem {
public:
    TLinhaLista(const TInfoColetorVTR1& registro, bool manual)
    {
        m_item.Manual = manual;
        m_item.Registro = registro;
        // A row starts marked as heard from, so by this flag it is not silent at the first ageing
        // tick after its creation.
        m_item.Visto = true;
    }

    TItemEquipamento& item() { return m_item; }

    bool operator<(const QTreeWidgetItem& outra) const override
    {
        return TListaEquipamentos::menor(*this, outra, g_colunaOrdenacao);
    }

private:
    TItemEquipamento m_item;
};

// The address part of an address text ("IP" or "IP:porta") as a number that
// orders addresses; nullopt when it is no IPv4 address.
std::optional<std::uint32_t> numeroIP(const QString& texto)
{
    // The port is split off and ignored, so two rows that differ only in the port compare as
    // equal.
    const EnderecoPorta ep = LerEnderecoPorta(texto.toStdString());
    Ipv4 endereco = 0;
    if (!TextoParaIP(ep.IP, endereco)) return std::nullopt;
    return IPNumerico(endereco);
}

}  // namespace

TListaEquipamentos::TListaEquipamentos(QWidget* parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("lstEquipamentos"));
    for (int i = 0; i < NUM_IMAGENS; ++i)
        m_imagens[static_cast<std::size_t>(i)] = iconeEquipamento(i);
    setColumnCount(NUM_COLUNAS_LISTA);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setSortingEnabled(false);  // sorted on request, always ascending
    header()->setSectionsClickable(true);
    header()->setSectionsMovable(false);
    header()->setStretchLastSection(false);
    header()->setMinimumSectionSize(1);

    for (int c = COL_NUM_SERIE; c <= COL_IP; ++c)
        m_automatica[static_cast<std::size_t>(c)] = true;
    for (int c : {COL_MAC, COL_VERSAO_HW, COL_VERSAO_BL, COL_CPU, COL_MASCARA, COL_GATEWAY})
        setColumnHidden(c, true);
    // This also takes the server column out of the automatic ones, so the call to ajustarLarguras
    // below leaves its width alone.
    definirLarguraFixa(COL_SERVIDOR, LARGURA_MINIMA);
    // Captions are set before the widths are fitted, because fitting a column takes its header
    // text into account.
    traduzir();
    ajustarLarguras();
}

int TListaEquipamentos::colunaOrdenacao()
{
    return g_colunaOrdenacao;
}

void TListaEquipamentos::definirColunaOrdenacao(int coluna)
{
    g_colunaOrdenacao = coluna;
}

bool TListaEquipamentos::menor(const QTreeWidgetItem& a, const QTreeWidgetItem& b, int coluna)
{
    const QString ta = a.text(coluna);
    const QString tb = b.text(coluna);
    if (coluna == COL_NUM_SERIE) {
        NumSerie sa{}, sb{};
        if (!TextoParaSerie(ta.toStdString(), sa) || !TextoParaSerie(tb.toStdString(), sb)) return false;
        return sa < sb;
    }
    if (coluna == COL_IP || coluna == COL_SERVIDOR) {
        const auto na = numeroIP(ta);
        const auto nb = numeroIP(tb);
        if (!na || !nb) return false;
        return *na < *nb;
    }
    // ASCII case only, as the list has always compared.
    const QByteArray ba = ta.toUtf8();
    const QByteArray bb = tb.toUtf8();
    // The UTF-8 bytes are compared, so "abc" and "ABC" tie while "é" and "É" stay apart.
    return qstricmp(ba.constData(), bb.constData()) < 0;
}

void TListaEquipamentos::traduzir()
{
    setHeaderLabels({tr("Nº Série"), tr("Tipo"), tr("Versão"), m_tituloComPorta ? tr("IP:Porta") : tr("IP"), tr("MAC"),
                     tr("Vs.Hw."), tr("Vs.BL"), tr("CPU"), tr("Servidor"), tr("NetMask"), tr("Gateway")});
}

// Looks for the exact text in column 0, so a serial number has to be passed in the form
// SerieParaTexto produces. Null means that no row has it.
QTreeWidgetItem* TListaEquipamentos::procurar(const QString& serie) const
{
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* l = topLevelItem(i);
        if (l->text(0) == serie) return l;
    }
    return nullptr;
}

QTreeWidgetItem* TListaEquipamentos::procurarOuCriar(const TInfoColetorVTR1& info, bool manual)
{
    const QString serie = QString::fromStdString(SerieParaTexto(info.Info.NumSerie));
    QTreeWidgetItem* l = procurar(serie);
    if (!l) {
        l = new TLinhaLista(info, manual);
        l->setText(0, serie);
        addTopLevelItem(l);
        definirImagem(l, info.EmBootLoader ? IMG_BOOT_LOADER : IMG_APLICACAO);
    }
    // The loop empties the address as well, and the line after it writes the one from this report,
    // so a device that answers from a new address is updated in its existing row.
    for (int c = 1; c < NUM_COLUNAS_LISTA; ++c)
        l->setText(c, QString());
    l->setText(COL_IP, QString::fromStdString(TextoEndereco(info.EnderecoIP, info.Porta)));
    return l;
}

void TListaEquipamentos::preencher(QTreeWidgetItem* l, const TInfoColetorVTR1& info,
                                   const std::optional<QString>& textoMAC)
{
    const LinhaEquipamento dados = LinhaDe(info);
    const QString endereco = l->text(COL_IP);
    // Sub-item k goes to column k + 1: with eleven columns, k runs from 0 to 9 and fills columns 1
    // to 10. Column 0 is left alone because procurar finds the row by it.
    for (std::size_t k = 0; k + 1 < NUM_COLUNAS_LISTA; ++k)
        l->setText(static_cast<int>(k) + 1, QString::fromStdString(dados.SubItens[k]));
    l->setText(COL_IP, endereco);  // the address stays as the row got it
    const std::uint16_t origem = info.Info.Origem;
    // A report of another origin ends here, with its texts filled but no replacement of the MAC
    // text and no change of picture.
    if (origem != ORIGEM_APLICACAO && origem != ORIGEM_BOOT_LOADER) return;
    if (textoMAC) l->setText(COL_MAC, *textoMAC);
    if (dados.Antigo) definirImagem(l, IMG_ANTIGO);
}

void TListaEquipamentos::removerLinha(QTreeWidgetItem* l)
{
    // Pointers to the row, and references obtained from item(), are invalid from here on.
    delete l;  // the item removes itself from the list
}

TItemEquipamento& TListaEquipamentos::item(QTreeWidgetItem* l)
{
    // The cast is unchecked and relies on procurarOuCriar having made the row as a TLinhaLista.
    // Adding plain QTreeWidgetItem rows to this list would break it.
    return static_cast<TLinhaLista*>(l)->item();
}

int TListaEquipamentos::imagem(const QTreeWidgetItem* l)
{
    return l->data(0, ROLE_IMAGEM).toInt();
}

void TListaEquipamentos::definirImagem(QTreeWidgetItem* l, int indice)
{
    l->setData(0, ROLE_IMAGEM, indice);
    if (indice >= 0 && indice < NUM_IMAGENS) l->setIcon(0, m_imagens[static_cast<std::size_t>(indice)]);
}

QTreeWidgetItem* TListaEquipamentos::primeiroSelecionado() const
{
    for (int i = 0; i < topLevelItemCount(); ++i) {
        if (topLevelItem(i)->isSelected()) return topLevelItem(i);
    }
    return nullptr;
}

// Walks the rows from top to bottom instead of using selectedItems(), whose order Qt does not
// promise to be that of the list.
QList<QTreeWidgetItem*> TListaEquipamentos::selecionadosEmOrdem() const
{
    QList<QTreeWidgetItem*> linhas;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        if (topLevelItem(i)->isSelected()) linhas.push_back(topLevelItem(i));
    }
    return linhas;
}

void TListaEquipamentos::atualizarTituloIP()
{
    bool comPorta = false;
    for (int i = 0; i < topLevelItemCount() && !comPorta; ++i)
        comPorta = topLevelItem(i)->text(COL_IP).contains(QLatin1Char(':'));
    // Remembered so that traduzir can write the same form of the caption in another language.
    m_tituloComPorta = comPorta;
    headerItem()->setText(COL_IP, comPorta ? tr("IP:Porta") : tr("IP"));
}

void TListaEquipamentos::ordenar()
{
    sortItems(g_colunaOrdenacao, Qt::AscendingOrder);
}

void TListaEquipamentos::mostrarColuna(int coluna, bool mostrar)
{
    // A column shown here becomes automatic, even if it had a fixed width before, and a hidden one
    // stops being automatic.
    m_automatica[static_cast<std::size_t>(coluna)] = mostrar;
    setColumnHidden(coluna, !mostrar);
    if (mostrar) resizeColumnToContents(coluna);
}

void TListaEquipamentos::definirLarguraFixa(int coluna, int largura)
{
    // Without this the next ajustarLarguras would overwrite the fixed width. A negative width
    // shows the column and leaves its size as it was.
    m_automatica[static_cast<std::size_t>(coluna)] = false;
    setColumnHidden(coluna, largura == 0);
    if (largura > 0) setColumnWidth(coluna, largura);
}

void TListaEquipamentos::ajustarLarguras()
{
    for (int c = 0; c < NUM_COLUNAS_LISTA; ++c) {
        if (!m_automatica[static_cast<std::size_t>(c)] || isColumnHidden(c)) continue;
        resizeColumnToContents(c);
        // The minimum holds for the first four columns: one fitted to 70 pixels is widened to 100,
        // one fitted to 130 stays at 130.
        if (c <= COL_IP) setColumnWidth(c, std::max(columnWidth(c), LARGURA_MINIMA));
    }
}

QString TListaEquipamentos::textoCopia() const
{
    const QChar tab = QLatin1Char('\t');
    const QChar lf = QLatin1Char('\n');
    const int ultima = NUM_COLUNAS_LISTA - 1;
    QString texto;
    for (int c = 0; c <= ultima; ++c) {
        if (!colunaVisivel(c)) continue;
        texto += headerItem()->text(c);
        if (c != ultima) texto += tab;
    }
    texto += lf;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        const QTreeWidgetItem* l = topLevelItem(i);
        texto += l->text(0) + tab;
        for (int c = 1; c <= ultima; ++c) {
            if (!colunaVisivel(c)) continue;
            texto += l->text(c);
            if (c != ultima) texto += tab;
        }
        texto += lf;
    }
    return texto;
}

void TListaEquipamentos::keyPressEvent(QKeyEvent* event)
{
    // The key is only signalled; removing rows is up to the receiver. Shift+Delete and the
    // keypad's Delete carry a modifier and go to the base class.
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
        emit teclaExcluir();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

}  // namespace zeda
