#pragma once

// The modal window in which the firmware of one device is updated: the
// device and the file, one line per step of the update engine with its state
// icon and error text, the transfer's progress bar and, when several devices
// are updated one after the other, the overall bar. It starts the engine
// 100 ms after it opens, shows what the engine reports, puts the engine's one
// question to the user through the confirmation dialog, and offers
// "Abortar", "Repetir" (after a failure) and "Fechar".
//
// User-interface thread only. The engine runs on its own thread and never
// touches the window: its reports go through a TNotificador, which delivers
// them here every 100 ms.

#include "app/CodigosAtualizacao.h"
#include "app/TThreadAtualizacao.h"

#include <QColor>
#include <QDialog>
#include <QString>

#include <array>
#include <memory>
#include <string>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;

namespace zeda {

// The colours of a run's outcome, in this window and in a batch's summary.
inline const QColor kVerde(0, 128, 0);
inline const QColor kVermelho(200, 0, 0);
inline const QColor kAmbar(170, 105, 0);

class TNotificacao;
class TNotificador;

// How the window's last run ended, for the opener's summary.
struct FimAtualizacaoJanela {
    bool Concluida = false;  // the engine reported its end (false: aborted, or never started)
    bool Falhou = true;
    std::string Mensagem;  // the engine's final text: the new version on success
    int EtapaFalha = -1;   // the step that failed last, -1 when none did
    std::string TextoEtapa;
    // The engine's whole result: outcome, versions before and after, recovery.
    ResultadoAtualizacao Resultado;
};

class TFormAtualizaFirmware : public QDialog {
    Q_OBJECT

public:
    // A step line's state besides the engine's ESTADO_* values.
    static constexpr int ESTADO_VAZIO = -1;
    // The final message's look when the device kept its firmware.
    static constexpr int ESTADO_AVISO = -2;

    explicit TFormAtualizaFirmware(QWidget* parent = nullptr);
    ~TFormAtualizaFirmware() override;

    // Filled by the opener before the window opens.
    void definirEquipamento(const QString& serie);
    void definirArquivo(const QString& texto);
    void mostrarGeral(int maximo, int posicao);

    // Keeps the inputs and starts the engine 100 ms later. abrir() leaves the
    // showing to the caller; atualizar() shows the window modally and returns
    // when it closes.
    void abrir(const ParametrosAtualizacao& parametros);
    FimAtualizacaoJanela atualizar(const ParametrosAtualizacao& parametros);

    const FimAtualizacaoJanela& fim() const { return m_fim; }
    // The caption of a step's line in the current language.
    static QString legendaEtapa(int etapa);
    // ESTADO_* of the step's line, or ESTADO_VAZIO.
    int estadoEtapa(int etapa) const;

    // Closing is the buttons' business: Esc and the window manager do nothing.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    struct LinhaEtapa {
        QLabel* imagem = nullptr;
        QLabel* rotulo = nullptr;
        QLabel* erro = nullptr;
        int estado = ESTADO_VAZIO;
    };

    void iniciar();
    void tratar(std::unique_ptr<TNotificacao> notificacao);
    void mostrarEtapa(int etapa, int estado, const QString& texto);
    void terminou(const ResultadoAtualizacao& resultado);
    void abortarOuFechar();
    void repetir();
    void fechar(int resultado);

    QLineEdit* m_edtEquipamento;
    QLineEdit* m_edtVersaoArquivo;
    std::array<LinhaEtapa, NUMERO_ETAPAS> m_etapas;
    QLabel* m_imgFazendo;
    QLabel* m_imgChecked;
    QLabel* m_imgFailed;
    QLabel* m_imgAviso;
    QLabel* m_imgMensagemFinal;
    QProgressBar* m_prgAtualizando;
    QProgressBar* m_prgGeral;
    QLabel* m_lblMensagemFinal;
    QPushButton* m_btnAbortar;
    QPushButton* m_btnRepetir;
    QTimer* m_tmrIniciar;

    ParametrosAtualizacao m_parametros;
    FimAtualizacaoJanela m_fim;
    bool m_podeFechar = false;  // after a failure ("Fechar")
    bool m_encerrando = false;  // aborted or closed: later reports are dropped
    bool m_fechada = false;

    // Declared in this order so the worker, which reports to the observer,
    // goes first and the notifier, which the observer posts to, last.
    std::unique_ptr<TNotificador> m_notificador;
    std::unique_ptr<IObservadorAtualizacao> m_observador;
    std::unique_ptr<TThreadAtualizacao> m_trabalhador;
};

}  // namespace zeda
