#pragma once

// The pop-up editor of a configuration or status value: shows the value held
// as hexadecimal text by an edit control, broken down into single-bit options
// (check boxes) and fields (a decimal edit, and a drop-down list when the
// field has option texts), and writes every change back into that edit
// control. A borderless pop-up under the edit control that closes, and frees
// itself, when the user clicks elsewhere or presses "Fechar". The arithmetic is
// the catalogue's (app/CatalogoConfiguracao).
//
// User-interface thread only.

#include "app/CatalogoConfiguracao.h"

#include <QFrame>
#include <QPointer>

#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace zeda {

class TFormExpandeOpcoes : public QFrame {
    Q_OBJECT

public:
    // Opens the editor over `edit` and returns it (it frees itself on close).
    static TFormExpandeOpcoes* mostrar(const QString& titulo, QLineEdit* edit, const TVetorDinParametroMascara& opcoes);

    QGroupBox* grupo() const { return m_grupo; }

private:
    TFormExpandeOpcoes(const QString& titulo, QLineEdit* edit, const TVetorDinParametroMascara& opcoes);

    // The controls of one entry; a single-bit option has only the check box.
    struct Linha {
        TParametroMascara parametro;
        QCheckBox* marca = nullptr;
        QLineEdit* valor = nullptr;
        QComboBox* lista = nullptr;
    };

    void criarLinhas(QWidget* pai, const TVetorDinParametroMascara& opcoes, std::uint32_t valor);
    // Rebuilds the value from the controls and writes it into the edit
    // control; a field holding a number its mask cannot hold leaves the value
    // as it was and shows why beside the field.
    void recalcular();

    QPointer<QLineEdit> m_edit;
    std::uint32_t m_valorLido = 0;
    bool m_preenchendo = false;
    QGroupBox* m_grupo;
    QPushButton* m_fechar;
    std::vector<Linha> m_linhas;
};

}  // namespace zeda
