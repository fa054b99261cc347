#pragma once

// The "Arquivos" page of the hardware tests window: a two-pane browser
// between a folder of this computer and the file system of a device that
// keeps one (VT-R3, ORIM40, PAXEL, TIRSO, Helion). It lists the device's
// files with size and date, uploads, downloads, deletes and renames them,
// has the device generate an LC file and rebuilds its fingerprint base from
// the base files of the local folder. The local folder is remembered per
// device in the settings.
//
// Every transfer runs inside a transfer session that is closed whatever
// happens. Transfers run on the window's thread: the connector's progress
// callback (installed for the length of each operation) shows the transfer
// panel over the page, processes pending events so that "Cancelar" can be
// pressed, and cancels the transfer when asked. While the panel shows, the
// page's controls are disabled and the window refuses every change of page.
// A download is written under a temporary name and renamed once whole.
//
// TSecaoArquivos.cpp builds the page and handles the local folder and the
// remote list; ArquivosTransferencia.cpp holds the device operations and the
// transfer panel. User-interface thread only.

#include "ui/tests/TSecaoTestes.h"

#include <QDateTime>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QProgressBar;
class QPushButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace zeda {

class TSecaoArquivos : public TSecaoTestes {
    Q_OBJECT

public:
    explicit TSecaoArquivos(TContextoTestes& contexto, QWidget* parent = nullptr);
    ~TSecaoArquivos() override;

    void AoAtivar() override;
    void AoDesativar() override;
    void AoSelecionar() override;
    void AoMostrarPagina() override;
    void AoFechar() override;
    void Retraduzir() override;

    // ---- operations (the controls' handlers, also driven by the GUI tests) ----
    // Opens a local folder in the local view ("&Ir").
    void abrirPasta(const QString& pasta);
    QString pastaAtual() const { return m_pastaVista; }
    // "Atualizar": lists the device's files.
    void atualizar();
    // Downloads the selected remote files into the local folder.
    void baixarSelecionados();
    // Downloads one remote file by name ("Baixar...").
    void baixarArquivo(const QString& nome);
    // Uploads the selected local files; one file opens the upload menu.
    void subirSelecionados();
    // Uploads the remembered single local file as `destino` (empty: its own name).
    void subirUnico(const QString& destino);
    void excluirArquivo(const QString& nome);
    // Renames after the caption edit was confirmed.
    void renomearArquivo(const QString& antigo, const QString& novo);
    void gerarLC(int formato);
    void atualizarBase();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // ---- building and texts ----
    void criarControles();
    void criarMenus();
    void traduzirTextos();

    // ---- local folder ----
    void listarPastaLocal();
    void pastaInformada();
    void atualizarBotaoUpload();
    void atualizarBotaoDownload();
    void irAcima();
    void escolherPasta();
    void mostrarPastaDoEquipamento();
    std::optional<TConfiguracaoVTR1> entradaDoEquipamento() const;
    QString caminhoLocal(const QString& nome) const;
    void selecionarLocal(const QString& nome);
    QStringList nomesLocaisSelecionados() const;

    // ---- remote list ----
    bool conjuntoA() const;
    // Lists inside a session of its own (abrirSessao) or the one open.
    void listarRemotos(bool abrirSessao, const std::optional<QString>& selecionar);
    QString nomeRemotoSelecionado() const;
    void menuRemoto(const QPoint& ponto);
    void itemRemotoEditado(QTreeWidgetItem* item, int coluna);
    void excluirComConfirmacao();
    void excluirPerguntandoNome();
    void baixarPeloMenu();
    void subirComoPerguntando();
    bool eventFilter(QObject* watched, QEvent* event) override;

    // ---- transfer panel ----
    // The operation's frame: installs the progress callback, and on leaving
    // (also by an exception) removes it and hides the panel.
    class Operacao;
    void progresso(TConectorVTR1& conector, std::uint32_t feitos, std::uint32_t total);
    void mostrarPainel();
    void esconderPainel();
    void centralizarPainel();
    void iniciarOperacao();
    bool paginaAtiva() const;
    void enviarArquivoLocal(const QString& local, const QString& destino);
    void baixarUm(const QString& nome, const QString& pasta);

    // controls
    QLineEdit* m_edtPastaLocal;
    QPushButton* m_btnEscolherPasta;
    QPushButton* m_btnIr;
    QPushButton* m_btnAcima;
    QListWidget* m_shvLocal;
    QPushButton* m_btnDownloadLista;
    QPushButton* m_btnUploadLista;
    QPushButton* m_btnAtualizarBase;
    QLabel* m_lblTempo;
    QLabel* m_lblTempoTransferencia;
    QTreeWidget* m_lvwRemoto;
    QPushButton* m_btnListarArquivosVTR3;
    QWidget* m_pnlTransferencia;
    QLabel* m_lblTransferencia;
    QLabel* m_lblTamArquivo;
    QLabel* m_lblTempoDecorrido;
    QPushButton* m_btnCancelarTransferencia;
    QProgressBar* m_prbTransferencia;
    QMenu* m_mnuRemoto;
    QAction* m_acBaixar;
    QAction* m_acExcluir;
    QAction* m_acRenomear;
    QAction* m_acGerarLC0;
    QAction* m_acGerarLC1;
    QMenu* m_mnuUpload;
    QAction* m_acSubirComo;
    QAction* m_acSubirComoOutro;
    QTimer* m_tmrListarArquivosVTR3;
    // The controls placed directly on the page, disabled while the panel shows.
    std::vector<QWidget*> m_controlesPagina;

    // state
    QString m_pastaVista;          // the folder the local view shows
    bool m_pastaInformada = false;  // the view's folder was reported
    QString m_nomeUnico;            // the local file of a single upload
    bool m_cancelar = false;
    QDateTime m_inicioOperacao;
    QDateTime m_inicioProgresso;
    bool m_temInicioOperacao = false;
    int m_escalaProgresso = 1;
};

}  // namespace zeda
