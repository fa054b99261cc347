#pragma once

// The device list of the main window (`lstEquipamentos`): one row per device,
// keyed by the serial number text in column 0, eleven columns filled from a
// discovery report, the row pictures, the "IP"/"IP:Porta" caption, sorting by
// the process-wide sort column, column widths and the text that "Copiar
// lista" puts on the clipboard. Each row owns its TItemEquipamento.
//
// User-interface thread only.

#include "app/ColunasEquipamento.h"
#include "protocol/InfoColetor.h"

#include <QIcon>
#include <QList>
#include <QString>
#include <QTreeWidget>

#include <array>
#include <optional>

namespace zeda {

// What the window keeps about a row besides its texts.
struct TItemEquipamento {
    bool Manual = false;        // from the hand-added devices; never aged
    TInfoColetorVTR1 Registro;  // the report that created the row
    bool Visto = false;         // a monitoring report came since the last ageing tick
    bool Ausente = false;       // greyed: not heard from
    int ImagemSalva = 0;        // picture to restore when a greyed row is heard again
};

class TListaEquipamentos : public QTreeWidget {
    Q_OBJECT

public:
    static constexpr int LARGURA_MINIMA = 100;

    explicit TListaEquipamentos(QWidget* parent = nullptr);

    // The column the comparison sorts by, shared by every list of the
    // process; 0 at the window's creation.
    static int colunaOrdenacao();
    static void definirColunaOrdenacao(int coluna);
    // Ascending by colunaOrdenacao(): serial numbers by their bytes, the
    // address and server columns as IPv4 numbers, other columns as text
    // without regard to ASCII case; rows that cannot be compared are equal.
    static bool menor(const QTreeWidgetItem& a, const QTreeWidgetItem& b, int coluna);

    // Header captions in the current language.
    void traduzir();

    // ---- rows ----
    int quantidade() const { return topLevelItemCount(); }
    QTreeWidgetItem* linha(int indice) const { return topLevelItem(indice); }
    QTreeWidgetItem* procurar(const QString& serie) const;
    // The row of the report's serial number: an existing row gets its
    // sub-items emptied except the address, and keeps its TItemEquipamento; a
    // new one gets a copy of the report, the manual flag, the picture of a
    // boot-loader or application answer, and only the address.
    QTreeWidgetItem* procurarOuCriar(const TInfoColetorVTR1& info, bool manual);
    // Fills the columns from the report; an old device gets picture 2.
    // `textoMAC` replaces the MAC text (the placeholder of a failed read).
    void preencher(QTreeWidgetItem* linha, const TInfoColetorVTR1& info,
                   const std::optional<QString>& textoMAC = std::nullopt);
    void removerLinha(QTreeWidgetItem* linha);

    static TItemEquipamento& item(QTreeWidgetItem* linha);
    static int imagem(const QTreeWidgetItem* linha);
    void definirImagem(QTreeWidgetItem* linha, int imagem);
    static QString serie(const QTreeWidgetItem* linha) { return linha->text(0); }
    // Sub-item k is column k + 1.
    static QString subItem(const QTreeWidgetItem* linha, int k) { return linha->text(k + 1); }

    // The first selected row in list order, or null.
    QTreeWidgetItem* primeiroSelecionado() const;
    QList<QTreeWidgetItem*> selecionadosEmOrdem() const;

    // "IP:Porta" when some address text holds ":", else "IP".
    void atualizarTituloIP();
    void ordenar();

    // ---- columns ----
    // A column of width 0 is hidden.
    bool colunaVisivel(int coluna) const { return !isColumnHidden(coluna); }
    // Shown with its width fitted to the contents, or hidden.
    void mostrarColuna(int coluna, bool mostrar);
    void definirLarguraFixa(int coluna, int largura);
    // Fits the automatic columns (0 to 3 at least 100 pixels wide).
    void ajustarLarguras();

    // Header and rows of the visible columns, TAB between columns, LF after
    // each line.
    QString textoCopia() const;

signals:
    void teclaExcluir();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::array<QIcon, 5> m_imagens;
    std::array<bool, NUM_COLUNAS_LISTA> m_automatica{};
    bool m_tituloComPorta = false;
};

}  // namespace zeda
