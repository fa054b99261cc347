#pragma once

// The "Configuração" page of the hardware tests window: the device's
// configuration file ("CA" unless "Outro..." names another) as an editor and
// as a name/value grid kept in step with it, named options one at a time,
// numbered configurations and status words with the catalogue's names and
// bit breakdowns (and its pop-up editor), the operating mode of the devices
// that keep a file system, re-detecting card readers, and the configurations
// window for the device.
//
// The grid is always derived from the editor: an edit in the grid changes the
// editor's text, which rebuilds the grid. The editor, the grid and "Salvar"
// form one edit session of the file: reading replaces the text and disables
// "Salvar", any edit enables it, saving writes the text and disables it.
//
// TSecaoConfiguracao.cpp builds the page and handles the file, the grid, the
// named options and the mode; ConfiguracaoNumerica.cpp the numbered
// configurations and status words. User-interface thread only; the device
// exchanges block it for their (short) duration.

#include "ui/tests/TSecaoTestes.h"

#include <QString>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class QTimer;
class QToolButton;

namespace zeda {

class TSecaoConfiguracao : public TSecaoTestes {
    Q_OBJECT

public:
    explicit TSecaoConfiguracao(TContextoTestes& contexto, QWidget* parent = nullptr);

    void AoAtivar() override;
    void AoDesativar() override;
    void AoMostrarPagina() override;
    void AoFechar() override;
    void Retraduzir() override;

    enum class Visao { Editor, Grade, Numericas };

    // ---- operations (the controls' handlers, also driven by the GUI tests) ----
    void mostrarVisao(Visao visao);
    void lerArquivo();
    void salvarArquivo();
    // "Outro...": another file name, then read it.
    void usarArquivo(const QString& nome);
    QString nomeArquivo() const { return m_nomeArquivo; }
    void lerModo(bool silencioso);
    void alterarModo(bool online);
    void lerOpcao();
    void alterarOpcao();
    void obterNomes();
    // "Adicionar" of the new-option bar.
    void adicionarOpcao(const QString& nome);
    // Asks before removing the option of a grid row.
    void excluirOpcaoDaGrade(int linha);
    void lerConfiguracao();
    void alterarConfiguracao();
    void lerStatus();
    void redetectarLeitores();
    // The integer before the first "-" of the number combo's text.
    int numeroConfiguracao() const;

private:
    void criarControles();
    QWidget* criarNumerico();
    void conectar();
    void conectarNumerico();
    void traduzirTextos();
    bool conjuntoA() const;
    bool conjuntoB() const;
    void mostrarBotaoNumericas(bool mostrar);

    // ---- grid and editor ----
    void reconstruirGrade();
    void valorEditadoNaGrade(QTableWidgetItem* item);
    void editorAlterado();
    void abrirBarraNovaOpcao();
    void fecharBarraNovaOpcao();
    bool eventFilter(QObject* watched, QEvent* event) override;

    // ---- numbers and status ----
    void numeroAlterado();
    void statusAlterado();
    void preencherItensConfiguracao();
    void espelharDecimal(QLineEdit* decimal, QLineEdit* hexa);
    void espelharHexa(QLineEdit* hexa, QLineEdit* decimal);
    void expandirConfiguracao();
    void expandirStatus(QLineEdit* hexa);
    void abrirTodas();
    QString descricaoStatus(int n) const;

    QString m_nomeArquivo = QStringLiteral("CA");

    // top bar
    QWidget* m_barraSuperior;
    QGroupBox* m_grpArquivoCA;
    QPushButton* m_btnLerCA;
    QPushButton* m_btnSalvarCA;
    QPushButton* m_btnOutroCA;
    QToolButton* m_btnVerEditor;
    QToolButton* m_btnVerGrade;
    QToolButton* m_btnVerNumericas;
    QButtonGroup* m_grupoVisoes;
    QGroupBox* m_grpModoOperacao;
    QToolButton* m_btnModoOffLine;
    QToolButton* m_btnModoOnLine;
    QPushButton* m_btnLerModo;
    // editor and grid
    QPlainTextEdit* m_memArquivoCA;
    QWidget* m_pnlGrade;
    QTableWidget* m_sgrCA;
    QWidget* m_pnlBotoesGrade;
    QPushButton* m_btnCriarOpcao;
    QWidget* m_pnlNovaOpcao;
    QLabel* m_lblNovaOpcao;
    QLineEdit* m_edtNomeOpcao;
    QPushButton* m_btnAdicionarOpcao;
    QPushButton* m_btnCancelarOpcao;
    bool m_reconstruindo = false;
    // named options
    QGroupBox* m_grpOpcoes;
    QLabel* m_lblOpcaoNome;
    QComboBox* m_cboOpcaoNome;
    QLabel* m_lblOpcaoValor;
    QLineEdit* m_edtOpcaoValor;
    QPushButton* m_btnLerOpcao;
    QPushButton* m_btnAlterarOpcao;
    QCheckBox* m_chkOpcaoPermanente;
    QCheckBox* m_chkOpcaoEfetivo;
    QPushButton* m_btnObterNomes;
    QLabel* m_lblResultadoOpcao;
    bool m_opcoesPermitidas = true;
    // numeric panel
    QWidget* m_pnlNumerico;
    QGroupBox* m_grpNumericas;
    QLabel* m_lblNumero;
    QComboBox* m_cboNumConfiguracao;
    QLabel* m_lblDescricaoConfiguracao;
    QLabel* m_lblDecimal;
    QLineEdit* m_edtConfiguracaoValor;
    QLabel* m_lblHexa;
    QLineEdit* m_edtConfiguracaoValorHexa;
    QPushButton* m_btnLerConfiguracao;
    QPushButton* m_btnAlterarConfiguracao;
    QCheckBox* m_chkConfiguracaoPermanente;
    QPushButton* m_btnExpandirConfiguracao;
    QPushButton* m_btnTodas;
    QGroupBox* m_grpStatus;
    QLabel* m_lblNumeroStatus;
    QComboBox* m_cboNumStatus;
    QLabel* m_lblDescricaoStatus;
    QPushButton* m_btnLerStatus;
    QLabel* m_lblStatusDecimal;
    QLineEdit* m_edtStatusValor;
    QLabel* m_lblStatusHexa;
    QLineEdit* m_edtStatusValorHexa;
    QLabel* m_lblMascara;
    QLineEdit* m_edtStatusMascara;
    QLabel* m_lblMascaraHexa;
    QLineEdit* m_edtStatusMascaraHexa;
    QPushButton* m_btnExpandirStatus;
    QPushButton* m_btnExpandirMascara;
    QPushButton* m_btnRedetectarLeitores;
    QTimer* m_tmrCombo;
};

}  // namespace zeda
