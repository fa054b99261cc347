#pragma once

// A small table model: rows of text cells, each cell covering one or more
// columns, with a style and a text colour. The grid control of the windows
// (TBrevanorGrid) draws it; the windows fill it.
//
// Not thread-safe: a model, its rows and cells belong to one thread, the
// user-interface thread of the window that shows them.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zeda {

class TGrade;
class TLinha;

// A colour as 0xRRGGBB; COR_TEXTO_PADRAO stands for the control's own text colour.
using Cor = std::uint32_t;
inline constexpr Cor COR_TEXTO_PADRAO = 0xFF000000u;

// Style bits of a cell. Without ESTILO_DIREITA or ESTILO_CENTRO the text is
// left aligned; an image cell is drawn by the control's image event.
inline constexpr std::uint16_t ESTILO_BORDA_ESQUERDA = 0x0001;
inline constexpr std::uint16_t ESTILO_BORDA_INFERIOR = 0x0002;
inline constexpr std::uint16_t ESTILO_BORDA_DIREITA = 0x0004;
inline constexpr std::uint16_t ESTILO_BORDA_SUPERIOR = 0x0008;
inline constexpr std::uint16_t ESTILO_DIREITA = 0x0010;
inline constexpr std::uint16_t ESTILO_CENTRO = 0x0020;
inline constexpr std::uint16_t ESTILO_IMAGEM = 0x0040;
inline constexpr std::uint16_t ESTILO_NEGRITO = 0x0080;

class TCelula {
public:
    // Throws std::invalid_argument "Célula deve ter pelo menos uma coluna"
    // when span is below 1.
    explicit TCelula(std::string text, int span = 1, std::uint16_t style = 0);

    TCelula(const TCelula&) = delete;
    TCelula& operator=(const TCelula&) = delete;

    const std::string& text() const { return m_text; }
    // First column of the cell in its row; 0 until the cell is added.
    int column() const { return m_column; }
    int span() const { return m_span; }
    Cor fontColour() const { return m_fontColour; }
    std::uint16_t style() const { return m_style; }
    bool bold() const { return (m_style & ESTILO_NEGRITO) != 0; }
    // The row holding the cell, or null before it is added to one.
    TLinha* row() const { return m_row; }

    // Each setter reports the change to the grid that holds the row.
    void setText(std::string text);
    void setFontColour(Cor colour);
    void setStyle(std::uint16_t style);

private:
    friend class TLinha;
    void changed();

    std::string m_text;
    int m_column = 0;
    int m_span = 1;
    Cor m_fontColour = COR_TEXTO_PADRAO;
    std::uint16_t m_style = 0;
    TLinha* m_row = nullptr;
};

class TLinha {
public:
    TLinha() = default;
    ~TLinha();

    TLinha(const TLinha&) = delete;
    TLinha& operator=(const TLinha&) = delete;

    // The cell takes the next free column; the row's total grows by its span.
    TCelula& addCell(std::unique_ptr<TCelula> cell);
    TCelula& addText(std::string text, int span = 1, std::uint16_t style = 0);

    // Cells in column order.
    int cellCount() const { return static_cast<int>(m_cells.size()); }
    TCelula& cell(int index) const { return *m_cells.at(static_cast<std::size_t>(index)); }
    // The cell that starts at `column`, or null.
    TCelula* cellAt(int column) const;
    // The cell whose columns include `column`, or null.
    TCelula* cellCovering(int column) const;

    // Position in the grid counted from 0; -1 while the row belongs to none.
    int number() const { return m_number; }
    // Sum of the cells' spans: the next free column.
    int totalSpan() const { return m_totalSpan; }
    TGrade* grid() const { return m_grid; }

    // Data of the caller riding along with the row. The row drops its
    // reference when it is deleted; a caller that needs the object longer
    // keeps a reference of its own.
    const std::shared_ptr<void>& object() const { return m_object; }
    void setObject(std::shared_ptr<void> object) { m_object = std::move(object); }

private:
    friend class TGrade;
    friend class TCelula;
    void changed();
    void renumberCells();

    std::vector<std::unique_ptr<TCelula>> m_cells;
    int m_number = -1;
    int m_totalSpan = 0;
    TGrade* m_grid = nullptr;
    std::shared_ptr<void> m_object;
};

class TGrade {
public:
    using ChangeCallback = std::function<void()>;
    // Width in pixels of a cell's text as the control draws it.
    using TextWidth = std::function<int(const TCelula& cell)>;

    TGrade() = default;
    ~TGrade();

    TGrade(const TGrade&) = delete;
    TGrade& operator=(const TGrade&) = delete;

    // Appends, numbers and takes the row; the column count grows to the row's
    // total span when that is larger. Returns the row.
    TLinha& addRow(std::unique_ptr<TLinha> row);
    // A row of the given cells, in order.
    TLinha& addRow(std::vector<std::unique_ptr<TCelula>> cells);
    // One single-column, left-aligned cell per text, bold or not.
    TLinha& addTextRow(bool bold, const std::vector<std::string>& texts);

    int rowCount() const { return static_cast<int>(m_rows.size()); }
    // The largest total span of any row.
    int columnCount() const { return m_columnCount; }
    // The row, or null outside 0..rowCount()-1.
    TLinha* row(int index) const;
    TCelula* cellAt(int row, int column) const;
    TCelula* cellCovering(int row, int column) const;

    // Deletes rows first..last (last is limited to the final row); the rows
    // after them move up and are renumbered. Nothing happens when last < first.
    void deleteRows(int first, int last);
    void clear();

    // Cells separated by TABs (one TAB per column between a cell and the
    // previous cell's column), every row followed by CR LF.
    std::string asText() const;

    // In every row where both columns start single-column cells, the cell at
    // `from` moves to `to` and the cells between shift by one column.
    void moveColumn(int from, int to);

    // While off, changes are only remembered; turning it on reports them once.
    // On after creation.
    void setUpdating(bool on);
    bool updating() const { return m_updating; }
    void setOnChange(ChangeCallback callback) { m_onChange = std::move(callback); }

    // Column widths that fit every cell: the widest single-column text plus
    // one digit, widened for spanning cells that would not fit, at least
    // `minimum` pixels each.
    std::vector<int> columnWidths(const TextWidth& textWidth, int digitWidth, int minimum = 10) const;

private:
    friend class TLinha;
    void rowChanged(const TLinha& row);
    void notify();
    void recountColumns();

    std::vector<std::unique_ptr<TLinha>> m_rows;
    int m_columnCount = 0;
    ChangeCallback m_onChange;
    bool m_updating = true;
    bool m_pending = false;
};

}  // namespace zeda
