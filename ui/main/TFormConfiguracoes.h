#pragma once

// The configurations window: reads, changes and saves configurations 1 to 16
// of one device or of several at once, keeps a set of values in a
// configuration file, breaks a value down in the pop-up editor, and compares
// the configurations of several devices side by side (the fleet view). Every
// device operation runs with this workstation as the device's server, which
// gets its former server back afterwards.
//
// The class is split by concern: TFormConfiguracoes.cpp builds the window, the
// rows and their editing rules and the log panel; ConfiguracoesAcoes.cpp
// holds the device operations and the file.
//
// User-interface thread only. The device exchanges run on a worker thread
// (ExecutarAguardando) while the window keeps painting; the worker touches
// only the connection and local data, never a control.

#include "app/ArquivoConfiguracoes.h"

#include <QDialog>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QToolButton;

namespace zeda {

class TConectorVTR1;
struct LeituraFrota;

// One selected device of the main window.
struct DispositivoConfiguracao {
    std::string Serie;
    std::string Endereco;  // the list's address text: "IP" or "IP:porta"
};

class TFormConfiguracoes : public QDialog {
    Q_OBJECT

public:
    static constexpr int NUM_LINHAS = NUM_CONFIGURACOES_ARQUIVO;
    // The log panel's animation: its whole length and the height of a step.
    static constexpr int DURACAO_ANIMACAO_MS = 200;
    static constexpr int PASSO_ANIMACAO = 5;

    // Opens the window modally for the devices; without any, says so and
    // does not open.
    static void executar(const std::vector<DispositivoConfiguracao>& dispositivos, QWidget* parent = nullptr);

    // One device: its connection is started here (a failure is thrown).
    explicit TFormConfiguracoes(std::vector<DispositivoConfiguracao> dispositivos, QWidget* parent = nullptr);
    ~TFormConfiguracoes() override;

    // ---- operations (the buttons' handlers, also driven by the GUI tests) ----
    void ler(int n);
    void lerTodas();
    // Writes row n until restart (permanente false, "Alterar") or for good.
    void escrever(int n, bool permanente);
    void escreverMarcadas(bool permanente);
    void salvarArquivo(const QString& caminho);
    void carregarArquivo(const QString& caminho);
    void expandir(int n);
    // Reads every device and shows them side by side.
    void comparar();
    void alternarLog();

    // ---- state ----
    bool multiplo() const { return m_multiplo; }
    const std::string& serieAtual() const { return m_serieAtual; }
    bool logAberto() const { return m_logAberto; }
    // Whether the log panel is still moving.
    bool animandoLog() const { return m_animacao.isActive(); }
    QWidget* painelLog() const { return m_pnlLog; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Linha {
        QCheckBox* marca = nullptr;
        QPushButton* ler = nullptr;
        QLineEdit* decimal = nullptr;
        QLineEdit* hexa = nullptr;
        QToolButton* expandir = nullptr;  // only for the configurations with a breakdown
        QPushButton* alterar = nullptr;
        QPushButton* salvar = nullptr;
    };

    // ---- building (TFormConfiguracoes.cpp) ----
    void criarBarras();
    void criarLinhas(QWidget* pai);
    void criarPainelLog();
    void traduzir();
    void decimalEditado(int n);
    void hexaMudou(int n);
    bool teclaDecimal(int n, int tecla);
    bool teclaHexa(int n, int tecla);
    // The moves shared by both edits of row n: Left at the start, Right at the
    // end, Up and Down to the same column of the next rows, F2 unselects.
    bool moverFoco(QLineEdit* edit, int tecla, QWidget* esquerda, QWidget* direita, int n, QLineEdit* Linha::*coluna);
    void passoAnimacao();
    void abrirLog();
    void escreverLinha(int n, std::uint16_t valor);
    void adicionarLog(const QString& texto);
    void escolherArquivo(bool salvar);

    // ---- device operations (ConfiguracoesAcoes.cpp) ----
    // Points the connection at the device (stopping and starting it when the
    // address changes) and makes it the current one.
    void apontar(const DispositivoConfiguracao& dispositivo);
    // Before a read in multiple mode: the device chosen in the drop-down.
    void selecionarDispositivo();
    // Runs `operacao` on a worker under the server takeover of the current
    // device; a failure is thrown here once the server is back.
    void executarNoEquipamento(const std::function<void(TConectorVTR1& conexao)>& operacao);
    // Writes the marked rows to the current device, logging each; false when
    // anything failed.
    bool escreverConjunto(const std::vector<int>& marcadas, std::uint16_t flags);
    std::vector<LeituraFrota> lerFrota();

    std::vector<DispositivoConfiguracao> m_dispositivos;
    bool m_multiplo = false;
    std::string m_serieAtual;
    std::string m_enderecoConexao;
    std::unique_ptr<TConectorVTR1> m_conexao;
    bool m_chaveSenha = false;  // the connection took the key of the device password

    std::array<Linha, NUM_LINHAS> m_linhas{};
    // Set while the decimal edit is writing the hexadecimal one, which must
    // then not write back.
    bool m_sincronizando = false;

    QPushButton* m_btnFechar = nullptr;
    QPushButton* m_btnCarregarArquivo = nullptr;
    QPushButton* m_btnSalvarArquivo = nullptr;
    QPushButton* m_btnComparar = nullptr;
    QLabel* m_lblLer = nullptr;
    QLabel* m_lblDecimal = nullptr;
    QLabel* m_lblHexa = nullptr;
    QPushButton* m_btnLerTodas = nullptr;
    QPushButton* m_btnAltTodas = nullptr;
    QPushButton* m_btnSalvTodas = nullptr;
    QComboBox* m_cboNumSerie = nullptr;
    QScrollArea* m_rolagem = nullptr;
    QWidget* m_pnlLog = nullptr;
    QToolButton* m_btnLog = nullptr;
    QLabel* m_lblLog = nullptr;
    QPlainTextEdit* m_mmoLog = nullptr;

    bool m_logAberto = false;
    int m_alturaLogAberto = 120;
    int m_alturaLogFechado = 0;
    int m_alvoLog = 0;
    QTimer m_animacao;
};

}  // namespace zeda
