#pragma once

// The hardware tests window: the header that chooses the device and switches
// communication on and off, the tabs that host the sections (CriarSecoesTestes)
// and the Information page's own serial and version reads, the notifier that
// brings what arrives from the device to the window's thread, and the test
// driver that owns the window's connector.
//
// TFormTestes.cpp builds the window, hosts the sections and closes it;
// TFormTestesComunicacao.cpp holds the device selection, switching
// communication on and off and the guard of every device action.
//
// User-interface thread only. The connector's notification callback and the
// driver's image and video entries run on other threads and only post to the
// notifier's queue.

#include "app/ConfiguracaoZEDA.h"
#include "ui/tests/TSecaoTestes.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QVBoxLayout;

namespace zeda {

class FilaNotificacoes;
class TNotificador;

class TFormTestes : public QDialog, public TContextoTestes {
    Q_OBJECT

public:
    // Time budgets of "Timeout grande" and of the VT-R3, in ms.
    static constexpr int TIMEOUT_GRANDE_MS = 6000;
    static constexpr int TIMEOUT_VTR3_MS = 1000;

    using FabricaSecoes = std::function<std::vector<SecaoCriada>(TContextoTestes& contexto)>;

    // `arquivoConfig`: the settings file of the stored device entries;
    // `fabrica`: the sections to host (every section of the window unless a
    // test gives its own).
    explicit TFormTestes(std::string arquivoConfig, QWidget* parent = nullptr,
                         const FabricaSecoes& fabrica = CriarSecoesTestes);
    ~TFormTestes() override;

    // ---- what the opener does, in this order ----
    // The devices the main window shows; the window keeps them.
    void DefinirConhecidos(TListaConfigVTR1 conhecidos);
    // Merges them with the stored entries into the serial combo's items.
    void MontarSelecao();
    // Puts the device's serial and address text in the header.
    void DefinirDispositivo(const QString& numSerie, const QString& endereco);
    // Switches communication on (also run by checking the box).
    void AtivarComunicacao();

    // ---- operations of the header (also driven by the GUI tests) ----
    void DesativarComunicacao();
    // Choosing item `indice` of the serial combo.
    void SelecionarDispositivo(int indice);
    // Leaving the serial combo: the typed serial in its canonical form.
    void SairDoNumSerie();
    void LerNumSerie();
    void LerVersao();

    const TListaConfigVTR1& Selecionaveis() const { return m_selecionaveis; }
    bool Fechada() const { return m_fechada; }

    // ---- TContextoTestes ----
    bool VerificarComunicacao() override;
    TConectorVTR1& Conector() override;
    TTestDriver& Driver() override { return *m_driver; }
    const TEstadoTestes& Estado() const override { return m_estado; }
    INotificador& Notificador() override;
    std::shared_ptr<INotificador> NotificadorCompartilhado() override;
    QWidget* Janela() override { return this; }
    QString NumSerieTexto() const override;
    QString EnderecoTexto() const override;
    void DefinirEnderecoTexto(const QString& texto) override;
    const std::vector<TConfiguracaoVTR1>& DispositivosConhecidos() const override { return m_conhecidos; }
    void SalvarSelecao() override;
    const TConfiguracaoVTR1* DispositivoSelecionado() const override;
    std::string ArquivoConfig() const override { return m_arquivoConfig; }
    QWidget* Pagina(PaginaTestes pagina) override;
    QTabWidget* Paginas() override { return m_pctGeral; }
    void BloquearTrocaPagina(bool bloquear) override;

public slots:
    // Escape ends the window as closing it does (a non-modal one frees itself).
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // ---- building and closing (TFormTestes.cpp) ----
    void criarCabecalho(QVBoxLayout* layout);
    void criarPaginas(QVBoxLayout* layout);
    void criarInformacoes();
    void criarSecoes(const FabricaSecoes& fabrica);
    void ligarConector();
    void traduzir();
    void paginaMudou(int indice);
    void tratarNotificacao(const TNotificacao& notificacao);
    // Switches communication off, lets every section stop, frees the
    // notifier and stops the connector; once.
    void fechar();

    // ---- communication (TFormTestesComunicacao.cpp) ----
    void alternarComunicacao(bool ligar);
    void desmarcarComunicacao();
    void travarCabecalho(bool travar);
    void aplicarLayout();
    void lerAoAtivar();
    int indiceDoNumSerie() const;
    void enderecoEditado();
    void paraCadaSecao(const std::function<void(TSecaoTestes& secao)>& f);

    std::string m_arquivoConfig;
    TListaConfigVTR1 m_conhecidos;
    TListaConfigVTR1 m_selecionaveis;
    TEstadoTestes m_estado;
    bool m_fechada = false;
    bool m_trocaBloqueada = false;
    int m_paginaBloqueada = 0;

    std::unique_ptr<TTestDriver> m_driver;
    TNotificador* m_notificador = nullptr;  // child object until the window closes
    std::shared_ptr<FilaNotificacoes> m_filaFechada;
    std::vector<SecaoCriada> m_secoes;

    // Header.
    QLabel* m_lblNumSerie = nullptr;
    QComboBox* m_cboNumSerie = nullptr;
    QLabel* m_lblEnderecoIP = nullptr;
    QLineEdit* m_edtEnderecoIP = nullptr;
    QCheckBox* m_chkAtivarComunicacao = nullptr;
    QCheckBox* m_chkTimeoutGrande = nullptr;
    QLabel* m_lblTituloTipo = nullptr;
    QLabel* m_lblTipo = nullptr;
    QPushButton* m_btnFechar = nullptr;

    // Pages, in the order of PaginaTestes.
    QTabWidget* m_pctGeral = nullptr;
    std::vector<QWidget*> m_paginas;
    std::vector<QVBoxLayout*> m_pilhas;

    // The Information page's own group.
    QGroupBox* m_grpIdentificacao = nullptr;
    QLabel* m_lblNumSerieLido = nullptr;
    QLineEdit* m_edtNumSerie = nullptr;
    QPushButton* m_btnLerNumSerie = nullptr;
    QLabel* m_lblVersao = nullptr;
    QLineEdit* m_edtVersao = nullptr;
    QPushButton* m_btnLerVersao = nullptr;
    QCheckBox* m_chkMostrarAoAtivar = nullptr;
};

}  // namespace zeda
