#pragma once

// The grid control: shows a TGrade model with the cells' own styles,
// spanning cells, alternating row colours, a highlighted current row, marked
// rows and rows supplied on demand for rows the model does not hold.
//
// Rows below fixedRows() are drawn in the fixed colour and cannot be selected.
// Selecting a column covered by a spanning cell selects the whole cell.
//
// User-interface thread only.

#include "support/TGrade.h"

#include <QColor>
#include <QTableView>

#include <deque>
#include <functional>
#include <memory>
#include <utility>

class QPainter;

namespace zeda {

class TBrevanorGrid : public QTableView {
    Q_OBJECT

public:
    // Supplies a row the model does not hold (null for none).
    using PegLinha = std::function<std::unique_ptr<TLinha>(TBrevanorGrid& grid, int row)>;
    // Draws a cell flagged ESTILO_IMAGEM.
    using DesenharImagem =
        std::function<void(TBrevanorGrid& grid, QPainter& painter, const QRect& rect, const QString& text)>;

    static constexpr int ALTURA_LINHA = 18;

    explicit TBrevanorGrid(QWidget* parent = nullptr);
    ~TBrevanorGrid() override;

    TGrade& grade() const { return *m_grade; }
    // Replaces the model; the old one is freed.
    void setGrade(std::unique_ptr<TGrade> grade);

    // Rows shown: the model's rows after every model change; more rows can be
    // set for OnPegLinha to fill.
    int rowCount() const { return m_rowCount; }
    void setRowCount(int rows);
    int columnCount() const { return m_columnCount; }
    int fixedRows() const { return m_fixedRows; }
    void setFixedRows(int rows);

    QColor CorLinhasImpares() const { return m_corLinhasImpares; }
    void setCorLinhasImpares(const QColor& colour);
    bool AlternarCores() const { return m_alternarCores; }
    void setAlternarCores(bool on);
    bool DestacarLinha() const { return m_destacarLinha; }
    void setDestacarLinha(bool on);
    QColor CorLinhasMarcadas() const { return m_corLinhasMarcadas; }
    void setCorLinhasMarcadas(const QColor& colour);
    QColor CorTextoMarcado() const { return m_corTextoMarcado; }
    void setCorTextoMarcado(const QColor& colour);
    void setOnPegLinha(PegLinha handler);
    void setOnDesenharImagem(DesenharImagem handler) { m_onDesenharImagem = std::move(handler); }

    // "1" at position i marks row i; any other character leaves it unmarked.
    QString markedRows() const { return m_markedRows; }
    void setMarkedRows(const QString& marks);
    bool isRowMarked(int row) const;

    // -1 when there is no current cell.
    int currentRow() const;
    int currentColumn() const;
    // A column inside a spanning cell makes the whole cell current.
    void setCurrentCell(int row, int column);
    // First and last column of the current cell (equal for a plain cell).
    std::pair<int, int> currentCellColumns() const;

    // Fits every column to the model's texts in the control's font.
    void autoFitColumns();

    // The model row for a row of the control, or the one OnPegLinha supplied
    // (kept in a small cache); null when neither has it.
    const TLinha* linha(int row);

signals:
    void currentCellChanged(int row, int column);

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    class Modelo;
    class Delegado;
    friend class Delegado;

    void modelChanged();
    void applySpans();
    void applySpans(int row, const TLinha& linha);
    int nearestCellStart(int row, int from, int step);
    QModelIndex cellStartIndex(int row, int column);
    void relayout(int rows, int columns);

    std::unique_ptr<TGrade> m_grade;
    Modelo* m_modelo;  // owned by the view (child object)
    int m_rowCount = 0;
    int m_columnCount = 0;
    int m_fixedRows = 0;
    QColor m_corLinhasImpares;
    bool m_alternarCores = false;
    bool m_destacarLinha = false;
    QColor m_corLinhasMarcadas;
    QColor m_corTextoMarcado;
    PegLinha m_onPegLinha;
    DesenharImagem m_onDesenharImagem;
    QString m_markedRows;
    std::deque<std::pair<int, std::unique_ptr<TLinha>>> m_cache;  // oldest first
};

}  // namespace zeda
