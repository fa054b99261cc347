#pragma once

// The details beside the device list: the selected device's MAC, hardware and
// boot-loader versions, processor, mask and gateway, each with a toggle
// button that shows or hides that column of the list.
//
// User-interface thread only.

#include <QString>
#include <QWidget>

#include <array>

class QLabel;
class QLineEdit;
class QToolButton;
class QTreeWidgetItem;

namespace zeda {

class TPainelDetalhes : public QWidget {
    Q_OBJECT

public:
    // The list columns the six toggle buttons belong to, top to bottom.
    static const std::array<int, 6> COLUNAS;

    explicit TPainelDetalhes(QWidget* parent = nullptr);

    // Shows the row's serial number and sub-items 3 to 9.
    void mostrar(const QTreeWidgetItem& linha);
    void traduzir();

    QToolButton* botaoColuna(int indice) const { return m_botoes[static_cast<std::size_t>(indice)]; }

signals:
    // A toggle button was pressed (mostrar true) or released.
    void colunaAlternada(int coluna, bool mostrar);

private:
    void mostrarTitulo();

    QString m_serie;  // of the row shown; empty before the first
    QLabel* m_titulo;
    std::array<QLabel*, 6> m_rotulos{};
    std::array<QLineEdit*, 6> m_campos{};
    std::array<QToolButton*, 6> m_botoes{};
};

}  // namespace zeda
