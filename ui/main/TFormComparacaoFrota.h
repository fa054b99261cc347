#pragma once

// The fleet view: configurations 1 to 16 of several devices in a grid of
// configurations by devices, the cells that differ from the first device
// marked, a device that could not be read said so in its column, and the grid
// copied to the clipboard as CSV. The comparison is app/ComparacaoFrota's.
//
// User-interface thread only.

#include "app/ComparacaoFrota.h"

#include <QDialog>

#include <vector>

class QPushButton;

namespace zeda {

class TBrevanorGrid;

class TFormComparacaoFrota : public QDialog {
    Q_OBJECT

public:
    // Colour of a value that differs from the first device's.
    static constexpr std::uint32_t COR_DIFERENTE = 0xC00000;

    TFormComparacaoFrota(std::vector<LeituraFrota> leituras, QWidget* parent = nullptr);

    // Row 0 holds the devices' serial numbers; row n configuration n; the last
    // row how each device's reading went. Column 0 names the rows, column
    // k + 1 is device k.
    TBrevanorGrid& grade() const { return *m_grade; }
    // Whether the cell of configuration n and device k is marked as differing.
    bool marcada(int n, int dispositivo) const;
    void copiarCsv();

protected:
    void changeEvent(QEvent* event) override;

private:
    void preencher();

    std::vector<LeituraFrota> m_leituras;
    TBrevanorGrid* m_grade;
    QPushButton* m_btnCopiar;
    QPushButton* m_btnFechar;
};

}  // namespace zeda
