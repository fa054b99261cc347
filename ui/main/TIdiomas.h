#pragma once

// Run-time language switching of the windows. The language file
// "ZEDA.ENU.lng" (a compiled Qt translation) is looked for in a folder and
// then in its parent; its language is offered beside the windows' own
// Portuguese, and switching installs or removes the translation, which sends
// every widget a LanguageChange event.
//
// User-interface thread only.

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class QActionGroup;
class QMenu;
class QTranslator;

namespace zeda {

class TIdiomas : public QObject {
    Q_OBJECT

public:
    static constexpr const char* ARQUIVO = "ZEDA.ENU.lng";
    // The windows' own language.
    static constexpr const char* ORIGINAL = "pt_BR";

    explicit TIdiomas(QObject* parent = nullptr);
    ~TIdiomas() override;

    // The folder holding the language file: `pasta` when the file is there,
    // else its parent when it is there; empty when neither has it.
    static QString pastaDoArquivo(const QString& pasta);

    // Loads the file from that folder; false when it is missing or unreadable.
    bool carregar(const QString& pastaArquivo);
    bool carregado() const;

    // Locale names offered: ORIGINAL first, then the file's.
    QStringList idiomas() const;
    static QString nomeIdioma(const QString& localidade);

    // Adds one checkable entry per language; returns how many.
    int preencherMenu(QMenu& menu);
    // Switches the windows to `localidade` (one of idiomas()).
    void mudar(const QString& localidade);
    QString atual() const { return m_atual; }

signals:
    void idiomaMudou();

private:
    void marcarMenu();

    std::unique_ptr<QTranslator> m_traducao;
    bool m_instalada = false;
    QString m_atual = QString::fromLatin1(ORIGINAL);
    QActionGroup* m_grupo = nullptr;
};

}  // namespace zeda
