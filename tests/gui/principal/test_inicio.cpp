// Start-up of the main window: the caption, the language file and run-time
// switching, and the embedded device list.

#include "BancadaPrincipal.h"

#include "support/VersaoArquivo.h"
#include "ui/main/JanelaEmbutida.h"
#include "ui/main/TBarraStatus.h"
#include "ui/main/TIdiomas.h"
#include "ui/main/TListaEquipamentos.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <dlfcn.h>

namespace zeda::gui {
namespace {

// Checks the window's start-up: the language its texts come up in, how a menu action changes them
// while it is open, and the device list placed in a window of its own. Each test starts the
// simulated fleet before any window, so that there are devices to list. The language tests then
// call abrir(), with the default options or with those of comIdioma(), and read widgets by object
// name through c<>(). The last test calls criarJanelaEmbutida() instead and finds its widgets
// through the top-level panel.
class InicioPrincipal : public BancadaPrincipal {
protected:
    OpcoesZEDA comIdioma(const char* localidade) const
    {
        OpcoesZEDA o = opcoes();
        // PastaIdioma takes a folder, so absolutePath() drops the file name: "/a/b.lng" would give
        // "/a".
        o.PastaIdioma = QFileInfo(QString::fromUtf8(ZEDA_LNG_FILE)).absolutePath();
        o.Localidade = QString::fromLatin1(localidade);
        return o;
    }
    QMenu* menuIdioma() { return c<QMenu>("mnuIdioma"); }
    // Expected captions are built from VersaoArquivo(), so a new version number needs no change in
    // the tests.
    QString versao() const { return QString::fromStdString(VersaoArquivo()); }
};

TEST_F(InicioPrincipal, PortugueseWithoutTheLanguageFile)
{
    iniciarFrota();
    abrir();
    EXPECT_EQ(janela().windowTitle(), QStringLiteral("Brevanor Hardware Manager - ") + versao());
    // Asked of the menu's action, because isVisible() on a QMenu tells only whether it is popped
    // up at the moment.
    EXPECT_FALSE(menuIdioma()->menuAction()->isVisible());
    EXPECT_EQ(c<QToolButton>("btnRecarregar")->text(), QStringLiteral("Recarregar"));
    EXPECT_EQ(c<TBarraStatus>("stbStatus")->texto(0), QStringLiteral("Monitorar: não"));
}

TEST_F(InicioPrincipal, AnotherLocaleSwitchesToEnglishAndTheMenuSwitchesBack)
{
    iniciarFrota();
    abrir(comIdioma("en_US"));
    EXPECT_EQ(janela().windowTitle(), QStringLiteral("Brevanor Hardware Manager - ") + versao());
    ASSERT_TRUE(menuIdioma()->menuAction()->isVisible());
    EXPECT_EQ(menuIdioma()->actions().size(), 2);
    EXPECT_EQ(c<QToolButton>("btnRecarregar")->text(), QStringLiteral("Reload"));
    EXPECT_EQ(c<QAction>("mnuCopiarLista")->text(), QStringLiteral("Copy list"));
    EXPECT_EQ(c<TBarraStatus>("stbStatus")->texto(3), QStringLiteral("4 device(s)"));
    EXPECT_EQ(c<TListaEquipamentos>("lstEquipamentos")->headerItem()->text(0), QStringLiteral("Serial No."));
    // The label joins the selected row's serial to a translated text, so this also shows that the
    // first row was selected in English.
    EXPECT_EQ(c<QLabel>("lblDetalhes")->text(), QStringLiteral("1:2:3:4 - more information"));
    EXPECT_EQ(c<QGroupBox>("grpConfigStatus")->title(), QStringLiteral("Configurations"));

    // The windows get the change as a posted event.
    c<QAction>("mnuIdioma_pt_BR")->trigger();
    // Waiting runs the event loop, which delivers the change. It is an ASSERT because the checks
    // below would otherwise compare texts of the old language.
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return c<QToolButton>("btnRecarregar")->text() == QStringLiteral("Recarregar"); }));
    EXPECT_EQ(c<TBarraStatus>("stbStatus")->texto(3), QStringLiteral("4 equipamento(s)"));
    EXPECT_EQ(c<TBarraStatus>("stbStatus")->texto(0), QStringLiteral("Monitorar: não"));
    EXPECT_EQ(c<TListaEquipamentos>("lstEquipamentos")->headerItem()->text(0), QStringLiteral("Nº Série"));
    // Texts that follow the selected row change too.
    EXPECT_EQ(c<QLabel>("lblDetalhes")->text(), QStringLiteral("1:2:3:4 - mais informações"));
    EXPECT_EQ(c<QGroupBox>("grpConfigStatus")->title(), QStringLiteral("Configurações"));
    EXPECT_TRUE(c<QAction>("mnuIdioma_pt_BR")->isChecked());

    // While monitoring, the caption keeps its mark in either language.
    janela().alternarMonitoramento();
    // Switching with monitoring on makes the window rebuild a caption that has a translated
    // suffix, not just the plain title.
    c<QAction>("mnuIdioma_en_US")->trigger();
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return c<QToolButton>("btnRecarregar")->text() == QStringLiteral("Reload"); }));
    EXPECT_EQ(janela().windowTitle(), janela().tituloBase() + QStringLiteral(" (Monitoring)"));
    EXPECT_EQ(c<TBarraStatus>("stbStatus")->texto(0), QStringLiteral("Monitor: yes"));
    // The call toggles, so this second one turns monitoring off again before the fixture is torn
    // down.
    janela().alternarMonitoramento();
}

TEST_F(InicioPrincipal, BrazilianLocaleStaysPortugueseWithTheFile)
{
    iniciarFrota();
    abrir(comIdioma("pt_BR"));
    // The menu shows although the locale asks for Portuguese: with the file at hand, the locale
    // decides the texts and not the menu.
    EXPECT_TRUE(menuIdioma()->menuAction()->isVisible());
    EXPECT_EQ(c<QToolButton>("btnRecarregar")->text(), QStringLiteral("Recarregar"));
}

TEST_F(InicioPrincipal, EmbeddedListIsAWindowOfItsOwnHoldingTheToolBarAndTheList)
{
    iniciarFrota();
    const WId id = criarJanelaEmbutida();
    ASSERT_NE(id, 0u);
    QWidget* painel = nullptr;
    // The call returns only a window id, so the panel is looked up by name and then matched to
    // that id through winId().
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QStringLiteral("pnlEmbutido")) painel = w;
    }
    ASSERT_NE(painel, nullptr);
    EXPECT_EQ(painel->winId(), id);
    EXPECT_NE(painel->findChild<QToolBar*>(QStringLiteral("tlbBotoes")), nullptr);
    auto* lista = painel->findChild<TListaEquipamentos*>(QStringLiteral("lstEquipamentos"));
    ASSERT_NE(lista, nullptr);
    EXPECT_TRUE(painel->isVisible());
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() != QStringLiteral("FormZEDAPrincipal")) continue;
        EXPECT_FALSE(w->isVisible());
    }

    // The tool bar still works through the hidden window.
    QTest::mouseClick(painel->findChild<QToolButton*>(QStringLiteral("btnRecarregar")), Qt::LeftButton);
    // Read with no wait: the click is delivered synchronously, and the reload must be complete
    // when it returns.
    EXPECT_EQ(lista->quantidade(), 4);
    // "Chave..." opens its panel beside the tool bar, in the embedded window.
    QTest::mouseClick(painel->findChild<QToolButton*>(QStringLiteral("btnChave")), Qt::LeftButton);
    // Searched under painel and not in the whole application, so a panel opened in the hidden main
    // window would not be found.
    auto* chave = painel->findChild<QWidget*>(QStringLiteral("pnlChave"));
    ASSERT_NE(chave, nullptr);
    EXPECT_TRUE(chave->isVisible());

    // The shared library exports the function under its C name.
    void* biblioteca = dlopen(ZEDA_EMBUTIDA_PATH, RTLD_NOW | RTLD_LOCAL);
    // RTLD_NOW resolves the library's undefined functions at load time, so one that is missing
    // fails here, with its name in dlerror().
    ASSERT_NE(biblioteca, nullptr) << dlerror();
    EXPECT_NE(dlsym(biblioteca, "CriarJanelaEmbutida"), nullptr);
    dlclose(biblioteca);
}

}  // namespace
}  // namespace zeda::gui
