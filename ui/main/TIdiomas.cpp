/*
 * Offers the windows' own language and that of one loaded translation file, and switches between
 * them by installing or removing a single translator. The folder is found first, the file loaded
 * from it, and then the menu filled; each menu entry passes its locale name to mudar, which
 * changes the translator, marks the menu again and emits idiomaMudou. m_instalada records whether
 * the application holds the translator, m_atual which locale was chosen.
 */
#include "ui/main/TIdiomas.h"

#include "ui/common/Mensagens.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QMenu>
#include <QTranslator>

namespace zeda {

TIdiomas::TIdiomas(QObject* parent) : QObject(parent), m_traducao(std::make_unique<QTranslator>())
{
}

TIdiomas::~TIdiomas()
{
    if (m_instalada) QCoreApplication::removeTranslator(m_traducao.get());
}

QString TIdiomas::pastaDoArquivo(const QString& pasta)
{
    const QString arquivo = QString::fromLatin1(ARQUIVO);
    QDir dir(pasta);
    if (QFileInfo::exists(dir.filePath(arquivo))) return dir.absolutePath();
    // cdUp moves dir itself, so the path returned here is the parent's: "/a/bin" gives "/a".
    if (dir.cdUp() && QFileInfo::exists(dir.filePath(arquivo))) return dir.absolutePath();
    return {};
}

bool TIdiomas::carregar(const QString& pastaArquivo)
{
    if (pastaArquivo.isEmpty()) return false;
    return m_traducao->load(QDir(pastaArquivo).filePath(QString::fromLatin1(ARQUIVO)));
}

bool TIdiomas::carregado() const
{
    return !m_traducao->isEmpty();
}

QStringList TIdiomas::idiomas() const
{
    QStringList lista{QString::fromLatin1(ORIGINAL)};
    // A file that records no language adds nothing, which leaves one entry and makes preencherMenu
    // add no actions.
    if (carregado() && !m_traducao->language().isEmpty()) lista.push_back(m_traducao->language());
    return lista;
}

QString TIdiomas::nomeIdioma(const QString& localidade)
{
    const QLocale locale(localidade);
    QString nome = locale.nativeLanguageName();
    // Native names may start in lower case, as "português" does; with the region, pt_BR becomes
    // "Português (Brasil)".
    if (!nome.isEmpty()) nome[0] = nome[0].toUpper();
    const QString regiao = locale.nativeTerritoryName();
    return regiao.isEmpty() ? nome : QStringLiteral("%1 (%2)").arg(nome, regiao);
}

int TIdiomas::preencherMenu(QMenu& menu)
{
    if (!m_grupo) m_grupo = new QActionGroup(this);
    const QStringList lista = idiomas();
    if (lista.size() < 2) return 0;
    for (const QString& localidade : lista) {
        QAction* acao = menu.addAction(nomeIdioma(localidade));
        acao->setObjectName(QStringLiteral("mnuIdioma_") + localidade);
        acao->setCheckable(true);
        acao->setData(localidade);
        m_grupo->addAction(acao);
        connect(acao, &QAction::triggered, this, guarded([this, localidade] { mudar(localidade); }));
    }
    marcarMenu();
    return static_cast<int>(lista.size());
}

void TIdiomas::mudar(const QString& localidade)
{
    // Choosing the current language again stops here, so idiomaMudou is emitted only when m_atual
    // changes.
    if (!idiomas().contains(localidade) || localidade == m_atual) return;
    m_atual = localidade;
    const bool traduzir = localidade != QString::fromLatin1(ORIGINAL);
    if (traduzir && !m_instalada) {
        m_instalada = QCoreApplication::installTranslator(m_traducao.get());
    } else if (!traduzir && m_instalada) {
        QCoreApplication::removeTranslator(m_traducao.get());
        m_instalada = false;
    }
    marcarMenu();
    emit idiomaMudou();
}

void TIdiomas::marcarMenu()
{
    if (!m_grupo) return;
    for (QAction* acao : m_grupo->actions())
        acao->setChecked(acao->data().toString() == m_atual);
}

}  // namespace zeda
