#pragma once

// After a firmware update of several devices: one row per device with the
// versions before and after and its result (updated, unchanged, the step that
// failed and its message, or the abort, with the commands that bring the
// device back when it needs them), so a technician sees the whole batch at
// once instead of watching each device's window; "Copiar" puts the list on
// the clipboard as text.
//
// User-interface thread only.

#include "ui/main/TFormAtualizaFirmware.h"

#include <QDialog>
#include <QString>

#include <vector>

class QTreeWidget;

namespace zeda {

struct ResumoEquipamento {
    QString Serie;
    QString Endereco;
    FimAtualizacaoJanela Fim;
};

class TFormResumoAtualizacao : public QDialog {
    Q_OBJECT

public:
    explicit TFormResumoAtualizacao(const std::vector<ResumoEquipamento>& resultados, QWidget* parent = nullptr);

    // The result column's text for one device.
    static QString textoResultado(const FimAtualizacaoJanela& fim);
    // Header and one line per device, TAB between columns, LF after each line.
    QString texto() const;
    void copiar() const;

    // Shows the summary modally.
    static void mostrar(const std::vector<ResumoEquipamento>& resultados, QWidget* parent);

private:
    QTreeWidget* m_lista;
};

}  // namespace zeda
