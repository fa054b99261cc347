#pragma once

// The console's main window: the device list with its tool bar, details panel,
// configuration and status view and status bar; Reload (one-shot discovery
// plus the direct query of hand-added devices), continuous monitoring with
// the ageing of rows, the port-in-use view, the language menu and the actions
// on the selected devices.
//
// The class is split by concern: TFormZEDAPrincipal.cpp builds the window and
// handles its life and language; PrincipalLista.cpp holds Reload and the list
// actions; PrincipalMonitor.cpp monitoring; PrincipalAcoes.cpp the actions of
// the menus, tool bar and status bar; PrincipalDispositivo.cpp the actions
// that drive a device (boot loader, resets, restoring its configurations).
//
// User-interface thread only.

#include "app/ConfiguracaoZEDA.h"
#include "protocol/InfoColetor.h"
#include "ui/main/OpcoesZEDA.h"

#include <QMainWindow>
#include <QTimer>

#include <vector>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QSplitter;
class QStackedWidget;
class QToolBar;
class QToolButton;
class QTreeWidgetItem;

namespace zeda {

class TBarraStatus;
class TIdiomas;
class TListaEquipamentos;
class TMonitoramento;
class TPainelDetalhes;
class TVisaoConfigStatus;

class TFormZEDAPrincipal : public QMainWindow {
    Q_OBJECT

public:
    static constexpr const char* TITULO = "Brevanor Hardware Manager";

    explicit TFormZEDAPrincipal(OpcoesZEDA opcoes = {}, QWidget* parent = nullptr);
    ~TFormZEDAPrincipal() override;

    // ---- operations (also driven by the GUI tests) ----
    void recarregar();
    void alternarMonitoramento();
    void alternarMultiJanela();
    // One ageing tick of monitoring.
    void envelhecer();
    void copiarLista();
    void selecionarTodos();

    // Moves the tool bar and the list into the embedding panel, which becomes
    // a window of its own, hides this window and returns the panel's native
    // window id.
    WId embutir();

    // ---- state ----
    const TConfiguracaoGeralZEDA& configuracao() const { return m_config; }
    const std::vector<TInfoColetorVTR1>& manuais() const { return m_manuais; }
    bool monitorando() const { return m_monitorando; }
    bool multiJanela() const { return m_multiJanela; }
    // Set by the boot-loader reset; handed to the firmware update.
    bool emBootLoader() const { return m_emBootLoader; }
    bool portaEmUsoVisivel() const;
    // Reloads finished since the window was created.
    int recargas() const { return m_recargas; }
    QString tituloBase() const { return m_tituloBase; }
    TIdiomas& idiomas() const { return *m_idiomas; }

signals:
    // A Reload ended (also when the port was in use).
    void recarregado();

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // ---- building (TFormZEDAPrincipal.cpp) ----
    void criarAcoes();
    void criarMenus();
    void criarBarraFerramentas();
    void criarConteudo();
    void configurarIdioma();
    void carregarManuais();
    void primeiraAtivacao();
    void traduzir();
    QAction* novaAcao(const char* nome);

    // ---- list (PrincipalLista.cpp) ----
    void descobrir();
    void aoDescobrir(const TInfoColetorVTR1& info);
    void consultarManuais();
    TDynArrayPorts portasBusca() const;
    TDynArrayRedeVTR1 redesBusca() const;
    void mostrarPortaEmUso();
    void esconderPortaEmUso();
    void habilitarPorQuantidade();
    void atualizarContagem();
    void selecaoMudou();
    void atualizarDetalhes(QTreeWidgetItem* linha);
    void alternarConfigStatus();
    void atualizarConfigStatus();
    void ordenarPorColuna(int coluna);
    void excluirManual();
    void alternarColuna(int coluna, bool mostrar);
    void menuContexto(const QPoint& posicao);

    // ---- monitoring (PrincipalMonitor.cpp) ----
    void aoRelatorioMonitor(const TInfoColetorVTR1& info);
    void aplicarImagemSemSonda(QTreeWidgetItem* linha, const TInfoColetorVTR1& info);
    void atualizarTituloEMonitor();

    // ---- actions (PrincipalAcoes.cpp) ----
    void escolherArquivoFirmware();
    void limparTabelaARP();
    void alternarChave(bool pressionado);
    void usarChave();
    void sobre();
    void adicionarEquipamento();
    void opcoesBusca();
    void configuracoes();

    // ---- tests window (PrincipalTestes.cpp) ----
    void testes();

    // ---- firmware update (PrincipalFirmware.cpp) ----
    void atualizarFirmware();

    // ---- device actions (PrincipalDispositivo.cpp) ----
    void invocarBootLoader();
    void resetBootLoader(bool recarregarDepois);
    void resetCompleto();
    void restaurarConfiguracoes();
    // The progress panel above the list; a maximum of 0 shows a busy bar.
    void mostrarProgresso(const QString& texto, int maximo);
    void esconderProgresso();
    void cliqueStatus(int painel);
    void salvarConfiguracao();
    std::string arquivoConfig() const;

    OpcoesZEDA m_opcoes;
    TConfiguracaoGeralZEDA m_config;
    std::vector<TInfoColetorVTR1> m_manuais;
    QString m_tituloBase;
    bool m_ocupado = false;
    bool m_monitorando = false;
    bool m_multiJanela = false;
    bool m_ativado = false;
    bool m_emBootLoader = false;
    int m_recargas = 0;

    TIdiomas* m_idiomas;
    TMonitoramento* m_monitor;
    QTimer m_novaTentativa;

    // Widgets (children of the window).
    QMenu* m_mnuArquivo = nullptr;
    QMenu* m_mnuEquipamentos = nullptr;
    QMenu* m_mnuAvancado = nullptr;
    QMenu* m_mnuMais = nullptr;
    QMenu* m_mnuIdioma = nullptr;
    QMenu* m_mnuAjuda = nullptr;
    QMenu* m_popup = nullptr;
    QMenu* m_popAvancado = nullptr;
    QToolBar* m_barra = nullptr;
    QToolButton* m_btnRecarregar = nullptr;
    QToolButton* m_btnFirmware = nullptr;
    QToolButton* m_btnAtualizar = nullptr;
    QToolButton* m_btnConfigs = nullptr;
    QToolButton* m_btnTestes = nullptr;
    QToolButton* m_btnChave = nullptr;
    QWidget* m_pnlChave = nullptr;
    QLineEdit* m_edtChave = nullptr;
    QPushButton* m_btnUsarChave = nullptr;
    QStackedWidget* m_conteudo = nullptr;
    QWidget* m_pnlEquipamentos = nullptr;
    QSplitter* m_splRodape = nullptr;
    TListaEquipamentos* m_lista = nullptr;
    TPainelDetalhes* m_detalhes = nullptr;
    TVisaoConfigStatus* m_configStatus = nullptr;
    QWidget* m_pnlPortaEmUso = nullptr;
    QLabel* m_lblPortaEmUso1 = nullptr;
    QLabel* m_lblPortaEmUso2 = nullptr;
    QWidget* m_pnlEmbutido = nullptr;  // a window of its own once embedded (then owned here)
    bool m_embutido = false;
    TBarraStatus* m_status = nullptr;
    QWidget* m_pnlProgresso = nullptr;
    QLabel* m_lblProgresso = nullptr;
    QLabel* m_lblContador = nullptr;
    QProgressBar* m_pbProgresso = nullptr;

    // Main menu.
    QAction* m_actCarregarFirmware = nullptr;
    QAction* m_actAtualizarFirmware = nullptr;
    QAction* m_actRecarregar = nullptr;
    QAction* m_actSelecionarTodos = nullptr;
    QAction* m_actCopiarLista = nullptr;
    QAction* m_actVerConfigStatus = nullptr;
    QAction* m_actConfiguracoes = nullptr;
    QAction* m_actTestes = nullptr;
    QAction* m_actResetCompleto = nullptr;
    QAction* m_actInvocarBootLoader = nullptr;
    QAction* m_actResetBootLoader = nullptr;
    QAction* m_actRestaurarConfiguracoes = nullptr;
    QAction* m_actOpcoesBusca = nullptr;
    QAction* m_actAdicionarEquipamento = nullptr;
    QAction* m_actLimparARP = nullptr;
    QAction* m_actSobre = nullptr;
    // Pop-up menu of the list.
    QAction* m_popRecarregar = nullptr;
    QAction* m_popSelecionarTodos = nullptr;
    QAction* m_popCopiarLista = nullptr;
    QAction* m_popAtualizarFirmware = nullptr;
    QAction* m_popConfiguracoes = nullptr;
    QAction* m_popTestes = nullptr;
    QAction* m_popResetCompleto = nullptr;
    QAction* m_popInvocarBootLoader = nullptr;
    QAction* m_popResetBootLoader = nullptr;
    QAction* m_popRestaurarConfiguracoes = nullptr;
};

}  // namespace zeda
